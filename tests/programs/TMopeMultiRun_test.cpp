/*
 * Checks how one run table drives up to 31 units through two alternating phases, one for the first
 * programs and one for the second. Each test fills a Grid, turns it into the table with
 * BuildRunTable and then alternates PhaseStart and PhaseWatch, either through drive on simulated
 * units or by hand with replaced Link calls. PhaseStart comes before PhaseWatch, whose answer
 * decides whether another phase may follow.
 */
#include "programs/TMopeMultiRun.h"

#include <gtest/gtest.h>

#include "TestRunRig.h"

namespace {

// The text columns BuildRunTable takes, indexed from 0 while set takes the unit number from 1:
// unit 31 lands at index 30. Units that are not set keep empty texts.
struct Grid {
    std::string marks[31], first[31], second[31];
    void set(int unit, const char* mark, const char* p1, const char* p2) {
        marks[unit - 1] = mark;
        first[unit - 1] = p1;
        second[unit - 1] = p2;
    }
};

// Runs phases as the window's timers do (the watch every 40 ms); the phases started.
int drive(TMopeMultiRun& run, const std::string& pi, const std::string& si,
          const std::string& frequency) {
    int phases = 0;
    // Caps the phases at 20, so a run whose watch keeps answering NextPhase still returns a count.
    for (int guard = 0; guard < 20; ++guard) {
        int ms = 0;
        if (!run.PhaseStart(pi, si, ms)) break;
        ++phases;
        TMopeMultiRun::Watch w;
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            w = run.PhaseWatch(frequency);
        } while (w == TMopeMultiRun::Watch::Running);
        // Stop leaves before the interval: ms, set by PhaseStart, is the pause between this phase
        // and the next.
        if (w == TMopeMultiRun::Watch::Stop) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    return phases;
}

}  // namespace

TEST(TMopeMultiRun, OneCycleOfTwoUnitsBroadcastsBothPhasesAndStops) {
    TestRunRig r(2, 120);
    TMopeMultiRun run;
    Grid g;
    g.set(1, "1", "3", "4");
    g.set(2, "1", "3", "4");
    g.set(5, "0", "7", "7");  // not marked
    ASSERT_TRUE(run.BuildRunTable(g.marks, g.first, g.second));
    EXPECT_EQ(drive(run, "0", "0", "1"), 2);
    EXPECT_EQ(run.Table.ExecutedCount, 1);
    EXPECT_EQ(r.results->runsStarted(1), 2);
    EXPECT_EQ(r.results->runsStarted(2), 2);

    // What unit 1 was written, broadcasts only: per phase 3 x mode 1, 3 x block, 3 x mode 0.
    std::vector<std::string> seen;
    for (const WrittenWords& w : r.written(1)) {
        if (w.area == 'D' && w.word == 0) {
            seen.push_back("mode" + std::to_string(w.values[0]));
        } else if (w.area == 'D' && w.word == 18) {
            ASSERT_EQ(w.values.size(), 34u);
            EXPECT_EQ(w.values[0], w.values[1]);
            EXPECT_EQ(w.values[4], 0);
            EXPECT_EQ(w.values[32], 0);
            EXPECT_EQ(w.values[33], 1);
            seen.push_back("block" + std::to_string(w.values[0]));
        }
    }
    std::vector<std::string> phase = {"mode1", "mode1", "mode1"};
    std::vector<std::string> want;
    // The value is program x 4 + 2: program 3 gives 14 in the first phase and program 4 gives 18
    // in the second.
    for (const char* b : {"block14", "block18"}) {
        want.insert(want.end(), phase.begin(), phase.end());
        want.insert(want.end(), 3, b);
        want.insert(want.end(), 3, "mode0");
    }
    EXPECT_EQ(seen, want);
    EXPECT_TRUE(run.TakeUnanswered().empty());
}

TEST(TMopeMultiRun, SpindleStopDropsAnNgUnitAndFrequencyZeroEndsAfterOnePhase) {
    TestRunRig r(2, 80);
    SimRunScript ng;
    ng.judgement = 2;
    r.results->scriptRun(2, ng);
    TMopeMultiRun run;
    run.NGAlarmFlg = 1;
    Grid g;
    g.set(1, "1", "3", "4");
    g.set(2, "1", "3", "4");
    ASSERT_TRUE(run.BuildRunTable(g.marks, g.first, g.second));
    EXPECT_EQ(drive(run, "0", "0", "1"), 2);
    // Phase 1's block: unit 2 was dropped after its NG run.
    std::vector<uint16_t> last;
    for (const WrittenWords& w : r.written(1))
        if (w.area == 'D' && w.word == 18) last = w.values;
    ASSERT_EQ(last.size(), 34u);
    EXPECT_EQ(last[0], 18);
    EXPECT_EQ(last[1], 0);

    TMopeMultiRun once;
    ASSERT_TRUE(once.BuildRunTable(g.marks, g.first, g.second));
    EXPECT_EQ(drive(once, "0", "0", "0"), 1);
    EXPECT_EQ(once.Table.ExecutedCount, 0);
}

TEST(TMopeMultiRun, TableIntervalsAndUnanswered) {
    TMopeMultiRun run;
    Grid g;
    g.set(3, "1", "", "5");     // only a second program: makes no run
    g.set(31, "1", "40", "2");  // 40 would reach other bits: no program
    // Building fails while no marked unit has a usable first program, yet the table is still
    // filled, as the checks below read.
    EXPECT_FALSE(run.BuildRunTable(g.marks, g.first, g.second));
    EXPECT_EQ(run.Table.Program2[2], 5);
    EXPECT_EQ(run.Table.Program1[30], 0);
    EXPECT_TRUE(run.HasPrograms(1));
    EXPECT_FALSE(run.HasPrograms(0));

    g.set(4, "1", "9", "");
    ASSERT_TRUE(run.BuildRunTable(g.marks, g.first, g.second));
    std::vector<int> started;
    // Records the started units as numbers from 1; the first phase starts only unit 4, the sole
    // one with a usable first program.
    run.Link.StartPrograms = [&](const int programs[32], bool wait) {
        EXPECT_FALSE(wait);
        for (int i = 0; i < 32; ++i)
            if (programs[i]) started.push_back(i + 1);
        return true;
    };
    // Status 3 puts unit 4 on the unanswered list without holding up the phase; the others return
    // 0.
    run.Link.ReadRunStatus = [](int unit, int&) { return unit == 4 ? 3 : 0; };
    int ms = -1;
    ASSERT_TRUE(run.PhaseStart("0", "x", ms));
    EXPECT_EQ(ms, 100);  // "0" seconds: 100 ms
    EXPECT_EQ(started, std::vector<int>{4});
    EXPECT_EQ(run.PhaseWatch("2"), TMopeMultiRun::Watch::NextPhase);
    ASSERT_TRUE(run.PhaseStart("0", "x", ms));
    EXPECT_EQ(ms, 1000);  // not a number: 1 s
    EXPECT_EQ(run.Table.ExecutedCount, 1);
    EXPECT_EQ(run.PhaseWatch("2"), TMopeMultiRun::Watch::NextPhase);
    // Taking the list empties it, so the second call finds nothing.
    EXPECT_EQ(run.TakeUnanswered(), std::vector<int>{4});
    EXPECT_TRUE(run.TakeUnanswered().empty());

    // Stop request: honoured only after a second phase.
    run.StopRequest = true;
    ASSERT_TRUE(run.PhaseStart("0", "0", ms));
    EXPECT_EQ(run.PhaseWatch("9"), TMopeMultiRun::Watch::NextPhase);
    ASSERT_TRUE(run.PhaseStart("0", "0", ms));
    EXPECT_EQ(run.PhaseWatch("9"), TMopeMultiRun::Watch::Stop);

    int stopped[32] = {};
    // Emergency passes on the false returned here; unit 3 is flagged although it has only a second
    // program.
    run.Link.StopPrograms = [&](const int flags[32]) {
        std::copy(flags, flags + 32, stopped);
        return false;
    };
    EXPECT_FALSE(run.Emergency());
    EXPECT_NE(stopped[3], 0);
    EXPECT_NE(stopped[2], 0);
    EXPECT_EQ(stopped[0], 0);
}
