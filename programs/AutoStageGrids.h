// The Easy prog confirmation grids without a window: for each of the four stages a caption
// (the chosen item's text), a Tag holding the stage kind, a P grid (8 x 11) and an O grid
// (8 x 13) of cell texts. Columns of a row: 0 title, 1 value, 2 unit, 3 pad minimum, 4 pad
// maximum, 5 decimals (0-9) or list kind (above 9), 6 entry kind (0 not shown, 1-9 pad, 10
// list), 7 stage kind mask (empty = row not shown). The rows come from the rule file
// (TAutoProg), the values from a condition record through the mapping table below. Between a
// set-up and the next record built from them, the grids are the only store of the parameter
// set.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "programs/AutoCondition.h"
#include "programs/TProgramEditor.h"

class TAutoProg;

struct AutoStage {
    std::string Caption;
    int Tag = 0;  // the stage kind while the confirmation page shows
    TProgramGrid P{8, 11};
    TProgramGrid O{8, 13};
};

struct AutoStageGrids {
    std::array<AutoStage, 4> Stages;
};

// How a value is shown in column 1 and read back from it.
enum class AutoShown { Speed, Angle, Torque, Time, Rate, Integer, TwoDigits, General };
enum class AutoRead { Float, Integer, IntegerAsFloat };

struct AutoGridField {
    int Stage;   // 1-4
    bool OGrid;  // false: P grid
    int Row;     // from 0: rule file key Row + 1 (P) or Row + 101 (O)
    size_t Offset;
    AutoShown Shown;
    AutoRead Read;
};

inline constexpr int AutoGridFieldCount = 57;
extern const std::array<AutoGridField, AutoGridFieldCount> AutoGridMap;

// The rule file sections of stages 1 to 4.
inline constexpr const char* AutoStageSections[4] = {"SocketMatch", "TemporaryTightening",
                                                     "SynchronizationStole", "TrueTightening"};

// Captions and row templates of all four stages, then record to grids. choiceTexts are the
// texts of the four stages' chosen items (the window takes them from the course's lists).
// A stage kind outside 1-4 counts as absent.
void SetUpStageGrids(AutoStageGrids& grids, const AutoCondition& rec,
                     const std::array<std::string, 4>& choiceTexts, const TAutoProg& rules,
                     const ProgramFormats& formats);
// direction 0: record to grids (Tags take the kinds, column 1 takes every mapped value; stage 2
// O rows 9-11 are left alone and their column 7 emptied while the reversal judge is 0);
// direction 1: grids to record (bytes 136-379 zeroed, kinds from the Tags, every mapped row
// read back; a cell that does not convert gives 0).
void ExchangeStageGrids(AutoStageGrids& grids, AutoCondition& rec, int direction,
                        const ProgramFormats& formats);
void ClearStageGrids(TProgramGrid& gridP, TProgramGrid& gridO);

// The text drawn in a cell: "" unless column 6 is a non-zero integer and column 7 is not
// empty; column 1 of a list row (column 5 above 9) shows the list name of its integer.
std::string AutoStageCellText(const TProgramGrid& grid, int col, int row);
// 0 "", 1 "Judge1", 2 "Judge2", 3 "Judge3", 4 "Final", others "".
std::string AutoJudgeListName(int n);

// Enter (or a click) on column 1 of a row. A list row changes its cell at once and gives
// Changed; a pad row gives Pad with the range to open (the caller writes a non-empty result
// into column 1); anything else gives None.
struct AutoGridEntry {
    enum Kind { None, Pad, Changed } Result = None;
    ProgramKeyRange Range;  // for Pad
};
AutoGridEntry AutoStageGridEnter(TProgramGrid& grid, int row, double toolMaxTorque);
