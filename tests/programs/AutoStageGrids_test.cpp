#include "programs/AutoStageGrids.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "programs/AutoStageRules.h"
#include "programs/TAutoProg.h"
#include "support/EasyProgInputs.h"
#include "support/TempHome.h"

namespace {

using C = AutoCondition;
namespace fs = std::filesystem;

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

TEST(TAutoProg, ScrewTableAndRowMasks) {
    TempHome home;
    TAutoProg rules;  // the home folder's file
    // A missing file: empty lists, untouched rows.
    EXPECT_TRUE(rules.ReadScrewSizes().empty());
    EXPECT_EQ(rules.ReadScrewMaxTorque("M8", 0), "");
    TProgramGrid p(8, 11), o(8, 13);
    p.SetCell(1, 0, "keep");
    rules.LoadStageRows("SocketMatch", p, 33, o);
    EXPECT_EQ(p.Cell(1, 0), "keep");

    writeText(home.file("Autoprog.zin"),
              "[screw]\nM8=10.5,8.0,12.0\nM3 = 1,2,3,4\nm8=99,99\n"
              "[SOCKETMATCH]\n"
              "1=\"First speed\",0,rpm,-100,100,0,1,33\n"
              "2=Second speed,0,rpm,-100,100,1,33\n"
              "3=Limit,0,Nm,0,9,2,2,15\n"
              "101=Short,1\n"
              "0=Nothing,1,2,3,4,5,6,47\n"
              "114=Past,1,2,3,4,5,6,47\n"
              "1=Duplicate,0,rpm,0,0,0,1,47\n");
    EXPECT_EQ(rules.ReadScrewSizes(), (std::vector<std::string>{"M8", "M3"}));
    EXPECT_EQ(rules.ReadScrewMaxTorque("m8", 1), "8.0");
    EXPECT_EQ(rules.ReadScrewMaxTorque("M8", 3), "");
    EXPECT_EQ(rules.ReadScrewMaxTorque("M3", 3), "4");
    EXPECT_EQ(rules.ReadScrewMaxTorque("M4", 0), "");

    p.SetCell(0, 2, "old");
    o.SetCell(0, 11, "old O");
    rules.LoadStageRows("socketmatch", p, 33, o);  // stage kind 1
    EXPECT_EQ(p.Row(0),
              (std::vector<std::string>{"First speed", "0", "rpm", "-100", "100", "0", "1", "33"}));
    // Unquoted title with a blank: every later column shifts by one.
    EXPECT_EQ(p.Cell(0, 1), "Second");
    EXPECT_EQ(p.Cell(1, 1), "speed");
    EXPECT_EQ(p.Cell(2, 1), "0");
    EXPECT_EQ(p.Cell(7, 1), "33");
    // Mask 15 lacks 32: emptied.
    EXPECT_EQ(p.Cell(0, 2), "");
    // Fewer than eight items: missing cells empty, and a mask of "" never matches -> emptied.
    EXPECT_EQ(o.Cell(0, 0), "");
    EXPECT_EQ(o.Cell(0, 11), "old O");  // key 114 addresses no row
    // Mask 33 does not load for stage kind 2; 47 does.
    rules.LoadStageRows("SocketMatch", p, 34, o);
    EXPECT_EQ(p.Cell(0, 0), "");
    EXPECT_EQ(p.Cell(0, 1), "");
    // Edits take effect at the next call.
    writeText(home.file("Autoprog.zin"), "[Screw]\nM5=3\n");
    EXPECT_EQ(rules.ReadScrewSizes(), (std::vector<std::string>{"M5"}));
}

// A rule file with a row at every mapped position, all loading for every kind.
void writeFullRules(const fs::path& path) {
    std::ofstream out(path);
    for (int s = 0; s < 4; ++s) {
        out << "[" << AutoStageSections[s] << "]\n";
        for (const AutoGridField& f : AutoGridMap) {
            if (f.Stage != s + 1) continue;
            const bool judge = f.Read != AutoRead::Float && f.Shown != AutoShown::TwoDigits;
            out << (f.OGrid ? 101 : 1) + f.Row << "=\"Row " << f.Row << "\",0,u,0,100,"
                << (judge ? "15,10" : "2,1") << ",47\n";
        }
    }
}

TEST(AutoStageGrids, RecordAndGridsBothWays) {
    TempHome home;
    writeFullRules(home.file("Autoprog.zin"));
    TAutoProg rules;
    ProgramFormats formats;
    // The leave course with a temporary kind 1.
    C rec = testsupport::withFields(testsupport::leaveCourse(),
                                    {testsupport::intField(C::LeavTemp, 1)});
    GenerateStageParameters(rec, 0);
    AutoStageGrids grids;
    SetUpStageGrids(grids, rec, {"Minus / Plus", "Torque only", "x", "Torque"}, rules, formats);
    EXPECT_EQ(grids.Stages[0].Caption, "Minus / Plus");
    EXPECT_EQ(grids.Stages[2].Caption, "");  // stage 3 absent in the leave course
    EXPECT_EQ(grids.Stages[1].Tag, 1);
    EXPECT_EQ(grids.Stages[0].P.Cell(1, 0), "-20");
    EXPECT_EQ(grids.Stages[3].O.Cell(1, 0), "4");
    EXPECT_EQ(AutoStageCellText(grids.Stages[3].O, 1, 0), "Final");
    // Reversal judge 0: stage 2 O rows 9-11 hidden and unwritten.
    EXPECT_EQ(grids.Stages[1].O.Cell(7, 9), "");
    EXPECT_EQ(grids.Stages[1].O.Cell(1, 10), "0");  // the rule file's text
    EXPECT_EQ(AutoStageCellText(grids.Stages[1].O, 0, 10), "");
    EXPECT_EQ(AutoStageCellText(grids.Stages[1].O, 0, 2), "Row 2");
    // Stage 3 rows are empty (absent stage) but still carry their values.
    EXPECT_EQ(grids.Stages[2].P.Cell(0, 0), "");
    EXPECT_EQ(grids.Stages[2].P.Cell(1, 6), "00");

    C back = rec;
    back.SetF32(C::S4TrqLimit, 123);  // must be cleared by the read-back
    ExchangeStageGrids(grids, back, 1, formats);
    for (const AutoGridField& f : AutoGridMap)
        EXPECT_EQ(back.I32(f.Offset), rec.I32(f.Offset)) << f.Offset;  // same bits
    EXPECT_EQ(back.I32(C::S2Kind), 1);

    // An edit in the grid reaches the record; a list row of kind 15 cycles 0-4.
    grids.Stages[3].P.SetCell(1, 3, "12.5");
    AutoGridEntry e = AutoStageGridEnter(grids.Stages[3].O, 0, 20);
    EXPECT_EQ(e.Result, AutoGridEntry::Changed);
    EXPECT_EQ(grids.Stages[3].O.Cell(1, 0), "0");
    ExchangeStageGrids(grids, back, 1, formats);
    EXPECT_EQ(back.F32(C::S4TarTrq), 12.5f);
    EXPECT_EQ(back.F32(C::S4TrqJudge), 0.0f);

    // Default: the rows stay, the values come back.
    ExchangeStageGrids(grids, rec, 0, formats);
    EXPECT_EQ(grids.Stages[3].P.Cell(1, 3), "10.00");
    EXPECT_EQ(grids.Stages[3].P.Cell(0, 3), "Row 3");
}

TEST(AutoStageGrids, MissingRowsKeepTheirValues) {
    TempHome home;
    writeText(home.file("Autoprog.zin"), "[TrueTightening]\n1=Approach,0,rpm,0,100,0,1,33\n");
    TAutoProg rules;
    C rec;
    rec.SetI32(C::Course, 1);
    rec.SetI32(C::FreeTrue, 3);
    rec.SetF32(C::FreeTrueSngTrq, 20);
    GenerateStageParameters(rec, 1);
    AutoStageGrids grids;
    SetUpStageGrids(grids, rec, {"", "", "", "Yield"}, rules, ProgramFormats());
    // Mask 33 is stage kind 1 only: emptied for yield.
    EXPECT_EQ(grids.Stages[3].P.Cell(0, 0), "");
    EXPECT_EQ(AutoStageCellText(grids.Stages[3].P, 1, 6), "");
    C back;
    ExchangeStageGrids(grids, back, 1, ProgramFormats());
    EXPECT_EQ(back.F32(C::S4YieldRate), 80.0f);
    EXPECT_EQ(back.F32(C::S4RateLow), 64.0f);
    EXPECT_EQ(back.F32(C::S4AngJudge), 4.0f);
    EXPECT_EQ(back.I32(C::S4Kind), 3);
}

TEST(AutoStageGrids, EnterByEntryKind) {
    TProgramGrid g(8, 4);
    g.SetRow(0, {"Judge", "0", "", "0", "0", "16", "10", "36"});
    g.SetRow(1, {"Speed", "20", "rpm", "1", "200", "15", "1", "36"});  // pad row, list kind
    g.SetRow(2, {"Torque", "5.00", "Nm", "0.5", "999", "2", "2", "36"});
    g.SetRow(3, {"Cycle3", "3", "", "0", "0", "17", "10", "36"});
    EXPECT_EQ(AutoStageCellText(g, 1, 0), "");
    AutoStageGridEnter(g, 0, 8);
    EXPECT_EQ(AutoStageCellText(g, 1, 0), "Final");
    AutoStageGridEnter(g, 0, 8);
    EXPECT_EQ(AutoStageCellText(g, 1, 0), "");
    EXPECT_EQ(AutoStageGridEnter(g, 1, 8).Result, AutoGridEntry::None);
    EXPECT_EQ(g.Cell(1, 1), "20");
    AutoGridEntry pad = AutoStageGridEnter(g, 2, 8);
    ASSERT_EQ(pad.Result, AutoGridEntry::Pad);
    EXPECT_EQ(pad.Range.Min, 0.5);
    EXPECT_EQ(pad.Range.Max, 8);  // entry kind 2: the tool maximum torque
    EXPECT_EQ(pad.Range.Decimals, 2);
    EXPECT_EQ(pad.Range.Title, "Torque");
    EXPECT_EQ(pad.Range.Unit, "Nm");
    AutoStageGridEnter(g, 3, 8);
    EXPECT_EQ(g.Cell(1, 3), "0");
    g.SetCell(7, 2, "");
    EXPECT_EQ(AutoStageGridEnter(g, 2, 8).Result, AutoGridEntry::None);
}

// The shipped rule file: for every stage kind of both courses every row that carries a value
// loads, units fit the quantities, judge rows are lists and codes are whole-number pad rows.
TEST(AutoStageGrids, ShippedRuleFileCoversEveryKind) {
    TAutoProg rules(fs::path(OSTELIN_SHIPPED_DIR) / "Autoprog.zin");
    EXPECT_GE(rules.ReadScrewSizes().size(), 4u);
    EXPECT_FALSE(rules.ReadScrewMaxTorque("M8", 3).empty());
    const std::map<AutoShown, std::string> units = {{AutoShown::Speed, "rpm"},
                                                    {AutoShown::Angle, "deg"},
                                                    {AutoShown::Torque, "Nm"},
                                                    {AutoShown::Time, "s"},
                                                    {AutoShown::Rate, "%"}};
    for (int stage = 1; stage <= 4; ++stage) {
        for (int kind = 1; kind <= 4; ++kind) {
            if (stage > 1 && kind == 4) continue;  // stages 2-4 have three kinds
            AutoStage grids;
            ClearStageGrids(grids.P, grids.O);
            rules.LoadStageRows(AutoStageSections[stage - 1], grids.P, (1 << (kind - 1)) | 32,
                                grids.O);
            // Records of both courses that give this stage this kind, with non-zero inputs.
            std::vector<C> recs;
            for (int course = 0; course <= 1; ++course) {
                C rec;
                for (size_t off :
                     {C::LeavTarTrq, C::LeavUppTrq, C::LeavLowTrq, C::FreeTempTarTrq,
                      C::FreeTempInsAng, C::FreeSyncTrq, C::FreeTrueTarTrq, C::FreeTrueSngTrq,
                      C::FreeTrueTarAng, C::ToolFullScale, C::ToolMaxSpd})
                    rec.SetF32(off, 10);
                for (size_t off : {C::FreeSyncOut1, C::FreeSyncInp, C::FreeSyncOut2})
                    rec.SetI32(off, 1);
                const size_t choice[2][4] = {{C::LeavSock, C::LeavTemp, 0, C::LeavTrue},
                                             {C::FreeSock, C::FreeTemp, C::FreeSync, C::FreeTrue}};
                if (choice[course][stage - 1] == 0) continue;
                if (course == 0 && stage == 2 && kind == 2) continue;  // free course only
                if (course == 0 && stage == 4 && kind != 1) continue;
                int value = course == 0 && stage == 2 && kind == 3 ? 2 : kind;
                if (course == 0 && stage == 4) value = 0;
                rec.SetI32(choice[course][stage - 1], value);
                GenerateStageParameters(rec, course);
                ASSERT_EQ(rec.I32(C::StageKind[stage - 1]), kind);
                recs.push_back(rec);
            }
            for (const AutoGridField& f : AutoGridMap) {
                if (f.Stage != stage) continue;
                const TProgramGrid& g = f.OGrid ? grids.O : grids.P;
                bool carries = false;
                for (const C& rec : recs) carries = carries || rec.I32(f.Offset) != 0;
                const bool shown =
                    TProgramEditor::CellInt(g.Cell(6, f.Row)) != 0 && !g.Cell(7, f.Row).empty();
                if (carries) {
                    EXPECT_TRUE(shown) << "stage " << stage << " kind " << kind << " row " << f.Row
                                       << (f.OGrid ? " O" : " P");
                }
                if (!shown) continue;
                const int entry = TProgramEditor::CellInt(g.Cell(6, f.Row));
                const int decimals = TProgramEditor::CellInt(g.Cell(5, f.Row));
                auto unit = units.find(f.Shown);
                if (unit != units.end()) {
                    EXPECT_EQ(g.Cell(2, f.Row), unit->second) << stage << " row " << f.Row;
                    EXPECT_TRUE(entry >= 1 && entry <= 9 && decimals <= 9);
                } else if (f.Shown == AutoShown::TwoDigits) {
                    EXPECT_TRUE(entry >= 1 && entry <= 9 && decimals == 0);
                } else {  // judge selections
                    EXPECT_EQ(entry, 10);
                    EXPECT_TRUE(decimals >= 15 && decimals <= 17);
                }
            }
        }
    }
}

}  // namespace
