// Start check of the text tables: damaged tables (unreadable, not text, empty, lines that do
// not parse, a message table of the wrong length) are found, set aside and named; the shipped
// tables and sound edited ones pass.
#include "shell/TTextTableCheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/TempHome.h"

using namespace std::string_literals;

namespace {

std::string readBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Binary mode, so that "\n" and "\r\n" reach the check just as the case spells them.
void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// The folder comes from a macro that the build has to define.
const std::filesystem::path kShipped = OSTELIN_SHIPPED_DIR;

}  // namespace

// A table is compared with itself here, so the number of messages matches by definition; what is
// tested is that the rules for text and line form accept what is shipped.
TEST(TTextTableCheck, EveryShippedTablePasses) {
    for (const auto& e : std::filesystem::directory_iterator(kShipped)) {
        const std::string name = e.path().filename().string();
        if (e.path().extension() != ".zls" && e.path().extension() != ".zin") continue;
        const std::string bytes = readBytes(e.path());
        EXPECT_EQ(TTextTableCheck::Problem(name, bytes, bytes), "") << name;
    }
}

TEST(TTextTableCheck, DamagedTablesAreFoundEditedOnesPass) {
    // Stands for the shipped message table in the cases below; its three lines set the count that
    // an edited Message.zls must have.
    const std::string messages = "Zero,\"Message zero\"\r\nOne,\"First\"\r\nTwo,\"Second\"\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        // A part of the expected wording, not the whole message.
        const char* problem;  // "" = usable
    } cases[] = {
        // The message table: line n is message n.
        {"Message.zls", "Null,\"Translated\"\nEins,Erste\nZwei,\"Zweite, mit Komma\"\n", ""},
        {"Message.zls", "\xEF\xBB\xBFZero,\"A\"\r\nOne,\"B\"\r\nTwo,\"C\"", ""},
        {"Message.zls", "Zero,\"Message zero\"\nOne,\"First\"\n",
         "2 lines where the program has 3"},
        {"Message.zls", messages + "Three,\"One more\"\n", "4 lines where the program has 3"},
        {"Message.zls", "Zero,\"Message zero\"\nOne,\"First\nTwo,\"Second\"\n", "line 2 does not"},
        {"Message.zls", "Zero,\"Message zero\"\nOnlyCaption\nTwo,\"Second\"\n", "line 2 does not"},
        {"Message.zls", "", "empty"},
        {"Message.zls", "\n\n  \n", "empty"},
        {"Message.zls", "Zero,\"A\"\nOne,\"B\0\"\nTwo,\"C\"\n"s, "not text"},
        // Tables of sections and keys.
        {"Language.zls", "; comment\n[Main]\nCaption=Hauptfenster\nMainMenu1= Datei \n\n", ""},
        {"Language.zls", "[Main]\nCaption=Main\nthis line lost its key\n", "line 3 does not"},
        {"Language.zls", "[Main\nCaption=Main\n", "line 1 does not"},
        {"ErrorCode.zls", "[Application]\n=no key\n", "line 2 does not"},
        {"IOlist.zls", "[Input]\n01=1,\"Reset\"\n", ""},
        {"ProgramCondition.zls", "\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR"s, "not text"},
        // Other tables: only text or not.
        {"ToolCheck.zls", "2,7,0,\"Tool number\"\n", ""},
        {"BackupCheck.zls", std::string(3, '\0'), "not text"},
        {"MemoryControlItems.zls", "", "empty"},
    };
    // Captions and messages of a message table may be changed freely, with or without quotes, and
    // neither a byte order mark nor a missing last line break matters. An unclosed quote or a line
    // without a comma is named by its number, counted from 1. Tables of sections accept comments
    // and blank lines but need a closed bracket and a key before "=". In the remaining tables a
    // file without bytes is accepted, whereas an empty message table is a problem.
    for (const Case& c : cases) {
        const std::string problem = TTextTableCheck::Problem(c.name, c.bytes, messages);
        // Usable tables need the exact comparison: find("") succeeds in whatever text it searches,
        // so the other branch would let a false alarm pass.
        if (*c.problem == 0)
            EXPECT_EQ(problem, "") << c.name << ": " << c.bytes;
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos)
                << c.name << ": " << c.bytes << " -> " << problem;
    }
}

TEST(TTextTableCheck, ADamagedTableIsSetAsideAndNamedASoundOneStays) {
    TempHome home;
    const std::string shipped = "Zero,\"Message zero\"\nOne,\"First\"\n";
    // The s suffix keeps the zero byte and what follows; a plain literal would end there.
    const std::string junk = "\x01\x02\xff garbage \x00 more"s;
    writeBytes(home.file("Message.zls"), junk);
    // An earlier damaged copy must not be overwritten, so the new one has to get the name with
    // "-2".
    writeBytes(home.file("Message.zls.damaged"), "an earlier one");
    std::vector<std::string> problems;
    bool setAside = false;
    // True means that a problem was found, and one line is added to the list. The flag tells
    // separately that the file was moved away.
    EXPECT_TRUE(TTextTableCheck::CheckFile(home.file("Message.zls"), shipped, problems, &setAside));
    EXPECT_TRUE(setAside);
    EXPECT_FALSE(std::filesystem::exists(home.file("Message.zls")));
    EXPECT_EQ(readBytes(home.file("Message.zls.damaged-2")), junk);
    EXPECT_EQ(readBytes(home.file("Message.zls.damaged")), "an earlier one");
    ASSERT_EQ(problems.size(), 1u);
    // The one line gives the path and the reason, the name the file is kept under, and what is
    // used in its place.
    const std::string& line = problems[0];
    EXPECT_NE(line.find(home.file("Message.zls").string() + ": not text"), std::string::npos);
    EXPECT_NE(line.find("kept as Message.zls.damaged-2"), std::string::npos);
    EXPECT_NE(line.find("the shipped table is used"), std::string::npos);

    // A sound table, a missing one and a folder in a table's place.
    writeBytes(home.file("Message.zls"), shipped);
    EXPECT_FALSE(TTextTableCheck::CheckFile(home.file("Message.zls"), shipped, problems));
    // A missing table is no problem: nothing is reported, as the count of 2 at the end confirms.
    EXPECT_FALSE(TTextTableCheck::CheckFile(home.file("ErrorCode.zls"), "", problems));
    EXPECT_EQ(readBytes(home.file("Message.zls")), shipped);
    std::filesystem::create_directory(home.file("IOlist.zls"));
    // Something that is not a regular file counts as damaged even though it has no bytes to judge.
    EXPECT_TRUE(TTextTableCheck::CheckFile(home.file("IOlist.zls"), "", problems));
    // One entry from the junk and one from the folder; the sound and the missing table added none,
    // and the list is not cleared between calls.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[1].find("IOlist.zls: not a file"), std::string::npos);
}
