// TDBase: the older program file forms turned into current program file lines: program texts
// of the previous column layout, and binary program files of the older controller family
// (extension PRG97).
#include <cstdio>

#include "platform/CommaText.h"
#include "platform/Endian.h"
#include "shell/ConvertConditionCode.h"
#include "shell/TDBase.h"
#include "shell/TFiles.h"

namespace {

const char* const kHeader = "ZEVWinPC_GXProgram_v10214";

// Lines 3 to 5 (limit rows), 6 and 7 (judge rows), 8 to 39 (step rows) of a previous-layout
// text: how many empty items each row gains and which old item each moved item takes.
struct ColumnMove {
    int to;
    int from;
};
struct RowMap {
    int firstLine;
    int lastLine;
    int added;
    std::vector<ColumnMove> moves;
};
const RowMap kRowMaps[] = {
    {3, 5, 8, {{2, 3}, {3, 2}, {4, 6}, {6, 4}}},
    {6, 7, 9, {{1, 2}, {2, 1}, {4, 5}, {5, 4}, {7, 8}, {8, 7}}},
    {8,
     39,
     20,
     {{4, 6},
      {5, 11},
      {6, 4},
      {7, 5},
      {8, 9},
      {9, 10},
      {10, 7},
      {11, 8},
      {14, 18},
      {15, 19},
      {18, 14},
      {19, 15}}},
};

// Layout of the older binary program file: signed 16-bit little-endian numbers.
constexpr size_t kLimitOffset = 6;      // five arrays A to E of three limit rows
constexpr size_t kStepOffset = 36;      // 32 step records of 17 words
constexpr size_t kStepRecordSize = 34;  // bytes
constexpr size_t kSpindleIndex = 1130;  // 0 to 31
constexpr size_t kProgramIndex = 1132;  // 0 to 31

int16_t wordAt(const std::vector<uint8_t>& data, size_t offset) {
    return endian::getI16LE(data.data() + offset);
}

// An index 0 to 31 as the number 1 to 32; anything else as 0.
int numberOfIndex(int16_t index) {
    return index >= 0 && index <= 31 ? index + 1 : 0;
}

}  // namespace

bool TDBase::UpgradeProgramText(std::vector<std::string>& lines) {
    if (lines.size() < 40) return false;
    for (const RowMap& map : kRowMaps) {
        for (int line = map.firstLine; line <= map.lastLine; ++line) {
            const std::vector<std::string> old = commatext::split(lines[size_t(line)]);
            std::vector<std::string> items = old;
            items.resize(old.size() + size_t(map.added));
            for (const ColumnMove& m : map.moves)
                items[size_t(m.to)] = size_t(m.from) < old.size() ? old[size_t(m.from)] : "";
            lines[size_t(line)] = commatext::join(items);
        }
    }
    return true;
}

int TDBase::ImportOldProgram(const std::filesystem::path& path,
                             std::vector<std::string>& lines) const {
    lines.clear();
    std::vector<uint8_t> data;
    if (!TFiles::ReadExactFile(path, OldProgramFileSize, data)) return 0;

    // A value in its display format as one comma item (a format with literal blanks or commas
    // is quoted, so that the value stays one item).
    auto value = [](const std::string& format, double v) {
        return commatext::quote(FormatValue(format, v));
    };
    auto whole = [](int v) { return std::to_string(v); };

    lines.push_back(kHeader);
    lines.push_back("");  // no tool type
    lines.push_back(std::to_string(numberOfIndex(wordAt(data, kSpindleIndex))) + "," +
                    std::to_string(numberOfIndex(wordAt(data, kProgramIndex))));

    // Limit rows: arrays A (torque, x 0.01), B (angle), C (time, x 0.1), D, E (x 0.01), each
    // of three rows; a stored 0 is written as a single blank.
    struct LimitArray {
        double divisor;
        const std::string* format;
    } const arrays[5] = {{100, &TorqueFormat},
                         {1, &AngleFormat},
                         {10, &TimeFormat},
                         {1, &TrPFormat},
                         {100, &TrSFormat}};
    for (size_t row = 0; row < 3; ++row) {
        std::string line;
        for (size_t a = 0; a < 5; ++a) {
            const int16_t stored = wordAt(data, kLimitOffset + (a * 3 + row) * 2);
            line += ",";
            line += stored == 0 ? " " : value(*arrays[a].format, stored / arrays[a].divisor);
        }
        lines.push_back(line + ",,");
    }
    lines.push_back(",,,,,,,,");
    lines.push_back(",,,,,,,,");

    // Step rows: the value words and their condition words, each into its column of the
    // twenty; a value of 0 is an empty column; a condition is written when it or its value is
    // not 0.
    struct ValueWord {
        int word;
        int column;
        double divisor;
        const std::string* format;  // null: "%d"
        int condition;              // the word of its condition code, -1 for none
        int conditionColumn;
    } const words[] = {
        {0, 2, 1, &SpeedFormat, -1, -1},   {1, 4, 100, &TorqueFormat, -1, -1},
        {2, 5, 1, nullptr, -1, -1},        {3, 6, 100, &TorqueFormat, 4, 7},
        {5, 8, 1, &AngleFormat, 6, 9},     {7, 10, 10, &TimeFormat, 8, 11},
        {9, 12, 1, nullptr, 10, 13},       {11, 14, 1, &TrPFormat, 12, 15},
        {13, 18, 100, &TrSFormat, 14, 19},
    };
    for (size_t step = 0; step < 32; ++step) {
        const size_t base = kStepOffset + step * kStepRecordSize;
        std::vector<std::string> columns(20);
        for (const ValueWord& w : words) {
            const int16_t stored = wordAt(data, base + size_t(w.word) * 2);
            if (stored != 0)
                columns[size_t(w.column)] =
                    w.format ? value(*w.format, stored / w.divisor) : whole(stored);
            if (w.condition < 0) continue;
            const int16_t condition = wordAt(data, base + size_t(w.condition) * 2);
            if (stored != 0 || condition != 0) {
                uint16_t code[2] = {0, uint16_t(condition)};
                columns[size_t(w.conditionColumn)] = ConvertConditionCode("", code, 0);
            }
        }
        std::string line;
        for (size_t c = 0; c < columns.size(); ++c) line += (c ? "," : "") + columns[c];
        lines.push_back(line);
    }
    lines.push_back("0");  // Pickup data: Yes
    lines.push_back("");   // no acceleration threshold
    lines.push_back("0");  // NG stop: Yes
    return 1;
}
