/*
 * Assembles a wave's CSV text from a title line, a result line and the sample lines, and replaces
 * the target file with it. The data store formats the results and samples, and its list separator
 * is also used for the titles.
 */
#include "waves/WaveCsv.h"

#include <cstdio>

#include "platform/FileReplace.h"
#include "shell/TDBase.h"

std::string WaveCsv::TitleLine(const std::string& sep, Title title) {
    // These titles are a fixed list, while the result columns are chosen by ResultLowMask and
    // ResultHighMask. Change them together, or values end up under the wrong titles.
    static const char* const kNames[] = {
        "Model_Type", "Serial_No", "Utility1", "Work_Pos",  "Spindle", "PrgNo",
        "Index",      "Date",      "Judge",    "JudgeCode", "EndStep", "CycleTime",
        "F.Torque",   "I.Torque",  "F.Time",   "F.Angle",   "Torque1", "Time1",
        "Angle1",     "Torque2",   "Time2",    "Angle2",    "Torque3", "Time3",
        "Angle3",     "TR(STD)",   "TR(FNL)",  "TR(FNL%)",  "IN",      "OUT"};
    std::string line;
    int i = 0;
    for (const char* name : kNames) {
        if (i++) line += sep;
        line += (title == Title::Repeated && std::string(name) == "TR(FNL%)") ? "TR(FNL)" : name;
    }
    return line;
}

std::string WaveCsv::Text(const TDBase& db, const ZEVWAVE& wave, Title title) {
    return TitleLine(db.ListSeparator, title) + "\r\n" +
           db.FormatResultColumns(ResultLowMask, ResultHighMask, wave.Nume) + "\r\n" +
           db.WaveCsvSampleLines(wave);
}

bool WaveCsv::Write(const TDBase& db, const std::string& file, const ZEVWAVE& wave, Title title,
                    std::string* err) {
    return filereplace::ReplaceFile(file, Text(db, wave, title), err);
}

std::string WaveCsv::ExportFileName(const std::string& prefix, int unit, int index) {
    char tail[48];
    // The widths are minimums: unit 3 and index 12 give "_03_0012.csv", and index 12345 keeps its
    // five digits.
    std::snprintf(tail, sizeof tail, "_%2.2d_%4.4d.csv", unit, index);
    return prefix + tail;
}
