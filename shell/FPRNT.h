// The printer settings of section Printer of Ostelin.zin: margins, font name, size and style.
#pragma once

#include <cstdint>
#include <string>

class IniFile;

struct FPRNT {
    // Font style bits.
    enum : uint8_t { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };

    int32_t LeftMargin = 15;  // millimetres
    int32_t TopMargin = 5;    // millimetres
    std::string FontName = "Arial";
    int32_t FontSize = 10;  // points
    uint8_t FontStyle = 0;  // set of the style bits

    // Reads section Printer (missing keys take the defaults above).
    static FPRNT Load(const IniFile& ini);
    // Writes all eight keys of section Printer.
    static void Save(IniFile& ini, const FPRNT& settings);

    bool operator==(const FPRNT&) const = default;
};
