/*
 * Turns the wizard's parameter set into step rows and limit cells, and keeps row stages, image and
 * file output in line with the editor it wraps. Build hands one Writer to stage1 to stage4 in
 * turn; each appends its rows below the earlier ones, and the first three look at the kinds of
 * later stages to decide whether their last row ends or goes on. A closing pass adds missing time
 * limits, so it has to run after the stages. Build clears RowStage but not the grids: a cell no
 * stage writes keeps its earlier text.
 */
#include "programs/TProgramSheet.h"

#include <cstdio>
#include <cstring>

#include "link/ToolRecord.h"
#include "platform/CommaText.h"
#include "platform/FileReplace.h"
#include "shell/TDBase.h"

namespace {

using C = AutoCondition;

// Step grid columns.
enum Col {
    // Inside Writer the methods Speed, Torque, Angle and others hide the enumerators of the same
    // name, so columns are written there as Col::Speed.
    Judge = 1,
    Speed = 2,
    Acc = 3,
    ILimit = 4,
    Out = 5,
    Torque = 6,
    TorqueCond = 7,
    Angle = 8,
    AngleCond = 9,
    Time = 10,
    TimeCond = 11,
    In = 12,
    InCond = 13,
    TrPercent = 14,
    TrPercentCond = 15,
    TrStandardCond = 19,
};

void setGridRow(TProgramGrid& grid, int row, const char* commaText) {
    grid.SetRow(row, commatext::split(commaText));
}

// Writes the generated rows of one sheet, stage by stage.
class Writer {
public:
    Writer(TProgramSheet& sheet, const AutoCondition& c)
        : s_(sheet), c_(c), f_(sheet.Editor.Formats) {}

    float F(size_t offset) const { return c_.F32(offset); }
    int32_t I(size_t offset) const { return c_.I32(offset); }

    // Starts the next row of stage; false once the 32 step rows are used up.
    void Row(int stage) {
        // row_ starts at 0, so the first call selects step row 1 and spares the header. Past row
        // 32 the count still grows, but no stage is recorded and SetCell ignores the cells:
        // surplus rows vanish without an error.
        ++row_;
        if (row_ >= 1 && row_ <= TProgramEditor::StepCount) s_.RowStage[row_] = stage;
    }
    int Rows() const { return row_; }
    void Cell(int col, const std::string& text) { s_.Editor.Sg5.SetCell(col, row_, text); }
    void Speed(double v) { Cell(Col::Speed, fmt(f_.Speed, v)); }
    void Acc() { Cell(Col::Acc, "1"); }
    void Judge(int n) { Cell(Col::Judge, std::to_string(n)); }
    void Torque(double v, const char* code) {
        Cell(Col::Torque, fmt(f_.Torque, v));
        Cell(Col::TorqueCond, code);
    }
    // The format is a parameter because stage 4 shows its angle in the torque format: with the
    // default formats 45.25 stays "45.25" there, while the angle format leaves one decimal.
    void Angle(double v, const char* code, const std::string& format) {
        Cell(Col::Angle, fmt(format, v));
        Cell(Col::AngleCond, code);
    }
    void Time(double v, const char* code) {
        Cell(Col::Time, fmt(f_.Time, v));
        Cell(Col::TimeCond, code);
    }
    // "Time when timed": the stage's time field with "HEA00", or nothing when it is 0.
    void TimeWhenTimed(size_t field) {
        // A 0 leaves both time cells empty; the closing pass of Build then puts its 5 second limit
        // into the row if it has another condition.
        if (F(field) != 0) Time(F(field), "HEA00");
    }
    void ILimit(double v) { Cell(Col::ILimit, fmt(f_.Torque, v)); }
    void Out(int32_t code) { Cell(Col::Out, code2(code)); }
    void In(int32_t code, const char* cond) {
        Cell(Col::In, code2(code));
        Cell(Col::InCond, cond);
    }

    void Limit(int col, int row, double v, const std::string& format) {
        s_.Editor.Sg1.SetCell(col, row, fmt(format, v));
    }
    void JudgeLimit(int col, int row, double v, const std::string& format) {
        s_.Editor.Sg2.SetCell(col, row, fmt(format, v));
    }

    std::string fmt(const std::string& format, double v) const {
        return TDBase::FormatValue(format, v);
    }
    static std::string code2(int32_t v) {
        char b[16];
        std::snprintf(b, sizeof b, "%2.2d", int(v));
        return b;
    }

    const ProgramFormats& Formats() const { return f_; }

private:
    TProgramSheet& s_;
    const AutoCondition& c_;
    const ProgramFormats& f_;
    int row_ = 0;
};

// The first column of judge window n (1 to 3) in Sg2: 3 for 2, 6 for 3, 0 for any other value.
int judgeBase(int32_t judge) {
    return judge == 2 ? 3 : judge == 3 ? 6 : 0;
}

// Kinds 1 and 2 give one row, 3 and 4 give two: kind 3 turns with an L angle condition and then H,
// kind 4 with H and then L. The second letter is C when another row follows and E on the last one,
// so kind 4 without a later stage gives "HCA00" and then "LEA00".
void stage1(Writer& w) {
    const int32_t kind = w.I(C::S1Kind);
    if (kind == 0) return;
    const bool plusFirst = kind == 1 || kind == 4;
    const bool twoTurns = kind >= 3;
    const bool later = w.I(C::S2Kind) != 0 || w.I(C::S3Kind) != 0 || w.I(C::S4Kind) != 0;
    const std::string& angle = w.Formats().Angle;

    w.Row(1);
    w.Speed(w.F(C::S1Speed1));
    w.Acc();
    w.Torque(w.F(C::S1TrqLimit), w.F(C::S1Speed1) >= 0 ? "HEA00" : "LEA00");
    w.TimeWhenTimed(C::S1TimeLimit);
    const bool goesOn = twoTurns || later;
    w.Angle(w.F(C::S1Angle1),
            plusFirst ? (goesOn ? "HCA00" : "HEA00") : (goesOn ? "LCA00" : "LEA00"), angle);
    if (!twoTurns) return;
    w.Row(1);
    w.Speed(w.F(C::S1Speed2));
    w.Acc();
    w.Torque(w.F(C::S1TrqLimit), w.F(C::S1Speed2) >= 0 ? "HEA00" : "LEA00");
    w.TimeWhenTimed(C::S1TimeLimit);
    w.Angle(w.F(C::S1Angle2), kind == 3 ? (later ? "HCA00" : "HEA00") : (later ? "LCA00" : "LEA00"),
            angle);
}

void stage2(Writer& w) {
    const int32_t kind = w.I(C::S2Kind);
    const bool later = w.I(C::S3Kind) != 0 || w.I(C::S4Kind) != 0;
    const ProgramFormats& f = w.Formats();
    const int32_t judge = w.I(C::S2Judge);
    // The judge of the tightening: the final limits (4) or judge window b.
    auto judgeLimits = [&](bool torqueOnly) {
        // Judge 0 asks for no limits. Judge 4 goes to the Upper and Lower rows of Sg1; 1 to 3 go
        // to a three-column window of Sg2, so judge 2 fills columns 3, 4 and 5 with torque, angle
        // and time.
        if (judge == 0) return;
        if (judge == 4) {
            w.Limit(1, 2, w.F(C::S2TrqUpp), f.Torque);
            w.Limit(1, 3, w.F(C::S2TrqLow), f.Torque);
            if (torqueOnly) return;
            w.Limit(2, 2, w.F(C::S2AngUpp), f.Angle);
            w.Limit(2, 3, w.F(C::S2AngLow), f.Angle);
            w.Limit(3, 2, w.F(C::S2TimeUpp), f.Time);
            w.Limit(3, 3, w.F(C::S2TimeLow), f.Time);
            return;
        }
        const int b = judgeBase(judge);
        w.JudgeLimit(b, 1, w.F(C::S2TrqUpp), f.Torque);
        w.JudgeLimit(b, 2, w.F(C::S2TrqLow), f.Torque);
        if (torqueOnly) return;
        w.JudgeLimit(b + 1, 1, w.F(C::S2AngUpp), f.Angle);
        w.JudgeLimit(b + 1, 2, w.F(C::S2AngLow), f.Angle);
        w.JudgeLimit(b + 2, 1, w.F(C::S2TimeUpp), f.Time);
        w.JudgeLimit(b + 2, 2, w.F(C::S2TimeLow), f.Time);
    };
    const bool timed = w.F(C::S2Time) != 0;
    switch (kind) {
        case 1:  // torque only
            w.Row(2);
            w.Speed(w.F(C::S2RunSpeed));
            w.Acc();
            w.Torque(w.F(C::S2RunTrq), "HCA00");
            w.TimeWhenTimed(C::S2Time);
            w.Row(2);
            w.Judge(judge);
            w.Speed(w.F(C::S2SeatSpeed));
            w.Torque(w.F(C::S2TarTrq), later ? "HCN00" : "HEN00");
            w.TimeWhenTimed(C::S2Time);
            judgeLimits(false);
            return;
        case 2: {  // angle specified
            // Two percent of full scale is the low torque of the first two rows: a full scale of
            // 50 gives 1.00.
            const double low = double(w.F(C::ToolFullScale)) * 0.02;
            w.Row(2);
            w.Speed(w.F(C::S2RunSpeed));
            w.Acc();
            w.Torque(low, "HPA00");
            w.TimeWhenTimed(C::S2Time);
            // The first row aims half a turn short of the seat angle, 720 giving 540; the next
            // goes on at half speed until the low torque is reached.
            w.Angle(double(w.F(C::S2SeatAngle)) - 180, "HCA00", f.Angle);
            w.Row(2);
            w.Speed(double(w.F(C::S2RunSpeed)) * 0.5);
            w.Acc();
            w.Torque(low, "HCN00");
            if (timed) w.Time(w.F(C::S2Time), "HEN00");
            w.Row(2);
            w.Judge(judge);
            w.Speed(w.F(C::S2SeatSpeed));
            w.Torque(w.F(C::S2TarTrq), later ? "HCN00" : "HEN00");
            if (timed) w.Time(w.F(C::S2Time), "HEN00");
            judgeLimits(true);
            return;
        }
        case 3: {  // reversal burning
            // Seven rows tighten to the run torque and the target, pause, turn back and tighten
            // again. With run 4 and target 10 the torque cells read 4, 10, none, -4, -5, -4 and
            // 10. Judges 1 and 2 are fixed here, so S2Judge plays no part.
            const double run = w.F(C::S2RunTrq), target = w.F(C::S2TarTrq);
            w.Row(2);
            w.Speed(w.F(C::S2RunSpeed));
            w.Acc();
            w.Torque(run, "HCN00");
            w.TimeWhenTimed(C::S2Time);
            w.Row(2);
            w.Judge(1);
            w.Speed(10.0);
            w.Torque(target, "HCN00");
            w.TimeWhenTimed(C::S2Time);
            w.Row(2);
            w.Speed(0.0);
            w.Time(0.05, "HCA00");
            w.Row(2);
            w.Speed(-20.0);
            w.Acc();
            w.Torque(-run, "LCA00");
            w.Time(1.0, "HEA00");
            w.Row(2);
            w.Speed(-10.0);
            w.Torque(-target * 0.5, "LCA00");
            w.Time(1.0, "HEA00");
            w.Row(2);
            w.Judge(2);
            w.Speed(-10.0);
            w.Torque(-run, "HCI00");
            // A text starting with NN is no condition, so the angle value stays empty and only
            // torque or time can end this row.
            w.Cell(Col::AngleCond, "NNA00");
            w.Time(1.0, "HEA00");
            w.Row(2);
            w.Speed(w.F(C::S2SeatSpeed));
            w.Acc();
            w.Torque(target, w.I(C::S4Kind) != 0 ? "HCA00" : "HEA00");
            w.Time(1.0, "HEA00");
            // These cells belong to the fixed judges above: column 0 is the torque of judge 1,
            // column 4 the angle of judge 2. Changing a Judge call means moving its limits too.
            w.JudgeLimit(0, 1, w.F(C::S2TrqUpp), f.Torque);
            w.JudgeLimit(0, 2, w.F(C::S2TrqLow), f.Torque);
            w.JudgeLimit(4, 1, w.F(C::S2AngUpp), f.Angle);
            w.JudgeLimit(4, 2, w.F(C::S2AngLow), f.Angle);
            return;
        }
        default:
            return;
    }
}

void stage3(Writer& w) {
    const int32_t kind = w.I(C::S3Kind);
    if (kind < 1 || kind > 3) return;
    // Without a stage 4 an extra 0.5 s row puts out S3Out2; with one, stage 4 repeats that code in
    // its own rows and the extra row is left out.
    const bool last = w.I(C::S4Kind) == 0;
    const int32_t judge = w.I(C::S3Judge);
    const double speed = w.F(C::S3Speed);
    if (kind == 1 || kind == 2) {
        w.Row(3);  // tighten
        w.Judge(judge);
        w.Speed(speed);
        w.Torque(w.F(C::S3SyncTrq), "HCA00");
        w.Time(w.F(C::S3Time1), "HEA00");
        if (kind == 2) {
            w.Row(3);  // pause
            w.Speed(0.0);
            w.Time(0.05, "HCA00");
            w.Row(3);  // release
            w.Speed(-5.0);
            w.Torque(double(w.F(C::ToolMaxTrq)) * 0.01, "HCI00");
            w.Time(w.F(C::S3Time2), "HEA00");
        }
        w.Row(3);  // hold and sync
        w.Speed(0.0);
        w.Time(w.F(C::S3Time2), "HEA00");
        w.Out(w.I(C::S3Out1));
        w.In(w.I(C::S3Inp), kind == 1 ? "HCN00" : "ECN00");
        if (last) {
            w.Row(3);
            w.Speed(0.0);
            w.Time(0.5, "HEA00");
            w.Out(w.I(C::S3Out2));
        }
    } else {  // stole
        // One value serves as current limit and as torque condition of the stall row. The hold row
        // keeps speed and current limit but has no torque condition, so it lasts until the input
        // or S3Time2 ends it.
        const double stall = w.F(C::S3StoleTrq2);
        w.Row(3);  // tighten
        w.Speed(speed);
        w.Torque(w.F(C::S3StoleTrq1), "HCA00");
        w.Time(w.F(C::S3Time1), "HEA00");
        w.Row(3);  // stall
        w.Speed(speed);
        w.ILimit(stall);
        w.Torque(stall, "HCN00");
        w.Time(w.F(C::S3Time1), "HEA00");
        w.Row(3);  // hold and sync
        w.Judge(judge);
        w.Speed(speed);
        w.ILimit(stall);
        w.Time(w.F(C::S3Time2), "HEA00");
        w.Out(w.I(C::S3Out1));
        w.In(w.I(C::S3Inp), "ECN00");
        if (last) {
            w.Row(3);
            w.Speed(speed);
            w.ILimit(stall);
            w.Time(0.5, "HEA00");
            w.Out(w.I(C::S3Out2));
        }
    }
    // Only the torque cells are written. If stage 2 filled the same window, its torque limits are
    // replaced here while its angle and time limits stay.
    if (judge != 0) {
        const int b = judgeBase(judge);
        w.JudgeLimit(b, 1, w.F(C::S3TrqUpp), w.Formats().Torque);
        w.JudgeLimit(b, 2, w.F(C::S3TrqLow), w.Formats().Torque);
    }
}

void stage4(Writer& w) {
    const int32_t kind = w.I(C::S4Kind);
    if (kind < 1 || kind > 3) return;
    const bool out = w.I(C::S3Kind) != 0;
    const std::string& torque = w.Formats().Torque;
    auto row = [&] {
        w.Row(4);
        if (out) w.Out(w.I(C::S3Out2));
    };
    row();  // approach
    w.Speed(w.F(C::S4AppSpeed));
    w.Torque(w.F(C::S4AppTrq), "HCA00");
    w.TimeWhenTimed(C::S4Time);
    if (kind == 1) {
        row();
        w.Judge(4);
        w.Speed(w.F(C::S4Speed));
        w.Torque(w.F(C::S4TarTrq), "HEN00");
        w.TimeWhenTimed(C::S4Time);
        // Taking the larger value keeps Limit from lying below Upper: a tool maximum of 50 with an
        // upper limit of 60 gives 60.
        const float toolMax = w.F(C::ToolMaxTrq), upper = w.F(C::S4TrqUpp);
        w.Limit(1, 1, toolMax > upper ? toolMax : upper, torque);
        w.Limit(1, 2, upper, torque);
        w.Limit(1, 3, w.F(C::S4TrqLow), torque);
    } else if (kind == 2) {
        row();  // snag
        w.Judge(3);
        w.Speed(w.F(C::S4Speed));
        w.Torque(w.F(C::S4SnagTrq), "HCN00");
        w.TimeWhenTimed(C::S4Time);
        row();  // angle
        w.Judge(4);
        w.Speed(w.F(C::S4Speed));
        w.Angle(w.F(C::FreeTrueTarAng), "HEA00", torque);
        w.TimeWhenTimed(C::S4Time);
        w.Limit(1, 1, w.F(C::S4TrqLimit), torque);
        w.Limit(1, 2, w.F(C::S4TrqLimit), torque);
        w.Limit(1, 3, w.F(C::S4SnagTrq), torque);
        w.Limit(2, 2, w.F(C::S4AngUpp), torque);
        w.Limit(2, 3, w.F(C::S4AngLow), torque);
        w.JudgeLimit(6, 1, w.F(C::S4TrqUpp), torque);
        w.JudgeLimit(6, 2, w.F(C::S4TrqLow), torque);
    } else {
        row();  // start
        w.Speed(w.F(C::S4Speed));
        w.Acc();
        w.Torque(w.F(C::S4YieldTrq), "HCN00");
        w.TimeWhenTimed(C::S4Time);
        row();  // snag
        w.Speed(w.F(C::S4Speed));
        w.Torque(w.F(C::S4SnagTrq), "HCN00");
        w.TimeWhenTimed(C::S4Time);
        // The condition stands without a value in column 18. Being non-empty, it counts for the
        // time guard in Build although it starts with NN.
        w.Cell(Col::TrStandardCond, "NNS00");
        row();  // yield
        w.Judge(4);
        w.Speed(w.F(C::S4Speed));
        w.TimeWhenTimed(C::S4Time);
        w.Cell(Col::TrStandardCond, "NNE00");
        w.Cell(Col::TrPercent, w.fmt(w.Formats().TrP, w.F(C::S4YieldRate)));
        w.Cell(Col::TrPercentCond, "LEI00");
        w.Limit(1, 1, w.F(C::S4TrqLimit), torque);
        w.Limit(4, 2, w.F(C::S4RateUpp), torque);
        w.Limit(4, 3, w.F(C::S4RateLow), torque);
    }
}

}  // namespace

TProgramSheet::TProgramSheet() {
    Editor.Thr = "0.00";
    SetHeaders();
}

void TProgramSheet::SetHeaders() {
    setGridRow(Editor.Sg1, 0, ",Torque,Angle,Time,TR,TR,TR");
    Editor.Sg1.SetCell(0, 1, "Limit");
    Editor.Sg1.SetCell(0, 2, "Upper");
    Editor.Sg1.SetCell(0, 3, "Lower");
    setGridRow(Editor.Sg2, 0, "Torque,Angle,Time,Torque,Angle,Time,Torque,Angle,Time");
    setGridRow(Editor.Sg5, 0,
               "Step,No.,rpm,acc,Nm,Code,Nm,COND,deg,COND,sec,COND,Code,COND,%,COND,Nm/deg,COND,"
               "Nm/deg,COND");
}

void TProgramSheet::TakeTool(const ToolRecord& record) {
    Editor.MaxTorque = record.TrqInpMax;
    Editor.MaxSpeed = record.SpdInpMax;
}

bool TProgramSheet::ReadTool(const std::string& toolType) {
    ToolRecord record{};
    const bool found = TDBase::FindToolTableEntry(toolType, record);
    // On a miss a fresh zeroed record is taken, whatever the lookup left in record, so the
    // previous tool's limits cannot stay in force.
    TakeTool(found ? record : ToolRecord{});
    return found;
}

void TProgramSheet::Build(const AutoCondition& c) {
    std::memset(RowStage, 0, sizeof RowStage);
    Writer w(*this, c);
    stage1(w);
    stage2(w);
    stage3(w);
    stage4(w);
    // Every step with a condition but no time condition gets a time limit, so it cannot hang.
    for (int r = 1; r <= TProgramEditor::StepCount; ++r) {
        // Rows that already have a time condition are left alone, and unused rows stay blank
        // because they have no condition at all. With S2Time 0, stage 2 kind 1 leaves two rows
        // with torque conditions only, and each gets "5.00" and "HEA00" here.
        if (!Editor.Sg5.Cell(TimeCond, r).empty()) continue;
        bool any = false;
        // The casts give the braced list a single type. 15 and 17 are the conditions of TR final %
        // and TR final.
        for (int col : {int(TorqueCond), int(AngleCond), int(InCond), 15, 17, int(TrStandardCond)})
            any = any || !Editor.Sg5.Cell(col, r).empty();
        if (!any) continue;
        Editor.Sg5.SetCell(Time, r, TDBase::FormatValue(Editor.Formats.Time, 5.0));
        Editor.Sg5.SetCell(TimeCond, r, "HEA00");
    }
}

void TProgramSheet::InsertRow(int r) {
    if (r < 1 || r > TProgramEditor::StepCount) return;
    Editor.InsertRow(r);
    // Runs from the bottom up so that each stage is read before it is overwritten. The stage of
    // row 32 drops out, and the new row belongs to no stage.
    for (int i = TProgramEditor::StepCount - 1; i >= r; --i) RowStage[i + 1] = RowStage[i];
    RowStage[r] = 0;
}

void TProgramSheet::DeleteRow(int r) {
    if (r < 1 || r > TProgramEditor::StepCount) return;
    Editor.DeleteRow(r);
    for (int i = r; i < TProgramEditor::StepCount; ++i) RowStage[i] = RowStage[i + 1];
    RowStage[TProgramEditor::StepCount] = 0;
}

void TProgramSheet::CopyRow(int r) {
    // Row 32 is refused because the copy needs a row below it. The copy does not inherit its
    // source's stage: copying row 3 moves entries 4 and up by one and sets entry 4 to 0.
    if (r < 1 || r >= TProgramEditor::StepCount) return;
    Editor.CopyRow(r);
    for (int i = TProgramEditor::StepCount - 1; i >= r + 1; --i) RowStage[i + 1] = RowStage[i];
    RowStage[r + 1] = 0;
}

// Building the image also changes the editor: whatever Flg2 and Thr held is overwritten before the
// editor converts its texts.
void TProgramSheet::ExchangeValues(ProgramImage& image, int dir) {
    if (dir != 1) return;
    // The sheet knows neither "NG stop" nor a threshold.
    Editor.Flg2 = 0;
    Editor.Thr = "0.00";
    Editor.ExchangeValues(image, 1);
}

int TProgramSheet::SpindleNumber() const {
    return Editor.Spindle >= 1 && Editor.Spindle <= 32 ? Editor.Spindle : 0;
}

int TProgramSheet::ProgramNumber() const {
    return Editor.Program >= 1 && Editor.Program <= 31 ? Editor.Program : 0;
}

std::vector<std::string> TProgramSheet::FileLines() const {
    std::vector<std::string> lines = Editor.FileLines(FileLineCount);
    // The fixed indexes rely on the editor returning all 42 lines. Spindle 3 and program 7 give
    // "3,7", with 0 standing for no choice.
    lines[2] = std::to_string(SpindleNumber()) + "," + std::to_string(ProgramNumber());
    lines[41] = "0.00";
    return lines;
}

bool TProgramSheet::WriteProgramFile(const std::filesystem::path& path, std::string* err) const {
    // Goes through this class's FileLines, since the editor's own writer would miss the two
    // replaced lines.
    return filereplace::ReplaceFileLines(path, FileLines(), "\r\n", err);
}

std::string TProgramSheet::DefaultFileName(int spindle, int program) {
    char b[64];
    std::snprintf(b, sizeof b, "Program-%2.2d_%2.2d", spindle, program);
    return b;
}
