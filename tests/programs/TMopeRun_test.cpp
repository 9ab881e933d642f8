#include "programs/TMopeRun.h"

#include <gtest/gtest.h>

#include "TestRunRig.h"

namespace {

std::string programs_[8], intervals_[8];

void grid(std::initializer_list<const char*> programs, std::initializer_list<const char*> ivs) {
    for (auto& s : programs_) s.clear();
    for (auto& s : intervals_) s = "0";
    int i = 0;
    for (const char* p : programs) programs_[i++] = p;
    i = 0;
    for (const char* v : ivs) intervals_[i++] = v;
}

// Ticks every 20 ms while the run wants its timer, at most limitMs.
int runTicks(TMopeRun& run, int unit, int limitMs) {
    int ticks = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < end) {
        ++ticks;
        if (!run.Tick(unit)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ticks;
}

int32_t join(const std::vector<uint16_t>& w) {
    return int32_t((uint32_t(w[0]) << 16) | w[1]);
}

}  // namespace

TEST(TMopeRun, TwoStepsTwoCyclesOnASimulatedUnit) {
    TestRunRig r(1, 150);
    TMopeRun run;
    grid({"3", "5"}, {"1", "0"});
    ASSERT_TRUE(run.Build(programs_, intervals_, "2"));
    run.Begin();
    runTicks(run, 1, 8000);
    EXPECT_EQ(run.StatusText, TMopeRun::TextEmpty);
    EXPECT_EQ(run.Cnt, "2");
    EXPECT_EQ(run.PNo, "05");

    // Every start: D000000 = 1, then C000118 = program x 4 + 2, then D000000 = 0.
    std::vector<int32_t> inputs;
    std::vector<std::chrono::steady_clock::time_point> times;
    int mode = 0;
    for (const WrittenWords& w : r.written(1)) {
        if (w.area == 'D' && w.word == 0) mode = w.values[0];
        if (w.area == 'C' && w.word == 118) {
            EXPECT_EQ(mode, 1);
            inputs.push_back(join(w.values));
            times.push_back(w.at);
        }
    }
    EXPECT_EQ(mode, 0);
    ASSERT_EQ(inputs, (std::vector<int32_t>{14, 22, 14, 22}));
    // Program 3's run (150 ms) and its interval of 1 s lie between its start and 5's.
    for (size_t k : {size_t(0), size_t(2)})
        EXPECT_GE(times[k + 1] - times[k], std::chrono::milliseconds(1150));
    EXPECT_LT(times[2] - times[1], std::chrono::milliseconds(1000));  // interval 0
}

TEST(TMopeRun, UnansweredTicksAlarmAndNgStop) {
    TestRunRig r(1, 100);
    TMopeRun run;
    int alarms = 0;
    run.PlayAlarmSound = [&] { ++alarms; };
    grid({"2"}, {"0"});
    ASSERT_TRUE(run.Build(programs_, intervals_, "5"));
    run.Begin();

    // No answer: three ticks are tolerated, an answer between resets, the fourth in a row
    // stops the run with "Error".
    SimFaults drop;
    drop.drop.percent = 100;
    r.sim.setFaults(1, drop);
    r.wc->RetryCount = 0;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(run.Tick(1));
    r.sim.clearFaultsAll();
    EXPECT_TRUE(run.Tick(1));  // answered: the first start
    EXPECT_EQ(run.NoAnswer, 0);
    r.sim.setFaults(1, drop);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(run.Tick(1));
    EXPECT_FALSE(run.Tick(1));
    EXPECT_EQ(run.StatusText, TMopeRun::TextError);
    r.sim.clearFaultsAll();

    // An alarm: the sound dialog, then the alarm text with its code; nothing more is started.
    SimRunScript alarm;
    alarm.alarmCode = 0x12AB;
    r.results->scriptRun(1, alarm);
    ASSERT_TRUE(run.Build(programs_, intervals_, "5"));
    run.Begin();
    const int before = r.results->runsStarted(1);
    runTicks(run, 1, 3000);
    EXPECT_EQ(alarms, 1);
    EXPECT_EQ(run.StatusText, TMopeRun::TextAlarm);
    EXPECT_EQ(run.AlarmCode, 0x12AB);
    EXPECT_EQ(r.results->runsStarted(1), before + 1);
    r.results->setAlarm(1, 0);

    // NG processing 1: an NG run stops the sequence, without a sound.
    SimRunScript ng;
    ng.judgement = 2;
    r.results->scriptRun(1, ng);
    run.Setting.NGProcessing = 1;
    ASSERT_TRUE(run.Build(programs_, intervals_, "5"));
    run.Begin();
    runTicks(run, 1, 3000);
    EXPECT_EQ(run.StatusText, TMopeRun::TextNgStop);
    EXPECT_EQ(run.Cnt, "1");
    EXPECT_EQ(alarms, 1);
}

TEST(TMopeRun, BuildRefusesAnEmptySequenceAndStopsAtTheFirstEmptyCell) {
    TMopeRun run;
    grid({"", "4"}, {"0", "0"});
    EXPECT_FALSE(run.Build(programs_, intervals_, "3"));
    grid({"0"}, {"0"});
    EXPECT_FALSE(run.Build(programs_, intervals_, "3"));
    grid({"7", "x", "9"}, {"2", "0", "0"});
    ASSERT_TRUE(run.Build(programs_, intervals_, ""));
    EXPECT_EQ(run.Seq.StepCount, 1);
    EXPECT_EQ(run.Seq.ProgramNo[0], 7);
    EXPECT_EQ(run.Seq.IntervalSec[0], 2);
    EXPECT_EQ(run.Seq.CyclesWanted, 0);
}

// A unit played by the test: a status script and an injected clock.
struct FakeUnit {
    int status = 0;
    int judgement = 1;
    uint64_t now = 0;
    std::vector<int> starts;
    int startResult = 0;
    TRunLink link() {
        TRunLink l;
        l.ReadRunStatus = [this](int, int& j) {
            j = judgement;
            return status;
        };
        l.StartProgram = [this](int, int p) {
            starts.push_back(p);
            return startResult;
        };
        l.Now = [this] { return now; };
        l.Sleep = [](int) {};
        return l;
    }
};

TEST(TMopeRun, DeadlineAcrossTheThirtyTwoBitEndWaitsTheWholeInterval) {
    FakeUnit u;
    TMopeRun run;
    run.Link = u.link();
    grid({"4"}, {"10"});
    ASSERT_TRUE(run.Build(programs_, intervals_, "0"));
    run.Begin();
    run.Seq.CyclesWanted = 2;
    u.now = (uint64_t(1) << 32) - 3000;  // the interval passes the 32-bit counter's end
    EXPECT_TRUE(run.Tick(1));            // start
    u.status = 1;
    EXPECT_TRUE(run.Tick(1));
    u.status = 0;
    EXPECT_TRUE(run.Tick(1));  // run ended: 10 s interval
    EXPECT_EQ(run.StatusText, TMopeRun::TextWaiting);
    for (uint64_t t : {uint64_t(100), uint64_t(3000), uint64_t(9999)}) {
        u.now = (uint64_t(1) << 32) - 3000 + t;
        EXPECT_TRUE(run.Tick(1));
        EXPECT_EQ(u.starts.size(), 1u) << t;
    }
    u.now = (uint64_t(1) << 32) - 3000 + 10000;
    EXPECT_TRUE(run.Tick(1));
    EXPECT_EQ(u.starts.size(), 2u);
}

TEST(TMopeRun, PauseActsAtAnIdleTickAndAFailedStartIsNotCounted) {
    FakeUnit u;
    TMopeRun run;
    run.Link = u.link();
    grid({"4", "6"}, {"0", "0"});
    ASSERT_TRUE(run.Build(programs_, intervals_, "3"));
    run.Begin();
    EXPECT_TRUE(run.Tick(1));
    u.status = 1;
    run.Pause = true;
    EXPECT_TRUE(run.Tick(1));  // running: Pause waits for the end of the run
    EXPECT_EQ(run.StatusText, TMopeRun::TextExecution);
    u.status = 0;
    EXPECT_FALSE(run.Tick(1));
    EXPECT_EQ(run.StatusText, TMopeRun::TextPause);
    EXPECT_EQ(run.Previous, 1);  // kept, so the release decides again
    run.Pause = false;
    EXPECT_TRUE(run.Tick(1));
    EXPECT_EQ(run.StatusText, TMopeRun::TextWaiting);

    u.startResult = 2;  // the next start is not acknowledged
    EXPECT_FALSE(run.Tick(1));
    EXPECT_EQ(run.StatusText, TMopeRun::TextError);
    EXPECT_EQ(run.Seq.NextStep, 1);
    EXPECT_EQ(run.Stp, "1");
    u.startResult = 0;
    EXPECT_TRUE(run.Tick(1));  // resumed: the same step
    EXPECT_EQ(u.starts, (std::vector<int>{4, 6, 6}));
    EXPECT_EQ(run.Stp, "2");

    // Stop request: the run ends at the next cycle boundary.
    run.StopRequest = true;
    u.status = 1;
    EXPECT_TRUE(run.Tick(1));
    u.status = 0;
    EXPECT_TRUE(run.Tick(1));  // 6 has ended: its interval first
    EXPECT_FALSE(run.Tick(1));
    EXPECT_EQ(run.StatusText, TMopeRun::TextEmpty);
    EXPECT_EQ(u.starts.size(), 3u);
}
