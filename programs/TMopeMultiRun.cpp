/*
 * Runs the units' two program lists in alternating phases. BuildRunTable fills the table,
 * PhaseStart broadcasts the current phase's list, and PhaseWatch polls until no unit is running,
 * then switches the phase or ends the run. The table is shared by them all, and zeroing a unit's
 * programs takes it out of the run.
 */
#include "programs/TMopeMultiRun.h"

#include <cstring>

bool TMopeMultiRun::BuildRunTable(const std::string marks[Units], const std::string first[Units],
                                  const std::string second[Units]) {
    std::memset(&Table, 0, sizeof Table);
    auto program = [](const std::string& text) {
        // A program outside 0..31 would reach other bits through the run block's mask.
        const int p = TRunLink::IntegerOf(text);
        return p >= 0 && p <= 31 ? p : 0;
    };
    bool counts = false;
    for (int i = 0; i < Units; ++i) {
        if (TRunLink::IntegerOf(marks[i]) == 0) continue;
        Table.Program1[i] = program(first[i]);
        Table.Program2[i] = program(second[i]);
        // A second program alone does not count, so such a table is filled but reported as not
        // startable.
        counts = counts || Table.Program1[i] != 0;
    }
    return counts;
}

bool TMopeMultiRun::HasPrograms(int kind) const {
    for (int i = 0; i < 32; ++i) {
        if ((kind == 0 || kind == 2) && Table.Program1[i] != 0) return true;
        if ((kind == 1 || kind == 2) && Table.Program2[i] != 0) return true;
    }
    return false;
}

bool TMopeMultiRun::PhaseStart(const std::string& programInterval,
                               const std::string& sequenceInterval, int& intervalMs) {
    const int seconds =
        TRunLink::IntegerOf(Table.Phase == 0 ? programInterval : sequenceInterval, 1);
    intervalMs = seconds > 0 ? seconds * 1000 : 100;
    // The phase number doubles as the list kind. A phase with no programs sends nothing but still
    // succeeds, so the cycle moves on.
    if (HasPrograms(Table.Phase)) {
        const int32_t* list = Table.Phase == 0 ? Table.Program1 : Table.Program2;
        int programs[32];
        for (int i = 0; i < 32; ++i) programs[i] = list[i];
        if (!Link.StartPrograms(programs, false)) return false;
    }
    // Counted at the start of the second phase, so the watch that ends this phase already sees the
    // cycle: with frequency 2 the run stops after the second cycle's second phase.
    if (Table.Phase == 1) ++Table.ExecutedCount;
    return true;
}

TMopeMultiRun::Watch TMopeMultiRun::PhaseWatch(const std::string& frequency) {
    int running = 0;
    for (int u = 1; u <= 32; ++u) {
        const int32_t* list = Table.Phase == 0 ? Table.Program1 : Table.Program2;
        if (list[u - 1] == 0) continue;
        int judgement = 0;
        const int status = Link.ReadRunStatus(u, judgement) & 0xFFFF;
        if (status == 1) {
            ++running;
        } else if (status == 2 || (status == 0 && (judgement & NgMask) != 0)) {
            if (NGAlarmFlg == 1) {
                // Clearing both programs drops the unit from later phases too; once every unit is
                // dropped, HasPrograms(2) ends the run.
                Table.Program1[u - 1] = 0;
                Table.Program2[u - 1] = 0;
            } else if (NGAlarmFlg == 2) {
                return Watch::Stop;
            }
        } else if (status == 3) {
            unanswered_[u - 1] = true;  // counts as finished
        }
    }
    if (running > 0) return Watch::Running;
    if (!HasPrograms(2)) return Watch::Stop;
    // A stop request waits for the end of the second phase, so a cycle under way still gets its
    // second programs.
    if (StopRequest && Table.Phase == 1) return Watch::Stop;
    if (TRunLink::IntegerOf(frequency) <= Table.ExecutedCount) return Watch::Stop;
    Table.Phase = Table.Phase == 0 ? 1 : 0;
    return Watch::NextPhase;
}

bool TMopeMultiRun::Emergency() {
    int flags[32];
    for (int i = 0; i < 32; ++i) flags[i] = Table.Program1[i] | Table.Program2[i];
    return Link.StopPrograms(flags);
}

std::vector<int> TMopeMultiRun::TakeUnanswered() {
    std::vector<int> out;
    for (int i = 0; i < 32; ++i)
        if (unanswered_[i]) out.push_back(i + 1);
    std::memset(unanswered_, 0, sizeof unanswered_);
    return out;
}
