/*
 * Makes results on simulated units and checks, mostly through real read and write frames, the
 * result rings, status words and run traces they leave in memory. Results come from direct calls,
 * from a rate or from runs started by input words, and the tests compare what frames read back
 * with the log that SimResults keeps. Making a result advances the write index; the tests move the
 * read index as a polling program would. The two layouts differ in index addresses and record
 * lengths, so some tests run once for each. Units are added before sim.start(), which tests
 * without frames leave out.
 */
#include "sim/SimResults.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "SimTestClient.h"
#include "support/TempHome.h"

namespace {

// Plays the program's side over real frames.
struct Bench : SimTestNet {
    UnitSimulator sim;
    SimTestClient client;
    uint8_t seq = 0;

    Bench() : sim(base, channelPorts()), client(port0) {}

    // Splits the read into frames of at most 502 words: 8130 words take 16 full frames and one of
    // 98. If an answer is missing, it returns the words read so far, so the caller gets a shorter
    // vector.
    std::vector<uint16_t> readWords(int unit, char area, uint32_t word, int count) {
        std::vector<uint16_t> out;
        while (count > 0) {
            const int n = std::min(count, 502);
            ++seq;
            auto r = client.exchange(
                addr(unit), UnitSimulator::buildRequest('R', unit, octet3, seq, area, word, n));
            EXPECT_TRUE(r);
            if (!r) return out;
            EXPECT_EQ(r->bytes.size(), size_t(2 * n + 11));
            for (int i = 0; i < n; ++i)
                out.push_back(uint16_t((r->bytes[9 + 2 * i] << 8) | r->bytes[10 + 2 * i]));
            word += uint32_t(n);
            count -= n;
        }
        return out;
    }
    // Returns once the unit has answered with 0x06 and the sequence, so a test can look at the
    // effect straight away. A failed ASSERT leaves only this helper, not the test that called it.
    void writeWords(int unit, char area, uint32_t word, std::vector<uint16_t> data) {
        ++seq;
        auto r = client.exchange(addr(unit),
                                 UnitSimulator::buildRequest('W', unit, octet3, seq, area, word,
                                                             int(data.size()), data.data()));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->bytes, (std::vector<uint8_t>{0x06, seq}));
    }
    // Cuts the last octet of the base, so 127.a.b becomes 127.a.255.255, and uses 255 as the unit
    // number. No answer is awaited, so a test has to wait for the effect itself.
    void broadcast(char area, uint32_t word, std::vector<uint16_t> data) {
        client.send(base.substr(0, base.rfind('.')) + ".255.255",
                    UnitSimulator::buildRequest('W', 255, octet3, ++seq, area, word,
                                                int(data.size()), data.data()));
    }
};

// A Bench whose units make results through res: unit(u, cfg) puts unit u on ring 0 with cfg.
struct ResultBench : Bench {
    // As a member of the derived struct, res is built after sim and destroyed before it, so the
    // simulator it works on outlives it.
    SimResults res{sim};
    bool unit(int u, const SimResultConfig& cfg = {}) {
        return sim.addUnit(u, 0) && res.attach(u, cfg);
    }
};

// The high word comes first: {0x0001, 0x0002} gives 65538. There is no range check, so the caller
// must make sure that at + 1 lies within w.
int32_t get32(const std::vector<uint16_t>& w, size_t at) {
    return int32_t((uint32_t(w[at]) << 16) | w[at + 1]);
}

// Polls with 1 ms sleeps for at least 5 seconds before giving up. The call after the loop catches
// a condition that was met during the last sleep.
template <class F>
bool waitFor(F cond) {
    for (int i = 0; i < 5000; ++i) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return cond();
}

TEST(SimResults, LayoutFromVersionAndDateCoding) {
    // Of the values tried here, only those with 2 as the hundreds digit give layout 0.
    EXPECT_EQ(SimResults::layoutFromVersion(10234), 0);
    EXPECT_EQ(SimResults::layoutFromVersion(10250), 0);
    EXPECT_EQ(SimResults::layoutFromVersion(10134), 1);
    EXPECT_EQ(SimResults::layoutFromVersion(10350), 1);
    EXPECT_EQ(SimResults::layoutFromVersion(301), 1);
    uint16_t d[3];
    SimResults::encodeDate(2016, 7, 31, 13, 5, 9, d);
    // Year and month, day and hour, minute and second are packed as BCD pairs. The hour is on a
    // 12-hour clock with 0x20 added from noon on: 13 becomes 0x21, 0 becomes 0x12 and 12 becomes
    // 0x32.
    EXPECT_EQ(d[0], 0x1607);
    EXPECT_EQ(d[1], 0x3121);
    EXPECT_EQ(d[2], 0x0509);
    SimResults::encodeDate(2016, 7, 31, 0, 30, 0, d);
    EXPECT_EQ(d[1] & 0xFF, 0x12);
    SimResults::encodeDate(2016, 7, 31, 12, 30, 0, d);
    EXPECT_EQ(d[1] & 0xFF, 0x32);
}

// Layout 0 collected the way a poll does it: index block, one record, indices written back.
TEST(SimResults, Layout0RingReadThroughFrames) {
    ResultBench b;
    SimResults& res = b.res;
    ASSERT_TRUE(b.unit(4, {.layout = 0, .program = 5}));
    b.sim.start();

    EXPECT_EQ(b.readWords(4, 'R', 10, 1)[0], 10250);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(res.produceResult(4));
    auto block = b.readWords(4, 'D', 130, 14);
    EXPECT_EQ(block[0], 0);          // numerical read index
    EXPECT_EQ(block[3], 3);          // numerical write index
    EXPECT_EQ(block[4], 0);          // no waves: wave write index stays
    EXPECT_EQ(block[7], 0);          // error code
    EXPECT_EQ(block[9] >> 8, 0x40);  // standby

    const auto log = res.log(4);
    ASSERT_EQ(log.size(), 3u);
    for (int e = 0; e < 3; ++e) {
        // Records follow each other every 80 words, so entry 2 starts at R50160.
        auto rec = b.readWords(4, 'R', 50000 + 80 * uint32_t(e), 80);
        EXPECT_EQ(rec, log[size_t(e)].numerical);
        EXPECT_EQ(rec[0], (4 << 8) | 5);
        EXPECT_EQ(rec[37], e + 1);
        EXPECT_EQ(get32(rec, 2), log[size_t(e)].torque100);
        EXPECT_EQ(rec[41] >> 8, log[size_t(e)].judgement);
        EXPECT_EQ(log[size_t(e)].numericalEntry, e);
    }
    EXPECT_EQ(res.unread(4), 3);
    // Sets the numerical read index to 1, leaves the wave read index at 0 and raises the update
    // flag in D132, which the unit clears again. 3 results less 1 read leaves 2.
    b.writeWords(4, 'D', 130, {1, 0, 1});
    EXPECT_EQ(res.unread(4), 2);
    EXPECT_EQ(b.sim.unit(4)->read('D', 132), 0);  // the unit took the update
}

TEST(SimResults, RingHoldsEntriesUntilReadIndexPassesAndWraps) {
    for (int layout : {0, 1}) {
        SCOPED_TRACE(layout);
        ResultBench b;
        SimResults& res = b.res;
        ASSERT_TRUE(b.unit(1, {.layout = layout, .numericalEntries = 5}));
        b.sim.start();
        // Five entries hold only four results. With read at 0 and write at 4, one more step would
        // make the indices equal, which stands for an empty ring.
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(res.produceResult(1));
        EXPECT_FALSE(res.produceResult(1));  // full: write + 1 == read
        EXPECT_EQ(res.overruns(1), 1u);
        EXPECT_EQ(res.produced(1), 4u);
        const uint32_t readIdx = layout == 0 ? 130 : 47211;
        const char area = layout == 0 ? 'D' : 'R';
        // Read index 2 frees entries 0 and 1. Two more results fit, in entries 4 and 0, and bring
        // the write index to 1, again one short of the read index.
        b.writeWords(1, area, readIdx, {2});
        ASSERT_TRUE(res.produceResult(1));  // entry 4
        ASSERT_TRUE(res.produceResult(1));  // entry 0: wrapped
        EXPECT_FALSE(res.produceResult(1));
        const auto log = res.log(1);
        ASSERT_EQ(log.size(), 6u);
        EXPECT_EQ(log[4].numericalEntry, 4);
        EXPECT_EQ(log[5].numericalEntry, 0);
        const int words = layout == 0 ? 80 : 54;
        EXPECT_EQ(b.readWords(1, 'R', 50000, words), log[5].numerical);
        EXPECT_EQ(b.readWords(1, 'R', 50000 + 4 * uint32_t(words), words), log[4].numerical);
        const uint32_t writeIdx = layout == 0 ? 133 : 47210;
        EXPECT_EQ(b.readWords(1, area, writeIdx, 1)[0], 1);
        // Write 1 and read 2 in a ring of 5 give (1 - 2 + 5) % 5 = 4 unread.
        EXPECT_EQ(res.unread(1), 4);
    }
}

TEST(SimResults, Layout1WaveRecordCarriesNumericalPartAndSamples) {
    ResultBench b;
    SimResults& res = b.res;
    ASSERT_TRUE(b.unit(2, {.layout = 1, .waves = true, .minSamples = 1, .maxSamples = 1000}));
    b.sim.start();
    EXPECT_EQ(SimResults::layoutFromVersion(int16_t(b.readWords(2, 'R', 10, 1)[0])), 1);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(res.produceResult(2));
    auto idx = b.readWords(2, 'R', 47210, 6);
    EXPECT_EQ(idx[0], 3);
    EXPECT_EQ(idx[1], 0);
    EXPECT_EQ(idx[3], 3);
    EXPECT_EQ(idx[4], 0);
    const auto log = res.log(2);
    for (int e = 0; e < 3; ++e) {
        const auto& r = log[size_t(e)];
        EXPECT_EQ(r.waveEntry, e);
        auto w = b.readWords(2, 'R', 266000 + 8130 * uint32_t(e), 8130);
        ASSERT_EQ(w.size(), 8130u);
        EXPECT_EQ(std::vector<uint16_t>(w.begin(), w.begin() + 54), r.numerical);
        EXPECT_EQ(w[45] >> 8, r.judgement);
        EXPECT_EQ(w[111], 2);  // sampling interval
        EXPECT_EQ(w[114], r.samples);
        EXPECT_GE(r.samples, 1);
        EXPECT_LE(r.samples, 1000);
        const size_t last = size_t(r.samples - 1);
        // Torque samples start at word 130 and angles at word 2130, two words each, which leaves
        // room for exactly 1000 torque samples.
        EXPECT_EQ(get32(w, 130 + 2 * last), r.torque100);       // torque ends at final
        EXPECT_NEAR(get32(w, 2130 + 2 * last), r.angle100, 1);  // angle ends at final
        // With 1000 samples the next pair would already be the first angle, so the check for 0
        // holds only for fewer.
        if (r.samples < 1000) {
            EXPECT_EQ(get32(w, 130 + 2 * size_t(r.samples)), 0);
        }
    }
}

TEST(SimResults, WaveRingFullHoldsResultsBack) {
    ResultBench b;
    SimResults& res = b.res;
    ASSERT_TRUE(b.unit(1, {.waves = true, .minSamples = 10, .maxSamples = 10}));
    int made = 0;
    while (res.produceResult(1)) ++made;
    // The wave ring keeps one entry free as well, so 24 results fill a ring of 25.
    EXPECT_EQ(made, 24);
    // The program passes over one wave and one numerical entry together.
    b.sim.unit(1)->writeBlock('D', 130, std::vector<uint16_t>{1, 1, 1});
    EXPECT_TRUE(res.produceResult(1));
    EXPECT_EQ(res.log(1).back().waveEntry, 24);
    EXPECT_EQ(res.log(1).back().numericalEntry, 24);
}

TEST(SimResults, LayoutFollowsTheVersionWord) {
    ResultBench b;
    SimResults& res = b.res;
    ASSERT_TRUE(b.unit(1, {.layout = 1}));
    // The layout is taken from R10 when a result is made and is not fixed by attach: 10234 means
    // layout 0, so the result has 80 words, advances D133 and leaves R47210 at 0.
    b.sim.unit(1)->write('R', 10, 10234);
    ASSERT_TRUE(res.produceResult(1));
    EXPECT_EQ(res.log(1)[0].layout, 0);
    EXPECT_EQ(res.log(1)[0].numerical.size(), 80u);
    EXPECT_EQ(b.sim.unit(1)->read('D', 133), 1);
    EXPECT_EQ(b.sim.unit(1)->read('R', 47210), 0);
}

TEST(SimResults, InputBitsStartARunWhoseResultEntersTheRing) {
    ResultBench b;
    SimResults& res = b.res;
    ASSERT_TRUE(b.unit(3, {.layout = 1, .runMs = 300}));
    b.sim.start();
    b.writeWords(3, 'C', 118, {0, 7 * 4 + 2});  // PC I/O mode is off: ignored
    EXPECT_FALSE(res.running(3));
    b.writeWords(3, 'D', 0, {1});
    // The word carries the program from bit 2 up and the start in bit 1: 7 * 4 + 2 = 30. The same
    // word that was ignored before works now that D0 is 1.
    b.writeWords(3, 'C', 118, {0, 7 * 4 + 2});
    EXPECT_TRUE(res.running(3));
    EXPECT_EQ(b.readWords(3, 'D', 1, 1)[0] & 0x8000, 0x8000);
    // Switching the mode off does not end the run; its result still comes in.
    b.writeWords(3, 'D', 0, {0});
    ASSERT_TRUE(waitFor([&] { return res.produced(3) == 1 && !res.running(3); }));
    const auto r = res.log(3)[0];
    EXPECT_EQ(r.program, 7);
    auto run = b.readWords(3, 'D', 0, 12);
    EXPECT_EQ(run[1], 0x4000);                             // standby again
    EXPECT_EQ(run[8], r.judgement == 0x01 ? 0x01 : 0x08);  // NG falls under the mask 0x18
    EXPECT_EQ(run[10], 7);                                 // layout 1: program of the last run
    // The run's trace: step 1 on to step 2 by its angle, step 2 ends the program on torque.
    const auto trace = b.readWords(3, 'D', 8702, 8);
    EXPECT_EQ(trace[0], 0x0201);
    EXPECT_EQ(trace[1], 0x0004);
    EXPECT_EQ(trace[4], 0x0002);
    EXPECT_EQ(trace[5], 0x8002);
    EXPECT_EQ(get32(trace, 6), r.torque100);

    // Emergency stop ends a run without a result.
    b.writeWords(3, 'D', 0, {1});
    b.writeWords(3, 'C', 118, {0, 2 * 4 + 2});
    EXPECT_TRUE(res.running(3));
    // Bit 7 (128) is the emergency stop. The produced count stays at 1, left from the first run.
    b.writeWords(3, 'C', 118, {0, 128});
    EXPECT_FALSE(res.running(3));
    EXPECT_EQ(res.produced(3), 1u);
}

TEST(SimResults, BroadcastRunBlockStartsEachUnitWithItsOwnWord) {
    ResultBench b;
    SimResults& res = b.res;
    ASSERT_TRUE(b.sim.addUnit(1, 0));
    ASSERT_TRUE(b.sim.addUnit(2, 1));
    ASSERT_TRUE(b.sim.addUnit(3, 0));
    res.attachAll({.runMs = 10});
    b.sim.start();
    std::vector<uint16_t> block(34, 0);
    // Each unit looks at the word at its number minus 1. The word of unit 3, block[2], stays 0, so
    // that unit makes no result.
    block[0] = 3 * 4 + 2;  // unit 1: program 3
    block[1] = 9 * 4 + 2;  // unit 2: program 9
    block[33] = 1;         // unit 3: nothing
    for (int i = 0; i < 3; ++i) b.broadcast('D', 0, {1});
    for (int i = 0; i < 3; ++i) b.broadcast('D', 18, block);
    ASSERT_TRUE(waitFor([&] { return res.produced(1) == 1 && res.produced(2) == 1; }));
    EXPECT_EQ(res.log(1)[0].program, 3);
    EXPECT_EQ(res.log(2)[0].program, 9);
    EXPECT_EQ(res.produced(3), 0u);
}

TEST(SimResults, AlarmAndBatteryShowInBothLayoutsAndResetCommandClearsThem) {
    ResultBench b;
    SimResults& res = b.res;
    ASSERT_TRUE(b.unit(6));
    b.sim.start();
    res.setAlarm(6, 38, 77);
    res.setBattery(6, true);
    auto status = b.readWords(6, 'D', 1, 12);
    EXPECT_EQ(status[1], 38);   // D000002
    EXPECT_EQ(status[11], 99);  // D000012
    // This block starts at D130, so words 7 and 10 are D137 and D140, the ones read again after
    // the resets.
    auto block = b.readWords(6, 'D', 130, 14);
    EXPECT_EQ(block[7], 38);
    EXPECT_EQ(block[8], 77);
    EXPECT_EQ(block[10] & 0xFF, 99);
    EXPECT_EQ(b.readWords(6, 'C', 760, 1)[0], 77);

    b.writeWords(6, 'C', 17, {2});  // error reset
    EXPECT_EQ(b.readWords(6, 'D', 2, 1)[0], 0);
    EXPECT_EQ(b.readWords(6, 'D', 137, 1)[0], 0);
    EXPECT_EQ(b.readWords(6, 'D', 12, 1)[0], 99);  // battery stays
    // The unit sets the command word back to 0 once it has carried the command out.
    EXPECT_EQ(b.readWords(6, 'C', 17, 1)[0], 0);
    b.writeWords(6, 'C', 17, {1});  // battery reset
    EXPECT_EQ(b.readWords(6, 'D', 12, 1)[0], 0);
    EXPECT_EQ(b.readWords(6, 'D', 140, 1)[0] & 0xFF, 0);
}

TEST(SimResults, RateProducesResultsOnItsOwn) {
    ResultBench b;
    SimResults& res = b.res;
    ASSERT_TRUE(b.unit(1, {.ratePerSecond = 500}));
    b.sim.start();
    ASSERT_TRUE(waitFor([&] { return res.produced(1) >= 20; }));
    res.setRate(1, 0);
    const auto log = res.log(1);
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].index, i + 1);
        // Nothing moves the read index in this test, so the ring cannot wrap and results sit in
        // the order they were made.
        EXPECT_EQ(log[i].numericalEntry, int(i));
    }
    int ng = 0;
    for (auto& r : log) ng += r.judgement == 0x02;
    EXPECT_LT(ng, int(log.size()));
}

}  // namespace

TEST(SimResults, NgResultsWithWavesEnterTheNgRingInBothLayouts) {
    for (int layout : {0, 1}) {
        ResultBench b;
        SimResults& res = b.res;
        ASSERT_TRUE(b.unit(1, {.layout = layout,
                               .waves = true,
                               .minSamples = 8,
                               .maxSamples = 8,
                               .overwrite = true}));
        b.sim.start();
        const uint32_t words = layout == 0 ? 8140 : 8130;
        ASSERT_TRUE(res.produceResult(1, 0, 1));  // OK: not in the NG ring
        for (int i = 0; i < 7; ++i) ASSERT_TRUE(res.produceResult(1, 0, 2));
        EXPECT_EQ(b.readWords(1, 'R', 47193, 3), (std::vector<uint16_t>{7, 0, 0}));
        // Log item 0 is the OK result, so the first NG result is item 1.
        const auto first = res.log(1)[1];
        auto w = b.readWords(1, 'R', 544200, int(first.numerical.size()));
        EXPECT_EQ(w, first.numerical) << layout;
        // 7 + 9 = 16 NG results go round a ring of 15: the last one replaces the first in entry 0,
        // and the write index ends at 1.
        for (int i = 0; i < 9; ++i) ASSERT_TRUE(res.produceResult(1, 0, 2));
        EXPECT_EQ(b.readWords(1, 'R', 47193, 3), (std::vector<uint16_t>{1, 0, 1}));
        const auto last = res.log(1).back();
        w = b.readWords(1, 'R', 544200, int(last.numerical.size()));
        EXPECT_EQ(w, last.numerical) << layout;
        EXPECT_EQ(b.readWords(1, 'R', 544200 + words + (layout == 0 ? 124 : 114), 1)[0], 8u);
    }
}

TEST(SimResults, RunScriptsDecideJudgementLengthAndAlarmOfTheNextRuns) {
    ResultBench b;
    SimResults& res = b.res;
    ASSERT_TRUE(b.unit(2, {.ngPercent = 0, .runMs = 20}));
    SimRunScript ng;
    ng.judgement = 2;
    ng.runMs = 250;
    SimRunScript alarm;
    alarm.alarmCode = 0x12AB;
    // Scripts are used up one per run, in the order given: the first run ends NG after 250 ms in
    // place of the configured 20, the second ends in the alarm. With ngPercent at 0 the NG can
    // come only from the script.
    res.scriptRun(2, ng);
    res.scriptRun(2, alarm);
    b.sim.start();
    // Switches PC I/O mode on, sends the start word and switches the mode off again. As writeWords
    // waits for each answer, the run has begun on return and running() can be polled for its end.
    auto start = [&](int program) {
        b.writeWords(2, 'D', 0, {1});
        b.writeWords(2, 'C', 118, {0, uint16_t(program * 4 + 2)});
        b.writeWords(2, 'D', 0, {0});
    };
    const auto t0 = std::chrono::steady_clock::now();
    start(4);
    ASSERT_TRUE(waitFor([&] { return !res.running(2); }));
    // The limit sits 10 ms below the scripted 250 ms but far above the configured 20 ms, so it
    // still tells the two apart.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(240));
    EXPECT_EQ(res.log(2).back().judgement, 0x02);
    EXPECT_EQ(b.readWords(2, 'D', 8, 1)[0] & 0x18, 0x08);
    EXPECT_EQ(res.runsStarted(2), 1);

    start(4);  // ends in the alarm, without a result
    ASSERT_TRUE(waitFor([&] { return !res.running(2); }));
    EXPECT_EQ(b.readWords(2, 'D', 2, 1)[0], 0x12AB);
    EXPECT_EQ(res.produced(2), 1u);

    // A set trace replaces the made one at once and after the next runs.
    std::vector<uint16_t> trace(128, 0);
    trace[0] = 0x0503;
    trace[1] = 0x0002;
    trace[3] = 0x04D2;
    res.setTrace(2, trace);
    EXPECT_EQ(b.readWords(2, 'D', 8702, 4), (std::vector<uint16_t>{0x0503, 0x0002, 0, 0x04D2}));
}
