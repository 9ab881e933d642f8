// The Qt-free parts of the wave window's dialogs: the data select search walk, the Receive
// dialog's ring list and fetch against a simulated unit, and the print items and chart band.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "../results/ResultFactory.h"
#include "link/LinkTestRig.h"
#include "link/LinkUi.h"
#include "link/SpindleReceiveSetting.h"
#include "link/TWinComms.h"
#include "results/TDBModule.h"
#include "shell/TDBase.h"
#include "sim/SimResults.h"
#include "sim/UnitSimulator.h"
#include "support/TempHome.h"
#include "waves/WaveCondition.h"
#include "waves/WavePrintItems.h"
#include "waves/WaveReceive.h"
#include "waves/WaveSearch.h"

using testresults::at;

TEST(WaveSearch, ProgressStepIsOnePercentBetweenOneAndTen) {
    const std::pair<int, int> cases[] = {{1, 1}, {99, 1}, {250, 2}, {999, 9}, {5000, 10}};
    for (auto [n, step] : cases) EXPECT_EQ(WaveSearch::ProgressStep(n), step) << n;
    EXPECT_TRUE(WaveSearch::ProgressAt(4, 5));  // the last row always reports
    EXPECT_FALSE(WaveSearch::ProgressAt(3, 250));
}

TEST(WaveSearch, WalksInDateOrderAndStopsWhenAskedOrAtTheCount) {
    TempHome home;
    TDBModule db;
    const std::string file = home.file("2016-05-01-GX.mdb").string();
    // Stored out of time order; every third without a wave.
    for (int i : {5, 2, 8, 0, 7, 1, 3, 6, 4, 9, 10, 11}) {
        auto w = testresults::withWave(1 + i % 3, i, at(2016, 5, 1, 8, i, 0), i % 3 == 2 ? 0 : 5);
        ASSERT_TRUE(db.InsertResult(file, *w));
    }
    WaveCriteria c;
    const SqlStatement cond = WaveCondition::Build(c);
    WaveSearch s;
    int counted = -1, rows = 0, reports = 0;
    const int n = s.Run(
        db, file, cond, [&](int k) { counted = k; }, [&](int) { ++rows; },
        [&](int, int) {
            ++reports;
            return true;
        });
    EXPECT_EQ(counted, 8);
    EXPECT_EQ(n, 8);
    EXPECT_EQ(rows, 8);
    EXPECT_EQ(reports, 8);
    std::vector<int> order;
    for (const ZEVNUME& r : s.Hits) order.push_back(r.Indx);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 3, 4, 6, 7, 9, 10}));

    // Ended after the third row: the rows so far stay, the count stays whole.
    EXPECT_EQ(s.Run(db, file, cond, {}, {}, [](int i, int) { return i < 2; }), 3);
    EXPECT_EQ(s.Count, 8);

    // Rows added while the walk runs are not taken beyond the count.
    int added = 0;
    EXPECT_EQ(s.Run(db, file, cond, {}, {},
                    [&](int, int) {
                        auto w =
                            testresults::withWave(1, 100 + added, at(2016, 5, 1, 7, added, 0), 5);
                        ++added;
                        return db.InsertResult(file, *w);
                    }),
              8);
    EXPECT_EQ(db.CountRows(file, cond), 16);

    // A file that cannot be queried, and a condition that selects nothing.
    EXPECT_EQ(
        s.Run(db, home.file("missing.mdb").string(), cond, [&](int k) { counted = k; }, {}, {}), 0);
    EXPECT_EQ(counted, 0);
    c.ChkSno = true;  // "Select" with no unit flag
    EXPECT_EQ(s.Run(db, file, WaveCondition::Build(c), {}, {}, {}), 0);
}

namespace {

// A unit on a private loopback network whose results (all with waves) go into both rings.
struct RingRig {
    LinkRig rig;
    ScopedDBase base;
    UnitSimulator sim{rig.simBase(), rig.ports};
    SimResults results{sim};
    std::unique_ptr<TWinComms> wc;

    explicit RingRig(int layout) {
        EXPECT_TRUE(sim.addUnit(1, 0));
        SimResultConfig cfg;
        cfg.layout = layout;
        cfg.waves = true;
        cfg.overwrite = true;
        cfg.minSamples = cfg.maxSamples = 20;
        EXPECT_TRUE(results.attach(1, cfg));
        sim.start();
        DBase->SetReceiveValue(1, SpindleReceiveSetting::RingLayout, layout);
        IniFile(home::file("Ostelin.zin")).writeInteger("TWinComms", "Timeout", 40);
        wc = std::make_unique<TWinComms>();
        EXPECT_TRUE(wc->OpenSockets());
    }
    ~RingRig() {
        wc.reset();
        sim.stop();
    }
};

}  // namespace

TEST(WaveReceive, ListsTheNgRingAndFetchesTheTickedEntriesInRingOrder) {
    for (int layout : {0, 1}) {
        SCOPED_TRACE(layout);
        RingRig r(layout);
        TWinComms& wc = *r.wc;
        const int cap = WaveReceive::ListCapacity(wc);
        EXPECT_EQ(cap, 26);
        std::vector<ZEVWAVE> list(static_cast<size_t>(cap));
        // Seven NG results: the NG ring has not wrapped, seven rows.
        for (int i = 0; i < 7; ++i) ASSERT_TRUE(r.results.produceResult(1, 0, 2));
        ASSERT_TRUE(WaveReceive::List(wc, 1, 1, list.data(), cap, nullptr));
        EXPECT_EQ(WaveReceive::Rows(list.data(), cap).size(), 7u);
        EXPECT_EQ(list[0].HeaderWords[ZEVWAVE::SampleCountWord], 0);  // numerical parts only
        // Ten more: wrapped, fifteen rows.
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(r.results.produceResult(1, 0, 2));
        ASSERT_TRUE(WaveReceive::List(wc, 1, 1, list.data(), cap, nullptr));
        ASSERT_EQ(WaveReceive::Rows(list.data(), cap).size(), 15u);

        // Entries asked in any order come back whole, in ring order.
        std::vector<ZEVWAVE> out(30);
        out[5].Nume.SpNo = 9;
        ASSERT_EQ(
            WaveReceive::Fetch(wc, 1, 1, {9, 2, 4}, list.data(), cap, out.data(), 30, nullptr), 3);
        EXPECT_EQ(out[0].Nume.Indx, list[2].Nume.Indx);
        EXPECT_EQ(out[1].Nume.Indx, list[4].Nume.Indx);
        EXPECT_EQ(out[2].Nume.Indx, list[9].Nume.Indx);
        EXPECT_EQ(out[2].HeaderWords[ZEVWAVE::SampleCountWord], 20);
        EXPECT_EQ(out[5].Nume.SpNo, 0);
        // No more than n.
        EXPECT_EQ(WaveReceive::Fetch(wc, 1, 1, {1, 2, 3}, list.data(), cap, out.data(), 2, nullptr),
                  2);
        // A silent unit: -1 and nothing out.
        r.sim.stop();
        EXPECT_EQ(WaveReceive::Fetch(wc, 1, 1, {1}, list.data(), cap, out.data(), 30, nullptr), -1);
        EXPECT_EQ(out[0].Nume.SpNo, 0);
        EXPECT_FALSE(WaveReceive::List(wc, 1, 1, list.data(), cap, nullptr));
        EXPECT_TRUE(WaveReceive::Rows(list.data(), cap).empty());
    }
}

// The Receive dialog's reads: the list holds numerical parts only, the whole records of the
// ticked entries go straight to out in ring order; both agree with the buffer-per-entry reads.
TEST(WaveReceive, NumericalListAndDirectFetchAgreeWithTheWholeRecordReads) {
    RingRig r(0);
    TWinComms& wc = *r.wc;
    const int cap = WaveReceive::ListCapacity(wc);
    for (int i = 0; i < 17; ++i) ASSERT_TRUE(r.results.produceResult(1, 0, 2));
    std::vector<ZEVWAVE> whole(static_cast<size_t>(cap));
    ASSERT_TRUE(WaveReceive::List(wc, 1, 1, whole.data(), cap, nullptr));
    std::vector<ZEVNUME> list;
    ASSERT_TRUE(WaveReceive::List(wc, 1, 1, list, cap, nullptr));
    ASSERT_EQ(list.size(), size_t(cap));
    EXPECT_EQ(WaveReceive::Rows(list), WaveReceive::Rows(whole.data(), cap));
    for (int i : WaveReceive::Rows(list))
        EXPECT_EQ(list[size_t(i)].Indx, whole[size_t(i)].Nume.Indx);

    std::vector<ZEVWAVE> out(3);
    ASSERT_EQ(WaveReceive::Fetch(wc, 1, 1, {9, 2, 4}, cap, out.data(), 3, nullptr), 3);
    EXPECT_EQ(out[0].Nume.Indx, list[2].Indx);
    EXPECT_EQ(out[2].Nume.Indx, list[9].Indx);
    EXPECT_EQ(out[2].HeaderWords[ZEVWAVE::SampleCountWord], 20);
    EXPECT_EQ(WaveReceive::Fetch(wc, 1, 1, {1, 2, 3}, cap, out.data(), 2, nullptr), 2);
    r.sim.stop();
    EXPECT_EQ(WaveReceive::Fetch(wc, 1, 1, {1}, cap, out.data(), 3, nullptr), -1);
    EXPECT_EQ(out[0].Nume.SpNo, 0);
    EXPECT_FALSE(WaveReceive::List(wc, 1, 1, list, cap, nullptr));
    EXPECT_TRUE(WaveReceive::Rows(list).empty());
}

TEST(WaveReceive, SortsNumbersAsNumbersAndTextsAsTexts) {
    EXPECT_LT(WaveReceive::Compare(1, "9.00", "10.00"), 0);
    EXPECT_GT(WaveReceive::Compare(0, "9", "10"), 0);   // "SP-Pr" is a text
    EXPECT_EQ(WaveReceive::Compare(6, "abc", "0"), 0);  // no number counts 0
    EXPECT_TRUE(WaveReceive::TicksAll(3, 10));
    EXPECT_FALSE(WaveReceive::TicksAll(5, 10));
    EXPECT_FALSE(WaveReceive::TicksAll(0, 1));  // 1 / 2 is 0
}

TEST(WavePrintItems, ChosenItemsColumnsAndToggle) {
    int32_t flags[40] = {};
    for (int i : {0, 5, 12, 31, 35}) flags[i] = 1;
    EXPECT_EQ(WavePrintItems::Chosen(flags), (std::vector<int>{0, 5, 12, 31}));
    EXPECT_EQ(WavePrintItems::Columns(5), 8);
    EXPECT_EQ(WavePrintItems::Columns(13), 13);
    for (int i = 0; i < 20; ++i) flags[i] = 1;  // more than 13 handed in: capped
    EXPECT_EQ(WavePrintItems::Chosen(flags).size(), 13u);
    EXPECT_TRUE(WavePrintItems::Toggle(flags, 3));    // unticking always works
    EXPECT_FALSE(WavePrintItems::Toggle(flags, 25));  // still 20 ticked
    int32_t few[32] = {};
    for (int i = 0; i < 13; ++i) few[i] = 1;
    EXPECT_FALSE(WavePrintItems::Toggle(few, 20));
    EXPECT_TRUE(WavePrintItems::Toggle(few, 0));
    EXPECT_TRUE(WavePrintItems::Toggle(few, 20));
    EXPECT_EQ(few[20], 1);

    auto db = std::make_unique<TDBase>();  // too large for the stack
    auto w = testresults::withWave(3, 127, at(2016, 5, 1, 8, 0, 0), 42);
    w->Nume.PrNo = 4;
    EXPECT_EQ(WavePrintItems::Text(*db, 31, *w), "42");
    EXPECT_EQ(WavePrintItems::Text(*db, 5, *w), "03-04");
    EXPECT_EQ(WavePrintItems::Text(*db, 6, *w), "127");
    EXPECT_EQ(WavePrintItems::Text(*db, 0, *w), "");
    EXPECT_EQ(WavePrintItems::Mask(3), uint64_t(1) << 32);
}

TEST(WavePrintItems, ChartsStayInTheirBandWithTheirProportions) {
    const WavePrintItems::Rect band{100, 200, 4000, 3000};
    // One chart that fits: full width.
    auto one = WavePrintItems::ChartRects(band, {{800, 400}}, 50);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].w, 4000);
    EXPECT_EQ(one[0].h, 2000);
    // Four charts of 2:1 need 4 x 2000 + 150: scaled down alike.
    auto four =
        WavePrintItems::ChartRects(band, std::vector<WavePrintItems::Size>(4, {800, 400}), 50);
    ASSERT_EQ(four.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(double(four[i].w) / four[i].h, 2.0, 0.01);
        EXPECT_GE(four[i].y, band.y);
        EXPECT_LE(four[i].y + four[i].h, band.y + band.h);
        if (i) {
            EXPECT_GE(four[i].y, four[i - 1].y + four[i - 1].h + 49);
        }
    }
}
