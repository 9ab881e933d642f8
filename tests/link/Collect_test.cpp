// One poll of one unit against simulated units: ring layouts, index wrap, synchronisation,
// passed-over entries, unit states, bad values from a unit and failed write-backs.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CollectRig.h"
#include "RawRecordBuilder.h"
#include "link/RawResult.h"

namespace {

int layoutOf(int unit) {
    return DBase->ReceiveValue(unit, SpindleReceiveSetting::RingLayout);
}

std::vector<short> freshRaw() {
    return std::vector<short>(TWinSocket::kCollectedWords, 0x55);
}

// Reads of the wave ring a unit saw.
int waveRingReads(SimUnit* u) {
    int n = 0;
    for (const SimFrameRecord& f : u->frameLog())
        if (f.command == 'R' && f.area == 'R' && f.word >= 266000) ++n;
    return n;
}

// Index registers of a unit's rings: area, numerical write, numerical read, wave write, wave
// read.
struct RingWords {
    char area;
    uint32_t numWrite, numRead, waveWrite, waveRead;
};
RingWords ringWords(int layout) {
    return layout == 0 ? RingWords{'D', 133, 130, 134, 131}
                       : RingWords{'R', 47210, 47211, 47213, 47214};
}

// Unit 1 on channel 0 with rings of the layout, collected with the receive setting Wave =
// waves, its simulated results with waves of `samples` samples (none when samples is 0), and
// the unit's ring index words.
struct RingRig : CollectRig {
    const RingWords rw;
    SimUnit* const u;
    RingRig(int layout, int waves, int samples)
        : rw(ringWords(layout)),
          u(samples > 0 ? addUnit(1, 0, layout, waves, true, 0, samples, samples)
                        : addUnit(1, 0, layout, waves, false)) {}
    // Starts collection and makes the first result.
    bool startWithResult() { return u && start() && results.produceResult(1); }
    // Polls the unit once while it refuses every attempt of the write-back: the first result
    // is delivered and the read index stays.
    void pollRefusingTheWriteBack() {
        SimFaults f;
        f.nak.next = WinComms->Channel(0)->Attempts();
        u->setFaults(f);
        UnitStatus st[32];
        auto raw = freshRaw();
        ASSERT_EQ(poll(1, st, raw.data()), TWinSocket::kPollNewData);
        EXPECT_EQ(uint16_t(raw[37]), results.log(1)[0].index);
        ASSERT_EQ(u->read(rw.area, rw.numRead), 0);
    }
};

}  // namespace

TEST(Collect, LayoutFollowsTheSoftwareVersion) {
    CollectRig r;
    struct Case {
        int unit;
        uint16_t version;
        int layout;
    } cases[] = {{1, 10234, 0}, {2, 10134, 1}, {3, 301, 1}, {4, 20299, 0}, {5, 0xFFFF, 1}};
    for (const Case& c : cases) {
        ASSERT_TRUE(r.addUnit(c.unit, c.unit % 4, 0, 0, false));
        DBase->SetReceiveValue(c.unit, SpindleReceiveSetting::RingLayout, 1 - c.layout);
    }
    // A unit not enabled is not asked.
    ASSERT_TRUE(r.addUnit(6, 0, 1, 0, false));
    DBase->SetReceiveValue(6, SpindleReceiveSetting::Enabled, 0);
    DBase->SetReceiveValue(6, SpindleReceiveSetting::RingLayout, 1);
    ASSERT_TRUE(r.start());
    for (const Case& c : cases) r.sim.unit(c.unit)->write('R', 10, c.version);
    WinComms->CheckRingLayout(0);
    for (const Case& c : cases) EXPECT_EQ(layoutOf(c.unit), c.layout) << c.version;
    EXPECT_EQ(layoutOf(6), 1);
    EXPECT_EQ(r.sim.unit(6)->counters().reads, 0u);
}

TEST(Collect, SynchronisationLeavesOnlyTheNewestEntry) {
    CollectRig r;
    SimUnit* u1 = r.addUnit(1, 0, 1, 2, true);
    SimUnit* u2 = r.addUnit(2, 1, 0, 2, true);
    SimUnit* u3 = r.addUnit(3, 2, 0, 0, false);
    ASSERT_TRUE(u1 && u2 && u3);
    ASSERT_TRUE(r.start());
    ASSERT_EQ(layoutOf(1), 1);
    ASSERT_EQ(layoutOf(2), 0);
    // Layout 1: write indices 0 (numerical) and 0 (wave), read indices elsewhere.
    u1->write('R', 47210, 0);
    u1->write('R', 47211, 5);
    u1->write('R', 47213, 0);
    u1->write('R', 47214, 3);
    // Layout 0: numerical write index 0, wave indices already equal.
    u2->write('D', 133, 0);
    u2->write('D', 130, 10);
    u2->write('D', 134, 7);
    u2->write('D', 131, 7);
    // Unit 3: nothing new; its block must not be written.
    u3->write('D', 133, 12);
    u3->write('D', 130, 12);
    u3->resetCounters();
    EXPECT_TRUE(WinComms->SyncRingIndices(0));
    EXPECT_EQ(u1->read('R', 47211), 3999);
    EXPECT_EQ(u1->read('R', 47214), 24);
    EXPECT_EQ(u2->read('D', 130), 2699);
    EXPECT_EQ(u2->read('D', 131), 7);
    EXPECT_EQ(u3->read('D', 130), 12);
    EXPECT_EQ(u3->counters().writes, 0u);

    // Indices outside the rings are reported and not used.
    u1->write('R', 47210, 4000);
    u1->write('R', 47211, 9);
    EXPECT_FALSE(WinComms->SyncRingIndices(1));
    EXPECT_EQ(u1->read('R', 47211), 9);
}

TEST(Collect, SynchronisationResumesWhereCollectionStoppedAndCountsWhatItPassesOver) {
    // Five results wait in the unit. A unit collected from before the interruption keeps its
    // read indices (every result then comes, in order); otherwise all but the newest are passed
    // over and counted; a read index outside the ring is never kept.
    struct Case {
        const char* what;
        bool resume;
        bool readOutsideRing;
        int passed;     // counted (-1 unknown, 0 none listed)
        int collected;  // results the polls take afterwards
    } cases[] = {
        {"resumed", true, false, 0, 5},
        {"first start", false, false, 4, 1},
        {"resumed, index outside the ring", true, true, -1, 1},
    };
    for (int layout : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " layout " + std::to_string(layout));
            RingRig r(layout, 2, 20);
            ASSERT_TRUE(r.u && r.start());
            for (int i = 0; i < 5; ++i) ASSERT_TRUE(r.results.produceResult(1));
            const char area = layout == 0 ? 'D' : 'R';
            const uint32_t numRead = layout == 0 ? 130 : 47211;
            if (c.readOutsideRing) r.u->write(area, numRead, 0xFFFF);
            r.u->resetCounters();
            std::vector<std::pair<int, int>> passed;
            EXPECT_TRUE(WinComms->SyncRingIndices(1, [&](int unit) { return c.resume && unit == 1; },
                                                  &passed));
            if (c.passed == 0) {
                EXPECT_TRUE(passed.empty());
                EXPECT_EQ(r.u->counters().writes, 0u);  // nothing moved
            } else {
                ASSERT_EQ(passed.size(), 1u);
                EXPECT_EQ(passed[0], std::make_pair(1, c.passed));
            }
            std::vector<int> got;
            UnitStatus st[32];
            for (int i = 0; i < 20; ++i) {
                auto raw = freshRaw();
                if (r.poll(1, st, raw.data()) == TWinSocket::kPollNewData)
                    got.push_back(uint16_t(raw[37]));
            }
            const auto log = r.results.log(1);
            std::vector<int> want;
            for (size_t i = log.size() - size_t(c.collected); i < log.size(); ++i)
                want.push_back(log[i].index);
            EXPECT_EQ(got, want);
            EXPECT_EQ(r.results.unread(1), 0);
        }
    }
}

TEST(Collect, SynchronisationMendsAReadIndexOutsideTheRing) {
    // A read index no poll can use, beside a sound write index: the unit would never be
    // collected again unless the synchronisation brings the read index next to the write index.
    for (int layout : {0, 1}) {
        RingRig r(layout, 2, 20);
        ASSERT_TRUE(r.startWithResult());
        ASSERT_TRUE(r.results.produceResult(1));
        const char area = layout == 0 ? 'D' : 'R';
        const uint32_t numRead = layout == 0 ? 130 : 47211, waveRead = layout == 0 ? 131 : 47214;
        r.u->write(area, numRead, 0xFFFF);
        r.u->write(area, waveRead, 300);
        UnitStatus st[32];
        auto raw = freshRaw();
        EXPECT_EQ(r.poll(1, st, raw.data()), TWinSocket::kPollFailed) << layout;
        EXPECT_TRUE(WinComms->SyncRingIndices(1)) << layout;
        EXPECT_EQ(r.u->read(area, numRead), 1) << layout;
        EXPECT_EQ(r.u->read(area, waveRead), 1) << layout;
        // The newest result is collected, with its wave.
        ASSERT_EQ(r.poll(1, st, raw.data()), TWinSocket::kPollNewData) << layout;
        EXPECT_EQ(uint16_t(raw[37]), r.results.log(1)[1].index) << layout;
        EXPECT_NE(st[0][UnitStatus::State], UnitStatus::Error) << layout;
        EXPECT_EQ(r.u->read(area, numRead), 2) << layout;
        EXPECT_EQ(r.u->read(area, waveRead), 2) << layout;
    }
}

TEST(Collect, Layout0ReadIndexWrapsAfterTheLastEntry) {
    CollectRig r;
    SimUnit* u = r.addUnit(1, 0, 0, 0, false);
    ASSERT_TRUE(u && r.start());
    rawbuild::Fields f;
    f.unit = 1;
    auto rec = rawbuild::numerical(f, 0);
    u->writeBlock('R', 50000 + 80 * 2699, reinterpret_cast<const uint16_t*>(rec.data()), 80);
    u->write('D', 130, 2699);
    u->write('D', 133, 0);
    UnitStatus st[32];
    auto raw = freshRaw();
    EXPECT_EQ(r.poll(1, st, raw.data()), TWinSocket::kPollNewData);
    EXPECT_TRUE(std::equal(rec.begin(), rec.end(), raw.begin()));
    EXPECT_TRUE(std::all_of(raw.begin() + 80, raw.end(), [](short w) { return w == 0; }));
    EXPECT_EQ(u->read('D', 130), 0);
    EXPECT_EQ(st[0][UnitStatus::Polled], 1);
    // Nothing further.
    EXPECT_EQ(r.poll(1, st, raw.data()), TWinSocket::kPollNothing);
}

// A ring of more than 32767 entries: indices are unsigned 16-bit words, so the entries past
// 32767 are collected and the read index wraps after the last one.
TEST(Collect, RingOfMoreThan32767EntriesIsCollectedAcrossItsEnd) {
    struct Case {
        int layout;
        int size;
    } cases[] = {{0, 40000}, {1, 65535}};
    for (const Case& c : cases) {
        CollectRig r;
        SimUnit* u = r.addUnit(1, 0, c.layout, 0, false);
        ASSERT_TRUE(u && r.start());
        if (c.layout == 0)
            r.channel(1).SetRingSizes(c.size, 25, 4000, 25);
        else
            r.channel(1).SetRingSizes(2700, 25, c.size, 25);
        ASSERT_EQ(layoutOf(1), c.layout);
        const int words = c.layout == 0 ? 80 : 54;
        UnitStatus st[32];
        auto raw = freshRaw();
        for (int entry : {c.size - 2, c.size - 1}) {
            rawbuild::Fields f;
            f.unit = 1;
            f.index = uint16_t(entry);
            auto rec = rawbuild::numerical(f, c.layout);
            u->writeBlock('R', uint32_t(50000 + words * entry),
                          reinterpret_cast<const uint16_t*>(rec.data()), words);
            const int next = entry + 1 == c.size ? 0 : entry + 1;
            if (c.layout == 0) {
                u->write('D', 130, uint16_t(entry));
                u->write('D', 133, uint16_t(next));
            } else {
                u->write('R', 47211, uint16_t(entry));
                u->write('R', 47210, uint16_t(next));
            }
            ASSERT_EQ(r.poll(1, st, raw.data()), TWinSocket::kPollNewData)
                << "layout " << c.layout << " entry " << entry;
            EXPECT_EQ(uint16_t(raw[rawresult::kIndex]), uint16_t(entry));
            EXPECT_EQ(u->read(c.layout == 0 ? 'D' : 'R', c.layout == 0 ? 130 : 47211), next);
        }
        EXPECT_EQ(r.poll(1, st, raw.data()), TWinSocket::kPollNothing);
    }
}

TEST(Collect, NumericalModePassesOverWaves) {
    CollectRig r;
    SimUnit* u = r.addUnit(1, 0, 0, 0, true);  // the unit records waves, nobody collects them
    ASSERT_TRUE(u && r.start());
    ASSERT_TRUE(r.results.produceResult(1));
    ASSERT_TRUE(r.results.produceResult(1));
    u->clearFrameLog();
    UnitStatus st[32];
    auto raw = freshRaw();
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(r.poll(1, st, raw.data()), TWinSocket::kPollNewData);
        EXPECT_EQ(uint16_t(raw[37]), r.results.log(1)[size_t(i)].index);
        EXPECT_EQ(raw[124], 0);  // no wave part
    }
    EXPECT_EQ(u->read('D', 130), u->read('D', 133));
    EXPECT_EQ(u->read('D', 131), u->read('D', 134));  // the wave ring went along
    EXPECT_EQ(u->read('D', 131), 2);
    EXPECT_EQ(waveRingReads(u), 0);
}

TEST(Collect, WavesCarryTheirNumericalPartAndBothRingsAdvance) {
    for (int layout : {0, 1}) {
        for (int waves : {1, 2}) {
            RingRig r(layout, waves, 700);
            ASSERT_TRUE(r.startWithResult());
            WinComms->WaveSelect = {{1, 3, "Speed"}, {2, 3, "Current"}};
            DataManager->LoadFactorTable();
            UnitStatus st[32];
            auto raw = freshRaw();
            ASSERT_EQ(r.poll(1, st, raw.data()), TWinSocket::kPollNewData);
            auto w = std::make_unique<ZEVWAVE>();
            ASSERT_TRUE(DataManager->ConvertResult(w.get(), raw.data(), layout));
            const SimProducedResult p = r.results.log(1)[0];
            EXPECT_EQ(w->Nume.Indx, p.index);
            EXPECT_EQ(w->Nume.TJud, p.judgement);
            EXPECT_FLOAT_EQ(w->Nume.Values[0], float(p.torque100 / 100.0));
            EXPECT_EQ(w->Nume.WaveCnt, 700);
            EXPECT_NE(w->Ch[0][699], 0.0f);
            // Channels 3 and 4 only with four-channel waves.
            EXPECT_EQ(w->Ch[3][699] != 0.0f, waves == 2) << layout << waves;
            if (layout == 0) {
                EXPECT_EQ(r.u->read('D', 130), 1);
                EXPECT_EQ(r.u->read('D', 131), 1);
            } else {
                EXPECT_EQ(r.u->read('R', 47211), 1);
                EXPECT_EQ(r.u->read('R', 47214), 1);
            }
        }
    }
}

TEST(Collect, Layout1ResultMatchesItsHistoryDecoding) {
    CollectRig r;
    SimUnit* u = r.addUnit(1, 0, 1, 2, true, 0, 300, 300);
    ASSERT_TRUE(u && r.start());
    ASSERT_TRUE(r.results.produceResult(1));
    WinComms->WaveSelect = {{1, 3, "Speed"}, {2, 3, "Current"}};
    DataManager->LoadFactorTable();
    UnitStatus st[32];
    auto raw = freshRaw();
    ASSERT_EQ(r.poll(1, st, raw.data()), TWinSocket::kPollNewData);
    auto collected = std::make_unique<ZEVWAVE>();
    ASSERT_TRUE(DataManager->ConvertResult(collected.get(), raw.data(), 1));

    std::vector<uint16_t> rec = u->readBlock('R', 266000, 8130);
    auto history = std::make_unique<ZEVWAVE>();
    ASSERT_TRUE(WinComms->DecodeWave54(history.get(), reinterpret_cast<const short*>(rec.data())));
    EXPECT_EQ(history->Nume.WaveCnt, 0);
    history->Nume.WaveCnt = collected->Nume.WaveCnt;
    EXPECT_EQ(collected->Nume, history->Nume);
    EXPECT_TRUE(*collected == *history);
    EXPECT_NE(collected->Nume.TJud, 0);          // from word 45
    EXPECT_GT(collected->Nume.CycleTime, 1.0f);  // from word 53
}

TEST(Collect, NumericalEntryWithoutWaveIsCollectedAlone) {
    for (int layout : {0, 1}) {
        RingRig r(layout, 2, 0);  // waves asked for, none recorded
        ASSERT_TRUE(r.startWithResult());
        UnitStatus st[32];
        auto raw = freshRaw();
        // The first sight waits one poll for a wave that may still be on its way.
        EXPECT_EQ(r.poll(1, st, raw.data()), TWinSocket::kPollNothing);
        ASSERT_EQ(r.poll(1, st, raw.data()), TWinSocket::kPollNewData);
        EXPECT_EQ(uint16_t(raw[37]), r.results.log(1)[0].index);
        EXPECT_EQ(layout == 0 ? r.u->read('D', 130) : r.u->read('R', 47211), 1);
        auto w = std::make_unique<ZEVWAVE>();
        ASSERT_TRUE(DataManager->ConvertResult(w.get(), raw.data(), layout));
        EXPECT_EQ(w->Nume.WaveCnt, 0);
        EXPECT_EQ(r.poll(1, st, raw.data()), TWinSocket::kPollNothing);
    }
}

TEST(Collect, WaveNamedBeforeItsNumericalEntryIsDeliveredOnce) {
    CollectRig r;
    SimUnit* u = r.addUnit(1, 0, 0, 2, true, 0, 100, 100);
    ASSERT_TRUE(u && r.start());
    ASSERT_TRUE(r.results.produceResult(1));
    // Take the numerical write index back, as if the unit had named the wave first.
    u->write('D', 133, 0);
    UnitStatus st[32];
    auto raw = freshRaw();
    ASSERT_EQ(r.poll(1, st, raw.data()), TWinSocket::kPollNewData);
    EXPECT_EQ(raw[124], 100);
    EXPECT_EQ(u->read('D', 131), 1);
    EXPECT_EQ(u->read('D', 130), 0);
    u->write('D', 133, 1);  // now the numerical entry shows
    EXPECT_EQ(r.poll(1, st, raw.data()), TWinSocket::kPollNothing);
    ASSERT_EQ(r.poll(1, st, raw.data()), TWinSocket::kPollNewData);
    EXPECT_EQ(u->read('D', 130), 1);
    // Passed over: the raw result is cleared and the queue drops it.
    EXPECT_EQ(raw[0], 0);
    EXPECT_EQ(DataManager->PushResult(raw.data(), 0), TDataManager::Dropped);
}

TEST(Collect, UnitStates) {
    struct Case {
        const char* name;
        int layout;
        // Words to set: area, word, value.
        std::vector<std::tuple<char, uint32_t, uint16_t>> words;
        UnitStatus expected;
    };
    // Layout 0 block: D137 error, D138 detail, D139 flag byte (high), D140 program (high) and
    // battery (low); layout 1: D000001 flags (high), D000002 error, D000010, D000012 battery.
    std::vector<Case> cases = {
        {"idle 0", 0, {{'D', 139, 0}, {'D', 10, 10250}}, {{1, 2, 0, 0, 0, 0}}},
        {"old version", 0, {{'D', 139, 0}, {'D', 10, 10199}}, {{1, 8, 0, 0, 0, 0}}},
        {"standby 0", 0, {{'D', 139, 0x4000}}, {{1, 7, 0, 0, 0, 0}}},
        {"action 0", 0, {{'D', 139, 0xC000}, {'D', 140, 0x0500}}, {{1, 5, 0, 0, 5, 0}}},
        {"origin 0", 0, {{'D', 139, 0x0200}}, {{1, 4, 0, 0, 0, 0}}},
        {"battery 0", 0, {{'D', 139, 0x4000}, {'D', 140, 99}}, {{1, 6, 0, 0, 0, 0}}},
        {"alarm 38",
         0,
         {{'D', 137, 38}, {'D', 138, 4}, {'C', 760, 0x55}, {'D', 140, 0x0300}},
         {{1, 3, 38, 0x55, 3, 0}}},
        {"alarm 6", 0, {{'D', 137, 6}, {'D', 138, 2}, {'D', 140, 0x0900}}, {{1, 3, 6, 2, 9, 0}}},
        {"alarm 14", 0, {{'D', 137, 14}, {'D', 8550, 4}}, {{1, 3, 14, 0, 0, 5}}},
        {"alarm 17", 0, {{'D', 137, 17}}, {{1, 7, 17, 0, 0, 0}}},
        {"idle 1", 1, {{'D', 1, 0}}, {{1, 2, 0, 0, 0, 0}}},
        {"standby 1", 1, {{'D', 1, 0x4000}}, {{1, 7, 0, 0, 0, 0}}},
        {"battery 1", 1, {{'D', 1, 0}, {'D', 12, 99}}, {{1, 6, 0, 0, 0, 0}}},
        {"alarm 16", 1, {{'D', 2, 16}, {'C', 339, 12}, {'D', 10, 4}}, {{1, 3, 16, 12, 4, 0}}},
        {"alarm 38 1", 1, {{'D', 2, 38}, {'C', 760, 7}}, {{1, 3, 38, 7, 0, 0}}},
    };
    for (const Case& c : cases) {
        CollectRig r;
        SimUnit* u = r.addUnit(1, 0, c.layout, 0, false);
        ASSERT_TRUE(u && r.start());
        for (const auto& [area, word, value] : c.words) u->write(area, word, value);
        UnitStatus st[32];
        st[0][UnitStatus::State] = UnitStatus::Error;  // an earlier failure is forgotten
        auto raw = freshRaw();
        EXPECT_EQ(r.poll(1, st, raw.data()), TWinSocket::kPollNothing) << c.name;
        EXPECT_EQ(st[0], c.expected)
            << c.name << " state " << st[0][1] << " detail " << st[0][3] << " program " << st[0][4];
    }
}

TEST(Collect, ValuesOutsideTheirRangesFailThePoll) {
    CollectRig r;
    SimUnit* u = r.addUnit(1, 0, 0, 2, true, 0, 100, 100);
    SimUnit* v = r.addUnit(2, 1, 1, 0, false);
    ASSERT_TRUE(u && v && r.start());
    UnitStatus st[32];
    auto raw = freshRaw();
    // A read index beyond the ring.
    u->write('D', 130, 5000);
    u->write('D', 133, 3);
    u->resetCounters();
    EXPECT_EQ(r.poll(1, st, raw.data()), TWinSocket::kPollFailed);
    EXPECT_EQ(st[0][UnitStatus::State], UnitStatus::Error);
    EXPECT_EQ(u->counters().writes, 0u);
    EXPECT_EQ(u->read('D', 130), 5000);
    // A negative write index in layout 1.
    v->write('R', 47210, 0xFFFF);
    EXPECT_EQ(r.poll(2, st, raw.data()), TWinSocket::kPollFailed);
    EXPECT_EQ(st[1][UnitStatus::State], UnitStatus::Error);
    // Sound indices again: the unit's state recovers.
    u->write('D', 130, 0);
    u->write('D', 133, 0);
    EXPECT_EQ(r.poll(1, st, raw.data()), TWinSocket::kPollNothing);
    EXPECT_NE(st[0][UnitStatus::State], UnitStatus::Error);
}

TEST(Collect, WaveClaimingTooManySamplesIsCollectedWithAThousand) {
    // The unit never rewrites an entry: refusing it would hold every later result back.
    for (int layout : {0, 1}) {
        RingRig r(layout, 2, 100);
        ASSERT_TRUE(r.startWithResult());
        ASSERT_TRUE(r.results.produceResult(1));
        const uint32_t countWord = layout == 0 ? 266000 + 124 : 266000 + 114;
        r.u->write('R', countWord, 1500);
        UnitStatus st[32];
        auto raw = freshRaw();
        ASSERT_EQ(r.poll(1, st, raw.data()), TWinSocket::kPollNewData) << layout;
        auto w = std::make_unique<ZEVWAVE>();
        ASSERT_TRUE(DataManager->ConvertResult(w.get(), raw.data(), layout));
        EXPECT_EQ(w->Nume.Indx, r.results.log(1)[0].index);
        EXPECT_EQ(w->Nume.WaveCnt, 1000);
        EXPECT_EQ(w->sampleCount(), 1000);
        // The next result follows.
        ASSERT_EQ(r.poll(1, st, raw.data()), TWinSocket::kPollNewData) << layout;
        EXPECT_EQ(uint16_t(raw[37]), r.results.log(1)[1].index) << layout;
        EXPECT_EQ(layout == 0 ? r.u->read('D', 131) : r.u->read('R', 47214), 2) << layout;
    }
}

TEST(Collect, FailedWriteBackIsFinishedAtTheNextPoll) {
    // Refused (the unit did not move) and unanswered (the unit moved, the answers were lost).
    for (bool applied : {false, true}) {
        for (int layout : {0, 1}) {
            RingRig r(layout, 2, 50);
            ASSERT_TRUE(r.startWithResult());
            ASSERT_TRUE(r.results.produceResult(1));
            const int attempts = WinComms->Channel(0)->Attempts();
            const uint32_t indexWord = layout == 0 ? 130 : 47211;
            const char indexArea = layout == 0 ? 'D' : 'R';
            auto armed = std::make_shared<bool>(true);
            if (applied) {
                // Every answer to the first write-back and its retries is lost.
                r.u->addWriteHook([armed, attempts, indexWord, indexArea](SimUnit& s, char area,
                                                                          uint32_t word, int) {
                    if (*armed && area == indexArea && word == indexWord) {
                        *armed = false;
                        SimFaults f;
                        f.dropReply.next = attempts;
                        s.setFaults(f);
                    }
                });
            } else {
                SimFaults f;
                f.nak.next = attempts;
                r.u->setFaults(f);
            }
            UnitStatus st[32];
            auto raw = freshRaw();
            ASSERT_EQ(r.poll(1, st, raw.data()), TWinSocket::kPollNewData);
            EXPECT_EQ(uint16_t(raw[37]), r.results.log(1)[0].index);
            const uint16_t numRead = layout == 0 ? r.u->read('D', 130) : r.u->read('R', 47211);
            EXPECT_EQ(numRead, applied ? 1 : 0) << applied << layout;
            // The next poll finishes the write-back and collects the second result only.
            ASSERT_EQ(r.poll(1, st, raw.data()), TWinSocket::kPollNewData);
            EXPECT_EQ(uint16_t(raw[37]), r.results.log(1)[1].index) << applied << layout;
            EXPECT_EQ(r.poll(1, st, raw.data()), TWinSocket::kPollNothing);
            EXPECT_EQ(layout == 0 ? r.u->read('D', 130) : r.u->read('R', 47211), 2);
            EXPECT_EQ(layout == 0 ? r.u->read('D', 131) : r.u->read('R', 47214), 2);
        }
    }
}

TEST(Collect, ModeZeroDoesNothing) {
    CollectRig r;
    SimUnit* u = r.addUnit(1, 0, 0, 0, false);
    ASSERT_TRUE(u && r.start());
    u->resetCounters();
    UnitStatus st[32];
    auto raw = freshRaw();
    EXPECT_EQ(r.channel(1).CollectStep(1, 0, st, raw.data(), 0, 0), TWinSocket::kPollNothing);
    EXPECT_EQ(u->counters().frames, 0u);
    EXPECT_EQ(st[0], UnitStatus{});
}

TEST(Collect, ResultsWithoutWavesBetweenResultsWithWavesAreAllCollected) {
    for (int layout : {0, 1}) {
        CollectRig r;
        SimUnit* u = r.addUnit(1, 0, layout, 2, false);
        ASSERT_TRUE(u && r.start());
        const int numWords = layout == 0 ? 80 : 54, waveWords = layout == 0 ? 8140 : 8130;
        // Results 1 and 3 have no wave; results 2 and 4 have one (wave entries 0 and 1).
        const int32_t base[4] = {1, 2, 3, 4};
        for (int i = 0; i < 4; ++i) {
            rawbuild::Fields f;
            f.unit = 1;
            f.index = uint16_t(i + 1);
            auto num = rawbuild::numerical(f, layout);
            u->writeBlock('R', uint32_t(50000 + numWords * i),
                          reinterpret_cast<const uint16_t*>(num.data()), numWords);
            if (i % 2 == 1) {
                auto wave = rawbuild::wave(f, layout, 20, base, 1, 2);
                u->writeBlock('R', uint32_t(266000 + waveWords * (i / 2)),
                              reinterpret_cast<const uint16_t*>(wave.data()), waveWords);
            }
        }
        if (layout == 0) {
            u->write('D', 133, 4);
            u->write('D', 134, 2);
        } else {
            u->write('R', 47210, 4);
            u->write('R', 47213, 2);
        }
        UnitStatus st[32];
        auto raw = freshRaw();
        struct Expect {
            int index, samples;
        } expected[] = {{1, 0}, {2, 20}, {3, 0}, {4, 20}};
        size_t got = 0;
        for (int poll = 0; poll < 10 && got < 4; ++poll) {
            int res = r.poll(1, st, raw.data());
            ASSERT_NE(res, TWinSocket::kPollFailed);
            if (res != TWinSocket::kPollNewData) continue;
            auto w = std::make_unique<ZEVWAVE>();
            ASSERT_TRUE(DataManager->ConvertResult(w.get(), raw.data(), layout));
            EXPECT_EQ(w->Nume.Indx, expected[got].index) << layout;
            EXPECT_EQ(w->Nume.WaveCnt, expected[got].samples) << layout;
            ++got;
        }
        EXPECT_EQ(got, 4u);
        EXPECT_EQ(r.poll(1, st, raw.data()), TWinSocket::kPollNothing);
        EXPECT_EQ(layout == 0 ? u->read('D', 130) : u->read('R', 47211), 4);
        EXPECT_EQ(layout == 0 ? u->read('D', 131) : u->read('R', 47214), 2);
    }
}

TEST(Collect, WaveNamedFirstThenTwoResultsTogether) {
    CollectRig r;
    SimUnit* u = r.addUnit(1, 0, 0, 2, true, 0, 30, 30);
    ASSERT_TRUE(u && r.start());
    ASSERT_TRUE(r.results.produceResult(1));
    u->write('D', 133, 0);  // result 1: only its wave is named yet
    UnitStatus st[32];
    auto raw = freshRaw();
    ASSERT_EQ(r.poll(1, st, raw.data()), TWinSocket::kPollNewData);
    EXPECT_EQ(uint16_t(raw[37]), r.results.log(1)[0].index);
    // Now result 1's numerical entry and the whole of result 2 are there.
    u->write('D', 133, 1);
    ASSERT_TRUE(r.results.produceResult(1));
    std::vector<int> delivered;
    for (int i = 0; i < 6; ++i) {
        int res = r.poll(1, st, raw.data());
        ASSERT_NE(res, TWinSocket::kPollFailed);
        if (res == TWinSocket::kPollNewData && raw[0] != 0) delivered.push_back(uint16_t(raw[37]));
    }
    EXPECT_EQ(delivered, std::vector<int>{r.results.log(1)[1].index});
    EXPECT_EQ(u->read('D', 130), 2);
    EXPECT_EQ(u->read('D', 131), 2);
}

namespace {

struct Delivery {
    int index;
    int samples;
    bool operator==(const Delivery&) const = default;
};
void PrintTo(const Delivery& d, std::ostream* os) {
    *os << "{index " << d.index << ", samples " << d.samples << "}";
}

// Polls a unit until two polls in a row bring nothing, as its receive thread would, and returns
// what entered the queue.
std::vector<Delivery> collectAll(CollectRig& r, int unit, int layout) {
    std::vector<Delivery> got;
    UnitStatus st[32];
    auto raw = freshRaw();
    for (int poll = 0, idle = 0; poll < 20 && idle < 2; ++poll) {
        const int res = r.poll(unit, st, raw.data());
        EXPECT_NE(res, TWinSocket::kPollFailed);
        idle = res == TWinSocket::kPollNothing ? idle + 1 : 0;
        if (res != TWinSocket::kPollNewData) continue;
        if (DataManager->PushResult(raw.data(), layout) == TDataManager::Dropped) continue;
        auto w = std::make_unique<ZEVWAVE>();
        EXPECT_TRUE(DataManager->PopResult(w.get()));
        got.push_back({w->Nume.Indx, w->Nume.WaveCnt});
    }
    return got;
}

}  // namespace

TEST(Collect, WaveNamedLaterThanTheSecondPollDoesNotDeliverItsResultAgain) {
    // The unit names a wave only after its numerical entry was collected alone. The wave is
    // passed over (the result is in the queue already); the next result comes with its wave.
    for (int layout : {0, 1}) {
        for (bool newerWaiting : {false, true}) {
            RingRig r(layout, 2, 40);
            ASSERT_TRUE(r.startWithResult());
            if (newerWaiting) {
                ASSERT_TRUE(r.results.produceResult(1));
            }
            // Only result 1's numerical entry is named.
            r.u->write(r.rw.area, r.rw.numWrite, 1);
            r.u->write(r.rw.area, r.rw.waveWrite, 0);
            const auto log = r.results.log(1);
            EXPECT_EQ(collectAll(r, 1, layout), (std::vector<Delivery>{{log[0].index, 0}}))
                << layout << newerWaiting;
            // Now the wave shows, alone or together with the whole of result 2.
            r.u->write(r.rw.area, r.rw.numWrite, newerWaiting ? 2 : 1);
            r.u->write(r.rw.area, r.rw.waveWrite, newerWaiting ? 2 : 1);
            std::vector<Delivery> later = collectAll(r, 1, layout);
            EXPECT_EQ(r.u->read(r.rw.area, r.rw.waveRead), newerWaiting ? 2 : 1) << layout;
            if (!newerWaiting) {
                ASSERT_TRUE(r.results.produceResult(1));
                for (const Delivery& d : collectAll(r, 1, layout)) later.push_back(d);
            }
            const SimProducedResult second = r.results.log(1)[1];
            EXPECT_EQ(later, (std::vector<Delivery>{{second.index, second.samples}}))
                << layout << newerWaiting;
            EXPECT_EQ(r.u->read(r.rw.area, r.rw.numRead), 2) << layout;
            EXPECT_EQ(r.u->read(r.rw.area, r.rw.waveRead), 2) << layout;
        }
    }
}

TEST(Collect, WaveOfAResultNotDeliveredAloneIsStillCollected) {
    // After a synchronisation the wave ring may hold an older result whose numerical entry was
    // passed over: that wave is the result's only delivery and is kept.
    for (int layout : {0, 1}) {
        RingRig r(layout, 1, 30);
        ASSERT_TRUE(r.startWithResult());
        ASSERT_TRUE(r.results.produceResult(1));
        ASSERT_TRUE(r.results.produceResult(1));
        r.u->write(r.rw.area, r.rw.waveWrite, 2);  // wave 3 not named yet
        ASSERT_TRUE(WinComms->SyncRingIndices(1));
        r.u->write(r.rw.area, r.rw.waveWrite, 3);
        const auto log = r.results.log(1);
        EXPECT_EQ(collectAll(r, 1, layout), (std::vector<Delivery>{{log[1].index, log[1].samples},
                                                                   {log[2].index, log[2].samples}}))
            << layout;
    }
}

TEST(Collect, FailedWriteBackSurvivesARestartOfCollection) {
    // A write-back refused by the unit, then the receive thread is prepared again (the
    // communication window) or the indices are synchronised first (the receive settings
    // window): the delivered entry is not collected a second time.
    for (int layout : {0, 1}) {
        for (bool sync : {false, true}) {
            RingRig r(layout, 2, 50);
            ASSERT_TRUE(r.startWithResult());
            ASSERT_NO_FATAL_FAILURE(r.pollRefusingTheWriteBack());
            if (sync) {
                ASSERT_TRUE(WinComms->SyncRingIndices(0));
            }
            TReceiveThread t(0);
            ASSERT_TRUE(t.Prepare(false));
            EXPECT_EQ(collectAll(r, 1, layout), std::vector<Delivery>{}) << layout << sync;
            EXPECT_EQ(r.u->read(r.rw.area, r.rw.numRead), 1) << layout << sync;
            EXPECT_EQ(r.u->read(r.rw.area, r.rw.waveRead), 1) << layout << sync;
            // The next result is collected as usual.
            ASSERT_TRUE(r.results.produceResult(1));
            const SimProducedResult second = r.results.log(1)[1];
            EXPECT_EQ(collectAll(r, 1, layout),
                      (std::vector<Delivery>{{second.index, second.samples}}))
                << layout << sync;
        }
    }
}

TEST(Collect, LeftOverWriteBackPassesOnlyTheDeliveredResult) {
    // The entry at the old read index holds another result by the time the write-back is
    // finished (the ring went round while collection was off): it is collected, not skipped.
    for (int layout : {0, 1}) {
        RingRig r(layout, 0, 0);
        ASSERT_TRUE(r.startWithResult());
        ASSERT_NO_FATAL_FAILURE(r.pollRefusingTheWriteBack());
        // Another result in entry 0.
        rawbuild::Fields other;
        other.unit = 1;
        other.program = 1;
        other.index = 777;
        auto rec = rawbuild::numerical(other, layout);
        r.u->writeBlock('R', 50000, reinterpret_cast<const uint16_t*>(rec.data()),
                        uint32_t(rec.size()));
        ASSERT_TRUE(WinComms->SyncRingIndices(1));
        EXPECT_EQ(collectAll(r, 1, layout), (std::vector<Delivery>{{777, 0}})) << layout;
        EXPECT_EQ(r.u->read(r.rw.area, r.rw.numRead), 1) << layout;
    }
}
