// The search condition over table Data made from the nine optional criteria of the search
// window and the filter dialog: a where clause with the values bound to its parameters. The
// clause holds only column names, operators and integers formatted here; every text the user
// typed goes in as a bound value. No ticked criterion gives the empty condition (every row).
#pragma once

#include <cstdint>
#include <string>

#include "platform/SqliteDb.h"
#include "results/FNUMEFILTER.h"

struct NumeCriteria {
    // In the order unit, program, judgement, model type, serial number, station number, work
    // position, start time, end time.
    enum { Unit, Program, Judge, Model, Serial, Station, WorkPos, Start, End, Count };
    bool Checked[Count] = {};
    int UnitNo = 0;                         // 0: the units whose flag is set
    const int32_t* UnitFlags = nullptr;     // 32 flags, unit i + 1
    int ProgramNo = 0;                      // 0: the programs whose flag is set
    const int32_t* ProgramFlags = nullptr;  // 31 flags, program i + 1
    int JudgeValue = 1;                     // 1 OK, 2 NG, 32 ALARM, 64 STOP
    std::string Texts[4];                   // model type, serial number, station, work position
    int StaHou = 0, StaMin = 0, EndHou = 23, EndMin = 59;
};

class TNumeCondition {
public:
    // The judge choices in item order, with their stored values.
    static constexpr int JudgeChoices = 4;
    static const char* JudgeText(int item);
    static int JudgeValue(int item);
    // The item of a stored value (0 "OK" for a value that has none).
    static int JudgeItem(int value);

    static SqlStatement Build(const NumeCriteria& c);
    // The checked criteria as a person reads them ("SP No. 1,2; Judge NG; Start 08:00"), for
    // the printouts of a search; empty when nothing is checked.
    static std::string Describe(const NumeCriteria& c);
    // The criteria of a filter record (unit and program are always single numbers there).
    static NumeCriteria FromFilter(const FNUMEFILTER& f);
    // "*" becomes "%", "?" becomes "_"; every other character passes unchanged.
    static std::string LikePattern(const std::string& text);
    // The integer of an edit's text; 0 for a text that is no integer.
    static int IntegerOf(const std::string& text);
    // "column=n" for a number, else "(column=a or column=b ...)" over the set flags (flag i is
    // number i + 1); no flag set gives the always-false "(0=1)".
    static std::string NumberList(const char* column, int number, const int32_t* flags, int count);
    // "substr(Dttm,12,5) op 'hh:mm'": the time of day of the stored date text.
    static std::string TimePart(const char* op, int hour, int minute);
};
