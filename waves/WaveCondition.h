// The search condition of the data select dialog: the rows of table Data that carry a wave,
// narrowed by the ticked criteria, as a where clause with bound values. Only column names,
// operators and integers formatted here go into the text; typed texts are bound values.
#pragma once

#include <cstdint>
#include <string>

#include "platform/SqliteDb.h"

struct WaveCriteria {
    bool ChkSno = false, ChkPno = false, ChkJud = false, ChkSta = false, ChkEnd = false;
    bool ChkMod = false, ChkSer = false, ChkSti = false, ChkWor = false;
    int UnitNo = 0;     // item index of SNo: 0 "Select" (use UnitFlags), else the unit
    int ProgramNo = 0;  // item index of PNo: 0 "Select" (use ProgramFlags), else the program
    const int32_t* UnitFlags = nullptr;     // 32 flags, unit i + 1
    const int32_t* ProgramFlags = nullptr;  // 31 flags, program i + 1
    int JudgeItem = 0;                      // item index of Jud: 0 "ALL" adds nothing
    std::string StaHou, StaMin, EndHou, EndMin;
    std::string ModelType, SerialNo, StationNo, WorkPosName;
};

class WaveCondition {
public:
    static constexpr int JudgeItems = 6;
    // "ALL", "OK", "NG", "LIMIT", "ALARM", "STOP" in item order, and their TJud values.
    static const char* JudgeText(int item);
    static int JudgeValue(int item);

    // "where WaveCnt>0 and ..." in the order unit, program, judgement, start, end, model
    // type, serial number, station number, work position.
    static SqlStatement Build(const WaveCriteria& c);
    // The condition with " order by Dttm" appended (the list's walk).
    static SqlStatement Ordered(const WaveCriteria& c);
    // "*" becomes "%", "?" becomes "_".
    static std::string ToLikePattern(const std::string& text);
};
