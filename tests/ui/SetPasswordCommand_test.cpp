// The program's --set-password command: the password from standard input, nothing else starts.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "platform/Home.h"
#include "shell/TPasswordHash.h"
#include "support/FileBytes.h"
#include "support/TempHome.h"

#ifdef OSTELIN_EXE
namespace {
int runWithInput(const TempHome& home, const std::string& input) {
    const std::string cmd = std::string("'") + OSTELIN_EXE + "' --home '" + home.path().string() +
                            "' --set-password 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "w");
    if (!p) return -1;
    std::fputs(input.c_str(), p);
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

TEST(SetPasswordCommand, RegistersTheFirstLineOfStandardInput) {
    TempHome home;
    EXPECT_EQ(runWithInput(home, "\n"), 1);  // empty: refused
    EXPECT_FALSE(std::filesystem::exists(home.file("Forms.zin")));
    EXPECT_EQ(runWithInput(home, "line-4-secret\nrest\n"), 0);
    EXPECT_TRUE(TPasswordHash::CheckRegistered("line-4-secret"));
    EXPECT_EQ(ReadBytes(home.file("Forms.zin")).find("line-4-secret"), std::string::npos);
    // Only the password was handled: no text tables were installed, no window was made.
    EXPECT_FALSE(std::filesystem::exists(home.file("Message.zls")));
}
#endif
