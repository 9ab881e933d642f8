// TDBase: result texts, judgement classes and the numerical, wave and sample CSV files.

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "link/TWinComms.h"
#include "platform/DateTime.h"
#include "platform/FileReplace.h"
#include "shell/TDBase.h"
#include "shell/TValueFormat.h"

namespace {

// The shifted one must be 64 bits wide, because column numbers go past 31, such as 33 for the work
// position.
constexpr uint64_t bit(int n) {
    return uint64_t(1) << n;
}

// A field filled to its last byte has no terminator, so the length search stops at n.
std::string fieldText(const char* field, size_t n) {
    return std::string(field, strnlen(field, n));
}

std::string intText(const char* form, int v) {
    char b[32];
    std::snprintf(b, sizeof b, form, v);
    return b;
}

// Control characters would break a CSV line: they become blanks.
std::string oneLine(std::string s) {
    // The cast keeps bytes from 128 up, as in UTF-8 text, from counting as negative and being
    // blanked.
    for (char& c : s)
        if ((unsigned char)c < 32) c = ' ';
    return s;
}

}  // namespace

// ---------------------------------------------------------------- judgement

int TDBase::JudgeClass(const ZEVNUME& rec) {
    return rec.JudgeClass();
}

// A class outside 0 to 5 reads the same as class 4.
const char* TDBase::JudgeText(int judgeClass) {
    static const char* const texts[] = {"OK", "NG", "Alarm", "STOP", "ERROR", "LIMIT"};
    return judgeClass >= 0 && judgeClass <= 5 ? texts[judgeClass] : "ERROR";
}

const char* TDBase::EndItemText(int endItem) {
    static const char* const texts[] = {"--", "Torque", "Angle",   "Time",
                                        "IN", "Tr(F)%", "Tr(F)PH", "Tr(S)PH"};
    return endItem >= 0 && endItem <= 7 ? texts[endItem] : "Error";
}

// Turns the judge words into flags numbered like the columns of FormatResultColumns. The two bytes
// of a word are merged, so a bit set in either counts. Word 0 marks the final values, words 1 to 3
// the torque, time and angle of one stage each. For example, 0x0200 in word 2 merges to 2, so k is
// 1 and column 10, the second time, is flagged.
uint64_t TDBase::JudgeCodeFlags(const ZEVNUME& rec) {
    static const int finalCols[7] = {2, 4, 5, 15, 16, 17, 3};
    static const int judgeCols[3][3] = {{6, 7, 8}, {9, 10, 11}, {12, 13, 14}};
    uint64_t flags = 0;
    for (int w = 0; w < 4; ++w) {
        unsigned b = (rec.JudgeBits[w] & 0xFF) | (rec.JudgeBits[w] >> 8);
        for (int k = 0; k < 7; ++k) {
            if (!(b & (1u << k))) continue;
            if (w == 0)
                flags |= bit(finalCols[k]);
            else if (k < 3)
                flags |= bit(judgeCols[w - 1][k]);
        }
    }
    // Column 22 is the judge text; it is flagged from TJud alone, whatever the words hold.
    if (!(rec.TJud & 0x01)) flags |= bit(22);
    return flags;
}

// ---------------------------------------------------------------- result columns

std::string TDBase::FormatResultColumns(uint64_t mask, const ZEVNUME& rec) const {
    // Without the CSV bit the fields are joined with nothing between them and texts are neither
    // quoted nor blanked.
    const bool csv = (mask & CsvModeBit) != 0;
    std::string out;
    // The separator depends on out being non-empty, so a first field that came back empty would
    // lose its column. That is why an empty controller text is written as one blank.
    auto add = [&](const std::string& field) {
        if (csv && !out.empty()) out += ListSeparator;
        out += field;
    };
    // A controller text: one blank when empty; in a CSV line it never breaks the columns.
    auto text = [&](const char* field, size_t n) {
        std::string t = fieldText(field, n);
        if (t.empty()) return std::string(" ");
        if (!csv) return t;
        t = oneLine(t);
        if (t.find(ListSeparator) == std::string::npos && t.find('"') == std::string::npos)
            return t;
        // Quotes inside are doubled: with a comma as separator, the text a,"b becomes "a,""b".
        std::string q = "\"";
        for (char c : t) q += c == '"' ? std::string("\"\"") : std::string(1, c);
        return q + "\"";
    };
    // The pattern can produce the list separator, so a CSV date is quoted without looking.
    auto date = [&](const char* pattern) {
        std::string d = FormatDateTime(pattern, rec.Dttm);
        return csv ? "\"" + d + "\"" : d;
    };

    if (mask & bit(30)) add(text(rec.ModelType, sizeof rec.ModelType));
    if (mask & bit(31)) add(text(rec.SerialNo, sizeof rec.SerialNo));
    if (mask & bit(32)) add(intText("%d", rec.StationNo));
    if (mask & bit(33)) add(text(rec.WorkPosName, sizeof rec.WorkPosName));

    // For these two numbers the row ends early: after the leading texts comes Upper or Lower in
    // place of the spindle, and no value columns follow.
    if (rec.SpNo == 251 || rec.SpNo == 252) {
        if (csv && !out.empty()) out += ListSeparator;
        if (mask & (bit(0) | bit(1))) out += rec.SpNo == 251 ? "Upper" : "Lower";
        return out;
    }

    const std::string* valueFormat[3] = {&TorqueFormat, &TimeFormat, &AngleFormat};
    // Columns are written in this order, not in bit order, and bits 30 to 33 come before them. The
    // titles in NumericalCsvHeader follow the same order, so a column moved here must move there
    // too.
    static const int order[] = {0, 1, 20, 24, 25, 29, 22, 23, 21, 27, 2,  3,  4,  5,  6,
                                7, 8, 9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 26, 28};
    for (int b : order) {
        if (!(mask & bit(b))) continue;
        switch (b) {
            case 0: {
                char t[32];
                std::snprintf(t, sizeof t, "%02d-%02d", rec.SpNo, rec.PrNo);
                add(t);
                break;
            }
            case 1:
                add(intText("%02d", rec.SpNo));
                break;
            case 2:
                add(FormatValue(TorqueFormat, rec.Values[ZEVNUME::FTorque]));
                break;
            case 3:
                add(FormatValue(TorqueFormat, rec.ITorque));
                break;
            case 4:
                add(FormatValue(TimeFormat, rec.Values[ZEVNUME::FTime]));
                break;
            case 5:
                add(FormatValue(AngleFormat, rec.Values[ZEVNUME::FAngle]));
                break;
            case 6:
            case 7:
            case 8:
            case 9:
            case 10:
            case 11:
            case 12:
            case 13:
            case 14:
                // Columns 6 to 14 are three groups of torque, time and angle, stored from
                // Values[3] on. Column 10 gives (10 - 6) % 3 = 1, the time format, and Values[7].
                add(FormatValue(*valueFormat[(b - 6) % 3], rec.Values[b - 3]));
                break;
            case 15:
                add(FormatValue(TrSFormat, rec.TR[ZEVNUME::TrStd]));
                break;
            case 16:
                add(FormatValue(TrFFormat, rec.TR[ZEVNUME::TrFnl]));
                break;
            case 17:
                add(FormatValue(TrPFormat, rec.TR[ZEVNUME::TrFnlPercent]));
                break;
            case 18:
                add(intText("%02d", rec.IN));
                break;
            case 19:
                add(intText("%02d", rec.OUT));
                break;
            case 20:
                add(intText("%02d", rec.PrNo));
                break;
            case 21:
                add(intText("%02d", rec.EStep));
                break;
            case 22:
                add(JudgeText(JudgeClass(rec)));
                break;
            case 23: {
                unsigned v[4];
                // Merges the bytes as JudgeCodeFlags does, so the printed code and the flagged
                // columns agree: 0x0102 is shown as 03.
                for (int w = 0; w < 4; ++w)
                    v[w] = (rec.JudgeBits[w] & 0xFF) | (rec.JudgeBits[w] >> 8);
                char t[32];
                std::snprintf(t, sizeof t, "%02X:%02X:%02X:%02X", v[0], v[1], v[2], v[3]);
                add(t);
                break;
            }
            case 24:
                add(intText("%d", rec.Indx));
                break;
            case 25:
                add(date("mm/dd hh:nn"));
                break;
            case 26:
                add(FormatDateTime("hh:nn", rec.Dttm));
                break;
            case 27:
                add(FormatValue(TimeFormat, rec.CycleTime));
                break;
            case 28:
                add(EndItemText(rec.EndItem));
                break;
            case 29:
                add(date("ddddd hh:nn"));
                break;
        }
    }
    return out;
}

// ---------------------------------------------------------------- CSV files

std::string TDBase::NumericalCsvHeader() const {
    // One fixed title line, not built from a mask: it fits only rows made with the column set of
    // NumericalCsvMask.
    static const char* const titles[] = {
        "Model_Type", "Serial_No", "Utility1",  "Work_Pos", "Spindle",   "PrgNo",    "Index",
        "Date",       "Judge",     "JudgeCode", "EndStep",  "CycleTime", "F.Torque", "I.Torque",
        "F.Time",     "F.Angle",   "Torque1",   "Time1",    "Angle1",    "Torque2",  "Time2",
        "Angle2",     "Torque3",   "Time3",     "Angle3",   "TR(STD)",   "TR(FNL)",  "TR(FNL)",
        "IN",         "OUT",       "EndItem"};
    std::string out;
    for (const char* t : titles) {
        if (!out.empty()) out += ListSeparator;
        out += t;
    }
    return out + "\r\n";
}

// The day comes from time, not from rec.Dttm, and passes through ResultFileDate, so a result
// before the day turn lands in the previous day's file and the call updates the remembered serial.
std::string TDBase::ResultDatabasePath(double time, const ZEVNUME& rec) {
    return DataFolder() + FormatDateTime(FileDateFormat, ResultFileDate(time, rec)) + "-GX.mdb";
}

// The closing slash is a promise to the callers, which append file names directly.
std::string TDBase::DataFolder() const {
    std::string f = fieldText(FolderSetting.DataSave, sizeof FolderSetting.DataSave);
    if (f.empty() || f.back() != '/') f += '/';
    return f;
}

// An empty path selects the day file in the data folder. With once set, a line already found at
// the end of the file counts as written, so repeating a call does not add the result twice.
bool TDBase::WriteNumericalCsv(const std::string& path, double time, const ZEVNUME& rec,
                               bool once) {
    std::string file = path;
    if (file.empty())
        file = DataFolder() + "NUM_" + FormatDateTime(FileDateFormat, ResultFileDate(time, rec)) +
               ".csv";
    const std::string line = FormatResultColumns(NumericalCsvMask, rec);
    csvError_ = 0;
    if (once && TFiles::TailHasLine(file, line)) return true;
    return TFiles::AppendWhole(file, line + "\r\n", NumericalCsvHeader(), &csvError_);
}

// Separators are replaced first, then pairs of dots: A/../B becomes A_.._B and then A____B. Each
// round takes two dots away and adds none, so the loop ends. A lone dot would name the folder
// itself.
std::string TDBase::SafeFileNamePart(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c == '/' || c == '\\' || (unsigned char)c < 32 || c == 127) c = '_';
    for (size_t at; (at = out.find("..")) != std::string::npos;) out.replace(at, 2, "__");
    if (out == ".") out = "_";
    return out;
}

std::string TDBase::ExpandFileNamePattern(double time, const ZEVNUME& rec) {
    datetime::Parts d = datetime::decode(ResultFileDate(time, rec));
    std::string name = fieldText(CsvSetting.WaveCSVFileName, sizeof CsvSetting.WaveCSVFileName);
    const std::pair<const char*, std::string> tags[] = {
        {"[DAY]", intText("%02d", d.day)},
        {"[MON]", intText("%02d", d.month)},
        {"[YEAR]", intText("%04d", d.year)},
        {"[SPNO]", intText("%02d", rec.SpNo)},
        {"[IDX]", intText("%05d", rec.Indx)},
        {"[SENO]", fieldText(rec.SerialNo, sizeof rec.SerialNo)},
        {"[WPN]", fieldText(rec.WorkPosName, sizeof rec.WorkPosName)},
    };
    // Each tag is replaced at its first place only, in table order: SP[SPNO]_[IDX] with spindle 7
    // and index 42 gives SP07_00042. Cleaning comes after the replacement because serial and
    // position texts can hold slashes too.
    for (auto& [tag, value] : tags) {
        size_t at = name.find(tag);
        if (at != std::string::npos) name.replace(at, std::strlen(tag), value);
    }
    // The whole name stays one file name in the day folder, whatever the texts held.
    return SafeFileNamePart(name);
}

std::string TDBase::WaveCsvSampleLines(const ZEVWAVE& rec) const {
    const std::string& sep = ListSeparator;
    // The high byte is the code of the third channel and the low byte that of the fourth: 0x0203
    // gives 2 and 3. Cutting to 16 bits first keeps a negative word from spreading its sign into
    // the high code.
    unsigned codes = uint16_t(rec.HeaderWords[ZEVWAVE::ChannelCodesWord]);
    std::string ch3, ch4;
    // Without WinComms both titles stay empty, but their separators are still written, so the
    // columns keep their places.
    if (WinComms) {
        WinComms->FindWaveSelect(int(codes >> 8), nullptr, &ch3);
        WinComms->FindWaveSelect(int(codes & 0xFF), nullptr, &ch4);
    }
    ch3 = oneLine(ch3);
    ch4 = oneLine(ch4);
    std::string text = "Time" + sep + "Torque" + sep + "Angle" + sep + ch3 + sep + ch4 + "\r\n";
    // Limits the count to what the channels can hold, so a wrong count in the record cannot lead
    // the loop past them.
    int n = std::clamp<int>(rec.sampleCount(), 0, ZEVWAVE::MaxSamples);
    int interval = rec.intervalMs();
    // The formats are parsed once and the locale set once for the whole wave.
    const TValueFormat torque(TorqueFormat), angle(AngleFormat);
    TValueFormat::CLocale c;
    text.reserve(text.size() + size_t(n) * 48);
    for (int i = 0; i < n; ++i) {
        char time[16];
        // to_chars writes no terminator, so the length comes from the end pointer it returns; 16
        // characters are enough for a 32-bit int.
        text.append(time, size_t(std::to_chars(time, time + sizeof time, i * interval).ptr - time));
        text += sep;
        torque.AppendTo(text, rec.Ch[0][i]);
        text += sep;
        angle.AppendTo(text, rec.Ch[1][i]);
        text += sep;
        AppendFixed(text, false, 1, 3, rec.Ch[2][i]);
        text += sep;
        AppendFixed(text, false, 1, 3, rec.Ch[3][i]);
        text += "\r\n";
    }
    return text;
}

bool TDBase::WriteWaveCsv(double time, const ZEVWAVE& rec, bool once) {
    std::string dayFolder =
        DataFolder() + FormatDateTime(FileDateFormat, ResultFileDate(time, rec.Nume));
    std::error_code ec;
    if (!std::filesystem::is_directory(dayFolder, ec)) {
        // Makes the last level only, so the data folder itself must exist. The folder is tested
        // again afterwards, since success without an error does not by itself show that a
        // directory is there.
        std::filesystem::create_directory(dayFolder, ec);
        if (ec || !std::filesystem::is_directory(dayFolder, ec)) {
            csvError_ = ec ? ec.value() : ENOENT;
            return false;
        }
    }
    // This asks ResultFileDate a second time. With the same time and serial it answers as before,
    // even in the minutes of the day turn, so folder and file name carry the same day.
    std::string path = dayFolder + "/" + ExpandFileNamePattern(time, rec.Nume);

    std::string wave = WaveCsvSampleLines(rec);
    const std::string line = FormatResultColumns(NumericalCsvMask, rec.Nume);
    csvError_ = 0;
    if (once && TFiles::TailHasLine(path, line)) return true;
    // Result line and samples go out in one append, which keeps each wave under its own line; the
    // once check looks for the result line alone.
    return TFiles::AppendWhole(path, line + "\r\n" + wave, NumericalCsvHeader(), &csvError_);
}

bool TDBase::WriteSampleCsv(const ZEVWAVE& rec) {
    const CsvSettings& c = CsvSetting;
    std::string path = fieldText(c.SampleCSV_FileName, sizeof c.SampleCSV_FileName);
    if (path.empty()) return false;
    const std::string& sep = ListSeparator;
    std::string title = oneLine(fieldText(c.Sample[0].Title, sizeof c.Sample[0].Title)) + sep +
                        oneLine(fieldText(c.Sample[1].Title, sizeof c.Sample[1].Title)) + "\r\n";
    std::string text = title;

    int width[2], precision[2];
    for (int k = 0; k < 2; ++k) {
        const SampleCsvColumn& col = c.Sample[k];
        bool isTime = col.Data != 0 && col.Data != 1;
        precision[k] = std::clamp(col.Seconds, 0, 20);
        // As used here, Seconds is the number of digits after the point and Decimals the number
        // before it. Width is the whole field: 3 before and 2 after give 3 + 3 with the point,
        // plus 1 for a sign, so 7. Time columns and absolute values need no sign place.
        width[k] = std::clamp(col.Decimals, 0, 40) + (precision[k] >= 1 ? precision[k] + 1 : 0) +
                   (!c.SampleCSV_AbsoluteValue && !isTime ? 1 : 0);
    }
    int n = std::clamp<int>(rec.sampleCount(), 0, ZEVWAVE::MaxSamples);
    int interval = rec.intervalMs();
    TValueFormat::CLocale cLocale;
    text.reserve(text.size() + size_t(n) * 24);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < 2; ++k) {
            double v;
            switch (c.Sample[k].Data) {
                case 0:
                    v = rec.Ch[0][i];
                    break;
                case 1:
                    v = rec.Ch[1][i];
                    break;
                default:
                    // Starts from a double, so the product cannot overflow an int. Sample 250 at
                    // an interval of 2 gives 500, or 0.5 with time unit 1.
                    v = double(i) * interval * (c.SampleCSV_TimeUnit == 1 ? 0.001 : 1.0);
            }
            if (c.SampleCSV_AbsoluteValue) v = std::fabs(v);
            if (k) text += sep;
            AppendFixed(text, c.SampleCSV_ZeroSuppress != 0, width[k], precision[k], v);
        }
        text += "\r\n";
    }
    // Replaced whole: a reader (or a failure midway) never sees half a wave. The file's folder
    // must be there already.
    csvError_ = 0;
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent, which is_directory would refuse, so the test is
    // skipped for it.
    if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) {
        csvError_ = ENOENT;
        return false;
    }
    // Cleared so that a failure does not report an older error; if the replace fails without
    // setting errno, EIO stands in.
    errno = 0;
    if (filereplace::ReplaceFile(path, text)) return true;
    csvError_ = errno ? errno : EIO;
    return false;
}
