/*
 * Checks the path of a program from the editor's text grids through the binary image to the words
 * for a unit, and through the program file and back. ExchangeValues with 1 builds a ProgramImage
 * from the grids and with 0 fills the grids from it; ConvertProgramImage uses the same flag
 * between image and words. Further tests cover program checks, tool limits, entry ranges and row
 * editing. Grid cells are addressed column first, then row, and row n of Sg5 belongs to steps[n -
 * 1]. Tests that touch files do so below a TempHome.
 */
#include "programs/TProgramEditor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <tuple>

#include "link/TWinComms.h"
#include "platform/CommaText.h"
#include "platform/Endian.h"
#include "shell/ConvertConditionCode.h"
#include "shell/TDBase.h"
#include "support/RunUnprivileged.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;

// Turns a text such as HAN-5 into the stored pair: the first word is the number, read as signed so
// that -5 survives, and the second holds the letters.
ConditionCode code(const char* text) {
    uint16_t w[2] = {0, 0};
    ConvertConditionCode(text, w, 1);
    return ConditionCode{int16_t(w[0]), w[1]};
}

// Binary mode keeps the CR LF line ends, which the file tests compare; a file that cannot be
// opened gives an empty string.
std::string fileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeBytes(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// A tool table "<name>.tlst" with its motor type file, in the home's tool table folder.
void writeToolTable(const std::string& name, const std::string& torque, const std::string& speed) {
    auto line = [](std::string key, const std::string& value) {
        key.resize(std::max<size_t>(key.size(), 20), ' ');
        return key + ", " + value + "\r\n";
    };
    writeBytes(TDBase::ToolTableFolder() / "M.txt",
               line("enc_base_reso", "2048") + line("max_ratd_crnt_Q16", "12.6"));
    // The table goes into a subfolder while M.txt lies at the top, so finding the tool type needs
    // a search below the tool table folder.
    writeBytes(TDBase::ToolTableFolder() / "sub" / (name + ".tlst"),
               line("Tool_type_name", name) + line("TrqInpMax", torque) + line("SpdInpMax", speed) +
                   line("Motor_type_file", "M.txt"));
}

// A sample program whose values are whole in their display precision.
ProgramImage samplePicture() {
    // The fractions are halves and quarters, exact as float, so a trip through text or scaled
    // words returns the same bits and memcmp can compare whole images. In limits each item has
    // three values in a row: limit, upper, lower.
    ProgramImage p;
    std::strcpy(p.toolType, "DT50");
    p.maxTorque = 50;
    p.maxSpeed = 1200;
    p.flags = 3;
    p.accThreshold = 1250;
    float* l = p.limits[0].values;
    l[3] = 30.5f, l[4] = 32.25f, l[5] = 28.75f;  // torque
    l[9] = 720.5f, l[10] = 800, l[11] = 600;     // angle
    l[0] = 31, l[1] = 0, l[2] = 0;               // I.Torque limit only
    l[18] = 12.5f;                               // TR(FNL) %
    p.limits[2].values[4] = 20.5f, p.limits[2].values[5] = 10.25f;
    p.limits[3].values[10] = 90.5f, p.limits[3].values[11] = -45;
    p.limits[1].values[7] = 1.5f, p.limits[1].values[8] = 0.25f;
    ProgramStep& s1 = p.steps[0];
    s1.judge = 1;
    s1.filter = 1;
    s1.speed = 300;
    s1.torque = 5.5f;
    s1.torqueCondition = code("HCN00");
    s1.outCode = 3;
    s1.inCode = 2;
    s1.inCondition = code("NCI00");
    ProgramStep& s2 = p.steps[1];
    s2.judge = 4;
    s2.speed = -60;
    s2.torque = 30.25f;
    s2.torqueCondition = code("HEN00");
    s2.currentLimit = 40.75f;
    s2.angle = 90.5f;
    s2.angleCondition = code("LAN05");
    s2.time = 2.5f;
    s2.timeCondition = code("ERS-1");
    s2.trStandard = 0.25f;
    s2.trStandardCondition = code("PBN00");
    s2.trFinal = -1.5f;
    s2.trFinalCondition = code("RLV00");
    s2.trFinalPercent = 50;
    s2.trFinalPercentCondition = code("NPE00");
    p.steps[4].speed = 100;
    p.steps[4].angleCondition = code("HRN-3");
    return p;
}

}  // namespace

TEST(ProgramImageTable, ScalingAndCodeTexts) {
    TProgramEditor e;
    e.Sg1.SetCell(1, 1, "0.29");
    e.Sg1.SetCell(1, 2, "-0.005");
    ProgramImage p;
    e.ExchangeValues(p, 1);
    short w[ProgramImage::BodyWords];
    TWinComms::ConvertProgramImage(p, w, 1);
    // Each value takes two words, high word first, after four leading words. 0.29 has no exact
    // float form and must be rounded to 29, not cut to 28; -0.005 gives 0 in both words, with no
    // stray sign.
    EXPECT_EQ(w[4 + 2 * 3 + 1], 29);  // torque limit, low word
    EXPECT_EQ(w[4 + 2 * 4 + 1], 0);
    EXPECT_EQ(w[4 + 2 * 4], 0);
    w[4 + 2 * 3] = 0;
    w[4 + 2 * 3 + 1] = 1234;
    TWinComms::ConvertProgramImage(p, w, 0);
    e.ExchangeValues(p, 0);
    EXPECT_EQ(e.Sg1.Cell(1, 1), "12.34");

    // At most two digits count, so HAN123 is stored as 12, and a text that is not a code comes
    // back empty.
    const struct {
        const char* text;
        int number;
        const char* back;
    } codes[] = {{"HAN-5", -5, "HAN-5"}, {"HAN123", 12, "HAN12"}, {"", 0, ""}, {"xyz", 0, ""}};
    for (const auto& c : codes) {
        TProgramEditor f;
        f.Sg5.SetCell(7, 1, c.text);
        f.ExchangeValues(p, 1);
        EXPECT_EQ(p.steps[0].torqueCondition.number, c.number) << c.text;
        f.ExchangeValues(p, 0);
        EXPECT_EQ(f.Sg5.Cell(7, 1), c.back) << c.text;
    }
}

TEST(ProgramImageTable, EmptyEditorBuildsZerosButTheToolLimits) {
    TProgramEditor e;
    e.MaxTorque = 50;
    e.MaxSpeed = 1200;
    ProgramImage p;
    // Fills the image with junk first, so a member that ExchangeValues left unwritten would differ
    // from want in the byte comparison.
    std::memset(static_cast<void*>(&p), 0x5A, sizeof p);
    e.ExchangeValues(p, 1);
    ProgramImage want;
    want.maxTorque = 50;
    want.maxSpeed = 1200;
    EXPECT_EQ(std::memcmp(&p, &want, sizeof p), 0);
}

TEST(ProgramImageTable, WhatTheGridsShow) {
    ProgramImage p;
    p.limits[1].values[3] = 5;  // judge 1 torque: a limit but no upper and lower
    p.limits[0].values[18] = 1;
    p.steps[0].speed = 100;  // values but seven empty codes
    p.steps[0].torque = 3;
    p.steps[0].judge = 2;
    p.steps[1].torqueCondition = code("HEN00");  // letters with value 0
    p.steps[1].angle = 0;
    p.steps[1].angleCondition = code("NNI00");
    p.accThreshold = 53;
    TProgramEditor e;
    e.Sg5.SetCell(1, 1, "junk");
    e.ExchangeValues(p, 0);
    // The limit 5 has no cell of its own in Sg2, but it makes upper and lower show 0.00 instead of
    // a blank; column 1, without values, stays blank.
    EXPECT_EQ(e.Sg2.Cell(0, 1), "0.00");
    EXPECT_EQ(e.Sg2.Cell(0, 2), "0.00");
    EXPECT_EQ(e.Sg2.Cell(1, 1), "");
    EXPECT_EQ(e.Sg1.Cell(4, 1), "1.00");
    EXPECT_EQ(e.Sg1.Cell(4, 2), "0.00");
    // Step 1 has no condition code, so its speed, torque and judge are not shown, and the junk in
    // the row is cleared too.
    EXPECT_EQ(e.Sg5.Row(1), std::vector<std::string>(20));
    EXPECT_EQ(e.Sg5.Cell(6, 2), "0.00");
    // A value of 0 is shown when its code has letters: torque and angle appear, while column 10,
    // without a code, stays blank.
    EXPECT_EQ(e.Sg5.Cell(7, 2), "HEN00");
    EXPECT_EQ(e.Sg5.Cell(8, 2), "0.0");
    EXPECT_EQ(e.Sg5.Cell(9, 2), "NNI00");
    EXPECT_EQ(e.Sg5.Cell(10, 2), "");
    EXPECT_EQ(e.Sg5.Cell(4, 2), "");  // current limit 0 is not shown
    EXPECT_EQ(e.Sg5.Cell(5, 2), "00");
    EXPECT_EQ(e.Thr, "0.53");
    ProgramImage back;
    e.ExchangeValues(back, 1);
    EXPECT_EQ(back.accThreshold, 53);
    EXPECT_EQ(back.steps[0].speed, 0);
    EXPECT_EQ(back.steps[0].judge, 0);
    EXPECT_EQ(back.limits[1].values[3], 0);  // the hidden limit value is not carried
}

TEST(ProgramImageTable, RoundTripThroughFileAndWords) {
    TempHome home;
    auto db = std::make_unique<TDBase>();
    const ProgramImage start = samplePicture();
    ProgramImage p = start;
    TProgramEditor a;
    a.Formats = ProgramFormats::From(*db);
    a.ExchangeValues(p, 0);
    a.Spindle = 3;
    a.Program = 7;
    ASSERT_TRUE(a.WriteProgramFile(home.file("p.zpg")));
    TProgramEditor b;
    b.Formats = a.Formats;
    ASSERT_TRUE(b.ReadProgramFile(home.file("p.zpg"), *db));
    b.MaxTorque = 50;  // DT50 is not in the tool tables: the limits are the window's
    b.MaxSpeed = 1200;
    for (int r = 0; r < TProgramEditor::StepRows; ++r) {
        // An empty cell read back is empty or a blank: both read as empty.
        for (int c = 0; c < TProgramEditor::StepCols; ++c)
            EXPECT_EQ(b.Sg5.Cell(c, r),
                      a.Sg5.Cell(c, r).empty() ? b.Sg5.Cell(c, r) : a.Sg5.Cell(c, r));
    }
    EXPECT_EQ(b.Spindle, 3);
    EXPECT_EQ(b.Program, 7);
    ProgramImage built;
    b.ExchangeValues(built, 1);
    short words[ProgramImage::BodyWords];
    TWinComms::ConvertProgramImage(built, words, 1);
    ProgramImage fromWords = built;
    // Zeroes the leading BodyWords x 2 bytes, so that what is found there afterwards came out of
    // the words; anything behind them is kept from built.
    std::memset(static_cast<void*>(&fromWords), 0, ProgramImage::BodyWords * 2);
    TWinComms::ConvertProgramImage(fromWords, words, 0);
    ProgramImage want = start;
    want.version = 0;  // the version is shown, never built
    EXPECT_EQ(std::memcmp(&fromWords, &want, sizeof want), 0);
}

TEST(ProgramChecks, Table) {
    // The cells are put into an empty editor with T and S as its tool limits; grid 1 is Sg1 and
    // any other number is Sg5. In this table row differs from 0 only beside warning 89, where it
    // names the step of the branch.
    struct Case {
        const char* name;
        float T;
        int S;
        std::vector<std::tuple<int, int, int, const char*>> cells;  // grid, col, row, text
        int result;
        std::vector<int> warnings;
        int row;
    };
    // Limits may exceed the tool torque by 5 percent: with T = 20 the edge is 21, so 20.9 passes
    // and 21.1 does not. A step torque gets no such margin, and 20.5 is refused. A step whose only
    // branch leads to an empty step is refused, but one good target out of two is enough.
    const std::vector<Case> cases = {
        {"empty", 0, 0, {}, 1, {93}, 0},
        {"limit below upper", 20, 0, {{1, 1, 1, "10"}, {1, 1, 2, "12"}}, 2, {88}, 0},
        {"limit 0 passes", 20, 0, {{1, 1, 1, "0"}, {1, 1, 2, "12"}}, 1, {93}, 0},
        {"upper within 1.05 T", 20, 0, {{1, 1, 2, "20.9"}}, 1, {93}, 0},
        {"upper past 1.05 T", 20, 0, {{1, 1, 2, "21.1"}}, 2, {39}, 0},
        {"step torque past T", 20, 0, {{5, 6, 3, "20.5"}}, 2, {39}, 0},
        {"absolute branch to 0", 20, 0, {{5, 7, 4, "HAN00"}}, 2, {89}, 4},
        {"comparison without branch", 20, 0, {{5, 9, 5, "HNN00"}}, 2, {89}, 5},
        {"third letter only", 20, 0, {{5, 11, 6, "NNA00"}}, 1, {93}, 0},
        {"two finals",
         20,
         0,
         {{5, 1, 1, "4"}, {5, 7, 1, "HEN00"}, {5, 1, 2, "4"}, {5, 7, 2, "HEN00"}},
         1,
         {94},
         0},
        {"final without end", 20, 0, {{5, 1, 1, "4"}}, 1, {95}, 0},
        {"speed past S", 20, 100, {{5, 2, 1, "101"}}, 2, {75}, 0},
        {"no tool torque", 0, 0, {{5, 4, 1, "1"}}, 2, {76}, 0},
        {"I below torque",
         20,
         0,
         {{5, 4, 1, "5"}, {5, 6, 1, "6"}, {5, 1, 1, "4"}, {5, 7, 1, "HEN00"}},
         1,
         {77},
         0},
        {"branch to an empty step", 20, 0, {{5, 7, 1, "HCN00"}}, 2, {89}, 1},
        {"branch to a going step", 20, 0, {{5, 7, 1, "HCN00"}, {5, 7, 2, "HEN00"}}, 1, {93}, 0},
        {"one target of two empty",
         20,
         0,
         {{5, 7, 1, "HCN00"}, {5, 9, 1, "HPN00"}, {5, 7, 2, "HEN00"}},
         1,
         {93},
         0},
        {"relative past 32", 20, 0, {{5, 7, 31, "HRN05"}}, 2, {89}, 31},
    };
    for (const Case& c : cases) {
        TProgramEditor e;
        e.MaxTorque = c.T;
        e.MaxSpeed = c.S;
        for (auto [g, col, row, text] : c.cells) (g == 1 ? e.Sg1 : e.Sg5).SetCell(col, row, text);
        auto out = e.CheckProgram();
        EXPECT_EQ(out.Result, c.result) << c.name;
        EXPECT_EQ(out.Warnings, c.warnings) << c.name;
        EXPECT_EQ(out.Row, c.row) << c.name;
    }
}

TEST(ProgramChecks, StepBranchTargets) {
    // Expected targets: a step from 1 to 32, 0 for the end of the program, -1 for no branch, and
    // -2 for a comparison without a branch or a target outside 1 to 32. Relative numbers count
    // from the step: 5 with -3 gives 2, while 30 with 03 would give 33 and so yields -2.
    const struct {
        int step;
        const char* text;
        int target;
    } cases[] = {{5, "", -1},      {5, "NNR00", -1},  {5, "HNN00", -2},  {5, "NEN00", 0},
                 {5, "HCN00", 6},  {5, "HPN00", 7},   {1, "HBN00", -2},  {5, "HBN00", 4},
                 {5, "HLN00", 32}, {5, "HAN12", 12},  {5, "HAN00", -2},  {5, "HAN33", -2},
                 {5, "HRN-3", 2},  {30, "HRN03", -2}, {32, "HCN00", -2}, {5, "NAN07", 7}};
    for (const auto& c : cases)
        EXPECT_EQ(TProgramEditor::StepBranchTarget(c.step, c.text), c.target) << c.text;
}

TEST(ProgramFile, WritesTheLinesAndReadsThemBack) {
    TempHome home;
    auto db = std::make_unique<TDBase>();
    TProgramEditor e;
    e.Tty = "a b";
    e.Spindle = 0;
    // -1 means that no program is chosen; the file holds it as 0, which reads back as -1.
    e.Program = -1;
    e.Sg1.SetCell(1, 1, "x\"y");
    e.Sg2.SetCell(8, 2, "1.50");
    e.Sg5.SetCell(2, 32, "100");
    e.Flg = 1;
    e.Thr = "12.50";
    ASSERT_TRUE(e.WriteProgramFile(home.file("a.zpg")));
    const std::string bytes = fileBytes(home.file("a.zpg"));
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    // Every line, the last included, has to end in CR LF; getline removes the LF, so the CR must
    // be the last character left.
    for (std::string l; std::getline(in, l);) {
        ASSERT_FALSE(l.empty());
        ASSERT_EQ(l.back(), '\r');
        lines.push_back(l.substr(0, l.size() - 1));
    }
    // Header, tool type and number line, then 5 lines of limits, 32 of steps and 3 of settings: 3
    // + 5 + 32 + 3 = 43. The steps fill lines[8] to lines[39].
    ASSERT_EQ(lines.size(), 43u);
    EXPECT_EQ(lines[0], "ZEVWinPC_GXProgram_v10214");
    EXPECT_EQ(lines[1], "a b");
    EXPECT_EQ(lines[2], "0,0");
    EXPECT_EQ(lines[3], ",\"x\"\"y\",,,,,,");
    EXPECT_EQ(lines[7], ",,,,,,,,1.50");
    EXPECT_EQ(lines[8], std::string(19, ','));
    EXPECT_EQ(lines[39], ",,100" + std::string(17, ','));
    EXPECT_EQ(lines[40], "1");
    EXPECT_EQ(lines[41], "12.50");
    EXPECT_EQ(lines[42], "0");

    TProgramEditor r;
    r.Sg5.SetCell(6, 3, "stale");
    r.Flg2 = 1;
    ASSERT_TRUE(r.ReadProgramFile(home.file("a.zpg"), *db));
    EXPECT_EQ(r.Tty, "a b");
    EXPECT_EQ(r.Sg1.Cell(1, 1), "x\"y");
    EXPECT_EQ(r.Sg2.Cell(8, 2), "1.50");
    EXPECT_EQ(r.Sg5.Cell(2, 32), "100");
    EXPECT_EQ(r.Sg5.Cell(6, 3), "");
    EXPECT_EQ(r.Spindle, 0);
    EXPECT_EQ(r.Program, -1);
    EXPECT_EQ(r.Flg, 1);
    EXPECT_EQ(r.Flg2, 0);
    EXPECT_EQ(r.Thr, "12.50");
}

TEST(ProgramFile, HeadersShortFilesRangesAndEncodings) {
    TempHome home;
    auto db = std::make_unique<TDBase>();
    auto load = [&](const std::string& name, const std::string& bytes, TProgramEditor& e) {
        writeBytes(home.file(name), bytes);
        return e.ReadProgramFile(home.file(name), *db);
    };
    TProgramEditor e;
    // Only the first item of the header line is compared, so the extra one is ignored. The file
    // with a wrong header must leave the editor as it was: Tty stays T.
    EXPECT_TRUE(load("h.zpg", "ZEVWinPC_GXProgram_v10214,extra\r\nT\r\n", e));
    EXPECT_EQ(e.Tty, "T");
    EXPECT_FALSE(load("f.zpg", "Foo\r\nT2\r\n", e));
    EXPECT_EQ(e.Tty, "T");
    EXPECT_FALSE(load("n.txt", "ZEVWinPC_GXProgram_v10214\r\n", e));
    EXPECT_FALSE(e.ReadProgramFile(home.file("missing.zpg"), *db));

    // A file of 20 lines: rows 13 to 32 come out empty, switches "Yes", no threshold.
    TProgramEditor full;
    for (int r = 1; r <= 32; ++r) full.Sg5.SetCell(2, r, std::to_string(r));
    full.Flg = full.Flg2 = 1;
    full.Thr = "3.00";
    auto lines = full.FileLines();
    // Twenty lines end at lines[19], which holds step 12, since step 1 is in lines[8].
    lines.resize(20);
    lines[2] = "40,0";  // no item carries spindle 40 or program 0
    std::string text;
    for (auto& l : lines) text += l + "\n";  // LF only
    // Starts as a copy of the full editor, so the rows and settings missing in the file have old
    // values that must go.
    TProgramEditor s = full;
    s.Spindle = 5;
    s.Program = 5;
    ASSERT_TRUE(load("short.zpg", text, s));
    EXPECT_EQ(s.Sg5.Cell(2, 12), "12");
    for (int r = 13; r <= 32; ++r) EXPECT_EQ(s.Sg5.Cell(2, r), "") << r;
    EXPECT_EQ(s.Flg, 0);
    EXPECT_EQ(s.Flg2, 0);
    EXPECT_EQ(s.Thr, "");
    EXPECT_EQ(s.Spindle, -1);
    EXPECT_EQ(s.Program, -1);

    // Lines past 43 and items past a row's columns are ignored; an outside threshold is empty.
    lines = full.FileLines();
    lines[3] = ",1,2,3,4,5,6,7,8,9";
    lines[41] = "600.01";
    lines.push_back("0");
    text.clear();
    for (auto& l : lines) text += l + "\r\n";
    ASSERT_TRUE(load("long.zpg", text, s));
    EXPECT_EQ(s.Sg1.Cell(7, 1), "7");
    EXPECT_EQ(s.Thr, "");

    // Not UTF-8: read as Windows-1252.
    ASSERT_TRUE(load("w.zpg", "ZEVWinPC_GXProgram_v10214\r\nM\xFC\x80\r\n", s));
    // 0xFC becomes U+00FC, C3 BC in UTF-8, and 0x80 the euro sign, E2 82 AC. Valid UTF-8, as in
    // the next file, is kept and not converted twice.
    EXPECT_EQ(s.Tty, "M\xC3\xBC\xE2\x82\xAC");
    ASSERT_TRUE(load("u.zpg", "ZEVWinPC_GXProgram_v10214\r\nM\xC3\xBC\r\n", s));
    EXPECT_EQ(s.Tty, "M\xC3\xBC");
}

TEST(ProgramFile, OlderFilesAndToolTypes) {
    TempHome home;
    auto db = std::make_unique<TDBase>();
    // An older-family file of 1182 bytes (its numbers are stored from 0).
    std::string old(TDBase::OldProgramFileSize, '\0');
    endian::putU16LE(reinterpret_cast<uint8_t*>(old.data()) + 1130, 9);
    endian::putU16LE(reinterpret_cast<uint8_t*>(old.data()) + 1132, 4);
    // Steps lie 34 bytes apart from byte 36, so this is the speed of step 2, shown in column 2 of
    // row 2.
    endian::putU16LE(reinterpret_cast<uint8_t*>(old.data()) + 36 + 34 + 0, 300);
    writeBytes(home.file("old.PRG97"), old);
    TProgramEditor e;
    ASSERT_TRUE(e.ReadProgramFile(home.file("old.PRG97"), *db));
    EXPECT_EQ(e.Spindle, 10);
    EXPECT_EQ(e.Program, 5);
    EXPECT_EQ(e.Sg5.Cell(2, 2), "300");

    // Tool types: found by exact name below ToolTable; otherwise the limits stay.
    writeToolTable("DT50", "50.0", "1200");
    e.MaxTorque = 7;
    e.MaxSpeed = 8;
    // Neither the beginning of a name nor a path that leads to the table is accepted, and the old
    // torque limit of 7 stays.
    EXPECT_FALSE(e.ApplyToolType("DT5"));
    EXPECT_FALSE(e.ApplyToolType("../ToolTable/sub/DT50"));
    EXPECT_EQ(e.MaxTorque, 7);
    EXPECT_TRUE(e.ApplyToolType("DT50"));
    EXPECT_EQ(e.Tty, "DT50");
    EXPECT_FLOAT_EQ(e.MaxTorque, 50);
    EXPECT_EQ(e.MaxSpeed, 1200);
    e.Tty = "DT50";
    ASSERT_TRUE(e.WriteProgramFile(home.file("t.zpg")));
    TProgramEditor r;
    // Reading a file whose tool type is in the tables also sets the limits, which the file itself
    // does not hold.
    ASSERT_TRUE(r.ReadProgramFile(home.file("t.zpg"), *db));
    EXPECT_EQ(r.MaxSpeed, 1200);

    // The Save folder never leaves Program.
    const fs::path base = home.path();
    EXPECT_EQ(TProgramEditor::SaveFolder(base, "DT50"), base / "Program" / "DT50");
    // Even a name with ../ in it gives one folder directly below Program.
    const fs::path odd = TProgramEditor::SaveFolder(base, "../x");
    EXPECT_EQ(odd.parent_path(), base / "Program");
    EXPECT_EQ(TProgramEditor::SaveFolder(base, ""), base / "Program");
    EXPECT_EQ(TProgramEditor::DefaultFileName("Select", "01"), "Program-Select_01");
}

TEST(ProgramFile, FailedSaveKeepsTheOldFile) {
    TempHome home;
    const fs::path folder = home.file("ro");
    const fs::path target = folder / "p.zpg";
    writeBytes(target, "old contents\r\n");
    ::chmod(folder.c_str(), 0555);  // nobody but root may write here, and the writer is not root
    TProgramEditor e;
    e.Tty = "new";
    const pid_t parent = ::getpid();
    bool wrote = true;
    // The writer may run in a child process, whose change of wrote the parent cannot see; a write
    // that succeeded there is reported through exit status 3, for ran to show.
    const bool ran = runUnprivileged(home.path(), [&] {
        wrote = e.WriteProgramFile(target);
        if (::getpid() != parent && wrote) ::_exit(3);
    });
    ::chmod(folder.c_str(), 0755);
    EXPECT_TRUE(ran);
    if (::geteuid() != 0) {
        EXPECT_FALSE(wrote);
    }
    EXPECT_EQ(fileBytes(target), "old contents\r\n");
    // One entry means that the failed save left no temporary file beside the old one.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(ProgramEntry, RangesChecksAndRows) {
    TProgramEditor e;
    e.MaxTorque = 20;
    e.MaxSpeed = 1000;
    auto r = e.EntryRange(1, 1);
    // 20 x 1.05 = 21: judgement limits allow 5 percent above the tool torque, while the step entry
    // in column 4 stops at 20.
    EXPECT_FLOAT_EQ(float(r.Max), 21.0f);
    EXPECT_EQ(r.Decimals, 2);
    r = e.EntryRange(2, 3);
    EXPECT_EQ(r.Title, "Torque2");
    EXPECT_FLOAT_EQ(float(r.Min), -21.0f);
    for (int col : {5, 12}) {
        r = e.EntryRange(5, col);
        EXPECT_EQ(r.Min, 0);
        EXPECT_EQ(r.Max, 15);
        EXPECT_EQ(r.Decimals, 0);
    }
    EXPECT_EQ(e.EntryRange(5, 4).Max, 20);
    EXPECT_EQ(e.EntryRange(5, 2).Min, -1000);
    EXPECT_EQ(e.EntryRange(5, 13).Decimals, 107);
    EXPECT_EQ(e.EntryRange(5, 19).Decimals, 104);
    EXPECT_EQ(e.EntryRange(5, 1).Decimals, TProgramEditor::JudgeEntry);
    EXPECT_EQ(TProgramEditor::EntryCheck(5, 2), 2);
    EXPECT_EQ(TProgramEditor::EntryCheck(2, 6), 1);

    TProgramEditor none;
    EXPECT_FALSE(none.CheckToolTorque());
    EXPECT_FALSE(none.CheckToolSpeed());
    none.Tty = "X";
    // A tool type name is enough for this check even with the torque limit still 0, and the entry
    // range then ends at 0 as well.
    EXPECT_TRUE(none.CheckToolTorque());
    EXPECT_EQ(none.EntryRange(5, 6).Max, 0);
    EXPECT_EQ(TProgramEditor::ToggleText("0"), "1");
    EXPECT_EQ(TProgramEditor::ToggleText("1"), "0");
    EXPECT_EQ(TProgramEditor::ToggleText("x"), "1");

    TProgramEditor rows;
    for (int i = 1; i <= 32; ++i) rows.Sg5.SetCell(2, i, std::to_string(i));
    // Insertion at the last row only blanks it; elsewhere the rows below move down and the old row
    // 32 is lost.
    rows.InsertRow(32);
    EXPECT_EQ(rows.Sg5.Cell(2, 32), "");
    EXPECT_EQ(rows.Sg5.Cell(2, 31), "31");
    rows.InsertRow(2);
    EXPECT_EQ(rows.Sg5.Cell(2, 2), "");
    EXPECT_EQ(rows.Sg5.Cell(2, 3), "2");
    EXPECT_EQ(rows.Sg5.Cell(2, 32), "31");
    rows.DeleteRow(2);
    EXPECT_EQ(rows.Sg5.Cell(2, 2), "2");
    EXPECT_EQ(rows.Sg5.Cell(2, 32), "");
    rows.Sg5.SetCell(2, 32, "32");
    rows.CopyRow(32);
    EXPECT_EQ(rows.Sg5.Cell(2, 32), "32");
    // The copy goes into the next row and pushes the rest down, losing the old row 32; the last
    // row has no next one, so copying it changes nothing.
    rows.CopyRow(5);
    EXPECT_EQ(rows.Sg5.Cell(2, 6), "5");
    EXPECT_EQ(rows.Sg5.Cell(2, 7), "6");
    EXPECT_EQ(rows.Sg5.Cell(2, 32), "31");

    TProgramEditor c;
    c.Tty = "T";
    c.MaxTorque = 3;
    c.OutputCodeMax = 9;
    c.Sg2.SetCell(0, 1, "1");
    // Clear also restores settings: OutputCodeMax returns to 15, and the threshold becomes 0.00,
    // not the empty text that a value outside its range gets from a file.
    c.Clear();
    EXPECT_EQ(c.Tty, "");
    EXPECT_EQ(c.Thr, "0.00");
    EXPECT_EQ(c.MaxTorque, 0);
    EXPECT_EQ(c.OutputCodeMax, 15);
    EXPECT_EQ(c.Sg2.Cell(0, 1), "");
}
