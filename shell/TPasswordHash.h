// The "All operations" password: stored in Forms.zin [CPass] Level2Password as
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>" (PBKDF2-HMAC-SHA256, a 16-byte random salt,
// a 32-byte hash). A stored value without that prefix is the older clear form: it is accepted
// once and then replaced by its hash. An empty or missing value never matches. The password is
// never logged, shown or kept beyond the call.
#pragma once

#include <string>
#include <string_view>

class TPasswordHash {
public:
    static constexpr std::string_view Prefix = "pbkdf2-sha256$";
    static constexpr int Iterations = 300000;
    static constexpr int SaltBytes = 16;
    static constexpr int HashBytes = 32;

    // The stored form of a password with a fresh salt; "" when no salt or hash could be made.
    static std::string Hash(std::string_view password, int iterations = Iterations);
    static bool IsHashed(std::string_view stored);
    // True when the password matches the stored value (hashed or older clear form), compared
    // in constant time. upgrade (optional) is set when the match was against the clear form.
    static bool Verify(std::string_view password, std::string_view stored, bool* upgrade = nullptr);

    // The registered password of Forms.zin in the home folder: a match against the clear form
    // stores the password again as its hash.
    static bool CheckRegistered(std::string_view password);
    // Registers a new password (its hash); false for an empty password or a failed write.
    static bool Register(std::string_view password);

    // The command line's --set-password: reads the password from fd (a terminal: asked twice
    // with the echo off; anything else: its first line) and registers it. 0 when registered,
    // else 1 with the reason in message.
    static int SetPasswordCommand(int fd, std::string& message);
};
