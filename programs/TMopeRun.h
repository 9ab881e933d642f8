// The run of the "Execute" window without its window: a sequence of up to 8 programs started
// on one unit in turn, watched by one tick every 100 ms through the unit's run status.
//
//   TMopeRun run;                       // the link's operations and the steady clock
//   if (!run.Build(programs, intervals, cycles)) ...   // empty sequence: refused
//   run.Begin();
//   bool again = run.Tick(unit);        // the window's timer runs on while true
//
// The window shows StatusText (index into its eight status texts; 3 is formatted with
// AlarmCode), PNo, Stp and Cnt after every call, and mirrors Pause to its button.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "programs/ExecuteSequence.h"
#include "programs/TRunLink.h"

class TMopeRun {
public:
    enum Text {
        TextStart = 0,
        TextExecution = 1,
        TextWaiting = 2,
        TextAlarm = 3,
        TextError = 4,
        TextPause = 5,
        TextNgStop = 6,
        TextEmpty = 7
    };
    // The settings of the run (NG processing 0 Disregard, 1 Stop, 2 Stop with sound).
    struct Settings {
        int NGProcessing = 0;
        std::string SoundFile;
        int WaitAfterStart = 0;      // ms after each start, 0..10000
        int ComErrorRetryCount = 3;  // unanswered ticks tolerated, 0..100
    };
    static constexpr uint16_t NgMask = 0x18;

    TMopeRun() : Link(TRunLink::Default()) {}

    // A new run record from the grid texts (program row, interval row) and the cycle count
    // text. The steps end at the first program cell that is empty, 0 or not a number; a
    // program outside 1..31 also ends them (it cannot be started). False (record unchanged)
    // when no step remains.
    bool Build(const std::string programs[8], const std::string intervals[8],
               const std::string& cycles);
    // Prepares the first tick of a built run: "0" cycles, no previous status, no misses.
    void Begin();
    // One tick for the unit; true when the timer is to run on.
    bool Tick(int unit);
    // Ends the run at once: Pause released, empty status (the record stays).
    void StopSequence();
    // Called by a tick for the alarm-sound dialog (alarm always; NG stop with sound when a
    // sound file is set). The tick waits for it.
    std::function<void()> PlayAlarmSound;

    TRunLink Link;
    Settings Setting;
    ExecuteSequence Seq{};
    int Previous = -1;  // status of the last answered tick; -1 right after Start
    uint64_t Deadline = 0;
    bool StopRequest = false;
    int NoAnswer = 0;
    bool Pause = false;
    int StatusText = TextEmpty;
    int AlarmCode = 0;
    std::string PNo, Stp, Cnt;

private:
    bool startNext(int unit);
};
