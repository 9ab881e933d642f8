// Tool files (extension "ztl"): one ToolRecord as an ini text with the sections
// "Tool parametor", "Basic parametor", "Gain parametor" and "Motor parameter". Every named
// field is kept under its own name; Gear_rate_fine and the reserved words are not stored.
// Numbers are written and read with a point as decimal separator whatever the locale.
#pragma once

#include <filesystem>
#include <string>

#include "link/ToolRecord.h"

class ToolFile {
public:
    // Fills the record from the file (all zero first; missing keys and texts that are no
    // number read as 0). False, with the record untouched, when the file cannot be read.
    static bool Read(const std::filesystem::path& path, ToolRecord& record);
    // Writes every key in the file's order into the file as one whole-file replace: keys and
    // sections the format does not know stay as they were. False (the old file left whole, err
    // saying why) when the file cannot be read or written.
    static bool Write(const std::filesystem::path& path, const ToolRecord& record,
                      std::string* err = nullptr);

    // The scaled word of a value: the integer part of (value + 0.0001) x factor for a value of
    // 0 or more, of (value - 0.0001) x factor for a negative one, kept to its low 16 bits.
    static uint16_t ScaledWord(double value, int factor);
    // A number with a point and the given count of decimals, rounded to the nearest.
    static std::string FixedText(double value, int decimals);
};
