// The CSV text of one wave as the wave windows write it: the result title line, the result line,
// then the channel title and sample lines shared with the data store's wave CSV files.
#pragma once

#include <string>

#include "link/ZEVWAVE.h"

class TDBase;

class WaveCsv {
public:
    // Which title line heads the file: the wave window's Save repeats "TR(FNL)" as the third
    // TR title; the data select dialog's export writes "TR(FNL%)".
    enum class Title { Repeated, Percent };
    static constexpr uint32_t ResultLowMask = 0xE9FFFFFE;
    static constexpr uint32_t ResultHighMask = 0x80000003;

    static std::string TitleLine(const std::string& sep, Title title);
    // The whole file text, every line ended by CR LF.
    static std::string Text(const TDBase& db, const ZEVWAVE& wave, Title title);
    // Writes the text over the file (whole-file replace); false when it could not be written.
    static bool Write(const TDBase& db, const std::string& file, const ZEVWAVE& wave, Title title,
                      std::string* err = nullptr);
    // "<prefix>_<unit %02d>_<index %04d>.csv".
    static std::string ExportFileName(const std::string& prefix, int unit, int index);
};
