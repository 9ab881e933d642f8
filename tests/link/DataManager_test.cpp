// The result queue: save rules, capacity, reservations, and four producers with one consumer.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "LinkTestRig.h"
#include "RawRecordBuilder.h"
#include "link/TDataManager.h"
#include "shell/SpindleReceiveSetting.h"

namespace {

// Members are built top to bottom and destroyed in reverse, so the manager comes up after the home
// and the database and is gone before either of them. Keep this order when adding members.
struct QueueRig {
    TempHome home;
    ScopedDBase db;
    TDataManager dm;
};

// A raw numerical result of a unit with a running index and a judgement byte.
std::vector<short> result(int unit, int index, int tjud = 0x01, int program = 5) {
    rawbuild::Fields f;
    f.unit = unit;
    f.program = program;
    // The index is stored as 16 bits, so a value above 65535 would wrap. The tests here stay far
    // below that, which lets them compare the index directly.
    f.index = uint16_t(index);
    f.tjud = tjud;
    return rawbuild::numerical(f, 0, 8140);
}

// Like result(), but with four sampled channels. The number of samples is what the tests read back
// later, to tell whether a queued result kept its wave.
std::vector<short> waveResult(int unit, int index, int tjud, int program, int samples) {
    rawbuild::Fields f;
    f.unit = unit;
    f.program = program;
    f.index = uint16_t(index);
    f.tjud = tjud;
    const int32_t base[4] = {100, 200, 300, 400};
    return rawbuild::wave(f, 0, samples, base, 1, 2);
}

// Writes only the listed elements. Anything else set earlier for the unit stays in force, so a
// test that reuses a unit must list every element it depends on.
void setReceive(int unit, std::initializer_list<std::pair<int, int>> values) {
    for (auto [element, value] : values) DBase->SetReceiveValue(unit, element, value);
}

}  // namespace

// CheckSaveRules answers with a bit sum: 1 keeps the numerical part, 2 keeps the wave, 3 both, 0
// neither. The two parts are judged separately, so an NG result under "OK only" can still keep its
// wave and give 2.
TEST(DataManager, SaveRules) {
    using S = SpindleReceiveSetting;
    struct Case {
        const char* name;
        // The judge settings read 0 for all results, 1 for OK only and 2 for NG only. For the wave
        // setting both 1 and 2 keep waves. The program filter restricts waves alone: with program
        // 5 not selected the answer falls from 3 to 1, not to 0.
        int numerical, numJudge, wave, waveJudge, programFilter, selected5;
        // Of the values used, just 0x01 counts as OK. 0x02, 0x80 and even 0x00 are treated as NG.
        int tjud;
        int bits;
    } cases[] = {
        {"all numerical, OK", 1, 0, 0, 0, 0, 0, 0x01, 1},
        {"OK only, NG result, no waves", 1, 1, 0, 0, 0, 0, 0x02, 0},
        {"OK only, NG result, waves for all", 1, 1, 2, 0, 0, 0, 0x02, 2},
        {"NG only, OK result", 1, 2, 0, 0, 0, 0, 0x01, 0},
        {"NG only, alarm result", 1, 2, 0, 0, 0, 0, 0x80, 1},
        {"numerical off, waves for all", 0, 0, 1, 0, 0, 0, 0x01, 2},
        {"both", 1, 0, 2, 0, 0, 0, 0x01, 3},
        {"waves OK only, NG", 1, 0, 2, 1, 0, 0, 0x02, 1},
        {"waves NG only, NG", 1, 0, 2, 2, 0, 0, 0x02, 3},
        {"program 5 not selected", 1, 0, 2, 0, 1, 0, 0x01, 1},
        {"program 5 selected", 1, 0, 2, 0, 1, 1, 0x01, 3},
        {"nothing", 0, 0, 0, 0, 0, 0, 0x01, 0},
        {"no judgement bit is NG (ERROR)", 1, 2, 0, 0, 0, 0, 0x00, 1},
    };
    QueueRig q;
    for (const Case& c : cases) {
        // The rig is shared by all cases, so all six settings are rewritten each time, zeros
        // included. Otherwise a value from the previous case would leak into this one.
        setReceive(4, {{S::Numerical, c.numerical},
                       {S::NumericalJudge, c.numJudge},
                       {S::Wave, c.wave},
                       {S::WaveJudge, c.waveJudge},
                       {S::WaveProgramFilter, c.programFilter},
                       {S::ProgramBase + 5, c.selected5}});
        auto w = std::make_unique<ZEVWAVE>();
        auto raw = result(4, 1, c.tjud, 5);
        // The rules are checked on the converted record, so the conversion has to succeed first.
        ASSERT_TRUE(q.dm.ConvertResult(w.get(), raw.data(), 0));
        EXPECT_EQ(q.dm.CheckSaveRules(w.get()), c.bits) << c.name;
    }
}

TEST(DataManager, PushAppliesTheSaveRules) {
    using S = SpindleReceiveSetting;
    QueueRig q;
    // Unit 2: numerical only for OK results, waves for all.
    setReceive(2, {{S::Numerical, 1}, {S::NumericalJudge, 1}, {S::Wave, 2}});
    // Unit 3: numerical for all, waves only of program 7.
    setReceive(
        3, {{S::Numerical, 1}, {S::Wave, 2}, {S::WaveProgramFilter, 1}, {S::ProgramBase + 7, 1}});
    // NG under "OK only" loses the numerical bit but keeps the wave bit (2), which is enough to be
    // queued.
    EXPECT_EQ(q.dm.PushResult(waveResult(2, 1, 0x02, 5, 300).data(), 0), TDataManager::Queued);
    // Program 5 is not selected for unit 3, so only the numerical bit (1) is left. The next push
    // uses the selected program 7 and keeps both (3).
    EXPECT_EQ(q.dm.PushResult(waveResult(3, 2, 0x01, 5, 300).data(), 0), TDataManager::Queued);
    EXPECT_EQ(q.dm.PushResult(waveResult(3, 3, 0x01, 7, 300).data(), 0), TDataManager::Queued);
    // A unit that keeps nothing, and a passed-over entry.
    EXPECT_EQ(q.dm.PushResult(waveResult(9, 4, 0x01, 5, 300).data(), 0), TDataManager::Dropped);
    // An all-zero record names unit 0, which the conversion rejects, so it never reaches the
    // queue.
    std::vector<short> cleared(8140, 0);
    EXPECT_EQ(q.dm.PushResult(cleared.data(), 0), TDataManager::Dropped);
    EXPECT_EQ(q.dm.PendingCount(), 3);

    // One record takes all the pops. That makes the 0 samples of the second result meaningful: the
    // 300 samples of the first must not survive in it.
    auto w = std::make_unique<ZEVWAVE>();
    ASSERT_TRUE(q.dm.PopResult(w.get()));
    EXPECT_EQ(w->Nume.Indx, 1);
    EXPECT_EQ(w->sampleCount(), 300);  // kept with its wave (bits 2)
    ASSERT_TRUE(q.dm.PopResult(w.get()));
    EXPECT_EQ(w->Nume.Indx, 2);
    EXPECT_EQ(w->sampleCount(), 0);  // numerical only: the pump stores no wave
    EXPECT_EQ(w->Nume.WaveCnt, 0);
    ASSERT_TRUE(q.dm.PopResult(w.get()));
    EXPECT_EQ(w->Nume.Indx, 3);
    EXPECT_EQ(w->sampleCount(), 300);
    EXPECT_FALSE(q.dm.PopResult(w.get()));
}

TEST(DataManager, FullQueueRefusesInsteadOfDroppingTheOldest) {
    QueueRig q;
    setReceive(1, {{SpindleReceiveSetting::Numerical, 1}});
    // The arrival hook hears of every queued result, and only of those.
    int arrivals = 0;
    // The hook refers to a local counter that is destroyed before the queue, so it is taken off
    // again further down. The push after that point is therefore not counted.
    q.dm.SetArrivalHook([&] { ++arrivals; });
    EXPECT_EQ(q.dm.PushResult(result(9, 1).data(), 0), TDataManager::Dropped);
    for (int i = 1; i <= TDataManager::Capacity; ++i)
        ASSERT_EQ(q.dm.PushResult(result(1, i).data(), 0), TDataManager::Queued) << i;
    EXPECT_EQ(q.dm.PendingCount(), 199);
    EXPECT_EQ(q.dm.PushResult(result(1, 200).data(), 0), TDataManager::Full);
    EXPECT_EQ(arrivals, TDataManager::Capacity);
    q.dm.SetArrivalHook(nullptr);
    // A full queue grants no reservation, and the refused attempt leaves the pending count alone.
    EXPECT_FALSE(q.dm.ReserveSlot());
    EXPECT_EQ(q.dm.PendingCount(), 199);
    auto w = std::make_unique<ZEVWAVE>();
    ASSERT_TRUE(q.dm.PopResult(w.get()));
    EXPECT_EQ(w->Nume.Indx, 1);  // the oldest is still there
    EXPECT_EQ(q.dm.PushResult(result(1, 200).data(), 0), TDataManager::Queued);
    // Indexes 2 to 200 without a gap, and an empty queue afterwards, prove that the refused push
    // of 200 left nothing behind: a second copy would still be pending.
    for (int i = 2; i <= 200; ++i) {
        ASSERT_TRUE(q.dm.PopResult(w.get()));
        EXPECT_EQ(w->Nume.Indx, i);
    }
    EXPECT_EQ(q.dm.PendingCount(), 0);
}

TEST(DataManager, ReservationsKeepRoom) {
    QueueRig q;
    setReceive(1, {{SpindleReceiveSetting::Numerical, 1}});
    // 197 of the 199 places are taken, which leaves exactly two to reserve. Pending and reserved
    // entries count together against the capacity.
    for (int i = 0; i < 197; ++i) ASSERT_EQ(q.dm.PushResult(result(1, i + 1).data(), 0), 1);
    ASSERT_TRUE(q.dm.ReserveSlot());
    ASSERT_TRUE(q.dm.ReserveSlot());
    EXPECT_FALSE(q.dm.ReserveSlot());
    // An unreserved push finds no room; the reserved ones do.
    EXPECT_EQ(q.dm.PushResult(result(1, 500).data(), 0), TDataManager::Full);
    // The reserved push turns its reservation into an entry: 198 pending and 1 reserved, so still
    // no free place for others. Releasing the second reservation frees the last one.
    EXPECT_EQ(q.dm.PushResult(result(1, 198).data(), 0, true), TDataManager::Queued);
    q.dm.ReleaseSlot();
    EXPECT_EQ(q.dm.ReservedCount(), 0);
    EXPECT_EQ(q.dm.PushResult(result(1, 199).data(), 0), TDataManager::Queued);
    EXPECT_EQ(q.dm.PendingCount(), 199);
    // A reserved push that the rules drop gives its reservation back as well.
    auto w = std::make_unique<ZEVWAVE>();
    // The queue is full again here, so one entry must go before a slot can be reserved.
    ASSERT_TRUE(q.dm.PopResult(w.get()));
    ASSERT_TRUE(q.dm.ReserveSlot());
    std::vector<short> cleared(8140, 0);
    EXPECT_EQ(q.dm.PushResult(cleared.data(), 0, true), TDataManager::Dropped);
    EXPECT_EQ(q.dm.ReservedCount(), 0);
}

TEST(DataManager, FourProducersOneConsumerLoseNothing) {
    QueueRig q;
    for (int u = 1; u <= 4; ++u) setReceive(u, {{SpindleReceiveSetting::Numerical, 1}});
    // 6000 results pass through 199 places, so the places are reused many times while producers
    // and consumer run against each other.
    constexpr int kEach = 1500;
    // The arrival hook runs on the producers' threads; the consumer swaps it for another one
    // halfway, while they push: every queued result is heard of once, by one of the two.
    std::atomic<int> heard[2] = {0, 0};
    q.dm.SetArrivalHook([&] { ++heard[0]; });
    // Start gate: the producers spin on it until all threads exist and the first hook is set, so
    // that they really compete.
    std::atomic<bool> go{false};
    std::vector<std::thread> producers;
    for (int u = 1; u <= 4; ++u) {
        // The unit is captured by value because the loop variable changes; everything else is
        // shared by reference and must live until the threads are joined.
        producers.emplace_back([&, u] {
            while (!go) std::this_thread::yield();
            // The index advances only after a successful push. When no slot is free the same index
            // is tried again, so none is skipped.
            for (int i = 1; i <= kEach;) {
                if (!q.dm.ReserveSlot()) {
                    std::this_thread::yield();
                    continue;
                }
                // With a slot reserved beforehand, the push may not answer Full, however many
                // other producers push in between.
                ASSERT_EQ(q.dm.PushResult(result(u, i).data(), 0, true), TDataManager::Queued);
                ++i;
            }
        });
    }
    // Next expected index for each unit; entry 0 is unused because the units start at 1.
    int next[5] = {0, 1, 1, 1, 1};
    int received = 0;
    auto w = std::make_unique<ZEVWAVE>();
    go = true;
    while (received < 4 * kEach) {
        // This is the only thread that pops, so a count above 0 cannot fall before the pop below,
        // which must therefore succeed.
        if (q.dm.PendingCount() == 0) {
            std::this_thread::yield();
            continue;
        }
        ASSERT_TRUE(q.dm.PopResult(w.get()));
        if (received == 2 * kEach) q.dm.SetArrivalHook([&] { ++heard[1]; });
        int u = w->Nume.SpNo;
        ASSERT_GE(u, 1);
        ASSERT_LE(u, 4);
        // Order is promised per producer only; results of different units may interleave freely.
        EXPECT_EQ(w->Nume.Indx, next[u]);  // per producer in order, none twice, none lost
        next[u] = w->Nume.Indx + 1;
        ++received;
    }
    // Joining first makes the counters final: a producer may still be inside the hook when its
    // last result has already been popped.
    for (auto& t : producers) t.join();
    EXPECT_EQ(q.dm.PendingCount(), 0);
    for (int u = 1; u <= 4; ++u) EXPECT_EQ(next[u], kEach + 1);
    // Only the sum is fixed. How it splits between the two hooks depends on timing.
    EXPECT_EQ(heard[0] + heard[1], 4 * kEach);
    q.dm.SetArrivalHook(nullptr);
}
