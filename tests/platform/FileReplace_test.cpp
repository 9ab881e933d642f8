/*
 * Writes files through the replace functions, reads them back as raw bytes, and counts the
 * folder's entries to show that neither success nor failure leaves anything extra beside the
 * targets. The cases cover single files, lists of lines and sets of files that must change
 * together. Each test works in its own temporary folder.
 */
#include "platform/FileReplace.h"

#include <gtest/gtest.h>

#include "support/FileBytes.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace {

size_t entries(const fs::path& folder) {
    size_t n = 0;
    for (auto it = fs::directory_iterator(folder); it != fs::directory_iterator(); ++it) ++n;
    return n;
}

}  // namespace

TEST(FileReplace, CreatesAndReplacesWholeFiles) {
    TempHome home;
    fs::path f = home.path() / "a" / "b" / "x.txt";
    std::string err;
    ASSERT_TRUE(filereplace::ReplaceFile(f, "first", &err)) << err;
    EXPECT_EQ(ReadBytes(f), "first");
    ASSERT_TRUE(filereplace::ReplaceFileLines(f, {"one", "two"}, "\r\n", &err)) << err;
    EXPECT_EQ(ReadBytes(f), "one\r\ntwo\r\n");
    // The length is given because a plain literal would end at its leading zero byte and yield an
    // empty string.
    ASSERT_TRUE(filereplace::ReplaceFile(f, std::string("\0z", 2)));
    EXPECT_EQ(ReadBytes(f), std::string("\0z", 2));
    EXPECT_EQ(entries(f.parent_path()), 1u);  // no temporary file left behind
    EXPECT_EQ(fs::status(f).permissions() & fs::perms::others_read, fs::perms::others_read);
}

TEST(FileReplace, FailureKeepsTheOldFileAndSaysWhy) {
    TempHome home;
    fs::path f = home.path() / "keep.txt";
    ASSERT_TRUE(filereplace::ReplaceFile(f, "old"));
    fs::create_directory(home.path() / "dir");
    std::string err;
    // A target that is a folder, and a target whose parent is a file, both fail.
    EXPECT_FALSE(filereplace::ReplaceFile(home.path() / "dir", "x", &err));
    EXPECT_NE(err.find("dir"), std::string::npos);
    EXPECT_FALSE(filereplace::ReplaceFile(f / "below", "x", &err));
    EXPECT_EQ(ReadBytes(f), "old");
    // The two entries are keep.txt and dir; a third would be left over from a failed attempt.
    EXPECT_EQ(entries(home.path()), 2u);
}

TEST(FileReplace, SetIsAllOrNone) {
    TempHome home;
    fs::path a = home.path() / "a.zdt", b = home.path() / "b.zdt";
    ASSERT_TRUE(filereplace::ReplaceFiles({{a, "A1"}, {b, "B1"}}));
    EXPECT_EQ(ReadBytes(a), "A1");
    EXPECT_EQ(ReadBytes(b), "B1");
    fs::create_directory(home.path() / "c.zdt");
    // The third member cannot be written: neither of the others changes.
    EXPECT_FALSE(filereplace::ReplaceFiles({{a, "A2"}, {b, "B2"}, {home.path() / "c.zdt", "C"}}));
    // Now the third target needs a folder at a, which is a plain file, so the set fails for a
    // different reason than before.
    EXPECT_FALSE(filereplace::ReplaceFiles({{a, "A2"}, {b, "B2"}, {a / "no", "C"}}));
    EXPECT_EQ(ReadBytes(a), "A1");
    EXPECT_EQ(ReadBytes(b), "B1");
    // The two files and the folder c.zdt.
    EXPECT_EQ(entries(home.path()), 3u);
}
