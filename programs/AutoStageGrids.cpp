/*
 * Carries the four-stage parameter set between a condition record and the confirmation grids, a P
 * and an O grid for each stage. One table ties each value cell to a record offset with its way of
 * formatting and parsing, and the exchange walks it in both directions. Setting up loads the rows
 * from the rules first and then fills in the values. Drawing and entry work from a row's own
 * columns: 0 title, 1 value, 2 unit, 3 and 4 limits, 5 decimals or a selection code, 6 the kind of
 * entry, 7 the mark that shows the row.
 */
#include "programs/AutoStageGrids.h"

#include <charconv>
#include <cstdio>

#include "programs/TAutoProg.h"
#include "shell/TDBase.h"

namespace {

using C = AutoCondition;
using S = AutoShown;
using R = AutoRead;

// Rows of the stage 2 O grid that AutoGridMap gives to S2RevJudge and its two limits. If those
// rows move in the table, these numbers must follow.
constexpr int StageTwoReversalRows[3] = {9, 10, 11};

}  // namespace

// Each entry holds the stage, whether the cell is in the O grid, the row, the record offset, the
// shown form and the read form. Row numbers must agree with the rows that the rules load. The four
// stage kinds are not here because they travel in each stage's Tag. A parameter dropped from the
// table would come back as 0, since reading the grids starts by zeroing the whole set.
const std::array<AutoGridField, AutoGridFieldCount> AutoGridMap = {{
    {1, false, 0, C::S1Speed1, S::Speed, R::Float},
    {1, false, 1, C::S1Angle1, S::Angle, R::Float},
    {1, false, 2, C::S1Speed2, S::Speed, R::Float},
    {1, false, 3, C::S1Angle2, S::Angle, R::Float},
    {1, false, 4, C::S1TrqLimit, S::Torque, R::Float},
    {1, false, 5, C::S1TimeLimit, S::Time, R::Float},
    {2, false, 0, C::S2RunSpeed, S::Speed, R::Float},
    {2, false, 1, C::S2RunTrq, S::Torque, R::Float},
    {2, false, 2, C::S2SeatSpeed, S::Speed, R::Float},
    {2, false, 3, C::S2TarTrq, S::Torque, R::Float},
    {2, false, 4, C::S2Time, S::Time, R::Float},
    {2, false, 5, C::S2SeatAngle, S::Angle, R::Float},
    {2, true, 0, C::S2Judge, S::Integer, R::Integer},
    {2, true, 1, C::S2Judge2, S::Integer, R::Integer},
    {2, true, 2, C::S2TrqUpp, S::Torque, R::Float},
    {2, true, 3, C::S2TrqLow, S::Torque, R::Float},
    {2, true, 4, C::S2Judge3, S::Integer, R::Integer},
    {2, true, 5, C::S2AngUpp, S::Angle, R::Float},
    {2, true, 6, C::S2AngLow, S::Angle, R::Float},
    {2, true, 7, C::S2TimeUpp, S::Time, R::Float},
    {2, true, 8, C::S2TimeLow, S::Time, R::Float},
    {2, true, 9, C::S2RevJudge, S::Integer, R::Integer},
    {2, true, 10, C::S2RevUpp, S::Torque, R::Float},
    {2, true, 11, C::S2RevLow, S::Torque, R::Float},
    {3, false, 0, C::S3Speed, S::Speed, R::Float},
    {3, false, 1, C::S3Time1, S::Time, R::Float},
    {3, false, 2, C::S3Time2, S::Time, R::Float},
    {3, false, 3, C::S3StoleTrq1, S::Torque, R::Float},
    {3, false, 4, C::S3SyncTrq, S::Torque, R::Float},
    {3, false, 5, C::S3StoleTrq2, S::Torque, R::Float},
    {3, false, 6, C::S3Out1, S::TwoDigits, R::Integer},
    {3, false, 7, C::S3Inp, S::TwoDigits, R::Integer},
    {3, false, 8, C::S3Out2, S::TwoDigits, R::Integer},
    {3, true, 0, C::S3Judge, S::Integer, R::Integer},
    {3, true, 1, C::S3TrqUpp, S::Torque, R::Float},
    {3, true, 2, C::S3TrqLow, S::Torque, R::Float},
    {4, false, 0, C::S4AppSpeed, S::Speed, R::Float},
    {4, false, 1, C::S4AppTrq, S::Torque, R::Float},
    {4, false, 2, C::S4Speed, S::Speed, R::Float},
    {4, false, 3, C::S4TarTrq, S::Torque, R::Float},
    {4, false, 4, C::S4YieldTrq, S::Torque, R::Float},
    {4, false, 5, C::S4SnagTrq, S::Torque, R::Float},
    {4, false, 6, C::S4YieldRate, S::Rate, R::Float},
    {4, false, 7, C::S4Time, S::Time, R::Float},
    {4, false, 8, C::S4Angle, S::Angle, R::Float},
    {4, false, 9, C::S4TrqLimit, S::Torque, R::Float},
    {4, true, 0, C::S4TrqJudge, S::General, R::IntegerAsFloat},
    {4, true, 1, C::S4SnagJudge, S::General, R::IntegerAsFloat},
    {4, true, 2, C::S4TrqUpp, S::Torque, R::Float},
    {4, true, 3, C::S4TrqLow, S::Torque, R::Float},
    {4, true, 4, C::S4AngJudge, S::General, R::IntegerAsFloat},
    {4, true, 5, C::S4AngUpp, S::Angle, R::Float},
    {4, true, 6, C::S4AngLow, S::Angle, R::Float},
    {4, true, 7, C::S4TimeUpp, S::Time, R::Float},
    {4, true, 8, C::S4TimeLow, S::Time, R::Float},
    {4, true, 9, C::S4RateUpp, S::Rate, R::Float},
    {4, true, 10, C::S4RateLow, S::Rate, R::Float},
}};

namespace {

std::string shownText(const AutoGridField& f, const AutoCondition& rec,
                      const ProgramFormats& formats) {
    char buf[32];
    switch (f.Shown) {
        case S::Speed:
            return TDBase::FormatValue(formats.Speed, rec.F32(f.Offset));
        case S::Angle:
            return TDBase::FormatValue(formats.Angle, rec.F32(f.Offset));
        case S::Torque:
            return TDBase::FormatValue(formats.Torque, rec.F32(f.Offset));
        case S::Time:
            return TDBase::FormatValue(formats.Time, rec.F32(f.Offset));
        case S::Rate:
            return TDBase::FormatValue(formats.TrP, rec.F32(f.Offset));
        case S::Integer:
            return std::to_string(rec.I32(f.Offset));
        case S::TwoDigits:
            // Pads to at least two digits: 5 gives "05", 12 stays "12" and 123 is not cut.
            std::snprintf(buf, sizeof buf, "%2.2d", int(rec.I32(f.Offset)));
            return buf;
        // Used for the stage 4 judge selections, which are stored as floats. 2.0 gives "2", a text
        // that CellInt can read back.
        case S::General: {
            // The shortest text that reads back as the same float.
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, rec.F32(f.Offset));
            return ec == std::errc() ? std::string(buf, end) : std::string("0");
        }
    }
    return {};
}

AutoStage& stageOf(AutoStageGrids& grids, int stage) {
    return grids.Stages[size_t(stage - 1)];
}

bool isReversalRow(const AutoGridField& f) {
    if (f.Stage != 2 || !f.OGrid) return false;
    for (int r : StageTwoReversalRows)
        if (f.Row == r) return true;
    return false;
}

// Anything outside 1-4 counts as no stage. This also keeps the shift in SetUpStageGrids from
// getting a negative count.
int validKind(int kind) {
    return kind >= 1 && kind <= 4 ? kind : 0;
}

}  // namespace

void ClearStageGrids(TProgramGrid& gridP, TProgramGrid& gridO) {
    for (int r = 0; r < gridP.RowCount(); ++r) gridP.ClearRow(r);
    for (int r = 0; r < gridO.RowCount(); ++r) gridO.ClearRow(r);
}

void SetUpStageGrids(AutoStageGrids& grids, const AutoCondition& rec,
                     const std::array<std::string, 4>& choiceTexts, const TAutoProg& rules,
                     const ProgramFormats& formats) {
    for (size_t s = 0; s < 4; ++s) {
        AutoStage& stage = grids.Stages[s];
        const int kind = validKind(rec.I32(AutoCondition::StageKind[s]));
        if (kind != 0) {
            stage.Caption = choiceTexts[s];
            // The mask has one bit for the kind, plus 32 whatever the kind: kind 1 gives 33, kind
            // 3 gives 36.
            rules.LoadStageRows(AutoStageSections[s], stage.P, (1 << (kind - 1)) | 32, stage.O);
        } else {
            stage.Caption.clear();
            ClearStageGrids(stage.P, stage.O);
        }
    }
    // The exchange takes a non-const record because its other direction writes to it. Direction 0
    // only reads, so a copy lets rec stay const here. It has to follow the loading of the rows,
    // whose value cells it fills.
    AutoCondition copy = rec;
    ExchangeStageGrids(grids, copy, 0, formats);
}

// Direction 0 goes from record to grids, any other value from grids to record. Values come back
// from the shown texts, so they have the precision of the formats, not that of the original
// floats.
void ExchangeStageGrids(AutoStageGrids& grids, AutoCondition& rec, int direction,
                        const ProgramFormats& formats) {
    if (direction == 0) {
        // The kinds are kept in Tag because no cell shows them; the other direction takes them
        // from there.
        for (size_t s = 0; s < 4; ++s)
            grids.Stages[s].Tag = validKind(rec.I32(AutoCondition::StageKind[s]));
        const bool reversalJudged = rec.I32(AutoCondition::S2RevJudge) != 0;
        for (const AutoGridField& f : AutoGridMap) {
            AutoStage& stage = stageOf(grids, f.Stage);
            TProgramGrid& grid = f.OGrid ? stage.O : stage.P;
            // With no reversal judge selected, its row and both limits are hidden by emptying
            // column 7, which AutoStageCellText tests. Nothing in this function puts the mark
            // back, so a later selection needs the rows loaded again to show them.
            if (!reversalJudged && isReversalRow(f)) {
                grid.SetCell(7, f.Row, "");  // hides the row
                continue;
            }
            grid.SetCell(1, f.Row, shownText(f, rec, formats));
        }
        return;
    }
    // Clears only the parameter set and leaves the inputs in bytes 0-135 alone. It must come
    // before the kinds are stored, or it would wipe them.
    rec.Zero(AutoCondition::InputSize, AutoCondition::Size);
    for (size_t s = 0; s < 4; ++s)
        rec.SetI32(AutoCondition::StageKind[s], validKind(grids.Stages[s].Tag));
    for (const AutoGridField& f : AutoGridMap) {
        AutoStage& stage = stageOf(grids, f.Stage);
        const std::string& text = (f.OGrid ? stage.O : stage.P).Cell(1, f.Row);
        switch (f.Read) {
            case R::Float:
                rec.SetF32(f.Offset, float(TProgramEditor::CellValue(text)));
                break;
            case R::Integer:
                rec.SetI32(f.Offset, TProgramEditor::CellInt(text));
                break;
            case R::IntegerAsFloat:
                // Going through an integer keeps the stored judge selection integral: "2" becomes
                // 2.0.
                rec.SetF32(f.Offset, float(TProgramEditor::CellInt(text)));
                break;
        }
    }
}

std::string AutoJudgeListName(int n) {
    static const char* const names[5] = {"", "Judge1", "Judge2", "Judge3", "Final"};
    return n >= 0 && n <= 4 ? names[n] : "";
}

std::string AutoStageCellText(const TProgramGrid& grid, int col, int row) {
    // A row is blank when its kind reads as 0 or its mark is empty. The mark is tested as text
    // here but as a number in AutoStageGridEnter, so a "0" in column 7 keeps a row with limits
    // visible but gives it no pad.
    if (TProgramEditor::CellInt(grid.Cell(6, row)) == 0 || grid.Cell(7, row).empty()) return {};
    // Values above 9 in column 5 are selection codes, not decimals. Column 1 then shows the
    // judge's name: with code 15 and a cell of "4" the text is "Final".
    if (col == 1 && TProgramEditor::CellInt(grid.Cell(5, row)) > 9)
        return AutoJudgeListName(TProgramEditor::CellInt(grid.Cell(1, row)));
    return grid.Cell(col, row);
}

// Kinds 1-9 only describe a number pad for the caller to open and leave the grid unchanged; kind
// 10 steps the selection in the cell at once. A row out of range or another kind returns the entry
// as constructed.
AutoGridEntry AutoStageGridEnter(TProgramGrid& grid, int row, double toolMaxTorque) {
    AutoGridEntry entry;
    if (row < 0 || row >= grid.RowCount()) return entry;
    const int kind = TProgramEditor::CellInt(grid.Cell(6, row));
    const int decimals = TProgramEditor::CellInt(grid.Cell(5, row));
    if (kind >= 1 && kind <= 9) {
        if (TProgramEditor::CellInt(grid.Cell(7, row)) == 0 || decimals > 9) return entry;
        entry.Result = AutoGridEntry::Pad;
        entry.Range.Min = TProgramEditor::CellValue(grid.Cell(3, row));
        // Kind 2 ignores the limit in column 4: with a tool maximum of 50 the pad allows up to 50
        // whatever the row says.
        entry.Range.Max = kind == 2 ? toolMaxTorque : TProgramEditor::CellValue(grid.Cell(4, row));
        entry.Range.Decimals = decimals < 0 ? 0 : decimals;
        entry.Range.Title = grid.Cell(0, row);
        entry.Range.Unit = grid.Cell(2, row);
        return entry;
    }
    if (kind != 10) return entry;
    int n = TProgramEditor::CellInt(grid.Cell(1, row));
    // Code 15 steps through 0, 1, 2, 3, 4 and back to 0; code 16 switches between 0 and 4; code 17
    // steps through 0 to 3. A number past the end returns to 0, and under code 16 so does any
    // other nonzero number, such as 2.
    switch (decimals) {
        case 15:
            n = n >= 4 ? 0 : n + 1;
            break;
        case 16:
            n = n == 0 ? 4 : 0;
            break;
        case 17:
            n = n >= 3 ? 0 : n + 1;
            break;
        default:
            break;
    }
    grid.SetCell(1, row, std::to_string(n));
    entry.Result = AutoGridEntry::Changed;
    return entry;
}
