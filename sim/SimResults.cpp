/*
 * Makes simulated tightening results and writes them into the numerical and wave rings of
 * simulated units, in one of two word layouts. Results come from a run that a command word
 * started, from a steady rate worked off at each tick, or from a direct request; all three end in
 * produce(). Write hooks turn writes to the unit into commands and resets, and tick hooks finish
 * runs. Hooks and public methods share one State under one mutex, and the hooks keep that State
 * alive after the owner is gone. A unit must be attached before the other calls affect it.
 */
#include "sim/SimResults.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <random>

#include "platform/DateTime.h"

namespace {

using Clock = std::chrono::steady_clock;

// Word addresses (area letter, word number).
constexpr uint32_t kVersion = 10;            // R
constexpr uint32_t kWaveChannels = 47145;    // R: Exp1 item x 256 + Exp2 item
constexpr uint32_t kWaveParameters = 47200;  // R: start step, end step, interval, count
constexpr uint32_t kFpgaVersion = 7;         // C
constexpr uint32_t kIndexBlock0 = 130;       // D, layout 0
constexpr uint32_t kIndexWords1 = 47210;     // R, layout 1
constexpr uint32_t kNumericalRing = 50000;   // R
constexpr uint32_t kWaveRing = 266000;       // R
constexpr uint32_t kNgWaveRing = 544200;     // R: NG/alarm wave ring, 15 entries
constexpr uint32_t kNgWaveIndex = 47193;     // R: its write index, 0, wrap flag
constexpr int kNgWaveEntries = 15;
constexpr uint32_t kPcIoMode = 0;      // D
constexpr uint32_t kStatusBits = 1;    // D
constexpr uint32_t kErrorCode = 2;     // D
constexpr uint32_t kRunJudgement = 8;  // D
constexpr uint32_t kStatusValue = 10;  // D
constexpr uint32_t kBatteryWord = 12;  // D
constexpr uint32_t kInputBits = 118;   // C, two words
constexpr uint32_t kOutputBits = 166;  // C, two words
constexpr uint32_t kRunBlock = 18;     // D, 34 words
constexpr uint32_t kRunBlockTrigger = 18 + 33;
constexpr uint32_t kResetCommand = 17;   // C
constexpr uint32_t kErrorDetail1 = 339;  // C, layout 1 detail (error code 16)
constexpr uint32_t kServoAlarm = 760;    // C, servo amplifier alarm (error code 38)
constexpr uint32_t kErrorStep = 8550;    // D, step of error code 14, less one
constexpr uint32_t kTrace = 8702;        // D, 128 words: the step trace of the last run
constexpr uint16_t kRunOk = 0x01, kRunNg = 0x08;
constexpr uint32_t kJudgeCodes = 8382;   // D, two words: plus-NG bits, minus-NG bits

constexpr int kNumWords0 = 80, kNumWords1 = 54;
// An entry is the header plus four channels of 1000 samples at two words each: 140 + 8000 = 8140
// words in layout 0 and 130 + 8000 = 8130 in layout 1.
constexpr int kWaveWords0 = 8140, kWaveWords1 = 8130;

constexpr uint16_t kStandbyBits = 0x4000, kRunningBits = 0x8000;

// Both ranges include their last word: a write of 34 words at 18 ends at 51 and so touches the
// trigger word. The count test comes first because a count of 0 would make the end wrap or fall
// before the start.
bool overlaps(uint32_t word, int count, uint32_t first, uint32_t last) {
    return count > 0 && word <= last && word + uint32_t(count) - 1 >= first;
}

// High word first; a negative value keeps its two's complement bits.
void put32(std::vector<uint16_t>& w, size_t at, int32_t v) {
    w[at] = uint16_t(uint32_t(v) >> 16);
    w[at + 1] = uint16_t(uint32_t(v));
}

// Fills exactly the given number of words, two characters each with the first in the high byte.
// Longer text is cut, and shorter text is padded with zero bytes, not spaces.
void putText(std::vector<uint16_t>& w, size_t at, const std::string& text, size_t words) {
    for (size_t i = 0; i < words; ++i) {
        const uint8_t hi = 2 * i < text.size() ? uint8_t(text[2 * i]) : 0;
        const uint8_t lo = 2 * i + 1 < text.size() ? uint8_t(text[2 * i + 1]) : 0;
        w[at + i] = uint16_t((hi << 8) | lo);
    }
}

// Two decimal digits, tens in the high four bits: 47 gives 0x47. Hundreds are dropped.
uint8_t bcd(int v) {
    return uint8_t(((v / 10) % 10) << 4 | (v % 10));
}

int32_t x100(double v) {
    return int32_t(std::lround(v * 100.0));
}

}  // namespace

// Held by shared_ptr from the owner and from every hook. The non-static helpers expect the caller
// to hold the mutex, and so do the static ones that change a Unit.
struct SimResults::State {
    struct Unit {
        SimUnit* unit = nullptr;
        SimResultConfig cfg;
        std::mt19937 rng;
        uint16_t nextIndex = 1;
        std::deque<SimProducedResult> log;
        size_t producedCount = 0;
        uint64_t overruns = 0;
        // Results per second, and the fraction of a result earned so far; onTick adds elapsed time
        // times rate and spends 1.0 for each result.
        double rate = 0;
        double credit = 0;
        Clock::time_point last;
        bool running = false;
        int runProgram = 0;
        Clock::time_point runEnd;
        int runsStarted = 0;
        Clock::time_point runStart;
        std::deque<SimRunScript> scripts;
        SimRunScript current;  // the script of the run in progress
        std::vector<uint16_t> trace;
        // With waveIndexDelayMs: the next wave entry, and the wave write index values still to
        // be shown with the time each is due.
        uint32_t waveWrite = 0;
        std::vector<std::pair<Clock::time_point, uint16_t>> waveNaming;
    };
    std::mutex mutex;
    // Cleared by the destructor; hooks that still run afterwards see it and do nothing.
    bool alive = true;
    std::map<int, Unit> units;
    // The workpiece serial number all units share: it advances after every workpieceEvery
    // results of any unit.
    uint64_t workpiece = 1;
    int workpieceEvery = 1;
    int workpieceResults = 0;
    std::map<std::pair<int, int>, std::string> workPositions;  // (unit, program) -> name

    // Without a set name, unit 3 with program 5 gives "P03-05", which fits the record's eight
    // characters.
    std::string workPositionOf(int unit, int program) const {
        auto it = workPositions.find({unit, program});
        if (it != workPositions.end()) return it->second;
        char text[16];
        std::snprintf(text, sizeof text, "P%02d-%02d", unit % 100, program % 100);
        return text;
    }

    // The layout is read from the version word each time, so rewriting that word changes how the
    // next result is stored; the configured layout only decides what attach() writes there.
    static int layoutOf(const Unit& u) {
        return layoutFromVersion(int16_t(u.unit->read('R', kVersion)));
    }
    static int numericalSize(const Unit& u, int layout) {
        // The indices are single words: a ring has at most 65535 entries.
        if (u.cfg.numericalEntries > 0) return std::min(u.cfg.numericalEntries, 65535);
        return layout == 0 ? 2700 : 4000;
    }
    static int waveSize(const Unit& u) { return std::clamp(u.cfg.waveEntries, 1, 65535); }

    // The order of the fields must match the initialiser lists below. Layout 0 keeps the read
    // indices at D130 and D131 and the write indices at D133 and D134; layout 1 uses R47210 and
    // R47211 for numerical write and read, and R47213 and R47214 for the wave ring.
    struct Indices {
        uint32_t nWrite, nRead, wWrite, wRead;
    };
    static Indices indices(const Unit& u, int layout) {
        SimUnit& s = *u.unit;
        if (layout == 0)
            return {s.read('D', kIndexBlock0 + 3), s.read('D', kIndexBlock0 + 0),
                    s.read('D', kIndexBlock0 + 4), s.read('D', kIndexBlock0 + 1)};
        return {s.read('R', kIndexWords1 + 0), s.read('R', kIndexWords1 + 1),
                s.read('R', kIndexWords1 + 3), s.read('R', kIndexWords1 + 4)};
    }

    // Moves the wave write index that readers see. Kept apart from produce() because with a delay
    // the call comes later, from onTick().
    static void nameWave(Unit& u, int layout, uint16_t next) {
        if (layout == 0)
            u.unit->write('D', kIndexBlock0 + 4, next);
        else
            u.unit->write('R', kIndexWords1 + 3, next);
    }

    static void setIdle(Unit& u) {
        SimUnit& s = *u.unit;
        s.write('D', kStatusBits, kStandbyBits);
        s.write('D', kIndexBlock0 + 9, kStandbyBits);
    }
    static void setRunning(Unit& u, int program) {
        SimUnit& s = *u.unit;
        s.write('D', kStatusBits, kRunningBits);
        s.write('D', kIndexBlock0 + 9, kRunningBits);
        // This word is shared: the program is in the high byte and the battery code in the low
        // byte, so each writer keeps the other half. Program 5 with a low battery reads 0x0563.
        s.write('D', kIndexBlock0 + 10,
                uint16_t((program << 8) | (s.read('D', kIndexBlock0 + 10) & 0xFF)));
        // Layout 0 shows the version in this word, put there by attach(), so only layout 1 may
        // overwrite it with the program.
        if (layoutOf(u) == 1) s.write('D', kStatusValue, uint16_t(program));
    }

    // Makes one result into the rings; false when there is no room.
    bool produce(int number, Unit& u, int program, int judgementWanted = 0) {
        SimUnit& s = *u.unit;
        const int layout = layoutOf(u);
        const int nSize = numericalSize(u, layout);
        const int wSize = waveSize(u);
        const Indices ix = indices(u, layout);
        const uint32_t nWrite = ix.nWrite % uint32_t(nSize);
        const bool delayed = u.cfg.waveIndexDelayMs > 0;
        // With a delay, the index word in the unit lags behind the entries written. Taking the
        // position from it would put two quick results in the same wave entry, so waveWrite holds
        // the real one.
        const uint32_t wWrite = (delayed ? u.waveWrite : ix.wWrite) % uint32_t(wSize);
        // Equal indices mean an empty ring, so one entry stays unused: a ring of 2700 holds at
        // most 2699 unread results. A full wave ring blocks the numerical entry too, which keeps
        // the two in step. With overwrite set, writing goes on regardless of the read indices.
        const bool fullN = (nWrite + 1) % uint32_t(nSize) == ix.nRead;
        const bool fullW = u.cfg.waves && (wWrite + 1) % uint32_t(wSize) == ix.wRead;
        if ((fullN || fullW) && !u.cfg.overwrite) {
            ++u.overruns;
            return false;
        }
        // The rate in onTick() passes program 0 and so gets the configured program.
        if (program < 1 || program > 31) program = std::clamp(u.cfg.program, 1, 31);

        std::uniform_real_distribution<double> uni(0.0, 1.0);
        std::normal_distribution<double> noise(0.0, 1.0);
        const double target = 20.0 + 2.0 * program;  // N.m
        // The number is drawn even when the judgement is given, so this step takes one value from
        // the generator either way. A wanted judgement of 2 forces NG, 0 leaves it to the draw,
        // and other values force OK.
        const bool drawnNg = int(u.rng() % 100u) < u.cfg.ngPercent;
        const bool ng = judgementWanted == 0 ? drawnNg : judgementWanted == 2;
        double torque = target * (1.0 + 0.01 * noise(u.rng));
        // An NG torque lies 12% to 14% over the target, beyond the 110% edge written in the wave
        // header: program 5 has a target of 30, an edge of 33 and NG torques from 33.6 to 34.2.
        if (ng) torque = target * (1.12 + 0.02 * uni(u.rng));
        const double angle = 600.0 + 200.0 * uni(u.rng);
        const double time = 1.2 + 0.6 * uni(u.rng);
        const double seatTorque = target * 0.3, seatAngle = angle * 0.8, seatTime = time * 0.7;
        const uint8_t judgement = ng ? 0x02 : 0x01;

        const datetime::Parts now = datetime::decode(datetime::now());
        SimProducedResult r;
        r.unit = number;
        r.program = program;
        r.layout = layout;
        // Sixteen bits: after 65535 the index goes on with 0.
        r.index = u.nextIndex++;
        char serialText[17];
        std::snprintf(serialText, sizeof serialText, "W%08llu",
                      static_cast<unsigned long long>(workpiece % 100000000ull));
        // The serial text is taken before the counter moves. With workpieceEvery 3, three results
        // carry W00000001 and the fourth W00000002. A result refused by a full ring returns
        // earlier and uses up no share of a workpiece.
        if (++workpieceResults >= std::max(1, workpieceEvery)) {
            workpieceResults = 0;
            ++workpiece;
        }
        r.serial = serialText;
        r.workPosition = workPositionOf(number, program);
        r.numericalEntry = int(nWrite);
        r.torque100 = x100(torque);
        r.angle100 = x100(angle);
        r.time100 = x100(time);
        r.judgement = judgement;
        encodeDate(now.year, now.month, now.day, now.hour, now.minute, now.second, r.date);

        // Layout-0 record first; layout 1 keeps words 0..40 and moves two fields.
        std::vector<uint16_t> n0(kNumWords0, 0);
        // Unit in the high byte, program in the low byte: unit 3 with program 5 gives 0x0305.
        n0[0] = uint16_t((number << 8) | program);
        n0[1] = uint16_t((1 << 8) | 2);  // EndItem 1 (Torque), E.Step 2
        const double values[12] = {torque, time, angle, seatTorque, seatTime, seatAngle,
                                   0.0,    0.0,  0.0,   0.0,        0.0,      0.0};
        // Twelve values in hundredths, two words each, filling words 2 to 25; a torque of 22.05 is
        // stored as 2205.
        for (int i = 0; i < 12; ++i) put32(n0, size_t(2 + 2 * i), x100(values[i]));
        put32(n0, 26, x100(target));
        put32(n0, 28, x100(torque));
        put32(n0, 30, x100(torque / target * 100.0));
        n0[32] = ng ? 0x0100 : 0;  // final judge bits: plus-NG of the torque item
        n0[36] = uint16_t((program << 8) | 1);
        n0[37] = r.index;
        n0[38] = r.date[0];
        n0[39] = r.date[1];
        n0[40] = r.date[2];
        const uint16_t cycle = uint16_t(std::lround((time + 0.3) * 100.0));
        n0[41] = uint16_t(judgement << 8);
        n0[42] = cycle;
        n0[43] = 0;
        putText(n0, 44, "SIM-MODEL", 8);
        putText(n0, 52, r.serial, 8);
        putText(n0, 60, r.workPosition.substr(0, 8), 4);
        put32(n0, 64, number);
        put32(n0, 70, x100(target * 0.1));
        // Compares the ring position, not a running count, so the entry is spoiled again each time
        // the ring comes round to it. This happens before the layout is chosen and so affects
        // both; the log entry gets program 0 too, to agree with the words.
        if (int(nWrite) == u.cfg.undecodableEntry) {
            n0[0] = uint16_t(number << 8);  // program 0
            r.program = 0;
        }

        std::vector<uint16_t> num;
        if (layout == 0) {
            num = n0;
        } else {
            num.assign(kNumWords1, 0);
            // Copies words 0 to 40. The judgement moves from word 41 to 45 and the cycle time from
            // 42 to 53. The texts from word 44 on have no place in this layout; the serial and
            // work position are then found only in the log.
            std::copy(n0.begin(), n0.begin() + 41, num.begin());
            num[45] = uint16_t(judgement << 8);
            num[53] = cycle;
        }
        r.numerical = num;

        if (u.cfg.waves) {
            const int lo = std::clamp(u.cfg.minSamples, 1, 1000);
            // Both limits stay within 1 to 1000, because each channel has room for 1000 samples;
            // lo as the lower bound also keeps hi - lo from going negative.
            const int hi = std::clamp(u.cfg.maxSamples, lo, 1000);
            // The wave parameters written to "R047200" (start step, end step, interval, count)
            // and the channel items written to "R047145" apply to the next waves; a count or
            // interval outside 1..1000 leaves the unit's own choice.
            const int wantInterval = s.read('R', kWaveParameters + 2);
            const int wantCount = s.read('R', kWaveParameters + 3);
            const int n = wantCount >= 1 && wantCount <= 1000
                              ? wantCount
                              : lo + int(u.rng() % uint32_t(hi - lo + 1));
            const int interval = wantInterval >= 1 && wantInterval <= 1000 ? wantInterval : 2;
            const uint16_t items = s.read('R', kWaveChannels);
            const int waveWords = layout == 0 ? kWaveWords0 : kWaveWords1;
            const size_t headerValues = layout == 0 ? 80 : 62;
            const size_t headerWords = layout == 0 ? 120 : 110;
            const size_t ch0 = layout == 0 ? 140 : 130;
            std::vector<uint16_t> w(size_t(waveWords), 0);
            // A wave entry starts with a copy of the numerical record, so a reader can match the
            // two by their index word.
            std::copy(num.begin(), num.end(), w.begin());
            // Header values 3 and 4 the torque edges, 5 and 6 the angle edges of the unit's
            // torque/angle window (our choice: 90% to 110% of the target torque, 80% to 110%
            // of the final angle).
            const double hv[8] = {target,      torque,      target * 0.9, target * 1.1,
                                  angle * 0.8, angle * 1.1, seatTorque,   seatAngle};
            for (int i = 0; i < 8; ++i) put32(w, headerValues + 2 * size_t(i), x100(hv[i]));
            w[headerWords + 1] = uint16_t(interval);
            w[headerWords + 4] = uint16_t(n);
            w[headerWords + 7] = uint16_t(items & 0x7F7F);
            for (int i = 0; i < n; ++i) {
                // Position within the run from 0 to 1; a single sample counts as the end, which
                // also avoids dividing by zero.
                const double x = n > 1 ? double(i) / double(n - 1) : 1.0;
                // Run-down at low torque, then the seating ramp up to the final torque.
                double t;
                if (x < 0.75)
                    t = target * 0.08 * (x / 0.75) * (1.0 + 0.05 * std::sin(40.0 * x));
                else
                    t = target * 0.08 + (torque - target * 0.08) * std::pow((x - 0.75) / 0.25, 1.5);
                // Set directly so that the curve ends on the very torque in the record, free of
                // rounding from the ramp formula.
                if (i == n - 1) t = torque;
                const double a = angle * x;
                // The speed holds 600 during the run-down, then falls in a straight line to 0 at
                // the last sample.
                const double speed = x < 0.75 ? 600.0 : 600.0 * (1.0 - (x - 0.75) / 0.25);
                const double current = 2.0 + t * 0.4;
                // The channels start 2000 words apart, room for 1000 two-word samples, whatever
                // the actual count; words after the last sample stay 0.
                put32(w, ch0 + 2 * size_t(i), x100(t));
                put32(w, ch0 + 2000 + 2 * size_t(i), x100(a));
                put32(w, ch0 + 4000 + 2 * size_t(i), x100(speed));
                put32(w, ch0 + 6000 + 2 * size_t(i), x100(current));
            }
            s.writeBlock('R', kWaveRing + uint32_t(waveWords) * wWrite, w);
            if (ng) {
                // Our assumption of the unit: every NG result with a wave also enters the
                // NG/alarm ring (same entry size as the wave ring), in both layouts, and its
                // index words name the entry once it is complete.
                const uint32_t at = s.read('R', kNgWaveIndex) % uint32_t(kNgWaveEntries);
                s.writeBlock('R', kNgWaveRing + uint32_t(waveWords) * at, w);
                const uint16_t next = uint16_t((at + 1) % uint32_t(kNgWaveEntries));
                s.write('R', kNgWaveIndex, next);
                s.write('R', kNgWaveIndex + 1, 0);
                if (next == 0) s.write('R', kNgWaveIndex + 2, 1);
            }
            r.waveEntry = int(wWrite);
            r.samples = n;
        }
        s.writeBlock('R', kNumericalRing + uint32_t(num.size()) * nWrite, num);
        // The judge code words of the unit's last result (bit b of the judge code monitor's
        // rows: bit 0 the final torque). Our assumption of the unit: an NG result, whose torque
        // lies over its upper limit, sets the final torque's plus-NG bit; an OK result clears
        // both words.
        s.write('D', kJudgeCodes, ng ? 0x0001 : 0);
        s.write('D', kJudgeCodes + 1, 0);

        // The entries are complete before the write indices name them.
        const uint16_t nNext = uint16_t((nWrite + 1) % uint32_t(nSize));
        const uint16_t wNext = uint16_t((wWrite + 1) % uint32_t(wSize));
        s.write(layout == 0 ? 'D' : 'R', layout == 0 ? kIndexBlock0 + 3 : kIndexWords1 + 0, nNext);
        // The wrap flag stays set once the write index has returned to 0; it lives in the same R
        // words for both layouts.
        if (nNext == 0) s.write('R', kIndexWords1 + 2, 1);
        if (u.cfg.waves && wNext == 0) s.write('R', kIndexWords1 + 5, 1);
        if (u.cfg.waves && delayed) {
            // The next result needs the new position now, while readers get it only when onTick()
            // finds the naming due.
            u.waveWrite = wNext;
            u.waveNaming.emplace_back(
                Clock::now() + std::chrono::milliseconds(u.cfg.waveIndexDelayMs), wNext);
        } else if (u.cfg.waves) {
            nameWave(u, layout, wNext);
        }
        u.log.push_back(std::move(r));
        ++u.producedCount;
        // A limit of 0 keeps everything. Any other limit leaves at least the newest entry, which
        // onTick() reads right after a result is made; producedCount still includes the dropped
        // ones.
        if (u.cfg.logLimit > 0)
            while (u.log.size() > u.cfg.logLimit) u.log.pop_front();
        return true;
    }

    // The step trace of a run: the set one, else two steps made from the result.
    static void writeTrace(Unit& u, const SimProducedResult* r) {
        // All 128 words are written each time, so no steps of a longer earlier trace remain. A set
        // trace is cut or padded with zeros to that length; with neither a set trace nor a result,
        // the block becomes all zeros.
        std::vector<uint16_t> w(128, 0);
        if (!u.trace.empty()) {
            std::copy(u.trace.begin(),
                      u.trace.begin() + long(std::min<size_t>(u.trace.size(), 128)), w.begin());
        } else if (r) {
            w[0] = uint16_t(1 | (2 << 8));  // step 1, on to step 2
            w[1] = 0x04;                    // decided by its angle
            put32(w, 2, int32_t(r->angle100 * 3 / 4));
            w[4] = 2;                             // step 2
            w[5] = uint16_t(0x02 | (0x80 << 8));  // torque, end of the program
            put32(w, 6, r->torque100);
        }
        u.unit->writeBlock('D', kTrace, w);
    }

    // Code 0 clears the alarm and forces the details to 0 as well. The code and detail go to the
    // words of both layouts, so no layout check is needed. The step is stored less one: step 3 is
    // written as 2, while step 0 also gives 0.
    static void alarm(Unit& u, int code, int detail, int step) {
        SimUnit& s = *u.unit;
        s.write('D', kErrorCode, uint16_t(code));
        s.write('D', kIndexBlock0 + 7, uint16_t(code));
        s.write('D', kIndexBlock0 + 8, uint16_t(code ? detail : 0));
        s.write('C', kErrorDetail1, uint16_t(code ? detail : 0));
        s.write('C', kServoAlarm, uint16_t(code == 38 ? detail : 0));
        s.write('D', kErrorStep, uint16_t(step > 0 ? step - 1 : 0));
    }
    static void battery(Unit& u, bool low) {
        SimUnit& s = *u.unit;
        s.write('D', kBatteryWord, low ? 99 : 0);
        s.write('D', kIndexBlock0 + 10,
                uint16_t((s.read('D', kIndexBlock0 + 10) & 0xFF00) | (low ? 99 : 0)));
    }

    void command(int number, Unit& u, uint16_t cmd) {
        // The stop bit is tested first and wins over a start bit in the same word. A stopped run
        // leaves no result, because onTick() finishes only runs still marked running, and the
        // script it took is used up.
        if (cmd & 0x80) {
            if (u.running) {
                u.running = false;
                setIdle(u);
            }
            return;
        }
        if (!(cmd & 0x02) || u.running) return;
        // Bits 2 to 6 hold the program, so 0x0E is a start (0x02) of program 3. Program 0 is
        // ignored.
        const int program = (cmd >> 2) & 0x1F;
        if (program < 1) return;
        (void)number;
        // Each started run takes one script from the front of the queue; without one, the default
        // script applies. A negative runMs in the script falls back to the configured duration.
        u.current = SimRunScript{};
        if (!u.scripts.empty()) {
            u.current = u.scripts.front();
            u.scripts.pop_front();
        }
        const int ms = u.current.runMs >= 0 ? u.current.runMs : u.cfg.runMs;
        u.running = true;
        u.runProgram = program;
        u.runStart = Clock::now();
        ++u.runsStarted;
        u.runEnd = u.runStart + std::chrono::milliseconds(std::max(0, ms));
        setRunning(u, program);
    }

    void onWrite(int number, SimUnit& s, char area, uint32_t word, int count) {
        // The lock is held while this method writes to the unit itself. The mutex is not
        // recursive, so those writes must not lead back into this hook.
        std::lock_guard lock(mutex);
        if (!alive) return;
        auto it = units.find(number);
        if (it == units.end()) return;
        Unit& u = it->second;
        // A write touching the read index words also acknowledges the word after them: if it is
        // not 0, it is set back to 0.
        if (area == 'D' && overlaps(word, count, kIndexBlock0, kIndexBlock0 + 2) &&
            s.read('D', kIndexBlock0 + 2) != 0)
            s.write('D', kIndexBlock0 + 2, 0);
        // Code 1 clears the battery warning and code 2 the alarm. Any nonzero code is then set
        // back to 0, which shows that it was taken.
        if (area == 'C' && overlaps(word, count, kResetCommand, kResetCommand)) {
            const uint16_t code = s.read('C', kResetCommand);
            if (code == 1) battery(u, false);
            if (code == 2) alarm(u, 0, 0, 0);
            if (code != 0) s.write('C', kResetCommand, 0);
        }
        // PC I/O mode 0 hands the I/O back to the unit: what the PC forced is released (the
        // inputs read as off again; the outputs follow the unit's own state from its next
        // tick). Our assumption of the controller's behaviour.
        if (area == 'D' && overlaps(word, count, kPcIoMode, kPcIoMode) &&
            s.read('D', kPcIoMode) == 0) {
            s.write32('C', kInputBits, 0);
            s.write32('C', kOutputBits, 0);
        }
        // Commands count only while the mode word is 1; it is read here, after the write, so one
        // that changes the mode already has its effect.
        const bool pcMode = s.read('D', kPcIoMode) == 1;
        if (area == 'C' && pcMode && overlaps(word, count, kInputBits, kInputBits + 1))
            command(number, u, s.read('C', kInputBits + 1));
        // The block carries one command word per unit number, 1 to 32, followed by a trigger in
        // its last word. Writing commands alone starts nothing: the write must include the
        // trigger, and the trigger must be 1.
        if (area == 'D' && pcMode && overlaps(word, count, kRunBlockTrigger, kRunBlockTrigger) &&
            s.read('D', kRunBlockTrigger) == 1 && number >= 1 && number <= 32)
            command(number, u, s.read('D', kRunBlock + uint32_t(number - 1)));
    }

    void onTick(int number) {
        std::lock_guard lock(mutex);
        if (!alive) return;
        auto it = units.find(number);
        if (it == units.end()) return;
        Unit& u = it->second;
        const auto now = Clock::now();
        size_t named = 0;
        // Entries are queued with the same delay for a unit, so they are in order of time and the
        // loop can stop at the first one not yet due.
        while (named < u.waveNaming.size() && u.waveNaming[named].first <= now)
            nameWave(u, layoutOf(u), u.waveNaming[named++].second);
        u.waveNaming.erase(u.waveNaming.begin(), u.waveNaming.begin() + long(named));
        // A run ends at the first tick at or after its end time. A script with an alarm code
        // raises the alarm and makes no result, leaving the previous judgement and trace as they
        // were.
        if (u.running && now >= u.runEnd) {
            u.running = false;
            if (u.current.alarmCode != 0) {
                alarm(u, u.current.alarmCode, 0, 0);
            } else {
                const bool made = produce(number, u, u.runProgram, u.current.judgement);
                const uint8_t tjud = made ? u.log.back().judgement : 0;
                // When the ring was full, no result exists and the judgement word is set to 0,
                // neither OK nor NG.
                u.unit->write('D', kRunJudgement, tjud == 0x01 ? kRunOk : tjud ? kRunNg : 0);
                writeTrace(u, made ? &u.log.back() : nullptr);
            }
            // Standby comes last, so a reader that waits for it finds the result, judgement and
            // trace or the alarm already written.
            setIdle(u);
        }
        const double dt = std::chrono::duration<double>(now - u.last).count();
        // Updated even at rate 0, so that idle time is not credited when a rate is set later.
        u.last = now;
        if (u.rate > 0) {
            // At 10 per second a tick after 0.25 s earns 2.5: two results now, and 0.5 carried
            // over. The cap of 50 limits the burst after a long pause.
            u.credit = std::min(u.credit + dt * u.rate, 50.0);
            while (u.credit >= 1.0) {
                u.credit -= 1.0;
                if (!produce(number, u, 0)) {
                    // A full ring stays full for the rest of this tick: the results due are
                    // counted as not made without looking at the ring again for each.
                    const double rest = std::floor(u.credit);
                    // The failed call has already counted itself. From a credit of 3.5 it spends
                    // 1, two more are added here, and 0.5 remains.
                    u.overruns += uint64_t(rest);
                    u.credit -= rest;
                    break;
                }
            }
        }
    }
};

SimResults::SimResults(UnitSimulator& sim) : sim_(sim), state_(std::make_shared<State>()) {}

SimResults::~SimResults() {
    // Taking the lock waits for a hook that is still at work; later ones find alive cleared. The
    // hooks hold their own reference to the State, so it remains valid for them.
    std::lock_guard lock(state_->mutex);
    state_->alive = false;
}

// Looks at the hundreds below ten thousand: 10250 gives 2 and so layout 0, 10350 gives 3 and so
// layout 1. Any other value counts as layout 1.
int SimResults::layoutFromVersion(int version) {
    return (version % 10000) / 100 == 2 ? 0 : 1;
}

void SimResults::encodeDate(int year, int month, int day, int hour, int minute, int second,
                            uint16_t out[3]) {
    // The hour is a 12-hour value with 20 added from noon on: midnight is 12, noon 32 and 15
    // o'clock 23. The 5th at 15:07:09 gives 0x0523 and 0x0709 in the last two words.
    int h;
    if (hour == 0)
        h = 12;
    else if (hour == 12)
        h = 32;
    else if (hour > 12)
        h = hour + 8;
    else
        h = hour;
    out[0] = uint16_t((bcd(year - 2000) << 8) | bcd(month));
    out[1] = uint16_t((bcd(day) << 8) | bcd(h));
    out[2] = uint16_t((bcd(minute) << 8) | bcd(second));
}

bool SimResults::attach(int number, const SimResultConfig& cfg) {
    SimUnit* s = sim_.unit(number);
    if (!s) return false;
    {
        std::lock_guard lock(state_->mutex);
        // A second attach is refused; it would add the hooks twice and reset a unit already in
        // use.
        if (state_->units.count(number)) return false;
        State::Unit& u = state_->units[number];
        u.unit = s;
        u.cfg = cfg;
        // The unit number enters the seed, so units with the same configuration draw different
        // values, yet repeat them from run to run.
        u.rng.seed(cfg.seed * 7919u + uint32_t(number));
        u.rate = cfg.ratePerSecond;
        u.last = Clock::now();

        const uint16_t version = cfg.layout == 0 ? 10250 : 10350;
        s->write('R', kVersion, version);
        s->write('R', kWaveChannels,
                 uint16_t(((cfg.channel3Item & 0x7F) << 8) | (cfg.channel4Item & 0x7F)));
        // A count of 0 lies outside 1 to 1000, so produce() picks the number of samples itself
        // until a count is written.
        const uint16_t waveParameters[4] = {1, 32, 2, 0};
        for (uint32_t i = 0; i < 4; ++i) s->write('R', kWaveParameters + i, waveParameters[i]);
        s->write('C', kFpgaVersion, 0x0100);
        s->write('D', kPcIoMode, 0);
        s->write('D', kErrorCode, 0);
        s->write('D', kRunJudgement, 0);
        s->write('D', kStatusValue, cfg.layout == 0 ? version : 0);
        s->write('D', kBatteryWord, 0);
        // Zeroing the index words makes the read and write indices equal, which means empty rings.
        // The block also holds a status word, so setIdle() has to follow.
        for (uint32_t i = 0; i < 14; ++i) s->write('D', kIndexBlock0 + i, 0);
        for (uint32_t i = 0; i < 6; ++i) s->write('R', kIndexWords1 + i, 0);
        State::setIdle(u);
    }
    // The hooks are added after the block has released the mutex they take themselves, and once
    // the entry they look up is complete.
    auto keep = state_;
    s->addWriteHook([keep, number](SimUnit& unit, char area, uint32_t word, int count) {
        keep->onWrite(number, unit, area, word, count);
    });
    s->addTickHook([keep, number](SimUnit&) { keep->onTick(number); });
    return true;
}

void SimResults::attachAll(const SimResultConfig& cfg) {
    // Units that are attached already keep their configuration, since attach() refuses them.
    for (int n : sim_.unitNumbers()) attach(n, cfg);
}

bool SimResults::produceResult(int unit, int program, int judgement) {
    // Makes the result at once, outside any run: the status, run judgement and trace words stay as
    // they are.
    std::lock_guard lock(state_->mutex);
    auto it = state_->units.find(unit);
    if (it == state_->units.end()) return false;
    return state_->produce(unit, it->second, program, judgement);
}

std::vector<SimProducedResult> SimResults::log(int unit) const {
    std::lock_guard lock(state_->mutex);
    auto it = state_->units.find(unit);
    if (it == state_->units.end()) return {};
    return std::vector<SimProducedResult>(it->second.log.begin(), it->second.log.end());
}

size_t SimResults::produced(int unit) const {
    std::lock_guard lock(state_->mutex);
    auto it = state_->units.find(unit);
    return it == state_->units.end() ? 0 : it->second.producedCount;
}

uint64_t SimResults::overruns(int unit) const {
    std::lock_guard lock(state_->mutex);
    auto it = state_->units.find(unit);
    return it == state_->units.end() ? 0 : it->second.overruns;
}

int SimResults::unread(int unit) const {
    std::lock_guard lock(state_->mutex);
    auto it = state_->units.find(unit);
    if (it == state_->units.end()) return 0;
    const State::Unit& u = it->second;
    const int layout = State::layoutOf(u);
    const int size = State::numericalSize(u, layout);
    const auto ix = State::indices(u, layout);
    // Adding the size before subtracting keeps the unsigned difference from going below 0. In a
    // ring of 2700 with write index 2 and read index 2698, 4 results are unread.
    return int((ix.nWrite + uint32_t(size) - ix.nRead % uint32_t(size)) % uint32_t(size));
}

bool SimResults::running(int unit) const {
    std::lock_guard lock(state_->mutex);
    auto it = state_->units.find(unit);
    return it != state_->units.end() && it->second.running;
}

int SimResults::runsStarted(int unit) const {
    std::lock_guard lock(state_->mutex);
    auto it = state_->units.find(unit);
    return it == state_->units.end() ? 0 : it->second.runsStarted;
}

std::chrono::steady_clock::time_point SimResults::lastRunStart(int unit) const {
    std::lock_guard lock(state_->mutex);
    auto it = state_->units.find(unit);
    return it == state_->units.end() ? Clock::time_point{} : it->second.runStart;
}

void SimResults::scriptRun(int unit, const SimRunScript& script) {
    std::lock_guard lock(state_->mutex);
    auto it = state_->units.find(unit);
    if (it != state_->units.end()) it->second.scripts.push_back(script);
}

void SimResults::setTrace(int unit, const std::vector<uint16_t>& words) {
    std::lock_guard lock(state_->mutex);
    auto it = state_->units.find(unit);
    if (it == state_->units.end()) return;
    it->second.trace = words;
    // A set trace shows at once and also replaces the made one after later runs. An empty one
    // changes nothing in the unit until the next run writes its own steps.
    if (!words.empty()) State::writeTrace(it->second, nullptr);
}

void SimResults::setWorkpieceEvery(int results) {
    std::lock_guard lock(state_->mutex);
    state_->workpieceEvery = std::max(1, results);
    // The current serial number stays and serves the full new count of results from here on.
    state_->workpieceResults = 0;
}

void SimResults::setWorkPosition(int unit, int program, const std::string& name) {
    std::lock_guard lock(state_->mutex);
    // Cut to eight characters, the room in the record, so that the log and the unit's words agree.
    state_->workPositions[{unit, program}] = name.substr(0, 8);
}

void SimResults::setRate(int unit, double ratePerSecond) {
    std::lock_guard lock(state_->mutex);
    auto it = state_->units.find(unit);
    if (it != state_->units.end()) {
        it->second.rate = ratePerSecond;
        // Drops what the old rate had earned, so the change causes no leftover results.
        it->second.credit = 0;
    }
}

void SimResults::setAlarm(int unit, int errorCode, int detail, int step) {
    std::lock_guard lock(state_->mutex);
    auto it = state_->units.find(unit);
    if (it != state_->units.end()) State::alarm(it->second, errorCode, detail, step);
}

void SimResults::setBattery(int unit, bool low) {
    std::lock_guard lock(state_->mutex);
    auto it = state_->units.find(unit);
    if (it != state_->units.end()) State::battery(it->second, low);
}
