// The run of the "Program execute - multi" window without its window: the first programs of
// the marked units start together by one broadcast, the phase is watched until every unit has
// finished, then after the program interval the second programs start, and after the sequence
// interval the next cycle.
//
//   TMopeMultiRun run;
//   if (!run.BuildRunTable(marks, first, second)) ...  // no unit with a first program
//   int ms = 0;
//   if (!run.PhaseStart(pi, si, ms)) stop...            // Timer1 gets ms for the next start
//   switch (run.PhaseWatch(frequency)) ...               // every 200 ms while Running
#pragma once

#include <string>
#include <vector>

#include "programs/MultiRunTable.h"
#include "programs/TRunLink.h"

class TMopeMultiRun {
public:
    // Units 1 to 31 take part (the grid's place of unit 32 is no spindle).
    static constexpr int Units = 31;
    static constexpr int NgMask = 0x18;

    TMopeMultiRun() : Link(TRunLink::Default()) {}

    // Fills the table from the grid texts of units 1..31 (mark, first and second program); a
    // marked unit takes its programs (0 when empty, not a number or outside 0..31). True when
    // at least one unit has a first program.
    bool BuildRunTable(const std::string marks[Units], const std::string first[Units],
                       const std::string second[Units]);
    // kind 0 first list, 1 second list, 2 either.
    bool HasPrograms(int kind) const;
    // Starts the current phase's programs (when it has any) and sets intervalMs for the next
    // phase start (program interval after phase 0, sequence interval after phase 1; not a
    // number gives 1 s, 0 gives 100 ms). False when the broadcast could not be sent.
    bool PhaseStart(const std::string& programInterval, const std::string& sequenceInterval,
                    int& intervalMs);
    enum class Watch { Running, Stop, NextPhase };
    // One watch tick: polls the units of the phase, applies the NG/alarm policy and decides.
    Watch PhaseWatch(const std::string& frequency);
    // Emergency: the broadcast stop of every unit with a program; its result.
    bool Emergency();
    // The units that gave no answer in some phase since the last call, in order; cleared.
    std::vector<int> TakeUnanswered();

    TRunLink Link;
    MultiRunTable Table{};
    bool StopRequest = false;
    int NGAlarmFlg = 0;  // 0 Continuation, 1 Spindle stop, 2 ALL stop

private:
    bool unanswered_[32] = {};
};
