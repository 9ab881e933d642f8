/*
 * Checks reading and writing of INI files by comparing exact bytes on disk and by opening a second
 * object on the same path. Writes are expected in the file as soon as the call returns, with no
 * separate save step. The defaults passed to the reads are chosen to differ from the stored
 * values, so a fallback cannot pass for a successful read.
 */
#include "platform/IniFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>

#include "support/FileBytes.h"
#include "support/RunUnprivileged.h"
#include "support/TempHome.h"

TEST(IniFile, MissingFileGivesDefaultsAndIsCreatedOnWrite) {
    TempHome home;
    IniFile ini(home.file("a/b.zin"));
    EXPECT_EQ(ini.readString("S", "K", "def"), "def");
    EXPECT_EQ(ini.readInteger("S", "K", 42), 42);
    EXPECT_FALSE(std::filesystem::exists(home.file("a/b.zin")));
    EXPECT_TRUE(ini.writeInteger("S", "K", 7));
    // The first write makes the missing folder and the section header, and a new file gets CRLF
    // line ends.
    EXPECT_EQ(ReadBytes(home.file("a/b.zin")), "[S]\r\nK=7\r\n");
    IniFile again(home.file("a/b.zin"));
    EXPECT_EQ(again.readInteger("s", "k", 0), 7);  // names match without regard to case
}

TEST(IniFile, WriteReplacesInPlaceAndKeepsOtherLines) {
    TempHome home;
    auto p = home.file("x.zin");
    WriteBytes(p, "; comment\r\n[One]\r\nA=1\r\nB = two\r\n\r\n[Two]\r\nC=3\r\n");
    IniFile ini(p);
    EXPECT_EQ(ini.readString("One", "B", ""), "two");
    // The key is found without regard to case, but the line keeps the file's own spelling: the
    // result is A=10, not a=10.
    ASSERT_TRUE(ini.writeString("one", "a", "10"));
    // A new key goes after the last key of its section, before the blank line that separates it
    // from [Two]. An unknown section, as in the next write, goes to the end of the file.
    ASSERT_TRUE(ini.writeString("One", "New", "n"));
    ASSERT_TRUE(ini.writeString("Three", "D", "4"));
    EXPECT_EQ(
        ReadBytes(p),
        "; comment\r\n[One]\r\nA=10\r\nB = two\r\nNew=n\r\n\r\n[Two]\r\nC=3\r\n[Three]\r\nD=4\r\n");
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"One", "Two", "Three"}));
    EXPECT_EQ(ini.keys("One"), (std::vector<std::string>{"A", "B", "New"}));
    ASSERT_TRUE(ini.deleteKey("One", "B"));
    ASSERT_TRUE(ini.eraseSection("Two"));
    IniFile again(p);
    EXPECT_FALSE(again.valueExists("One", "B"));
    EXPECT_FALSE(again.sectionExists("Two"));
    EXPECT_EQ(again.readInteger("Three", "D", 0), 4);
}

TEST(IniFile, NumbersAndBadNumbers) {
    TempHome home;
    auto p = home.file("n.zin");
    WriteBytes(p,
               "[N]\nhex=0x1F\ndollar=$10\nneg=-5\nbad=12abc\nempty=\nf=1.25\nfbad=1,5\nb=0\n"
               "twoSigns=--9223372036854775808\nhexTwoSigns=-$-8000000000000000\n"
               "plusMinus=+-5\nsignBlank=- 5\nbig=9223372036854775808\nmin=-2147483648\n"
               "max=4294967295\nover=4294967296\nnegHex=-$10\n");
    IniFile ini(p);
    struct Case {
        const char* key;
        int expected;
    } cases[] = {{"hex", 31},       {"dollar", 16},    {"neg", -5},      {"bad", 99},
                 {"empty", 99},     {"none", 99},      {"twoSigns", 99}, {"hexTwoSigns", 99},
                 {"plusMinus", 99}, {"signBlank", 99}, {"big", 99},      {"min", INT32_MIN},
                 {"max", -1},       {"over", 99},      {"negHex", -16}};
    // The default 99 marks a refused text. Values up to 32 unsigned bits are taken and wrap:
    // 4294967295 gives -1, while 4294967296 needs a 33rd bit and gives 99.
    for (auto& c : cases) EXPECT_EQ(ini.readInteger("N", c.key, 99), c.expected) << c.key;
    EXPECT_DOUBLE_EQ(ini.readFloat("N", "f", 0), 1.25);
    // A decimal comma is refused here, so the default 9 comes back.
    EXPECT_DOUBLE_EQ(ini.readFloat("N", "fbad", 9), 9);
    EXPECT_FALSE(ini.readBool("N", "b", true));
    EXPECT_TRUE(ini.readBool("N", "missing", true));
}

TEST(IniFile, UnreadableFileIsNeverOverwritten) {
    TempHome home;
    auto p = home.file("locked.zin");
    WriteBytes(p, "[S]\nK=1\n");
    // The file can be written but not read, so only the object's own refusal protects the old
    // contents.
    std::filesystem::permissions(p, std::filesystem::perms::owner_write);
    // Where permissions bind (as root: in a child that gave up root), the file cannot be read:
    // the object says so and refuses every write.
    const bool asRoot = geteuid() == 0;
    bool refused = false;
    ASSERT_TRUE(runUnprivileged(home.path(), [&] {
        IniFile ini(p);
        refused = ini.unreadable() && !ini.writeString("S", "K", "2") &&
                  !ini.writeString("T", "New", "x") && !ini.eraseSection("S");
        if (asRoot && !refused) _exit(1);  // the child reports through its exit code
    }));
    // When run as root, refused was set in the child process and stays false here.
    if (!asRoot) {
        EXPECT_TRUE(refused);
    }
    // Read access must come back before the contents can be compared.
    std::filesystem::permissions(p, std::filesystem::perms::owner_all);
    EXPECT_EQ(ReadBytes(p), "[S]\nK=1\n");
}
