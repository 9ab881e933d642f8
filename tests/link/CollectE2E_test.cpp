// Collection end to end: simulated units on all four channels, the four receive threads and
// the result queue; every result a unit makes arrives exactly once, in order, with its wave.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "CollectRig.h"
#include "platform/IniFile.h"

namespace {

// Runs simulated units against the real receive threads and compares what leaves the result queue
// with the simulator's own log of produced results. E2E builds the units and starts one thread per
// channel; the threads poll the units and fill DataManager's queue, which the test empties through
// PopResult. Production has to be stopped before drain(), because it waits for the popped count to
// catch up with produced(). check() then compares unit by unit and position by position, so a
// lost, repeated or reordered result fails.
struct Collected {
    int index;
    int waveCount;
    float torque;
    float lastTorqueSample;
};

struct E2E {
    CollectRig r;
    int units;

    explicit E2E(int unitCount, double rate, int timeoutMs = 0) : units(unitCount) {
        if (timeoutMs > 0) {
            // A shorter reply time-out keeps lost datagrams cheap on loopback.
            IniFile ini(home::file("Ostelin.zin"));
            // Must be written before the new TWinComms is constructed. Replacing the rig's object
            // is possible here because its sockets are opened only later, in start().
            ini.writeInteger("TWinComms", "Timeout", timeoutMs);
            delete WinComms;
            WinComms = new TWinComms();
        }
        for (int u = 1; u <= units; ++u) {
            // Units go round the channels, and channels 0 and 1 use layout 0, the others layout 1.
            // Unit 7 gets channel 6 % 4 = 2, layout 1 and waves 7 % 3 = 1.
            const int channel = (u - 1) % 4;
            const int layout = channel < 2 ? 0 : 1;
            const int waves = u % 3;  // 0 numerical only (waves passed over), 1 two, 2 four
            EXPECT_TRUE(r.addUnit(u, channel, layout, waves, true, rate, 20, 400));
        }
    }

    bool start() {
        if (!r.start()) return false;
        for (int c = 0; c < 4; ++c) {
            // The threads belong to CollectRig, whose destructor deletes them before the queue and
            // the command layer, also when a failed Prepare leaves this loop early.
            ReceiveThread[c] = new TReceiveThread(c);
            if (!ReceiveThread[c]->Prepare(true)) return false;
        }
        return true;
    }

    size_t produced() const {
        size_t n = 0;
        for (int u = 1; u <= units; ++u) n += r.results.produced(u);
        return n;
    }

    // Pops until every produced result has arrived and the units hold nothing unread, or the
    // time is up.
    std::map<int, std::vector<Collected>> drain(int maxMs, size_t received = 0) {
        // `received` is the number of results popped before this call, since produced() counts
        // from the beginning. With 288 produced and 280 already popped, the wait ends after 8
        // more; passing 0 would use up the whole time.
        std::map<int, std::vector<Collected>> got;
        auto w = std::make_unique<ZEVWAVE>();
        // The popped count alone is not enough: a result can be in the queue while its write-back
        // failed, and the unit's read index then still has to move.
        auto unreadLeft = [&] {
            for (int u = 1; u <= units; ++u)
                if (r.results.unread(u) != 0) return true;
            return false;
        };
        waitUntil(
            [&] {
                // Each probe empties the queue, which makes room for the threads to fetch more.
                while (DataManager->PopResult(w.get())) {
                    const int n = w->sampleCount();
                    got[w->Nume.SpNo].push_back({w->Nume.Indx, w->Nume.WaveCnt, w->Nume.Values[0],
                                                 n > 0 ? w->Ch[0][n - 1] : 0.0f});
                    ++received;
                }
                // With >= a duplicate does not hang the wait; it shows up in check() as a wrong
                // list size. A time-out is not reported here either, but by the same comparison.
                return received >= produced() && !unreadLeft();
            },
            maxMs);
        return got;
    }

    void check(const std::map<int, std::vector<Collected>>& got) {
        for (int u = 1; u <= units; ++u) {
            const std::vector<SimProducedResult> log = r.results.log(u);
            auto it = got.find(u);
            // Stands in for a unit that delivered nothing, so that its size is compared as 0. It
            // must outlive the reference `mine`.
            const std::vector<Collected> none;
            const std::vector<Collected>& mine = it == got.end() ? none : it->second;
            ASSERT_EQ(mine.size(), log.size()) << "unit " << u;
            const bool waves = u % 3 != 0;
            for (size_t i = 0; i < log.size(); ++i) {
                EXPECT_EQ(mine[i].index, log[i].index) << "unit " << u << " #" << i;
                EXPECT_FLOAT_EQ(mine[i].torque, float(log[i].torque100 / 100.0));
                // Units with u % 3 == 0 record waves too, but their receive setting is off, so the
                // count must be 0.
                EXPECT_EQ(mine[i].waveCount, waves ? log[i].samples : 0) << "unit " << u;
                if (waves) {
                    // The last torque sample equals the numerical torque, which ties the wave to
                    // the result it arrived with.
                    EXPECT_FLOAT_EQ(mine[i].lastTorqueSample, mine[i].torque);
                }
            }
        }
    }
};

}  // namespace

TEST(CollectE2E, ThirtyTwoUnitsEveryResultExactlyOnce) {
    E2E e(32, 3.0);
    ASSERT_TRUE(e.start());
    std::map<int, std::vector<Collected>> got;
    // Collect while the units produce, then let them stop and collect the rest.
    auto w = std::make_unique<ZEVWAVE>();
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    std::map<int, std::vector<Collected>> early;
    size_t received = 0;
    while (std::chrono::steady_clock::now() < until) {
        while (DataManager->PopResult(w.get())) {
            const int n = w->sampleCount();
            early[w->Nume.SpNo].push_back(
                {w->Nume.Indx, w->Nume.WaveCnt, w->Nume.Values[0], n > 0 ? w->Ch[0][n - 1] : 0});
            ++received;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // From here produced() stands still, so drain() has a fixed number to reach.
    for (int u = 1; u <= 32; ++u) e.r.results.setRate(u, 0);
    got = e.drain(30000, received);
    // The early results must stay in front: check() compares by position.
    for (auto& [unit, list] : got) early[unit].insert(early[unit].end(), list.begin(), list.end());
    // 32 units at 3 per second for 3 seconds make about 288. The lower bound keeps the test from
    // passing on next to nothing.
    EXPECT_GT(e.produced(), 150u);
    e.check(early);
    for (int u = 1; u <= 32; ++u) EXPECT_EQ(e.r.results.overruns(u), 0u);
}

TEST(CollectE2E, ExactlyOnceDespiteLostAndCorruptedDatagrams) {
    E2E e(32, 1.0, 20);
    SimFaults f;
    f.drop.percent = 5;
    f.dropReply.percent = 5;
    f.badChecksum.percent = 2;
    f.wrongSequence.percent = 1;
    // Set before start(), so the layout check and the index synchronisation run under faults as
    // well.
    e.r.sim.setFaultsAll(f);
    ASSERT_TRUE(e.start());
    std::this_thread::sleep_for(std::chrono::seconds(3));
    for (int u = 1; u <= 32; ++u) e.r.results.setRate(u, 0);
    auto got = e.drain(60000);
    EXPECT_GT(e.produced(), 50u);
    EXPECT_GT(e.r.sim.totalCounters().faults, 100u);
    e.check(got);
}

TEST(CollectE2E, FullQueueLeavesResultsInTheUnits) {
    // Rate 0: results come only from produceResult. 20 per unit fit into the wave ring of 25
    // entries.
    E2E e(12, 0);
    ASSERT_TRUE(e.start());
    // 12 x 20 results, nobody popping: the queue fills, the rest waits in the units.
    for (int i = 0; i < 20; ++i)
        for (int u = 1; u <= 12; ++u) ASSERT_TRUE(e.r.results.produceResult(u));
    ASSERT_TRUE(
        waitUntil([] { return DataManager->PendingCount() == TDataManager::Capacity; }, 30000));
    // Gives the threads time to poll on against the full queue before the counts are compared.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(DataManager->PendingCount(), TDataManager::Capacity);
    int unread = 0;
    for (int u = 1; u <= 12; ++u) unread += e.r.results.unread(u);
    // Each of the 12 x 20 = 240 results is either queued or unread. A thread that moved a read
    // index without queueing the result would make this sum too small.
    EXPECT_EQ(unread, 240 - TDataManager::Capacity);
    auto got = e.drain(30000);
    e.check(got);
}

TEST(CollectE2E, UnitsNamingTheirWavesLateDeliverEveryResultOnce) {
    // Two units name each wave long after its numerical entry (the receive threads collect the
    // numerical part alone first), two a little after it.
    CollectRig r;
    const int delayMs[4] = {900, 900, 120, 120};
    for (int u = 1; u <= 4; ++u) {
        // Units 1 to 4 get layouts 1, 0, 1, 0 and wave settings 1, 2, 1, 2, so each delay meets
        // both layouts.
        const int channel = u - 1, layout = u % 2, waves = u <= 2 ? u : u - 2;
        ASSERT_TRUE(r.addUnit(u, channel, layout, waves, true, 0, 20, 200, delayMs[u - 1]));
    }
    ASSERT_TRUE(r.start());
    for (int c = 0; c < 4; ++c) {
        ReceiveThread[c] = new TReceiveThread(c);
        ASSERT_TRUE(ReceiveThread[c]->Prepare(true));
    }
    for (int i = 0; i < 5; ++i) {
        for (int u = 1; u <= 4; ++u) ASSERT_TRUE(r.results.produceResult(u));
        // 1000 ms outlasts the longest delay, so the wave is named before the next result; 100 ms
        // is shorter than either delay, so the next result comes while a wave is outstanding.
        std::this_thread::sleep_for(std::chrono::milliseconds(i % 2 == 0 ? 1000 : 100));
    }
    std::map<int, std::vector<Collected>> got;
    auto w = std::make_unique<ZEVWAVE>();
    // Until every numerical and every wave entry has been passed by the read indices.
    auto settled = [&] {
        while (DataManager->PopResult(w.get())) {
            const int n = w->sampleCount();
            got[w->Nume.SpNo].push_back(
                {w->Nume.Indx, w->Nume.WaveCnt, w->Nume.Values[0], n > 0 ? w->Ch[0][n - 1] : 0.0f});
        }
        for (int u = 1; u <= 4; ++u) {
            SimUnit* s = r.sim.unit(u);
            // Even units have layout 0 and odd ones layout 1, hence the two index words. The index
            // wraps at 25 entries; after 5 results it must be 5.
            const uint16_t waveRead = u % 2 == 0 ? s->read('D', 131) : s->read('R', 47214);
            if (r.results.unread(u) != 0 || waveRead != r.results.produced(u) % 25) return false;
        }
        return true;
    };
    ASSERT_TRUE(waitUntil(settled, 30000));
    for (int c = 0; c < 4; ++c) ASSERT_TRUE(ReceiveThread[c]->Stop());
    // Called for its popping only: a result queued after the last probe's pop is still fetched,
    // and with the threads stopped no more can follow.
    settled();
    int alone = 0;
    for (int u = 1; u <= 4; ++u) {
        const std::vector<SimProducedResult> log = r.results.log(u);
        const std::vector<Collected>& mine = got[u];
        ASSERT_EQ(mine.size(), log.size()) << "unit " << u;
        for (size_t i = 0; i < log.size(); ++i) {
            EXPECT_EQ(mine[i].index, log[i].index) << "unit " << u << " #" << i;
            EXPECT_FLOAT_EQ(mine[i].torque, float(log[i].torque100 / 100.0));
            // With its wave, or alone when the wave came too late.
            if (mine[i].waveCount == 0)
                ++alone;
            else
                EXPECT_EQ(mine[i].waveCount, log[i].samples) << "unit " << u << " #" << i;
        }
    }
    // How many waves come too late depends on timing, so the number is printed and not checked.
    std::printf("results delivered without their late wave: %d of 20\n", alone);
}
