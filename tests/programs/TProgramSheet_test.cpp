/*
 * Checks how stage settings become rows of a tightening program sheet. Most tests make an
 * AutoCondition with fullStages, pass it through Built, which runs Build, and then read back cell
 * texts and the stage recorded for each row. Sg5 holds the steps, Sg1 the overall limits and Sg2
 * the judge windows. Later tests start from a built sheet and edit its rows, write it to a program
 * file that a second editor loads, or convert it to the binary ProgramImage. The last one loads a
 * tool table and checks the entry ranges that follow from it.
 */
#include "programs/TProgramSheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "link/ToolRecord.h"
#include "platform/CommaText.h"
#include "shell/TDBase.h"
#include "shell/TFiles.h"
#include "support/EasyProgInputs.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;
using C = AutoCondition;

// Column numbers of the step grid the tests read.
constexpr int kJudge = 1, kSpeed = 2, kAcc = 3, kILimit = 4, kOut = 5, kTorque = 6, kTorqueCond = 7,
              kAngle = 8, kAngleCond = 9, kTime = 10, kTimeCond = 11, kIn = 12, kInCond = 13;

// Fixture that builds a sheet on construction, so a test can read results at once. The sheet stays
// public because several tests go on to change it after the build.
struct Built {
    TProgramSheet sheet;
    explicit Built(const AutoCondition& c, ProgramFormats f = ProgramFormats()) {
        // The formats go in before Build because the cells hold finished text; changing them
        // afterwards would not alter what is already written.
        sheet.Editor.Formats = f;
        sheet.Build(c);
    }
    std::string at(int col, int row) const { return sheet.Editor.Sg5.Cell(col, row); }
    // Returns the number of the last row with content, not a count of filled rows, so a blank row
    // in the middle is included. A blank row joins to nothing but commas, which is what the search
    // looks for.
    int rows() const {
        int n = 0;
        for (int r = 1; r <= TProgramEditor::StepCount; ++r)
            if (!sheet.Editor.Sg5.Row(r).empty() &&
                commatext::join(sheet.Editor.Sg5.Row(r)).find_first_not_of(',') !=
                    std::string::npos)
                n = r;
        return n;
    }
    // RowStage is indexed by grid row, so reading starts at 1 and the first element of the result
    // belongs to step row 1.
    std::vector<int> stages() const {
        std::vector<int> out;
        for (int r = 1; r <= rows(); ++r) out.push_back(sheet.RowStage[r]);
        return out;
    }
};

// Full parameter sets with the stage kinds given.
using testsupport::fullStages;

TEST(ProgramSheetBuild, NoStageWritesNothing) {
    Built b(fullStages(0, 0, 0, 0));
    EXPECT_EQ(b.rows(), 0);
    // Runs over the whole array, index 0 included, so a stage number left anywhere shows up, not
    // just one beside a visible row.
    for (int r = 0; r < TProgramSheet::RowStages; ++r) EXPECT_EQ(b.sheet.RowStage[r], 0);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c < b.sheet.Editor.Sg1.ColCount(); ++c)
            EXPECT_EQ(b.sheet.Editor.Sg1.Cell(c, r), "");
    for (int r = 1; r <= 2; ++r)
        for (int c = 0; c < 9; ++c) EXPECT_EQ(b.sheet.Editor.Sg2.Cell(c, r), "");
    EXPECT_EQ(b.sheet.Editor.Sg1.Cell(0, 1), "Limit");  // the row titles live in the cells
}

// One row comes from stage 1, two from stage 2 and two from stage 4, which gives the stages 1, 2,
// 2, 4, 4. The skipped stage 3 leaves no gap in the rows.
TEST(ProgramSheetBuild, LeaveCourseSocketPlusTorqueOnlyAndTorque) {
    Built b(fullStages(1, 1, 0, 1));
    EXPECT_EQ(b.rows(), 5);
    EXPECT_EQ(b.stages(), (std::vector<int>{1, 2, 2, 4, 4}));
    EXPECT_EQ(b.at(kAngleCond, 1), "HCA00");  // a later stage follows
    EXPECT_EQ(b.at(kTorqueCond, 1), "HEA00");
    EXPECT_EQ(b.at(kAcc, 1), "1");
    EXPECT_EQ(b.at(kTime, 1), "2.00");  // timed
    EXPECT_EQ(b.at(kTorqueCond, 2), "HCA00");
    EXPECT_EQ(b.at(kTorqueCond, 3), "HCN00");
    EXPECT_EQ(b.at(kJudge, 3), "2");
    EXPECT_EQ(b.at(kTorqueCond, 4), "HCA00");
    EXPECT_EQ(b.at(kJudge, 4), "");
    EXPECT_EQ(b.at(kJudge, 5), "4");
    EXPECT_EQ(b.at(kTorqueCond, 5), "HEN00");
    EXPECT_EQ(b.at(kOut, 5), "");  // no stage 3: no output code
    // Judge 2 window from stage 2 (torque, angle, time pairs); the final limits from stage 4.
    EXPECT_EQ(b.sheet.Editor.Sg2.Cell(3, 1), "7.00");
    EXPECT_EQ(b.sheet.Editor.Sg2.Cell(4, 2), "10.0");
    EXPECT_EQ(b.sheet.Editor.Sg1.Cell(1, 1), "20.00");  // the greater of [44] and [344]
    EXPECT_EQ(b.sheet.Editor.Sg1.Cell(1, 2), "13.00");
    EXPECT_EQ(b.sheet.Editor.Sg1.Cell(1, 3), "11.00");
}

// With no later stage the last row must end the program itself: kind 1 gives "HEA00" here, but
// "HCA00" in the test above, where stage 2 follows. Kinds 3 and 4 take two rows each.
TEST(ProgramSheetBuild, SocketMatchAloneByKind) {
    const struct {
        int kind;
        std::vector<std::string> conds;
    } cases[] = {{1, {"HEA00"}}, {2, {"LEA00"}}, {4, {"HCA00", "LEA00"}}, {3, {"LCA00", "HEA00"}}};
    for (const auto& k : cases) {
        Built b(fullStages(k.kind, 0, 0, 0));
        // An assertion rather than an expectation, since the loop below would otherwise compare
        // rows that were not built.
        ASSERT_EQ(b.rows(), int(k.conds.size())) << k.kind;
        for (size_t i = 0; i < k.conds.size(); ++i)
            EXPECT_EQ(b.at(kAngleCond, int(i) + 1), k.conds[i]) << k.kind << " row " << i + 1;
    }
    // The second turn runs backwards: its torque condition reads the lower side.
    Built b(fullStages(4, 0, 0, 0));
    EXPECT_EQ(b.at(kTorqueCond, 2), "LEA00");
}

TEST(ProgramSheetBuild, UntimedStepsGetTheTimeGuard) {
    AutoCondition c = fullStages(3, 0, 0, 0);
    // A limit of 0 means untimed. Kind 3 makes two rows, and each must then get 5.00 with "HEA00"
    // in place of a limit of its own.
    c.SetF32(C::S1TimeLimit, 0);
    Built b(c);
    for (int r : {1, 2}) {
        EXPECT_EQ(b.at(kTime, r), "5.00") << r;
        EXPECT_EQ(b.at(kTimeCond, r), "HEA00") << r;
    }
    EXPECT_EQ(b.at(kTime, 3), "");  // rows without any condition stay empty
}

TEST(ProgramSheetBuild, ReversalBurningSevenRowsAndFixedJudgeWindows) {
    AutoCondition c = fullStages(0, 3, 0, 0);
    // With the judge set to 0 the Sg2 values checked below are fixed ones. Columns 0 and 4 are the
    // torque of the first window and the angle of the second, with the upper value in row 1 and
    // the lower in row 2.
    c.SetI32(C::S2Judge, 0);
    ProgramFormats f;
    f.Speed = "%1.0f";
    f.Time = "%1.2f";
    Built b(c, f);
    EXPECT_EQ(b.rows(), 7);
    // The round brackets matter: they make seven elements of value 2, where braces would make the
    // two elements 7 and 2.
    EXPECT_EQ(b.stages(), std::vector<int>(7, 2));
    EXPECT_EQ(b.sheet.Editor.Sg2.Cell(0, 1), "7.00");
    EXPECT_EQ(b.sheet.Editor.Sg2.Cell(0, 2), "5.00");
    EXPECT_EQ(b.sheet.Editor.Sg2.Cell(4, 1), "90.0");
    EXPECT_EQ(b.sheet.Editor.Sg2.Cell(4, 2), "10.0");
    // Row 3: only a speed of 0, a time of 0.05 and "HCA00".
    const std::vector<std::string> pause = b.sheet.Editor.Sg5.Row(3);
    // Compares every column, so a value that strays into any other cell of the pause row fails
    // too.
    for (int col = 0; col < TProgramEditor::StepCols; ++col) {
        const std::string want = col == kSpeed      ? "0"
                                 : col == kTime     ? "0.05"
                                 : col == kTimeCond ? "HCA00"
                                                    : "";
        EXPECT_EQ(pause[size_t(col)], want) << col;
    }
    EXPECT_EQ(b.at(kSpeed, 4), "-20");
    EXPECT_EQ(b.at(kTime, 4), "1.00");
    EXPECT_EQ(b.at(kTorque, 4), "-3.00");
    EXPECT_EQ(b.at(kTorque, 5), "-3.00");  // minus [180] x 0.5
    EXPECT_EQ(b.at(kTorqueCond, 6), "HCI00");
    EXPECT_EQ(b.at(kAngleCond, 6), "NNA00");
    EXPECT_EQ(b.at(kAngle, 6), "");
    EXPECT_EQ(b.at(kTorqueCond, 7), "HEA00");  // no stage 4
}

// Stage 3 closes itself with a third row only when no stage 4 follows. Both cases expect "09" in
// row 3, but that row belongs to stage 4 in the first and to stage 3 in the second.
TEST(ProgramSheetBuild, TorqueKeepWithAndWithoutTrueTightening) {
    Built with(fullStages(0, 0, 1, 1));
    EXPECT_EQ(with.stages(), (std::vector<int>{3, 3, 4, 4}));
    EXPECT_EQ(with.at(kOut, 3), "09");  // stage 4 rows carry output code 2
    EXPECT_EQ(with.at(kInCond, 2), "HCN00");
    EXPECT_EQ(with.at(kIn, 2), "05");
    Built without(fullStages(0, 0, 1, 0));
    EXPECT_EQ(without.stages(), (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(without.at(kOut, 3), "09");
    EXPECT_EQ(without.at(kTime, 3), "0.50");
}

// Where a stage's torque limits land: stage 3 judged 4 in the judge 1 window (Sg2), stage 4 in
// the overall limits (Sg1), whose limit takes the greater of the tool's and the upper one.
TEST(ProgramSheetBuild, StageLimitsLandInTheirGrids) {
    using testsupport::intField;
    using testsupport::withFields;
    // The case tables fill this by position, in the order grid, column, row, text. An empty text
    // states that the cell must stay blank, as the upper torque limit in Sg1 does when there is no
    // stage 4.
    struct Cell {
        int grid, col, row;  // grid by Tag: 1 Sg1, 2 Sg2, 5 Sg5
        const char* text;
    };
    const struct {
        const char* name;
        AutoCondition condition;
        int rows;
        std::vector<Cell> cells;
    } cases[] = {
        {"stage 3 judge 4",
         withFields(fullStages(0, 0, 3, 0), {intField(C::S3Judge, 4),
                                             {C::S3TrqUpp, 4.5},
                                             {C::S3TrqLow, 3.5},
                                             {C::S3StoleTrq2, 2}}),
         4,
         {{2, 0, 1, "4.50"},
          {2, 0, 2, "3.50"},
          {1, 1, 2, ""},
          {5, kILimit, 2, "2.00"},
          {5, kJudge, 3, "4"}}},
        {"stage 4 over the tool",
         withFields(fullStages(0, 0, 0, 1),
                    {{C::ToolMaxTrq, 50}, {C::S4TrqUpp, 52.5}, {C::S4TrqLow, 48}}),
         2,
         {{1, 1, 1, "52.50"}, {1, 1, 2, "52.50"}, {1, 1, 3, "48.00"}}},
    };
    for (const auto& k : cases) {
        Built b(k.condition);
        const TProgramEditor& e = b.sheet.Editor;
        EXPECT_EQ(b.rows(), k.rows) << k.name;
        for (const Cell& c : k.cells) {
            // A grid number other than 1 or 2 selects Sg5.
            const TProgramGrid& g = c.grid == 1 ? e.Sg1 : c.grid == 2 ? e.Sg2 : e.Sg5;
            EXPECT_EQ(g.Cell(c.col, c.row), c.text)
                << k.name << ": grid " << c.grid << " cell " << c.col << "/" << c.row;
        }
    }
}

TEST(ProgramSheetBuild, LargestSheetHas17Rows) {
    AutoCondition big = fullStages(3, 3, 2, 3);
    big.SetF32(C::S4YieldRate, 80);
    Built all(big);
    // The sum is 2 rows for stage 1, 7 for stage 2, 4 for stage 3 and 4 for stage 4.
    EXPECT_EQ(all.rows(), 17);
    EXPECT_EQ(all.stages(), (std::vector<int>{1, 1, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4}));
    // The entry after the last row must still be 0, which shows that the build stopped at row 17.
    EXPECT_EQ(all.sheet.RowStage[18], 0);
    EXPECT_EQ(all.at(14, 17), "80.00");
    EXPECT_EQ(all.at(15, 17), "LEI00");
    EXPECT_EQ(all.at(19, 16), "NNS00");
    EXPECT_EQ(all.at(19, 17), "NNE00");
    EXPECT_EQ(all.at(kTime, 17), "5.00");  // yield untimed: the guard
}

// The cell texts and RowStage are separate stores that must shift together, so each edit is
// checked in both. The steps build on each other and their order matters.
TEST(ProgramSheetRows, InsertDeleteCopyMoveTheStages) {
    Built b(fullStages(3, 3, 0, 0));  // 9 rows
    ASSERT_EQ(b.rows(), 9);
    TProgramSheet& s = b.sheet;
    const std::vector<std::string> row3 = s.Editor.Sg5.Row(3);
    // Rows 3 to 9 move down to 4 to 10, and the new row 3 has blank cells and belongs to no stage.
    s.InsertRow(3);
    EXPECT_EQ(s.RowStage[3], 0);
    EXPECT_EQ(s.Editor.Sg5.Row(3), std::vector<std::string>(TProgramEditor::StepCols, ""));
    EXPECT_EQ(s.Editor.Sg5.Row(4), row3);
    EXPECT_EQ(s.RowStage[10], 2);  // the former row 9
    s.DeleteRow(32);
    EXPECT_EQ(s.RowStage[10], 2);
    EXPECT_EQ(s.Editor.Sg5.Row(4), row3);
    // Undoes the insertion: the old row 3 is back in place, the last stage entry returns to row 9
    // and entry 10 is cleared.
    s.DeleteRow(3);
    EXPECT_EQ(s.Editor.Sg5.Row(3), row3);
    EXPECT_EQ(s.RowStage[9], 2);
    EXPECT_EQ(s.RowStage[10], 0);
    // The copy takes the texts of row 1 but not its stage, so row 2 gets 0 and the former row 2,
    // still of stage 1, moves to row 3.
    s.CopyRow(1);
    EXPECT_EQ(s.Editor.Sg5.Row(2), s.Editor.Sg5.Row(1));
    EXPECT_EQ(s.RowStage[2], 0);
    EXPECT_EQ(s.RowStage[3], 1);
    const TProgramSheet before = s;
    s.CopyRow(32);
    for (int r = 0; r < TProgramSheet::RowStages; ++r) EXPECT_EQ(s.RowStage[r], before.RowStage[r]);
}

TEST(ProgramSheetFile, FortyTwoLinesReadBackByTheEditor) {
    TempHome home;
    Built b(fullStages(1, 1, 0, 1));
    b.sheet.Editor.Tty = "DT50";
    b.sheet.Editor.Spindle = 0;  // "Select"
    // An unselected program is -1 in the editor but counts as 0 in the file name and in the "0,0"
    // line.
    b.sheet.Editor.Program = -1;
    EXPECT_EQ(TProgramSheet::DefaultFileName(b.sheet.SpindleNumber(), b.sheet.ProgramNumber()),
              "Program-00_00");
    EXPECT_EQ(TProgramSheet::DefaultFileName(0, 5), "Program-00_05");
    const fs::path file = home.path() / "sheet.zpg";
    ASSERT_TRUE(b.sheet.WriteProgramFile(file));
    std::vector<std::string> lines;
    ASSERT_TRUE(TFiles::ReadTextLines(file, lines));
    ASSERT_EQ(lines.size(), 42u);
    EXPECT_EQ(lines[0], "ZEVWinPC_GXProgram_v10214");
    EXPECT_EQ(lines[1], "DT50");
    EXPECT_EQ(lines[2], "0,0");
    EXPECT_EQ(std::count(lines[3].begin(), lines[3].end(), ','), 6);  // 7 fields
    EXPECT_EQ(commatext::item(lines[3], 0), "Limit");
    EXPECT_EQ(lines[40], "0");
    EXPECT_EQ(lines[41], "0.00");

    TProgramEditor e;
    // Starts from the opposite value, so the 0 expected after loading can only come from the file.
    e.Flg2 = 1;
    ASSERT_TRUE(e.LoadFileLines(lines));
    EXPECT_EQ(e.Flg2, 0);  // "NG stop" "Yes"
    EXPECT_EQ(e.Thr, "0.00");
    EXPECT_EQ(e.Sg1.Cell(0, 1), "Limit");
    // The limit lines have 7 fields, for columns 0 to 6, so loading leaves column 7 blank.
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(e.Sg1.Cell(7, r), "") << r;  // I.Torque
    EXPECT_EQ(e.Sg5.Row(5), b.sheet.Editor.Sg5.Row(5));

    // A file that cannot be replaced stays as it was.
    const fs::path dir = home.path() / "locked";
    fs::create_directories(dir / "x.zpg");  // a folder where the file should go
    EXPECT_FALSE(b.sheet.WriteProgramFile(dir / "x.zpg"));
}

TEST(ProgramSheetImage, PickupFlagsToolLimitsAndNoThreshold) {
    TempHome home;
    Built b(fullStages(1, 1, 1, 1));
    TProgramSheet& s = b.sheet;
    s.Editor.Tty = "DT50";
    ToolRecord tool{};
    tool.TrqInpMax = 50;
    tool.SpdInpMax = 1200;
    s.TakeTool(tool);
    ProgramImage first{}, second{};
    s.ExchangeValues(first, 1);
    s.ExchangeValues(second, 1);
    // Two conversions of an unchanged sheet must agree byte for byte, which also shows that the
    // first one did not alter the sheet.
    EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0);
    EXPECT_EQ(first.flags, 0);
    EXPECT_EQ(first.accThreshold, 0);
    EXPECT_EQ(first.version, 0);
    EXPECT_FLOAT_EQ(first.maxTorque, 50);
    EXPECT_EQ(first.maxSpeed, 1200);
    EXPECT_STREQ(first.toolType, "DT50");
    // The values lie in groups of three per quantity, with I.Torque at 0 to 2 and torque at 3 to
    // 5. Index 1 * 3 + 1 = 4 is therefore the upper torque.
    EXPECT_FLOAT_EQ(first.limits[0].values[1 * 3 + 1], 13);                    // torque upper
    for (int i = 0; i < 3; ++i) EXPECT_EQ(first.limits[0].values[i], 0) << i;  // I.Torque
    // Steps count from 0 while grid rows count from 1. The stages 1, 2, 2, 3, 3, 4, 4 put the
    // second stage 3 row at index 4 and the last stage 4 row at index 6.
    EXPECT_EQ(first.steps[4].outCode, 3);  // stage 3 hold and sync
    EXPECT_EQ(first.steps[6].judge, 4);    // stage 4 tightening
    EXPECT_EQ(first.steps[6].outCode, 9);
    s.Editor.Flg = 1;
    ProgramImage no{};
    s.ExchangeValues(no, 1);
    EXPECT_EQ(no.flags, 3);
    ProgramImage untouched{};
    // A marker value: with 0 as the second argument the image must not be written, so it has to
    // survive the call.
    untouched.flags = 0x55;
    s.ExchangeValues(untouched, 0);
    EXPECT_EQ(untouched.flags, 0x55);
}

TEST(ProgramSheetTool, RangesComeFromTheToolTableWithoutMargin) {
    TempHome home;
    const fs::path folder = TDBase::ToolTableFolder() / "sub";
    fs::create_directories(folder);
    // Each stream is a temporary that closes at the end of its statement, so both tables are
    // complete on disk before ReadTool looks for them.
    std::ofstream(TDBase::ToolTableFolder() / "M.txt") << "enc_base_reso       , 2048\r\n";
    std::ofstream(folder / "DT50.tlst")
        << "Tool_type_name      , DT50\r\nTrqInpMax           , 50.0\r\n"
           "SpdInpMax           , 1200\r\nMotor_type_file     , M.txt\r\n";
    TProgramSheet s;
    ASSERT_TRUE(s.ReadTool("DT50"));
    // Torque and speed ranges are the tool's maxima taken in both directions, 50 giving -50 to 50.
    // The angle range of 30000 does not come from the table written above.
    const struct {
        int grid, col;
        double min, max;
    } cases[] = {{5, 6, -50, 50}, {5, 4, -50, 50}, {5, 2, -1200, 1200},
                 {1, 1, -50, 50}, {2, 3, -50, 50}, {1, 2, -30000, 30000}};
    for (const auto& k : cases) {
        const ProgramKeyRange r = s.Editor.EntryRange(k.grid, k.col);
        EXPECT_DOUBLE_EQ(r.Min, k.min) << k.grid << "/" << k.col;
        EXPECT_DOUBLE_EQ(r.Max, k.max) << k.grid << "/" << k.col;
    }
    EXPECT_LT(s.Editor.EntryRange(1, 7).Decimals, 0);  // no I.Torque column
    // No table of that type (or a name that is no plain file name): every tool range is 0.
    for (const char* type : {"NR-9", "../sub/DT50"}) {
        TProgramSheet none;
        EXPECT_FALSE(none.ReadTool(type));
        EXPECT_EQ(none.Editor.EntryRange(5, 6).Max, 0) << type;
        EXPECT_EQ(none.Editor.EntryRange(5, 2).Min, 0) << type;
    }
}

}  // namespace
