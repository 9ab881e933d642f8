// The program sheet of the Easy prog, without a window: the wizard's four-stage parameter set
// laid out as a tightening program in the editor's three grids (the editor core in its sheet
// variant: a 7-column limit grid, number pad ranges without margin), with the stage that made
// each step row.
//
//   Build      the generation: stage rows in stage order with their condition texts, limits
//              into Sg1 and judge windows into Sg2 (a later stage's value wins), RowStage, then
//              a time guard for every step that could end in no other way. At most 17 rows.
//   rows       Insert, Delete and Copy move RowStage with the rows.
//   file       the 42-line program file (no "NG stop" line; the threshold line is "0.00").
//   image      the editor's image: "Pickup data" No gives flags 3, never the "NG stop" bit;
//              threshold, version, I.Torque and extras 0; maxTorque and maxSpeed from the tool
//              record (MaxTorque, MaxSpeed of the editor).
//
// The stage values are used as they stand: the wizard's checks and rules made them.
// Thread: GUI thread only (no locking).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "link/ProgramImage.h"
#include "programs/AutoCondition.h"
#include "programs/TProgramEditor.h"

struct ToolRecord;

class TProgramSheet {
public:
    static constexpr int FileLineCount = 42;
    static constexpr int RowStages = 34;

    TProgramSheet();

    // Grids, tool type, switches and tool limits (MaxTorque, MaxSpeed).
    TProgramEditor Editor{TProgramEditor::Variant::Sheet};
    // Per step row (index 1 to 32): 0 none, 1 to 4 the stage that made it.
    int32_t RowStage[RowStages] = {};

    // Header rows of the grids and the row titles "Limit", "Upper", "Lower" in Sg1's cells.
    void SetHeaders();
    // The tool record's limits: MaxTorque = TrqInpMax, MaxSpeed = SpdInpMax.
    void TakeTool(const ToolRecord& record);
    // Finds the tool table of the tool type (ToolTable and its sub-folders); not found: the
    // limits are 0 and false.
    bool ReadTool(const std::string& toolType);

    // Fills Sg5, Sg1, Sg2 and RowStage from the parameter set of c.
    void Build(const AutoCondition& c);

    // Step rows r = 1 to 32, RowStage going with them.
    void InsertRow(int r);
    void DeleteRow(int r);
    void CopyRow(int r);

    // dir 1 builds image from the sheet; any other dir leaves it untouched.
    void ExchangeValues(ProgramImage& image, int dir);

    std::vector<std::string> FileLines() const;
    // Through a whole-file replace: a failed write keeps the old file. False on failure.
    bool WriteProgramFile(const std::filesystem::path& path, std::string* err = nullptr) const;
    // "Program-%2.2d_%2.2d" from the spindle and program numbers (0 for "Select" or none).
    static std::string DefaultFileName(int spindle, int program);
    // The numbers behind the editor's choices: 0 for "Select" or nothing chosen.
    int SpindleNumber() const;
    int ProgramNumber() const;
};
