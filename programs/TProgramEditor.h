// The program editor's logic, without a window: one tightening program held as the texts of
// three grids and a few fields, exactly as the editor windows show them.
//
//   Sg1  overall limits, 8 x 4 (row 0 header, column 0 row titles): rows 1-3 Limit, Upper,
//        Lower; columns 1-7 Torque, Angle, Time, TR(FNL) %, TR(FNL) Nm/deg, TR(STD), I.Torque
//        (the program sheet's is 7 x 4: no I.Torque column)
//   Sg2  judge limits, 9 x 3 (row 0 header): rows 1-2 upper, lower; columns 3(n-1)+0..2 the
//        torque, angle and time of judge n
//   Sg5  steps, 20 x 33 (row 0 header, column 0 step number): row r is step r; columns
//        1 judge, 2 speed, 3 acc filter, 4 current limit, 5 output code, 6/7 torque and its
//        condition, 8/9 angle, 10/11 time, 12/13 input code, 14/15 TR final %, 16/17 TR final,
//        18/19 TR standard (conditions in 7, 9, ..., 19)
//
// Cells hold display texts (values in the display formats, codes as "%2.2d", conditions as
// five-character condition texts). A record is built from the texts only when needed; a text
// that does not convert counts as 0. The windows (both editor layouts, the program sheet) own
// one editor each, draw its grids and route cell entry through EntryFor / ApplyEntry helpers.
//
// Thread: GUI thread only (no locking).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "link/ProgramImage.h"

class TDBase;

// A rectangular grid of cell texts, addressed (column, row) like the windows' grids.
class TProgramGrid {
public:
    TProgramGrid(int columns, int rows);
    int ColCount() const { return cols_; }
    int RowCount() const { return rows_; }
    // "" for a cell outside the grid.
    const std::string& Cell(int col, int row) const;
    // Ignored outside the grid.
    void SetCell(int col, int row, const std::string& text);
    std::vector<std::string> Row(int row) const;
    // The row takes the items from column 0 on; items past the last column are dropped and the
    // cells after the last item are emptied.
    void SetRow(int row, const std::vector<std::string>& items);
    void ClearRow(int row);
    void CopyRow(int from, int to);

private:
    int cols_, rows_;
    std::vector<std::string> cells_;
};

// The display formats of the main settings (one floating conversion each).
struct ProgramFormats {
    std::string Speed = "%1.0f", Torque = "%1.2f", Angle = "%1.1f", Time = "%1.2f";
    std::string TrS = "%1.2f", TrF = "%1.2f", TrP = "%1.2f", Lim = "%1.2f";
    static ProgramFormats From(const TDBase& db);
};

// A number pad range of a cell (the window turns it into an FKEYRANGE).
struct ProgramKeyRange {
    double Min = 0, Max = 0;
    // 0 to 3 number pad with that many decimals; 998 toggle; 999 judge picker; 101 to 107
    // condition picker of kind 1 to 7.
    int Decimals = 0;
    std::string Title, Unit;
};

class TProgramEditor {
public:
    static constexpr int LimitCols = 8, LimitRows = 4;
    static constexpr int JudgeCols = 9, JudgeRows = 3;
    static constexpr int StepCols = 20, StepRows = 33;
    static constexpr int StepCount = 32;
    static constexpr int OutputCodeMaxDefault = 15;
    static constexpr int ConditionColumns[7] = {7, 9, 11, 13, 15, 17, 19};
    static constexpr const char* FileHeader = "ZEVWinPC_GXProgram_v10214";
    static constexpr const char* OldFileHeader = "ZEVWinPC_GXProgram";
    static constexpr int FileLineCount = 43;
    static constexpr double ThresholdMax = 600;  // percent; x 100 still fits accThreshold
    // Decimals values that select an entry other than the number pad.
    static constexpr int ToggleEntry = 998, JudgeEntry = 999, ConditionEntry = 100;

    // The program sheet of the Easy prog runs the same logic with its own parameters: its limit
    // grid has no I.Torque column (7 x 4), and its number pad ranges take the tool's limits
    // without the 1.05 margin (limit and judge torque +-MaxTorque) and let the current limit
    // go down to -MaxTorque.
    enum class Variant { Editor, Sheet };
    static constexpr int SheetLimitCols = 7;

    explicit TProgramEditor(Variant variant = Variant::Editor);
    Variant Kind() const { return variant_; }

    // ---- the program as shown ----
    TProgramGrid Sg1{LimitCols, LimitRows};
    TProgramGrid Sg2{JudgeCols, JudgeRows};
    TProgramGrid Sg5{StepCols, StepRows};
    std::string Tty;  // tool type
    std::string Ve;   // controller version text
    std::string Thr;  // acceleration threshold text (empty reads as 0)
    int Flg = 0;      // "Pickup data": 0 Yes, 1 No
    int Flg2 = 0;     // "NG stop": 0 Yes, 1 No
    // Spindle list choice: -1 nothing, 0 "Select", 1 to 32; program list: -1 nothing, 1 to 31.
    int Spindle = -1;
    int Program = -1;
    // Tool limits held by the window: the bounds of torque and speed entries and checks.
    float MaxTorque = 0;
    int MaxSpeed = 0;
    int OutputCodeMax = OutputCodeMaxDefault;
    ProgramFormats Formats;

    // ---- program image ----
    // dir 0 fills the editor from image; 1 builds image from the editor (other dirs: nothing).
    void ExchangeValues(ProgramImage& image, int dir);
    // The "Clear" command: tool type and version empty, threshold "0.00", tool limits 0,
    // output-code maximum 15, every data row of the three grids empty.
    void Clear();

    // ---- checks before a transmission ----
    // The step reached by a condition text in step s: -1 no condition (first and second letter
    // N), -2 a comparison without a branch or a target outside 1 to 32, 0 end of program.
    static int StepBranchTarget(int step, const std::string& text);
    // -1 when a condition of step row r is broken (-2 above), 1 when the step ends or branches
    // somewhere, 0 when it has no condition.
    int CheckStepConditions(int row) const;
    struct CheckOutcome {
        int Result = 0;             // 0 passed, 1 passed with warnings, 2 refused
        std::vector<int> Warnings;  // message numbers in the order they are shown
        int Row = 0;                // step row to make current (0 none)
    };
    CheckOutcome CheckProgram() const;

    // ---- program files ----
    // The lines of a program file (count 43; the program sheet writes 42).
    std::vector<std::string> FileLines(int count = FileLineCount) const;
    // Writes the lines (UTF-8, CR LF) through a whole-file replace: a failed write keeps the
    // old file. False on failure, err telling why.
    bool WriteProgramFile(const std::filesystem::path& path, std::string* err = nullptr,
                          int count = FileLineCount) const;
    // Reads a program file (zpg, or an older *.PRG97 through db.ImportOldProgram) and then, in
    // every case, applies the tool type shown. True when the header was accepted.
    bool ReadProgramFile(const std::filesystem::path& path, const TDBase& db);
    // Loads the lines of a program file; true when the header was accepted (the editor is
    // then replaced whole: missing lines read as empty, switches "Yes"). Lines are UTF-8.
    bool LoadFileLines(std::vector<std::string> lines);
    // The default file name "Program-<spindle>_<program>" from the list texts.
    static std::string DefaultFileName(const std::string& spindleText,
                                       const std::string& programText);
    // The Save folder of a tool type below the home folder: Program/<tool type made safe>;
    // Program/ alone for an empty tool type.
    static std::filesystem::path SaveFolder(const std::filesystem::path& home,
                                            const std::string& toolType);

    // ---- tool ----
    // Finds the table named exactly after the tool type in the tool table folder; found: Tty,
    // MaxTorque and MaxSpeed come from it and true; otherwise nothing changes.
    bool ApplyToolType(const std::string& toolType);
    // True when a torque (speed) entry may open: a limit is set or a tool type is shown.
    // False means warning 28.
    bool CheckToolTorque() const;
    // The bound of the overall and judge torque limits: 1.05 x MaxTorque in single precision.
    float LimitTorqueBound() const { return 1.05f * MaxTorque; }
    bool CheckToolSpeed() const;

    // ---- cell entry ----
    // The range of a cell of grid Tag 1 (Sg1), 2 (Sg2) or 5 (Sg5) with the run-time rows filled
    // from the tool limits. A column without entry gives Decimals -1.
    ProgramKeyRange EntryRange(int gridTag, int col) const;
    // Which tool check guards the cell: 0 none, 1 torque, 2 speed.
    static int EntryCheck(int gridTag, int col);
    // The judge cell's value (0 when not a number).
    static int CellInt(const std::string& text);
    static double CellValue(const std::string& text);
    // The acc cell after a toggle.
    static std::string ToggleText(const std::string& text);

    // ---- step rows (r is 1 to 32) ----
    void InsertRow(int r);
    void DeleteRow(int r);
    void CopyRow(int r);

private:
    std::string fmt(const std::string& format, double v) const;
    Variant variant_ = Variant::Editor;
};
