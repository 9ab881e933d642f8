/*
 * Checks how TDBase turns an older binary program file into comma-separated text lines, and how it
 * rearranges the rows of an older text layout. The import tests fill an OldProgram image word by
 * word, write it into a TempHome folder and pass the path to ImportOldProgram, which returns 1
 * with 43 lines or 0 with none. The upgrade tests need no file, as UpgradeProgramText changes a
 * vector of lines in place. Where a single value matters, column() splits the line again, so an
 * item that falls apart or moves is noticed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/CommaText.h"
#include "platform/Endian.h"
#include "shell/TDBase.h"
#include "support/TempHome.h"

namespace {

// An older binary program file being built.
struct OldProgram {
    // Zero-filled, so a test sets just the words it is about and the rest count as not set.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(TDBase::OldProgramFileSize, 0);
    // Stored low byte first. The cast keeps the bit pattern of negative values: -7 becomes 0xFFF9
    // and is written as F9 FF.
    void word(size_t offset, int16_t v) { endian::putU16LE(bytes.data() + offset, uint16_t(v)); }
    // Limit array a (0 A to 4 E), row 0 to 2.
    void limit(int a, int row, int16_t v) { word(6 + size_t(a * 3 + row) * 2, v); }
    // Word w of step s (1 to 32).
    void step(int s, int w, int16_t v) { word(36 + size_t(s - 1) * 34 + size_t(w) * 2, v); }
    // Resizes a copy, so one image can be written at several sizes: a smaller size cuts off the
    // end, a larger one adds zeros. The file name is fixed, so a second call in the same home
    // replaces the first file.
    std::filesystem::path write(const TempHome& home, size_t size = TDBase::OldProgramFileSize) {
        auto p = home.file("old.PRG97");
        std::vector<uint8_t> b = bytes;
        b.resize(size, 0);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // when the path is returned.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        return p;
    }
};

std::string column(const std::string& line, int c) {
    auto items = commatext::split(line);
    return size_t(c) < items.size() ? items[size_t(c)] : std::string("<none>");
}

}  // namespace

TEST(ImportOldProgram, OnlyFilesOfExactly1182Bytes) {
    TempHome home;
    auto db = std::make_unique<TDBase>();
    OldProgram prg;
    // The stale entry shows that a refused file also clears the lines, so a caller cannot mistake
    // old content for a result.
    for (size_t size : {size_t(0), size_t(1181), size_t(1183)}) {
        std::vector<std::string> lines{"stale"};
        EXPECT_EQ(db->ImportOldProgram(prg.write(home, size), lines), 0) << size;
        EXPECT_TRUE(lines.empty()) << size;
    }
    std::vector<std::string> lines{"stale"};
    EXPECT_EQ(db->ImportOldProgram(home.file("missing.PRG97"), lines), 0);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(db->ImportOldProgram(home.path(), lines), 0);  // a folder
    EXPECT_TRUE(lines.empty());
}

TEST(ImportOldProgram, LinesOfTheCurrentLayout) {
    TempHome home;
    auto db = std::make_unique<TDBase>();
    OldProgram prg;
    prg.word(1130, 31);
    prg.word(1132, 0);
    prg.limit(0, 0, 1234);   // A of row 1: torque x 0.01
    // Lands at byte 6 + (2 * 3 + 1) * 2 = 20. The row picks the line and the array the item, so 25
    // x 0.1 appears as 2.50 in item 3 of lines[4].
    prg.limit(2, 1, 25);     // C of row 2: time x 0.1
    prg.limit(1, 2, -30);    // B of row 3: angle
    prg.step(2, 3, 500);     // torque 5.00, its condition word 0
    prg.step(2, 7, 25);      // time 2.50
    prg.step(2, 6, 0x0123);  // angle condition without its value
    prg.step(2, 0, 300);     // speed
    prg.step(2, 2, -7);      // "%d" column
    prg.step(2, 13, 150);    // TR(STD) 1.50 and its condition
    prg.step(2, 14, 0x0700);
    std::vector<std::string> lines;
    ASSERT_EQ(db->ImportOldProgram(prg.write(home), lines), 1);
    ASSERT_EQ(lines.size(), 43u);
    EXPECT_EQ(lines[0], "ZEVWinPC_GXProgram_v10214");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "32,1");
    // A stored 0 is a single blank.
    EXPECT_EQ(lines[3], ",12.34, , , , ,,");
    EXPECT_EQ(lines[4], ", , ,2.50, , ,,");
    EXPECT_EQ(lines[5], ", ,-30.0, , , ,,");
    EXPECT_EQ(lines[6], ",,,,,,,,");
    EXPECT_EQ(lines[7], ",,,,,,,,");
    // An all-zero step: 20 empty items.
    EXPECT_EQ(lines[8], std::string(19, ','));
    EXPECT_EQ(lines[39], std::string(19, ','));
    // A value and its condition appear as a pair once either is set: torque 500 with condition 0
    // gives 5.00 and NNN00, and condition 0x0123 without a value gives an empty item and HCS00.
    // Items 12 to 17, whose words are all 0, stay empty.
    const std::string& s = lines[9];
    struct Case {
        int column;
        const char* text;
    } cases[] = {
        {2, "300"},   {4, ""},      {5, "-7"},     {6, "5.00"}, {7, "NNN00"}, {8, ""},
        {9, "HCS00"}, {10, "2.50"}, {11, "NNN00"}, {12, ""},    {13, ""},     {14, ""},
        {15, ""},     {18, "1.50"}, {19, "NNN00"}, {16, ""},    {17, ""},
    };
    for (auto& c : cases) EXPECT_EQ(column(s, c.column), c.text) << c.column;
    EXPECT_EQ(std::count(s.begin(), s.end(), ','), 19);
    EXPECT_EQ(lines[40], "0");
    EXPECT_EQ(lines[41], "");
    EXPECT_EQ(lines[42], "0");
}

TEST(ImportOldProgram, SpindleAndProgramIndexes) {
    TempHome home;
    auto db = std::make_unique<TDBase>();
    // Stored indexes count from 0 and the text from 1, so 31 gives 32. Values outside 0 to 31,
    // here 32, -1 and -32768, give 0.
    struct Case {
        int16_t spindle, program;
        const char* line;
    } cases[] = {{31, 0, "32,1"}, {32, -1, "0,0"}, {0, 31, "1,32"}, {-32768, 30, "0,31"}};
    for (auto& c : cases) {
        OldProgram prg;
        prg.word(1130, c.spindle);
        prg.word(1132, c.program);
        std::vector<std::string> lines;
        ASSERT_EQ(db->ImportOldProgram(prg.write(home), lines), 1);
        EXPECT_EQ(lines[2], c.line) << c.spindle << "," << c.program;
    }
}

// Values go through the display formats; a format with literal text keeps each value one item.
TEST(ImportOldProgram, ValuesStayOneItemWhateverTheFormat) {
    TempHome home;
    auto db = std::make_unique<TDBase>();
    db->TorqueFormat = "%1.3f Nm";
    db->TimeFormat = "%1.1f";
    OldProgram prg;
    prg.limit(0, 0, 1234);
    prg.step(1, 1, 250);
    prg.step(1, 7, 25);
    std::vector<std::string> lines;
    ASSERT_EQ(db->ImportOldProgram(prg.write(home), lines), 1);
    EXPECT_EQ(column(lines[3], 1), "12.340 Nm");
    // Would hold "Nm" if the blank in the format split the value into two items.
    EXPECT_EQ(column(lines[3], 2), "");
    EXPECT_EQ(column(lines[8], 4), "2.500 Nm");
    EXPECT_EQ(column(lines[8], 5), "");
    EXPECT_EQ(column(lines[8], 10), "2.5");
}

TEST(UpgradeProgramText, MovesTheColumnsOfTheRows) {
    std::vector<std::string> lines(43, "keep,me");
    lines[0] = "ZEVWinPC_GXProgram";
    lines[3] = ",a,b,c,d,e,f";
    lines[4] = ",x";
    lines[6] = ",a,b,c,d,e,f,g,h";
    lines[8] = "s0,s1,s2,s3,s4,s5,s6,s7,s8,s9,s10,s11,s12,s13,s14,s15,s16,s17,s18,s19";
    lines[9] = "t0,t1,t2,t3,t4,t5,t6,t7";
    ASSERT_TRUE(TDBase::UpgradeProgramText(lines));
    EXPECT_EQ(lines[0], "ZEVWinPC_GXProgram");
    EXPECT_EQ(lines[1], "keep,me");
    EXPECT_EQ(lines[2], "keep,me");
    // Items 2 and 3 change places, as do 4 and 6, and 8 empty items are added: 7 items become 15.
    EXPECT_EQ(lines[3], ",a,c,b,f,e,d" + std::string(8, ','));
    EXPECT_EQ(std::count(lines[3].begin(), lines[3].end(), ','), 14);  // 15 items
    EXPECT_EQ(lines[4], ",x" + std::string(8, ','));
    EXPECT_EQ(lines[5], "keep,me" + std::string(8, ','));
    EXPECT_EQ(lines[6], ",b,a,c,e,d,f,h,g" + std::string(9, ','));
    EXPECT_EQ(lines[8], "s0,s1,s2,s3,s6,s11,s4,s5,s9,s10,s7,s8,s12,s13,s18,s19,s16,s17,s14,s15" +
                            std::string(20, ','));
    // A short row gets the same moves and 20 more items, 8 + 20 = 28. Places whose source is
    // absent come out empty, such as item 5, which takes old item 11.
    EXPECT_EQ(lines[9], "t0,t1,t2,t3,t6,,t4,t5,,,t7" + std::string(17, ','));
    EXPECT_EQ(std::count(lines[9].begin(), lines[9].end(), ','), 27);
    for (int l = 40; l < 43; ++l) EXPECT_EQ(lines[size_t(l)], "keep,me") << l;
}

TEST(UpgradeProgramText, RefusesTooFewLinesAndLeavesThem) {
    std::vector<std::string> lines(39, ",a,b,c");
    const auto before = lines;
    EXPECT_FALSE(TDBase::UpgradeProgramText(lines));
    EXPECT_EQ(lines, before);
    lines.push_back(",a,b,c");
    EXPECT_TRUE(TDBase::UpgradeProgramText(lines));
    EXPECT_EQ(lines[3], ",a,c,b" + std::string(8, ','));
}
