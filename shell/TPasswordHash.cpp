/*
 * Keeps one password in Forms.zin as a salted PBKDF2 hash and checks entries against it. Hash
 * builds the stored text and Verify takes it apart and derives again, so the two must agree on the
 * order of the fields and the '$' between them. CheckRegistered and Register connect them to the
 * ini file, and SetPasswordCommand leads input from a terminal or a pipe to Register. No state is
 * held between calls.
 */
#include "shell/TPasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/random.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/Home.h"
#include "platform/IniFile.h"

namespace {

constexpr const char* kSection = "CPass";
constexpr const char* kKey = "Level2Password";
// Hash and Verify refuse the same counts, so what Hash writes passes the range check in Verify,
// and a damaged count in the file cannot tie up the program.
constexpr int kMaxIterations = 10000000;

std::string toHex(const uint8_t* p, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    s.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) {
        // The high half comes first, as fromHex expects: 0x3f gives "3f".
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// On a bad digit, out keeps the bytes decoded so far, so callers may use it only after true.
bool fromHex(std::string_view hex, std::vector<uint8_t>& out) {
    if (hex.empty() || hex.size() % 2) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(uint8_t(hi * 16 + lo));
    }
    return true;
}

bool randomBytes(uint8_t* p, size_t n) {
    size_t got = 0;
    while (got < n) {
        // getrandom may deliver fewer bytes than asked for or be interrupted by a signal, so the
        // loop goes on from what it already has.
        const ssize_t r = getrandom(p + got, n - got, 0);
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        got += size_t(r);
    }
    return true;
}

// One line from fd without its line end; false at the end of the input before any character.
bool readLine(int fd, std::string& line) {
    line.clear();
    bool any = false;
    char c;
    for (;;) {
        // Reading byte by byte takes nothing beyond the line end, so a second call on the same fd
        // finds the next line intact.
        const ssize_t r = ::read(fd, &c, 1);
        if (r < 0 && errno == EINTR) continue;
        // Input that ends without a line end still counts as a line if at least one character
        // came.
        if (r <= 0) return any;
        any = true;
        if (c == '\n') break;
        line += c;
        // Bounds the memory used for endless input: the line ends at 4097 characters and the rest
        // stays unread.
        if (line.size() > 4096) break;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// Asks on the terminal with the echo off.
bool askHidden(int fd, const char* prompt, std::string& line) {
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    termios old{};
    const bool haveOld = tcgetattr(fd, &old) == 0;
    if (haveOld) {
        termios quiet = old;
        quiet.c_lflag &= tcflag_t(~ECHO);
        // TCSAFLUSH also discards what was typed before the prompt, so stray keys do not become
        // part of the password.
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    const bool ok = readLine(fd, line);
    if (haveOld) tcsetattr(fd, TCSAFLUSH, &old);
    // With the echo off the Enter key does not show either, so the line break is written here.
    std::fputs("\n", stderr);
    return ok;
}

bool derive(std::string_view password, const uint8_t* salt, size_t saltLen, int iterations,
            uint8_t* out, size_t outLen) {
    // The length is passed along because a string_view need not end in a NUL. OpenSSL reports
    // success as 1.
    return PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), salt, int(saltLen), iterations,
                             EVP_sha256(), int(outLen), out) == 1;
}

// Both texts compared in time that depends only on their lengths.
bool sameBytes(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        // Still touch the bytes so that a length mismatch takes about as long.
        volatile uint8_t sink = 0;
        // The sink is volatile so that the compiler cannot drop a loop whose result is unused.
        for (char c : a) sink = uint8_t(sink ^ uint8_t(c));
        (void)sink;
        return false;
    }
    return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::string TPasswordHash::Hash(std::string_view password, int iterations) {
    if (iterations < 1 || iterations > kMaxIterations) return {};
    uint8_t salt[SaltBytes];
    uint8_t hash[HashBytes];
    // The fresh salt gives the same password a different text each time, so stored texts can be
    // checked only through Verify.
    if (!randomBytes(salt, sizeof salt)) return {};
    if (!derive(password, salt, sizeof salt, iterations, hash, sizeof hash)) return {};
    // With the default count this gives "pbkdf2-sha256$300000$", 32 hex digits, '$' and 64 hex
    // digits.
    std::string out(Prefix);
    out += std::to_string(iterations);
    out += '$';
    out += toHex(salt, sizeof salt);
    out += '$';
    out += toHex(hash, sizeof hash);
    OPENSSL_cleanse(hash, sizeof hash);
    return out;
}

bool TPasswordHash::IsHashed(std::string_view stored) {
    return stored.substr(0, Prefix.size()) == Prefix;
}

bool TPasswordHash::Verify(std::string_view password, std::string_view stored, bool* upgrade) {
    if (upgrade) *upgrade = false;
    // Without this test an empty password would match a missing entry, since the clear branch
    // would compare two empty texts.
    if (stored.empty()) return false;
    if (!IsHashed(stored)) {
        // The older clear form.
        const bool match = sameBytes(password, stored);
        if (match && upgrade) *upgrade = true;
        return match;
    }
    std::string_view rest = stored.substr(Prefix.size());
    // The prefix ends in '$', so rest starts with the count: in "300000$salt$hash" d1 is 6 and d2
    // is 11.
    const size_t d1 = rest.find('$');
    if (d1 == std::string_view::npos) return false;
    const size_t d2 = rest.find('$', d1 + 1);
    if (d2 == std::string_view::npos) return false;
    const std::string iterText(rest.substr(0, d1));
    // The largest count allowed has 8 digits, and 99999999 still fits an int, so atoi cannot
    // overflow.
    if (iterText.empty() || iterText.size() > 8 ||
        iterText.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int iterations = std::atoi(iterText.c_str());
    if (iterations < 1 || iterations > kMaxIterations) return false;
    std::vector<uint8_t> salt, hash;
    if (!fromHex(rest.substr(d1 + 1, d2 - d1 - 1), salt) || !fromHex(rest.substr(d2 + 1), hash))
        return false;
    // The stored length decides how many bytes are derived and compared. Too few would make a
    // chance match likely, too many would lengthen the derivation.
    if (hash.size() < 16 || hash.size() > 64) return false;
    std::vector<uint8_t> computed(hash.size());
    if (!derive(password, salt.data(), salt.size(), iterations, computed.data(), computed.size()))
        return false;
    const bool match = CRYPTO_memcmp(computed.data(), hash.data(), hash.size()) == 0;
    OPENSSL_cleanse(computed.data(), computed.size());
    return match;
}

bool TPasswordHash::CheckRegistered(std::string_view password) {
    IniFile ini(home::file("Forms.zin"));
    const std::string stored = ini.readString(kSection, kKey, "");
    bool upgrade = false;
    if (!Verify(password, stored, &upgrade)) return false;
    if (upgrade) {
        // The clear text leaves the file: the password is stored again as its hash.
        const std::string hashed = Hash(password);
        // The entry was right, so a failure to hash or store it does not change the answer.
        if (!hashed.empty()) ini.writeString(kSection, kKey, hashed);
    }
    return true;
}

bool TPasswordHash::Register(std::string_view password) {
    if (password.empty()) return false;
    const std::string hashed = Hash(password);
    // Writing the empty result would wipe the password registered before.
    if (hashed.empty()) return false;
    IniFile ini(home::file("Forms.zin"));
    return ini.writeString(kSection, kKey, hashed);
}

int TPasswordHash::SetPasswordCommand(int fd, std::string& message) {
    std::string password;
    if (isatty(fd)) {
        std::string again;
        if (!askHidden(fd, "New password for All operations: ", password) ||
            !askHidden(fd, "Repeat the password: ", again)) {
            message = "No password was entered.";
            return 1;
        }
        const bool same = sameBytes(password, again);
        // The second copy has served its purpose after the comparison. The first is still needed
        // by Register and is wiped after that call.
        OPENSSL_cleanse(again.data(), again.size());
        if (!same) {
            OPENSSL_cleanse(password.data(), password.size());
            message = "The two entries differ; the password was not changed.";
            return 1;
        }
    } else if (!readLine(fd, password)) {
        message = "No password was given on standard input.";
        return 1;
    }
    // Register refuses an empty password too, but its false would lead to the message about
    // Forms.zin below.
    if (password.empty()) {
        message = "An empty password is not accepted; the password was not changed.";
        return 1;
    }
    const bool ok = Register(password);
    OPENSSL_cleanse(password.data(), password.size());
    message = ok ? "The password for All operations has been set."
                 : "The password could not be written to Forms.zin.";
    return ok ? 0 : 1;
}
