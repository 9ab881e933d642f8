// The filter record of the statistics window's search condition, kept in Forms.zin under the
// caller's section (keys NumeFilter_*).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class IniFile;

struct FNUMEFILTER {
    int32_t SpindleNo;   // unit 1 to 32
    int32_t ProgramNo;   // program 1 to 31
    int32_t Judge;       // judge value: 1 OK, 2 NG, 32 ALARM, 64 STOP
    char ModelType[32];  // patterns, NUL-terminated (at most 31 characters)
    char SerialNo[32];
    char StationNo[32];  // captioned "Utility1:"
    char WorkPosName[32];
    int32_t StaHou, StaMin;  // start time
    int32_t EndHou, EndMin;  // end time
    bool ChkSno, ChkPno, ChkJud, ChkMod, ChkSer, ChkSti, ChkWor, ChkSta, ChkEnd;

    // A cleared record with the defaults of a first start: unit 1, program 1, judge OK,
    // 0:00 to 23:59, no criterion.
    static FNUMEFILTER Defaults();
    // Loads the record (cleared first; missing keys take the defaults; texts are cut to 31
    // characters).
    static FNUMEFILTER Load(const IniFile& ini, const std::string& section);
    static void Save(IniFile& ini, const std::string& section, const FNUMEFILTER& f);
    // Copies a text into one of the 32-byte fields, cut to 31 characters.
    static void SetText(char (&field)[32], const std::string& text);
};

static_assert(offsetof(FNUMEFILTER, SpindleNo) == 0);
static_assert(offsetof(FNUMEFILTER, ProgramNo) == 4);
static_assert(offsetof(FNUMEFILTER, Judge) == 8);
static_assert(offsetof(FNUMEFILTER, ModelType) == 12);
static_assert(offsetof(FNUMEFILTER, SerialNo) == 44);
static_assert(offsetof(FNUMEFILTER, StationNo) == 76);
static_assert(offsetof(FNUMEFILTER, WorkPosName) == 108);
static_assert(offsetof(FNUMEFILTER, StaHou) == 140);
static_assert(offsetof(FNUMEFILTER, StaMin) == 144);
static_assert(offsetof(FNUMEFILTER, EndHou) == 148);
static_assert(offsetof(FNUMEFILTER, EndMin) == 152);
static_assert(offsetof(FNUMEFILTER, ChkSno) == 156);
static_assert(offsetof(FNUMEFILTER, ChkEnd) == 164);
static_assert(sizeof(FNUMEFILTER) == 168);
