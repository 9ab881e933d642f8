// The "All operations" password: hashed form, older clear form, empty values, the command line.
#include "shell/TPasswordHash.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "platform/Home.h"
#include "platform/IniFile.h"
#include "support/FileBytes.h"
#include "support/TempHome.h"

namespace {
// The raw bytes of the file, so a search also finds a password left anywhere outside the key that
// stored() reads.
std::string formsText() {
    return ReadBytes(home::file("Forms.zin"));
}
std::string stored() {
    return IniFile(home::file("Forms.zin")).readString("CPass", "Level2Password", "");
}
}  // namespace

TEST(TPasswordHash, StoredFormSaltedAndChecked) {
    const std::string a = TPasswordHash::Hash("pass-word!", 1000);
    const std::string b = TPasswordHash::Hash("pass-word!", 1000);
    ASSERT_EQ(a.rfind("pbkdf2-sha256$1000$", 0), 0u) << a;
    // The layout is scheme, iteration count, salt and hash, divided by "$". The 64 characters are
    // the 32 bytes of a SHA-256 result in hex; the total is 19 + 32 + 1 + 64 = 116.
    EXPECT_EQ(a.size(), std::string("pbkdf2-sha256$1000$").size() + 32 + 1 + 64);
    EXPECT_NE(a, b);  // a fresh salt each time
    EXPECT_TRUE(TPasswordHash::Verify("pass-word!", a));
    EXPECT_FALSE(TPasswordHash::Verify("pass-word", a));
    EXPECT_FALSE(TPasswordHash::Verify("", a));
    // Damaged values never match.
    for (std::string bad :
         {a.substr(0, a.size() - 1), std::string("pbkdf2-sha256$"),
          std::string("pbkdf2-sha256$0$00$00"), std::string("pbkdf2-sha256$x$") + a.substr(20)})
        EXPECT_FALSE(TPasswordHash::Verify("pass-word!", bad)) << bad;
}

// An empty stored value means that no password is set, not that the empty one is right. The same
// holds when the file is missing, and Register refuses to store an empty password.
TEST(TPasswordHash, EmptyStoredValueNeverMatches) {
    TempHome home;
    EXPECT_FALSE(TPasswordHash::CheckRegistered(""));
    EXPECT_FALSE(TPasswordHash::CheckRegistered("abc"));
    // home:: is the namespace even though a local variable has the same name: a name before :: is
    // looked up among namespaces and types, not variables.
    IniFile(home::file("Forms.zin")).writeString("CPass", "Level2Password", "");
    EXPECT_FALSE(TPasswordHash::CheckRegistered(""));
    EXPECT_FALSE(TPasswordHash::Register(""));
    EXPECT_EQ(stored(), "");
}

TEST(TPasswordHash, ClearFormAcceptedOnceThenHashed) {
    TempHome home;
    IniFile(home::file("Forms.zin")).writeString("CPass", "Level2Password", "abc");
    bool upgrade = false;
    // Verify takes the stored text as an argument and raises the flag for a clear form that
    // matched; a mismatch must leave it false, or a wrong guess could cause a rewrite.
    EXPECT_FALSE(TPasswordHash::Verify("abd", "abc", &upgrade));
    EXPECT_FALSE(upgrade);
    EXPECT_FALSE(TPasswordHash::CheckRegistered("ab"));
    EXPECT_EQ(stored(), "abc");  // a wrong password changes nothing
    // The first right password also replaces the clear value by its hash, so the same call further
    // down goes through the hashed form.
    EXPECT_TRUE(TPasswordHash::CheckRegistered("abc"));
    EXPECT_TRUE(TPasswordHash::IsHashed(stored()));
    EXPECT_EQ(formsText().find("Level2Password=abc"), std::string::npos);
    EXPECT_TRUE(TPasswordHash::CheckRegistered("abc"));
    EXPECT_FALSE(TPasswordHash::CheckRegistered("abcd"));
}

TEST(TPasswordHash, SetPasswordCommandReadsStandardInput) {
    TempHome home;
    struct Run {
        const char* input;
        int rc;
    } runs[] = {{"first-pw\n", 0}, {"\n", 1}, {"", 1}, {"second-pw\r\nignored\n", 0}};
    // The runs share one home and their order counts: the two refused inputs come between the
    // accepted ones. Just the first line is the password, without its "\r\n", so "ignored" plays
    // no part.
    for (const Run& r : runs) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // Nobody reads yet, so the write relies on the few bytes fitting into the pipe's buffer.
        ASSERT_EQ(write(fds[1], r.input, strlen(r.input)), ssize_t(strlen(r.input)));
        // Must come before the command runs: with the write end still open, reading the empty
        // input would wait for ever instead of meeting the end of the file.
        close(fds[1]);
        std::string message;
        EXPECT_EQ(TPasswordHash::SetPasswordCommand(fds[0], message), r.rc) << r.input;
        EXPECT_FALSE(message.empty());
        close(fds[0]);
    }
    EXPECT_FALSE(TPasswordHash::CheckRegistered("first-pw"));
    EXPECT_TRUE(TPasswordHash::CheckRegistered("second-pw"));
    EXPECT_EQ(formsText().find("second-pw"), std::string::npos);
}
