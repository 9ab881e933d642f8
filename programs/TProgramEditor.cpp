/*
 * Keeps a program as text in three grids, Sg1 and Sg2 for limits and Sg5 with one row per step,
 * and converts it to and from the controller image and the program file. The cells are the working
 * copy: checks, file lines and the outgoing image read them afresh. Formats must be set before an
 * image is brought in, since its numbers become text at that point. The tool limits come from an
 * image or the tool table and bound both the checks and the entry ranges. Conditions hold the
 * jumps between steps, which CheckProgram follows one step ahead.
 */
#include "programs/TProgramEditor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "link/OpsWords.h"
#include "link/TWinComms.h"
#include "link/ToolRecord.h"
#include "platform/CommaText.h"
#include "platform/FileLimits.h"
#include "platform/FileReplace.h"
#include "platform/NumberText.h"
#include "platform/TextEncoding.h"
#include "shell/ConvertConditionCode.h"
#include "shell/TDBase.h"
#include "shell/TFiles.h"
#include "shell/TUtils.h"

// ---------------------------------------------------------------- grid

TProgramGrid::TProgramGrid(int columns, int rows)
    : cols_(columns), rows_(rows), cells_(size_t(columns) * size_t(rows)) {}

// Cells lie row after row in one vector. A position outside the grid reads as a shared empty
// string, so callers get a valid reference and need no bounds test.
const std::string& TProgramGrid::Cell(int col, int row) const {
    static const std::string empty;
    if (col < 0 || col >= cols_ || row < 0 || row >= rows_) return empty;
    return cells_[size_t(row) * size_t(cols_) + size_t(col)];
}

void TProgramGrid::SetCell(int col, int row, const std::string& text) {
    if (col < 0 || col >= cols_ || row < 0 || row >= rows_) return;
    cells_[size_t(row) * size_t(cols_) + size_t(col)] = text;
}

std::vector<std::string> TProgramGrid::Row(int row) const {
    std::vector<std::string> out;
    for (int c = 0; c < cols_; ++c) out.push_back(Cell(c, row));
    return out;
}

// A short list blanks the remaining cells and surplus items are dropped, so nothing of the old row
// survives a load.
void TProgramGrid::SetRow(int row, const std::vector<std::string>& items) {
    for (int c = 0; c < cols_; ++c)
        SetCell(c, row, size_t(c) < items.size() ? items[size_t(c)] : "");
}

void TProgramGrid::ClearRow(int row) {
    for (int c = 0; c < cols_; ++c) SetCell(c, row, "");
}

void TProgramGrid::CopyRow(int from, int to) {
    // Without this test a source row outside the grid would read as empty cells and wipe the
    // target row.
    if (from < 0 || from >= rows_ || to < 0 || to >= rows_) return;
    for (int c = 0; c < cols_; ++c) SetCell(c, to, Cell(c, from));
}

// The formats are copied, so a later change in the database shows here only after another call.
ProgramFormats ProgramFormats::From(const TDBase& db) {
    ProgramFormats f;
    f.Speed = db.SpeedFormat;
    f.Torque = db.TorqueFormat;
    f.Angle = db.AngleFormat;
    f.Time = db.TimeFormat;
    f.TrS = db.TrSFormat;
    f.TrF = db.TrFFormat;
    f.TrP = db.TrPFormat;
    f.Lim = db.LimFormat;
    return f;
}

// ---------------------------------------------------------------- helpers

namespace {

// Strips blanks and control characters at both ends, then one leading plus sign: " +1.50 " becomes
// "1.50".
std::string trimmed(const std::string& text) {
    size_t a = 0, b = text.size();
    while (a < b && (unsigned char)text[a] <= 32) ++a;
    while (b > a && (unsigned char)text[b - 1] <= 32) --b;
    std::string out = text.substr(a, b - a);
    if (!out.empty() && out[0] == '+') out.erase(0, 1);
    return out;
}

std::string intText(const char* format, int v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// A value as the controller's integer x 100, by the link's own scaling rule (0.0001 away from
// zero, truncated; 0 when it does not fit).
int32_t scaled(double v) {
    float f = float(v);
    short words[2];
    TWinComms::ConvertScaled(&f, words, 100, 1);
    return opswords::Join32(words);
}

// Sg1 column (1 to 7) -> triple of the limit block, and the triples of a judge column.
constexpr int kLimitTriple[8] = {-1, 1, 3, 2, 6, 5, 4, 0};
// Judge n has its three cells side by side in Sg2, from column 3 x (n - 1) on. Angle of judge 2 is
// column 4 and triple 3, which is values 9 to 11 of its limit block.
constexpr int kJudgeTriple[3] = {1, 3, 2};  // torque, angle, time

// The first word is the signed number, the second the letters as bit fields. Letters of 0 are what
// the editor takes as no condition.
ConditionCode parseCode(const std::string& text) {
    uint16_t w[2] = {0, 0};
    ConvertConditionCode(text, w, 1);
    return ConditionCode{int16_t(w[0]), w[1]};
}

std::string codeText(const ConditionCode& c) {
    uint16_t w[2] = {uint16_t(c.number), c.letters};
    return ConvertConditionCode(std::string(), w, 0);
}

// A step's six value/condition pairs and the input pair, by grid column.
struct StepPair {
    // The condition text stands in the column right after this one.
    int valueCol;
    float ProgramStep::*value;
    ConditionCode ProgramStep::*code;
    std::string ProgramFormats::*format;
};
// Columns 12 and 13 are not in this table because the input code is an integer, not a float;
// ExchangeValues moves that pair on its own.
const StepPair kPairs[6] = {
    {6, &ProgramStep::torque, &ProgramStep::torqueCondition, &ProgramFormats::Torque},
    {8, &ProgramStep::angle, &ProgramStep::angleCondition, &ProgramFormats::Angle},
    {10, &ProgramStep::time, &ProgramStep::timeCondition, &ProgramFormats::Time},
    {14, &ProgramStep::trFinalPercent, &ProgramStep::trFinalPercentCondition, &ProgramFormats::TrP},
    {16, &ProgramStep::trFinal, &ProgramStep::trFinalCondition, &ProgramFormats::TrF},
    {18, &ProgramStep::trStandard, &ProgramStep::trStandardCondition, &ProgramFormats::TrS},
};

// A missing line reads as empty, so a file that ends early loads with blank cells.
std::string lineAt(const std::vector<std::string>& lines, size_t i) {
    return i < lines.size() ? lines[i] : std::string();
}

}  // namespace

// Cell texts are read by the number text service: "." or "," as the decimal mark, whatever
// the locale, and 0 for a text that is no number.
int TProgramEditor::CellInt(const std::string& text) {
    return numbertext::Int(text, 0);
}

double TProgramEditor::CellValue(const std::string& text) {
    return numbertext::Double(text, 0);
}

// Flips the lowest bit: an empty cell counts as 0 and becomes "1", and "1" becomes "0".
std::string TProgramEditor::ToggleText(const std::string& text) {
    return std::to_string(CellInt(text) ^ 1);
}

std::string TProgramEditor::fmt(const std::string& format, double v) const {
    return TDBase::FormatValue(format, v);
}

// The variant sets the number of limit columns. It may not exceed 8 with the heading column,
// because kLimitTriple and kSg1 have no entries beyond that.
TProgramEditor::TProgramEditor(Variant variant)
    : Sg1(variant == Variant::Sheet ? SheetLimitCols : LimitCols, LimitRows), variant_(variant) {}

// ---------------------------------------------------------------- image

void TProgramEditor::ExchangeValues(ProgramImage& image, int dir) {
    // Direction 0 fills the editor from the image and 1 builds the image from the editor; another
    // value changes nothing.
    if (dir == 0) {
        Tty = textenc::ToUtf8(
            std::string(image.toolType, strnlen(image.toolType, sizeof image.toolType)));
        // The version is one decimal number with two digits each for the lower parts: 20304 shows
        // as "2.03.04".
        char ve[48];
        std::snprintf(ve, sizeof ve, "%d.%2.2d.%2.2d", image.version / 10000,
                      image.version % 10000 / 100, image.version % 100);
        Ve = ve;
        MaxTorque = image.maxTorque;
        MaxSpeed = image.maxSpeed;
        // Either of the two low bits ticks Flg, and on the way back a ticked Flg sets both. Flg2
        // has bit 2 to itself.
        Flg = (image.flags & 3) ? 1 : 0;
        Flg2 = (image.flags & 4) ? 1 : 0;
        Thr = fmt("%1.2f", image.accThreshold * 0.01);
        const std::string* colFormat[8] = {nullptr,       &Formats.Torque, &Formats.Angle,
                                           &Formats.Time, &Formats.TrP,    &Formats.TrF,
                                           &Formats.TrS,  &Formats.Torque};
        const LimitBlock& all = image.limits[0];
        for (int c = 1; c < Sg1.ColCount(); ++c) {
            const float* t = &all.values[kLimitTriple[c] * 3];
            // A triple of three zeros shows as blank cells. One value other than 0 shows all
            // three, so a real 0 beside it stays visible; blanks read back as 0 either way.
            const bool empty = t[0] == 0 && t[1] == 0 && t[2] == 0;
            for (int r = 1; r <= 3; ++r)
                Sg1.SetCell(c, r, empty ? "" : fmt(*colFormat[c], t[r - 1]));
        }
        const std::string* judgeFormat[3] = {&Formats.Torque, &Formats.Angle, &Formats.Time};
        for (int n = 1; n <= 3; ++n) {
            for (int q = 0; q < 3; ++q) {
                // The first value of a judge triple has no cell: it counts in the empty test here
                // and stays at its initial value when the image is built.
                const float* t = &image.limits[n].values[kJudgeTriple[q] * 3];
                const bool empty = t[0] == 0 && t[1] == 0 && t[2] == 0;
                const int c = 3 * (n - 1) + q;
                Sg2.SetCell(c, 1, empty ? "" : fmt(*judgeFormat[q], t[1]));
                Sg2.SetCell(c, 2, empty ? "" : fmt(*judgeFormat[q], t[2]));
            }
        }
        for (int r = 1; r <= StepCount; ++r) {
            const ProgramStep& s = image.steps[r - 1];
            // A step counts as used only through its conditions. With no letters in any of the
            // seven the row is blanked, even if speed or torque hold values.
            bool used = s.inCondition.letters != 0;
            for (const StepPair& p : kPairs) used = used || (s.*p.code).letters != 0;
            if (!used) {
                Sg5.ClearRow(r);
                continue;
            }
            Sg5.SetCell(1, r, std::to_string(s.judge));
            Sg5.SetCell(2, r, fmt(Formats.Speed, s.speed));
            Sg5.SetCell(3, r, std::to_string(s.filter));
            Sg5.SetCell(4, r, s.currentLimit != 0 ? fmt(Formats.Lim, s.currentLimit) : "");
            Sg5.SetCell(5, r, intText("%2.2d", s.outCode));
            for (const StepPair& p : kPairs) {
                const float v = s.*p.value;
                const ConditionCode& code = s.*p.code;
                // A value of 0 is shown when a condition goes with it, and a value without a
                // condition is shown too; the pair is blank only when both are missing.
                const bool show = v != 0 || code.letters != 0;
                Sg5.SetCell(p.valueCol, r, show ? fmt(Formats.*p.format, v) : "");
                Sg5.SetCell(p.valueCol + 1, r, show ? codeText(code) : "");
            }
            const bool showIn = s.inCode != 0 || s.inCondition.letters != 0;
            Sg5.SetCell(12, r, showIn ? intText("%2.2d", s.inCode) : "");
            Sg5.SetCell(13, r, showIn ? codeText(s.inCondition) : "");
        }
        return;
    }
    if (dir != 1) return;
    // The image starts from its defaults, so fields the editor does not write, such as the
    // version, do not keep what the caller passed in.
    image = ProgramImage{};
    // One byte is held back from the name so that a terminating zero can follow it.
    const std::string tool = TUtils::CutText(Tty, int(sizeof image.toolType) - 1);
    std::memcpy(image.toolType, tool.data(), tool.size());
    image.maxTorque = MaxTorque;
    image.maxSpeed = MaxSpeed;
    image.flags = uint8_t((Flg == 1 ? 3 : 0) | (Flg2 == 1 ? 4 : 0));
    const int32_t thr = scaled(CellValue(Thr));
    // The field is an unsigned 16-bit count of hundredths: "1.50" is stored as 150, and a negative
    // or larger value as 0.
    image.accThreshold = uint16_t(thr >= 0 && thr <= 65535 ? thr : 0);
    for (int c = 1; c < Sg1.ColCount(); ++c)
        for (int r = 1; r <= 3; ++r)
            image.limits[0].values[kLimitTriple[c] * 3 + r - 1] = float(CellValue(Sg1.Cell(c, r)));
    for (int n = 1; n <= 3; ++n)
        for (int q = 0; q < 3; ++q)
            for (int r = 1; r <= 2; ++r)
                image.limits[n].values[kJudgeTriple[q] * 3 + r] =
                    float(CellValue(Sg2.Cell(3 * (n - 1) + q, r)));
    for (int r = 1; r <= StepCount; ++r) {
        ProgramStep& s = image.steps[r - 1];
        s.judge = int16_t(CellInt(Sg5.Cell(1, r)));
        s.speed = float(CellValue(Sg5.Cell(2, r)));
        s.filter = int16_t(CellInt(Sg5.Cell(3, r)));
        s.currentLimit = float(CellValue(Sg5.Cell(4, r)));
        s.outCode = CellInt(Sg5.Cell(5, r));
        for (const StepPair& p : kPairs) {
            s.*p.value = float(CellValue(Sg5.Cell(p.valueCol, r)));
            s.*p.code = parseCode(Sg5.Cell(p.valueCol + 1, r));
        }
        s.inCode = CellInt(Sg5.Cell(12, r));
        s.inCondition = parseCode(Sg5.Cell(13, r));
    }
}

// Empties the cells below the heading rows and the tool data. Flg, Flg2, Spindle and Program keep
// their values.
void TProgramEditor::Clear() {
    Tty.clear();
    Ve.clear();
    Thr = "0.00";
    MaxTorque = 0;
    MaxSpeed = 0;
    OutputCodeMax = OutputCodeMaxDefault;
    for (int r = 1; r < Sg1.RowCount(); ++r) Sg1.ClearRow(r);
    for (int r = 1; r < Sg2.RowCount(); ++r) Sg2.ClearRow(r);
    for (int r = 1; r < Sg5.RowCount(); ++r) Sg5.ClearRow(r);
}

// ---------------------------------------------------------------- checks

int TProgramEditor::StepBranchTarget(int step, const std::string& text) {
    // Returns the step a condition jumps to, 0 for the end of the program, -1 for no condition and
    // -2 for one that is incomplete or leads outside the steps.
    const ConditionCode code = parseCode(text);
    const int first = (code.letters >> 8) & 7;
    const int second = (code.letters >> 4) & 7;
    if (first == 0 && second == 0) return -1;
    if (second == 0) return -2;
    int target = 0;
    // The second letter field picks the jump: end, next, skip one, previous, last step, a step by
    // number, or, as the default, an offset. Offset -2 in step 5 leads to step 3.
    switch (second) {
        case 1:
            return 0;  // E: end of the program
        case 2:
            target = step + 1;
            break;
        case 3:
            target = step + 2;
            break;
        case 4:
            target = step - 1;
            break;
        case 5:
            target = StepCount;
            break;
        case 6:
            target = code.number;
            break;
        default:
            target = step + code.number;
            break;
    }
    // "Previous" in step 1 gives 0 here and becomes -2, so it can't be mistaken for the 0 that
    // means the end.
    return target >= 1 && target <= StepCount ? target : -2;
}

// Gives -1 as soon as one condition is broken, 1 when the row has at least one good condition, and
// 0 when it has none. A jump to the end counts as good.
int TProgramEditor::CheckStepConditions(int row) const {
    bool any = false;
    for (int c : ConditionColumns) {
        const int t = StepBranchTarget(row, Sg5.Cell(c, row));
        if (t == -2) return -1;
        any = any || t >= 0;
    }
    return any ? 1 : 0;
}

// The first refusal ends the check with result 2, while warnings gather and leave result 1.
// Warnings found before a refusal stay in the list, ahead of its message.
TProgramEditor::CheckOutcome TProgramEditor::CheckProgram() const {
    CheckOutcome out;
    auto refuse = [&out](int message, int row) {
        out.Warnings.push_back(message);
        out.Result = 2;
        out.Row = row;
        return out;
    };
    auto warn = [&out](int message) {
        out.Warnings.push_back(message);
        out.Result = std::max(out.Result, 1);
    };
    const double T = MaxTorque;
    const double S = MaxSpeed;
    const double A = LimitTorqueBound();
    const double L = CellValue(Sg1.Cell(1, 1)), U = CellValue(Sg1.Cell(1, 2)),
                 Lo = CellValue(Sg1.Cell(1, 3));
    for (double v : {L, U, Lo})
        if (v < -A || v > A) return refuse(39, 0);
    // When the first torque limit is set, neither of the other two may be larger in size: 10 with
    // 12 below it is refused, and so is 10 with -12. A first limit of 0 skips the test.
    if (L != 0 && (std::fabs(L) < std::fabs(U) || std::fabs(L) < std::fabs(Lo)))
        return refuse(88, 0);
    int finals = 0;
    for (int r = 1; r <= StepCount; ++r) {
        const double V = CellValue(Sg5.Cell(6, r));
        if (V < -T || V > T) return refuse(39, 0);
        if (CheckStepConditions(r) == -1) return refuse(89, r);
        if (CellInt(Sg5.Cell(1, r)) == 4) {
            bool ends = false;
            for (int c : ConditionColumns) {
                const std::string& t = Sg5.Cell(c, r);
                // The second character of the condition text is tested directly, since only a jump
                // to the end ends the program from this final step.
                ends = ends || (t.size() > 1 && t[1] == 'E');
            }
            if (!ends) warn(95);
            ++finals;
        }
        const double speed = CellValue(Sg5.Cell(2, r));
        if (speed < -S || speed > S) return refuse(75, 0);
        const double I = CellValue(Sg5.Cell(4, r));
        if (I < -T || I > T) return refuse(76, 0);
        // A current limit of 0 means none is set, so it is not compared with the step's torque.
        if (I > 0 && I < V) warn(77);
        int targets = 0, broken = 0, going = 0;
        for (int c : ConditionColumns) {
            const int t = StepBranchTarget(r, Sg5.Cell(c, r));
            // Leaves out empty conditions and jumps to the end. Broken ones cannot reach this
            // point, as the step was refused above.
            if (t <= 0) continue;
            ++targets;
            const int k = CheckStepConditions(t);
            if (k == -1) ++broken;
            if (k == 1) ++going;
        }
        // A target with broken conditions is refused, and so is a step whose targets all have
        // none. If step 3 leads to 4 and 5, one of them may be blank but not both. The row
        // reported is the step that jumps.
        if (targets > 0 && (broken > 0 || going == 0)) return refuse(89, r);
    }
    if (finals == 0) warn(93);
    if (finals > 1) warn(94);
    return out;
}

// ---------------------------------------------------------------- files

std::vector<std::string> TProgramEditor::FileLines(int count) const {
    // The order of lines is the file format, and LoadFileLines reads it back by position: header,
    // tool, numbers, three and two limit rows, the steps, then Flg, threshold and Flg2. New lines
    // can go only at the end.
    std::vector<std::string> lines;
    lines.push_back(FileHeader);
    lines.push_back(Tty);
    // Negative numbers are written as 0; a program number of 0 is turned back into -1 on loading.
    lines.push_back(std::to_string(std::max(0, Spindle)) + "," +
                    std::to_string(std::max(0, Program)));
    for (int r = 1; r <= 3; ++r) lines.push_back(commatext::join(Sg1.Row(r)));
    for (int r = 1; r <= 2; ++r) lines.push_back(commatext::join(Sg2.Row(r)));
    for (int r = 1; r <= StepCount; ++r) lines.push_back(commatext::join(Sg5.Row(r)));
    lines.push_back(std::to_string(Flg == 1 ? 1 : 0));
    lines.push_back(Thr);
    lines.push_back(std::to_string(Flg2 == 1 ? 1 : 0));
    // The count can only shorten the list; a negative or larger one keeps all lines.
    if (count >= 0 && size_t(count) < lines.size()) lines.resize(size_t(count));
    return lines;
}

bool TProgramEditor::WriteProgramFile(const std::filesystem::path& path, std::string* err,
                                      int count) const {
    return filereplace::ReplaceFileLines(path, FileLines(count), "\r\n", err);
}

// The lines are taken by value because the byte order mark is cut off and an old file is rewritten
// in place. A refused file returns before any field is set, so the editor keeps its program.
bool TProgramEditor::LoadFileLines(std::vector<std::string> lines) {
    if (lines.empty()) return false;
    if (lines[0].rfind("\xEF\xBB\xBF", 0) == 0) lines[0].erase(0, 3);
    const std::string header = commatext::item(lines[0], 0);
    if (header == OldFileHeader) {
        // The upgrade brings an old file into the current layout, so the reading below serves
        // both.
        if (!TDBase::UpgradeProgramText(lines)) return false;
    } else if (header != FileHeader) {
        return false;
    }
    if (lines.size() > size_t(FileLineCount)) lines.resize(size_t(FileLineCount));
    Tty = lineAt(lines, 1);
    Ve.clear();
    const std::vector<std::string> numbers = commatext::split(lineAt(lines, 2));
    const int sp = CellInt(numbers.size() > 0 ? numbers[0] : "");
    const int pr = CellInt(numbers.size() > 1 ? numbers[1] : "");
    Spindle = sp >= 0 && sp <= 32 ? sp : -1;
    Program = pr >= 1 && pr <= 31 ? pr : -1;
    // The rows include column 0, as Row wrote them, so the heading cells are replaced as well.
    for (int r = 1; r <= 3; ++r) Sg1.SetRow(r, commatext::split(lineAt(lines, size_t(2 + r))));
    for (int r = 1; r <= 2; ++r) Sg2.SetRow(r, commatext::split(lineAt(lines, size_t(5 + r))));
    for (int r = 1; r <= StepCount; ++r)
        Sg5.SetRow(r, commatext::split(lineAt(lines, size_t(7 + r))));
    // The writer puts this line at 8 + StepCount, so the fixed positions 40 to 42 hold for 32
    // steps only.
    Flg = CellInt(lineAt(lines, 40)) == 1 ? 1 : 0;
    const std::string thr = trimmed(lineAt(lines, 41));
    double t = 0;
    // The text is kept as typed when it is a number from 0 to the maximum; otherwise the threshold
    // is blank, which later reads as 0.
    Thr = numbertext::ReadDouble(thr, t) && t >= 0 && t <= ThresholdMax ? thr : std::string();
    Flg2 = CellInt(lineAt(lines, 42)) == 1 ? 1 : 0;
    return true;
}

// An unreadable file or another extension leaves no lines, and LoadFileLines refuses an empty
// list; that is how failures are reported.
bool TProgramEditor::ReadProgramFile(const std::filesystem::path& path, const TDBase& db) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    std::vector<std::string> lines;
    if (ext == ".zpg") {
        if (!TFiles::ReadTextLines(path, lines, filelimits::ProgramFile)) lines.clear();
    } else if (ext == ".prg97") {
        if (db.ImportOldProgram(path, lines) != 1) lines.clear();
    }
    bool utf8 = true;
    // The encoding is decided for the whole file: one line that is not valid UTF-8 has all of them
    // converted from code page 1252.
    for (const std::string& l : lines) utf8 = utf8 && textenc::IsValidUtf8(l);
    if (!utf8)
        for (std::string& l : lines) l = textenc::Cp1252ToUtf8(l);
    const bool accepted = LoadFileLines(std::move(lines));
    // The file holds the tool's name but not its limits, so these are looked up in the tool table.
    ApplyToolType(Tty);
    return accepted;
}

std::string TProgramEditor::DefaultFileName(const std::string& spindleText,
                                            const std::string& programText) {
    return "Program-" + spindleText + "_" + programText;
}

std::filesystem::path TProgramEditor::SaveFolder(const std::filesystem::path& home,
                                                 const std::string& toolType) {
    std::filesystem::path folder = home / "Program";
    if (toolType.empty()) return folder;
    return folder / TDBase::SafeFileNamePart(toolType);
}

// ---------------------------------------------------------------- tool

bool TProgramEditor::ApplyToolType(const std::string& toolType) {
    // An empty or unknown type returns false and leaves the name and limits as they were. A known
    // one also takes over the table's spelling of the name.
    if (toolType.empty()) return false;
    ToolRecord record;
    if (!TDBase::FindToolTableEntry(toolType, record)) return false;
    Tty = textenc::ToUtf8(std::string(
        record.Tool_type_name, strnlen(record.Tool_type_name, sizeof record.Tool_type_name)));
    MaxTorque = record.TrqInpMax;
    MaxSpeed = record.SpdInpMax;
    return true;
}

// Fails only when there is neither a limit nor a tool name; a named tool with limit 0 passes.
bool TProgramEditor::CheckToolTorque() const {
    return MaxTorque != 0 || !Tty.empty();
}

bool TProgramEditor::CheckToolSpeed() const {
    return MaxSpeed != 0 || !Tty.empty();
}

// ---------------------------------------------------------------- cell entry

int TProgramEditor::EntryCheck(int gridTag, int col) {
    // 1 marks the columns bounded by the tool's torque, 2 the speed column and 0 those that need
    // no tool limit.
    if (gridTag == 1) return col == 1 || col == 7 ? 1 : 0;
    if (gridTag == 2) return col == 0 || col == 3 || col == 6 ? 1 : 0;
    if (gridTag == 5) return col == 4 || col == 6 ? 1 : (col == 2 ? 2 : 0);
    return 0;
}

namespace {
// The number pad table of a grid, indexed by column minus the grid's fixed columns. Rows marked
// run time take their bounds from the tool limits held in the editor before each entry.
enum RunTime { Fixed, LimitTorque, StepTorque, CurrentLimit, Speed, OutputCode };
struct RangeRow {
    double min, max;
    // Either the number of decimals or one of the entry marks for judge, toggle and condition
    // cells.
    int decimals;
    const char* title;
    const char* unit;
    RunTime run;
};
constexpr int C = TProgramEditor::ConditionEntry;
const RangeRow kSg1[7] = {
    {0, 0, 2, "Torque", "Nm", LimitTorque},     {-30000, 30000, 1, "Angle", "deg", Fixed},
    {0, 999.99, 2, "Time", "s", Fixed},         {-300, 300, 2, "TR(FNL)", "%", Fixed},
    {-300, 300, 2, "TR(FNL)", "Nm/deg", Fixed}, {-300, 300, 2, "TR(STD)", "Nm/deg", Fixed},
    {0, 0, 2, "I.Torque", "Nm", LimitTorque},
};
// The 5000 in the torque rows never reaches the caller, since LimitTorque replaces both bounds.
const RangeRow kSg2[9] = {
    {-5000, 5000, 2, "Torque1", "Nm", LimitTorque},
    {-30000, 30000, 1, "Angle1", "deg", Fixed},
    {0, 999.99, 2, "Time1", "s", Fixed},
    {-5000, 5000, 2, "Torque2", "Nm", LimitTorque},
    {-30000, 30000, 1, "Angle2", "deg", Fixed},
    {0, 999.99, 2, "Time2", "s", Fixed},
    {-5000, 5000, 2, "Torque3", "Nm", LimitTorque},
    {-30000, 30000, 1, "Angle3", "deg", Fixed},
    {0, 999.99, 2, "Time3", "s", Fixed},
};
const RangeRow kSg5[19] = {
    {0, 4, TProgramEditor::JudgeEntry, "Judge", "", Fixed},
    {0, 0, 0, "Speed", "rpm", Speed},
    {0, 1, TProgramEditor::ToggleEntry, "Filter", "", Fixed},
    {0, 0, 2, "I-limit", "Nm", CurrentLimit},
    {0, 15, 0, "Out", "", OutputCode},
    {0, 0, 2, "Torque", "Nm", StepTorque},
    {0, 0, C + 1, "Cnd", "", Fixed},
    {-30000, 30000, 1, "Angle", "deg", Fixed},
    {0, 0, C + 3, "Cnd", "", Fixed},
    {0, 999.99, 2, "Time", "sec", Fixed},
    {0, 0, C + 2, "Cnd", "", Fixed},
    {0, 15, 0, "In", "", Fixed},
    {0, 0, C + 7, "Cnd", "", Fixed},
    {0, 300, 2, "TR(Final)", "%", Fixed},
    {0, 0, C + 6, "Cnd", "", Fixed},
    {-300, 300, 2, "TR(Final)", "Nm/deg", Fixed},
    {0, 0, C + 5, "Cnd", "", Fixed},
    {-300, 300, 2, "TR(Standard)", "Nm/deg", Fixed},
    {0, 0, C + 4, "Cnd", "", Fixed},
};
}  // namespace

// A cell without an entry gets decimals -1. Otherwise the fixed table row is copied and its bounds
// are replaced where they depend on the tool, so a changed tool takes effect at the next call.
ProgramKeyRange TProgramEditor::EntryRange(int gridTag, int col) const {
    const RangeRow* row = nullptr;
    if (gridTag == 1 && col >= 1 && col < Sg1.ColCount()) row = &kSg1[col - 1];
    if (gridTag == 2 && col >= 0 && col <= 8) row = &kSg2[col];
    if (gridTag == 5 && col >= 1 && col <= 19) row = &kSg5[col - 1];
    if (!row) return ProgramKeyRange{0, 0, -1, "", ""};
    ProgramKeyRange r{row->min, row->max, row->decimals, row->title, row->unit};
    const bool sheet = variant_ == Variant::Sheet;
    const double T = MaxTorque;
    const double A = sheet ? T : LimitTorqueBound();
    switch (row->run) {
        case LimitTorque:
            r.Min = -A, r.Max = A;
            break;
        case StepTorque:
            r.Min = -T, r.Max = T;
            break;
        case CurrentLimit:
            // Only the sheet variant accepts a negative current limit.
            r.Min = sheet ? -T : 0, r.Max = T;
            break;
        case Speed:
            r.Min = -MaxSpeed, r.Max = MaxSpeed;
            break;
        case OutputCode:
            r.Min = 0, r.Max = OutputCodeMax;
            break;
        case Fixed:
            break;
    }
    return r;
}

// ---------------------------------------------------------------- step rows

void TProgramEditor::InsertRow(int r) {
    if (r < 1 || r > StepCount) return;
    // Runs from the bottom up so that each row is copied before it is overwritten. The last step
    // drops out, and jump numbers in the moved conditions stay as they are.
    for (int i = StepCount - 1; i >= r; --i) Sg5.CopyRow(i, i + 1);
    Sg5.ClearRow(r);
}

void TProgramEditor::DeleteRow(int r) {
    if (r < 1 || r > StepCount) return;
    // Runs from the top down, the reverse of inserting, for the same reason; the last row would
    // otherwise remain twice and is cleared.
    for (int i = r; i < StepCount; ++i) Sg5.CopyRow(i + 1, i);
    Sg5.ClearRow(StepCount);
}

void TProgramEditor::CopyRow(int r) {
    // The last step has no row below it to take the copy, so it is left alone.
    if (r < 1 || r >= StepCount) return;
    // Opens a gap under the row: copying step 3 moves 4 and later down by one, then fills 4. The
    // content of the last step is lost.
    for (int i = StepCount - 1; i >= r + 1; --i) Sg5.CopyRow(i, i + 1);
    Sg5.CopyRow(r, r + 1);
}
