// The settings of the statistics window (Forms.zin, the window's section; each key is the
// field's name).
#pragma once

#include <cstdint>
#include <string>

class IniFile;

struct FSTATSETTING {
    int32_t Histogram_LineColor = 16776960;  // aqua (colours are 0x00BBGGRR)
    int32_t Histogram_BackColor = 0;         // black
    int32_t Histogram_FontColor = 65535;     // yellow
    float Histogram_Width = 0.5f;            // width of one bin, in the item's unit
    int32_t QC_LineColor = 16776960;
    int32_t QC_BackColor = 0;
    int32_t QC_FontColor = 65535;
    int32_t Interval = 5;  // consecutive values from which one group is taken
    int32_t Count = 3;     // values of a group: the first Count of each Interval

    // Loads the keys of a section (missing keys take the defaults). Values the window cannot
    // use are mended: a width of 0 or below takes 0.5, an Interval or Count below 2 its
    // default, and Count is at most Interval.
    static FSTATSETTING Load(const IniFile& ini, const std::string& section);
    static void Save(IniFile& ini, const std::string& section, const FSTATSETTING& s);

    bool operator==(const FSTATSETTING&) const = default;
};
