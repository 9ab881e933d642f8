// Tightening results of simulated units: the numerical and wave rings, the index registers,
// the status and run words, and a log of every result placed in a ring.
//
//   UnitSimulator sim(base, ports);
//   sim.addUnit(1, 0);
//   SimResults results(sim);
//   SimResultConfig cfg;  cfg.layout = 1;  cfg.waves = true;  cfg.ratePerSecond = 2;
//   results.attach(1, cfg);
//   sim.start();
//   results.produceResult(1);              // one more result at once (test thread)
//   auto log = results.log(1);             // what the program should collect
//
// The unit's words (all served through the frame protocol):
//   R000010  software version: 10250 for layout 0, 10350 for layout 1 (both allow every
//            feature gated by version); the ring layout of every produced result follows the
//            word's current value: (v mod 10000) / 100 == 2 gives layout 0, anything else 1.
//   C000007  FPGA version (0x0100).
//   Layout 0 index block D000130..D000143: 0 numerical read index, 1 wave read index,
//            2 update flag, 3 numerical write index, 4 wave write index, 7 error code,
//            8 error detail, 9 high byte flag byte (bit 7 running, bit 6 standby),
//            10 high byte program number, low byte battery.
//   Layout 1 index words R047210 numerical write index, R047211 numerical read index,
//            R047213 wave write index, R047214 wave read index.
//   Numerical ring at R050000 (80 words an entry in layout 0, 54 in layout 1); wave ring at
//   R266000 (8140 / 8130 words an entry).
//   D000000  PC I/O mode (writing 0 releases the inputs and outputs the PC forced); D000001
//            status bits (bit 15 running, bit 14 standby); D000002 error code; D000008
//            judgement word of the last run (our assumption of its bits: 0x01 OK, 0x08 NG, so
//            that the NG mask 0x18 finds it);
//            D000010 version in layout 0, program number of the last run in layout 1;
//            D000012 battery word (99 = battery alarm).
//   C000017  reset command: 1 clears the battery alarm, 2 the error; the unit sets it back to 0.
//   C000118  32 input bits, high word first: while D000000 is 1, program x 4 + 2 starts a run
//            of that program, 128 stops a running one. The broadcast run block D000018..D000051
//            (word unit - 1 the unit's command word, word 33 = 1) does the same. A run lasts
//            `runMs`, then its result enters the rings. A run script (scriptRun) decides the
//            next run's judgement, length or alarm instead.
//   D008702  step trace of the last run, 32 entries of 4 words (step | next step << 8, item
//            bits | end kind << 8, value x 100 high word first); written at the end of every
//            run: the trace set by setTrace, else one made from the run's result (our own
//            plausible two steps: run-down ended by its angle, then the torque step ending
//            the program).
//
// Choices where the controller's behaviour is ours to make:
//   - Ring sizes: layout 0 2700 numerical / 25 wave entries, layout 1 4000 / 25 (the layout-1
//     numerical ring wraps after entry 3999 for production and for the indices alike).
//   - A result enters the rings only when there is room: an entry stays until the program's
//     read index has moved past it, and a ring is full when its write index + 1 (wrapped)
//     equals its read index. With waves on, every result takes one entry in both rings, so the
//     rings always advance together (a full wave ring holds results back even when the
//     numerical ring has room). A result that finds no room is not made at all: it is counted
//     in overruns() and does not appear in the log.
//   - With waves off the wave write index never moves.
//   - The history wrap flags ("R047212" numerical, "R047215" wave) are set when a write index
//     goes back to 0, and stay clear until then.
//   - `waveIndexDelayMs` holds each wave write index update back (ticks publish it late).
//   - The update flag of the layout-0 block is set back to 0 by the unit once it has seen the
//     read indices written.
//   - Every result carries a running index (word 37) that starts at 1 and counts every result
//     the unit made, wrapping at 65536.
//   - Every result carries the serial number of the current workpiece ("W" and eight digits,
//     from W00000001), shared by all units: it advances after every N results of any unit
//     (setWorkpieceEvery, default 1), and a work position name per unit and program
//     ("Puu-pp", or the one set with setWorkPosition). Only the layout-0 record holds them.
//   - D008382 / D008383 hold the plus-NG and minus-NG judge code bits of the unit's last result
//     (an NG result sets bit 0, the final torque's plus-NG; an OK one clears both).
//   - Wave channels 3 and 4 carry the items of R047145 (high byte channel 3, low byte channel
//     4; set from `channel3Item` and `channel4Item`, default 1 and 2, at attach and changed by
//     a write) with samples stored as value x 100 (32-bit, high half first), like torque and
//     angle.
//   - R047200..R047203 (start step, end step, sampling interval, sample count; 1, 32, 2, 0 at
//     attach): an interval of 1..1000 ms and a count of 1..1000 written there hold for the
//     next waves; outside that range the interval is 2 ms and the count is drawn from
//     [minSamples, maxSamples]. The steps are stored only.
//   - Wave header values 3 and 4 are the torque edges (90% and 110% of the target torque),
//     5 and 6 the angle edges (80% and 110% of the final angle) of a torque/angle window.
//
// Hooks are installed on the units; they keep the shared state alive, so destroying a
// SimResults while the simulator still runs is safe (the hooks then do nothing).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/UnitSimulator.h"

struct SimResultConfig {
    int layout = 0;            // sets R000010 at attach (0 or 1)
    bool waves = false;        // every result also gets a wave entry
    double ratePerSecond = 0;  // results made on the unit's own; 0: only on demand / by runs
    int numericalEntries = 0;  // 0: 2700 (layout 0) or 4000 (layout 1)
    int waveEntries = 25;
    int ngPercent = 5;     // chance of an NG result
    int minSamples = 100;  // wave samples per result, drawn from [min, max] (1..1000)
    int maxSamples = 1000;
    int program = 1;  // program of results made by rate or produceResult
    int runMs = 300;  // duration of a run started through the input bits
    int channel3Item = 1;
    int channel4Item = 2;
    uint32_t seed = 1;  // values and sample counts repeat with the same seed
    // With waves: the wave write index names a result's wave this many ms after the numerical
    // write index named the result (0: both at once), as a slow unit may do. While it is set
    // the unit keeps its own wave write position and ignores the register's value.
    int waveIndexDelayMs = 0;
    // Results kept in log(): the newest this many (0: every result). A long-running
    // simulator (the demo, soak benchmarks) bounds it so its memory stays flat.
    size_t logLimit = 0;
    // A unit whose rings nobody reads: when a ring is full the newest result overwrites the
    // oldest entry instead of being held back (our assumption of a unit left running while no
    // program collects).
    bool overwrite = false;
    // Scripted fault: the result that lands in this numerical ring entry is stored with
    // program 0, so it does not decode (-1: none).
    int undecodableEntry = -1;
};

// What the next run started on a unit does instead of the configured one.
struct SimRunScript {
    int judgement = 0;  // 0 drawn by ngPercent, 1 OK, 2 NG
    int alarmCode = 0;  // not 0: the run ends in this alarm (D000002), with no result
    int runMs = -1;     // length of the run; -1 the configured runMs
};

// What one result put into the rings; values as the unit stored them (x 100).
struct SimProducedResult {
    int unit = 0;
    int program = 0;
    int layout = 0;
    uint16_t index = 0;               // running index (word 37)
    int numericalEntry = 0;           // ring entry numbers used
    int waveEntry = -1;               // -1 without wave
    int32_t torque100 = 0;            // final torque x 100
    int32_t angle100 = 0;             // final angle x 100
    int32_t time100 = 0;              // final time x 100 (s)
    uint8_t judgement = 0;            // TJud byte: 0x01 OK, 0x02 NG
    std::string serial;               // workpiece serial number
    std::string workPosition;         // work position name (at most 8 bytes in the record)
    int samples = 0;                  // wave samples (0 without wave)
    uint16_t date[3] = {0, 0, 0};     // controller date words
    std::vector<uint16_t> numerical;  // the raw numerical record as stored (80 or 54 words)
};

class SimResults {
public:
    explicit SimResults(UnitSimulator& sim);
    ~SimResults();
    SimResults(const SimResults&) = delete;
    SimResults& operator=(const SimResults&) = delete;

    // Sets up the unit's version, status, index and ring words and installs the behaviour.
    // A unit may be attached once; false when it does not exist or is attached already.
    bool attach(int unit, const SimResultConfig& cfg);
    void attachAll(const SimResultConfig& cfg);

    // Makes one result now (any thread); false when the unit is not attached or a ring is
    // full. program 0 takes the configured program; judgement 0 draws OK or NG by ngPercent,
    // 1 makes an OK result, 2 an NG result.
    bool produceResult(int unit, int program = 0, int judgement = 0);

    std::vector<SimProducedResult> log(int unit) const;
    // Results made since attach (also those no longer in a bounded log).
    size_t produced(int unit) const;
    uint64_t overruns(int unit) const;
    // Entries of the numerical ring not yet passed by the program's read index.
    int unread(int unit) const;
    // True while a run started through the input bits is in progress.
    bool running(int unit) const;
    // Runs started since attach, and when the last one started (steady clock).
    int runsStarted(int unit) const;
    std::chrono::steady_clock::time_point lastRunStart(int unit) const;
    // Scripts for the unit's next runs, used in order (one per run).
    void scriptRun(int unit, const SimRunScript& script);
    // The step trace written at the end of each further run (and at once); an empty vector
    // goes back to the trace made from each result. At most 128 words are used.
    void setTrace(int unit, const std::vector<uint16_t>& words);
    void setRate(int unit, double ratePerSecond);
    // The shared workpiece serial number advances after every `results` results (at least 1).
    void setWorkpieceEvery(int results);
    // The work position name of the unit's results of a program (at most 8 bytes kept).
    void setWorkPosition(int unit, int program, const std::string& name);

    // Alarm state as both layouts show it: D000002 and D000137 the error code, D000138 and
    // C000339 the detail, C000760 the detail too when the code is 38, D008550 step - 1 when
    // step is given. Code 0 clears. The reset command C000017 = 2 (error reset) also clears it.
    void setAlarm(int unit, int errorCode, int detail = 0, int step = 0);
    // Battery alarm: D000012 = 99 and the low byte of D000140 = 99; C000017 = 1 clears it.
    void setBattery(int unit, bool low);

    static int layoutFromVersion(int version);
    static void encodeDate(int year, int month, int day, int hour, int minute, int second,
                           uint16_t out[3]);

    struct State;

private:
    UnitSimulator& sim_;
    std::shared_ptr<State> state_;
};
