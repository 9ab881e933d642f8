/*
 * Steps one unit through a program sequence, driven by timer ticks. Build makes the record, Begin
 * resets the tick state, and Tick compares the unit's present status with Previous to decide
 * whether to start, wait or finish; startNext sends the program and advances the step and cycle
 * counters. Tick's result tells the caller whether to keep the timer running.
 */
#include "programs/TMopeRun.h"

#include <cstdio>
#include <cstring>

namespace {
std::string twoDigits(int v) {
    char t[16];
    std::snprintf(t, sizeof t, "%2.2d", v);
    return t;
}
}  // namespace

bool TMopeRun::Build(const std::string programs[8], const std::string intervals[8],
                     const std::string& cycles) {
    // Filled locally and copied to Seq at the end, so a refused sequence leaves the former record
    // intact.
    ExecuteSequence s;
    std::memset(&s, 0, sizeof s);
    for (int col = 0; col < 8; ++col) {
        const int program = TRunLink::IntegerOf(programs[col]);
        if (program < 1 || program > 31) break;
        s.ProgramNo[s.StepCount] = program;
        s.IntervalSec[s.StepCount] = TRunLink::IntegerOf(intervals[col]);
        ++s.StepCount;
    }
    // Program 0 would raise the start bit with no program: an empty sequence starts nothing.
    if (s.StepCount == 0) return false;
    s.CyclesWanted = TRunLink::IntegerOf(cycles);
    Seq = s;
    return true;
}

void TMopeRun::Begin() {
    Cnt = "0";
    Previous = -1;
    NoAnswer = 0;
}

void TMopeRun::StopSequence() {
    Pause = false;
    StatusText = TextEmpty;
}

bool TMopeRun::startNext(int unit) {
    // Checked just at step 1, so a stop request lets the current cycle run through its remaining
    // steps.
    if (StopRequest && Seq.NextStep == 0) {
        StopSequence();
        return false;
    }
    const int program = Seq.ProgramNo[Seq.NextStep];
    StatusText = TextStart;
    PNo = twoDigits(program);
    if (Link.StartProgram(unit, program) != 0) {
        // A start that was not acknowledged is not counted: the run stops with "Error" and
        // the next Start begins a new run from step 1 of cycle 1.
        StatusText = TextError;
        return false;
    }
    if (Setting.WaitAfterStart > 0) Link.Sleep(Setting.WaitAfterStart);
    Stp = std::to_string(Seq.NextStep + 1);
    Cnt = std::to_string(Seq.CyclesDone + 1);
    // Kept before NextStep moves on, because the interval to wait belongs to the step just
    // started.
    Seq.LastStep = Seq.NextStep;
    if (Seq.NextStep + 1 < Seq.StepCount) {
        ++Seq.NextStep;
    } else {
        Seq.NextStep = 0;
        ++Seq.CyclesDone;
    }
    return true;
}

bool TMopeRun::Tick(int unit) {
    int judgement = 0;
    const int result = Link.ReadRunStatus(unit, judgement);
    const int status = result & 0xFFFF;
    // The upper half holds the alarm code; the unsigned cast keeps the shift from filling in sign
    // bits.
    const int code = int(uint32_t(result) >> 16);
    if (status != 3) NoAnswer = 0;
    if (status == 1) {
        StatusText = TextExecution;
        Previous = 1;
        return true;
    }
    if (status == 2) {
        AlarmCode = code;
        if (PlayAlarmSound) PlayAlarmSound();
        StatusText = TextAlarm;
        Previous = 2;
        return false;
    }
    if (status != 0) {
        ++NoAnswer;
        // With a retry count of 3, the fourth unanswered tick in a row ends the run. Any answer
        // resets the count.
        if (NoAnswer > Setting.ComErrorRetryCount) {
            StatusText = TextError;
            return false;
        }
        return true;
    }

    // Idle: what the previous status makes of it.
    enum class Next { Start, Wait, NgStop, Finished } next;
    const uint64_t now = Link.Now();
    // Begin's -1 starts the first step without looking at the deadline or the cycle count. A
    // previous 1 means a run has just ended, and this is where its judgement is tested.
    if (Previous == -1) {
        next = Next::Start;
    } else if (Previous == 1) {
        const bool ng = Setting.NGProcessing != 0 && (uint16_t(judgement) & NgMask) != 0;
        next = ng ? Next::NgStop : Next::Wait;
    } else if (Seq.CyclesDone < Seq.CyclesWanted) {
        next = now >= Deadline ? Next::Start : Next::Wait;
    } else {
        next = Next::Finished;
    }
    if (Pause) {
        // Releasing Pause runs this decision again (Previous is kept).
        StatusText = TextPause;
        return false;
    }
    bool timerOn = true;
    switch (next) {
        case Next::NgStop:
            if (Setting.NGProcessing == 2 && !Setting.SoundFile.empty() && PlayAlarmSound)
                PlayAlarmSound();
            StatusText = TextNgStop;
            timerOn = false;
            break;
        case Next::Wait:
            // The deadline is set once, on the tick that first finds the unit idle; later waiting
            // ticks leave it alone, or it would keep moving away. An interval of 5 gives now +
            // 5000 ms, a negative one counts as 0.
            if (Previous == 1) {
                StatusText = TextWaiting;
                const int last = Seq.LastStep >= 0 && Seq.LastStep < 8 ? Seq.LastStep : 0;
                const int64_t seconds = Seq.IntervalSec[last];
                Deadline = now + uint64_t(seconds > 0 ? seconds : 0) * 1000u;
            }
            break;
        case Next::Finished:
            StatusText = TextEmpty;
            timerOn = false;
            break;
        case Next::Start:
            if (!startNext(unit)) {
                // A failed start ends the run (the timer stops); Previous is left as it was.
                return false;
            }
            break;
    }
    // Marks the end of the run as handled, so the next idle tick checks the cycle count and the
    // deadline. After the last cycle that tick finishes without waiting out the interval.
    Previous = 0;
    return timerOn;
}
