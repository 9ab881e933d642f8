// Start checks of the home folder: settings files that are not text are set aside under a new
// name, and a folder that cannot be written is recognised.
#include "shell/TSettingsCheck.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "support/RunUnprivileged.h"
#include "support/TempHome.h"

namespace {

// Binary mode and a std::string keep zero bytes and line ends as given.
void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string readBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(TSettingsCheck, TextOrNot) {
    // Tab, form feed, 0x1A and bytes above 0x7F, here a UTF-8 letter, pass as text.
    EXPECT_TRUE(TSettingsCheck::LooksLikeText("[System]\r\nUserLevel=1\r\n\tx=\xC3\xA4\f\x1A"));
    EXPECT_TRUE(TSettingsCheck::LooksLikeText(""));
    // The length 9 carries the zero byte and the x behind it into the string; without it the text
    // would end at "k=v" and pass.
    EXPECT_FALSE(TSettingsCheck::LooksLikeText(std::string("[A]\nk=v\0x", 9)));
    EXPECT_FALSE(TSettingsCheck::LooksLikeText("k=\x01\x02\x7f"));
}

TEST(TSettingsCheck, BinaryFilesAreSetAsideTextAndMissingOnesStay) {
    TempHome home;
    const std::string junk("\x89PNG\x00\x01\x02garbage\xff\xfe", 17);
    writeBytes(home.file("Ostelin.zin"), junk);
    // The first choice of name is taken, so the junk must go to "-2" and the earlier file must
    // survive.
    writeBytes(home.file("Ostelin.zin.unreadable"), "an earlier one");
    writeBytes(home.file("Forms.zin"), "[Main]\nFormWidth=800\n");
    std::vector<std::string> aside;
    // Starts with the opposite of the expected answer, so the check shows that AtStart set it.
    bool writable = false;
    TSettingsCheck::AtStart(home.path(), aside, writable);
    EXPECT_TRUE(writable);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(aside[0].find("Ostelin.zin.unreadable-2"), std::string::npos) << aside[0];
    EXPECT_FALSE(std::filesystem::exists(home.file("Ostelin.zin")));
    EXPECT_EQ(readBytes(home.file("Ostelin.zin.unreadable-2")), junk);
    EXPECT_EQ(readBytes(home.file("Ostelin.zin.unreadable")), "an earlier one");
    EXPECT_TRUE(std::filesystem::exists(home.file("Forms.zin")));
    EXPECT_FALSE(std::filesystem::exists(home.file("FolderSetting.zin")));
}

TEST(TSettingsCheck, ReadOnlyFolderIsNotWritable) {
    TempHome home;
    const auto dir = home.path() / "ro";
    std::filesystem::create_directories(dir);
    ::chmod(dir.c_str(), 0555);
    bool writable = true;
    // Permission bits do not stop root, so the check has to run without its rights to mean
    // anything.
    ASSERT_TRUE(runUnprivileged(home.path(), [&] {
        writable = TSettingsCheck::FolderWritable(dir);
        // The answer leaves as an exit status: _exit ends the process at once without running
        // destructors, so no TempHome clears the folder from there.
        if (writable) ::_exit(3);
    }));
    EXPECT_TRUE(TSettingsCheck::FolderWritable(home.path()));
    ::chmod(dir.c_str(), 0755);
}
