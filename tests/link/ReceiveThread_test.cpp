// The receive threads: unit choice, interval, collect modes, start and stop.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "CollectRig.h"
#include "link/TResultJournal.h"

namespace {

// Takes the unit number from 1, while UnitComm is indexed from 0. The Enabled value is the sum of
// numerical and one for any wave setting, so it is 0 only when both are off: enable(9, 1, 0) puts
// unit 9 on channel 1 but leaves it disabled.
void enable(int unit, int channel, int numerical = 1, int waves = 0) {
    DBase->UnitComm[unit - 1].Channel = channel;
    DBase->SetReceiveValue(unit, SpindleReceiveSetting::Numerical, numerical);
    DBase->SetReceiveValue(unit, SpindleReceiveSetting::Wave, waves);
    DBase->SetReceiveValue(unit, SpindleReceiveSetting::Enabled, numerical + (waves ? 1 : 0));
}

// The constructor body runs after the members are built, so DBase can be used there. With every
// unit parked on channel 3, channels 0 to 2 hold only the units a test puts there.
struct ThreadRig {
    LinkRig rig;
    ScopedDBase db;
    ThreadRig() {
        // Every unit on channel 3 and disabled unless a test says otherwise.
        for (int u = 1; u <= 32; ++u) DBase->UnitComm[u - 1].Channel = 3;
    }
};

}  // namespace

TEST(ReceiveThread, IntervalFollowsTheEnabledUnitsOfTheChannel) {
    ThreadRig r;
    TReceiveThread t(1);
    EXPECT_FALSE(t.Prepare(true));  // no unit: never polled
    EXPECT_FALSE(t.Active());
    struct Case {
        // Up to nine units share 300 ms with the fraction dropped: 7 units give 300 / 7 = 42, 9
        // give 33. From ten units on, the expected interval is a flat 10, not 300 / 10 = 30.
        int units;
        int interval;
    } cases[] = {{1, 300}, {2, 150}, {3, 100}, {7, 42}, {9, 33}, {10, 10}, {20, 10}};
    for (const Case& c : cases) {
        // Clears what the previous case enabled, as the cases run on one database and their unit
        // counts would otherwise add up.
        for (int u = 1; u <= 32; ++u) enable(u, 3, 0);
        for (int u = 1; u <= c.units; ++u) enable(u, 1);
        enable(30, 2);  // another channel's unit does not count
        // Prepare(false) works out the interval but leaves the thread inactive, so the timing can
        // be checked without any polling.
        EXPECT_TRUE(t.Prepare(false));
        EXPECT_EQ(t.Interval(), c.interval) << c.units;
        EXPECT_FALSE(t.Active());
    }
}

TEST(ReceiveThread, VisitsTheChannelsUnitsRoundRobin) {
    ThreadRig r;
    TReceiveThread t(1);
    enable(3, 1);
    enable(7, 1);
    enable(5, 2);     // another channel
    enable(9, 1, 0);  // not enabled
    std::vector<int> visits;
    // NextUnit takes and returns indices from 0, and -1 starts the search. Units 3 and 7 therefore
    // appear as 2 and 6, and after 6 the search wraps round to 2.
    for (int u = t.NextUnit(-1), i = 0; i < 5; ++i, u = t.NextUnit(u)) visits.push_back(u);
    EXPECT_EQ(visits, (std::vector<int>{2, 6, 2, 6, 2}));
    enable(7, 1, 0);
    EXPECT_EQ(t.NextUnit(-1), 2);
    // With one unit left the search comes back to the index it started from. Index 31 is the last
    // one, so the next call has to wrap.
    EXPECT_EQ(t.NextUnit(2), 2);
    EXPECT_EQ(t.NextUnit(31), 2);
    enable(3, 1, 0);
    EXPECT_EQ(t.NextUnit(-1), -1);
}

TEST(ReceiveThread, CollectModes) {
    ThreadRig r;
    TReceiveThread t(0);
    struct Case {
        int numerical, waves, mode;
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {1, 1, 2}, {0, 1, 2}, {1, 2, 3}, {0, 2, 3}};
    // The wave setting decides first: 1 gives mode 2 and 2 gives mode 3, whether numerical is on
    // or off. The numerical setting matters only while waves is 0.
    for (const Case& c : cases) {
        enable(4, 0, c.numerical, c.waves);
        EXPECT_EQ(t.CollectMode(3), c.mode);
    }
    // NextUnit returns -1 when the channel has no enabled unit, so that index must be accepted
    // here and mean that nothing is collected.
    EXPECT_EQ(t.CollectMode(-1), 0);
}

TEST(ReceiveThread, CollectsWhileActiveAndStopsCleanly) {
    CollectRig r;
    ASSERT_TRUE(r.addUnit(1, 0, 0, 2, true, 0, 100, 200));
    ASSERT_TRUE(r.addUnit(2, 0, 1, 0, false));
    ASSERT_TRUE(r.start());
    ReceiveThread[0] = new TReceiveThread(0);
    ASSERT_TRUE(ReceiveThread[0]->Prepare(true));
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(r.results.produceResult(1));
        ASSERT_TRUE(r.results.produceResult(2));
    }
    // Two units with five results each make 10, one unit with layout 0 and waves, the other with
    // layout 1 and numerical data only.
    ASSERT_TRUE(waitUntil([] { return DataManager->PendingCount() == 10; }, 10000));
    UnitStatus st[32];
    ReceiveThread[0]->CopyStatus(st);
    EXPECT_EQ(st[0][UnitStatus::Polled], 1);
    EXPECT_EQ(st[1][UnitStatus::Polled], 1);
    EXPECT_EQ(st[2][UnitStatus::Polled], 0);

    EXPECT_TRUE(ReceiveThread[0]->Stop());
    EXPECT_FALSE(ReceiveThread[0]->Active());
    EXPECT_EQ(WinComms->BusyFlag[0].load(), 0);
    // Read after Stop has returned, so any later change would be a poll made while inactive. The
    // 400 ms wait below is longer than the 300 ms interval of a single unit.
    const uint64_t polls = ReceiveThread[0]->PollCount();
    ASSERT_TRUE(r.results.produceResult(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(ReceiveThread[0]->PollCount(), polls);  // no poll while inactive
    EXPECT_EQ(DataManager->PendingCount(), 10);

    // A GUI transfer goes between polls while the thread runs.
    ASSERT_TRUE(ReceiveThread[0]->Prepare(true));
    short version = 0;
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(WinComms->ReadWords(1, 1, &version, "R000010", 1));
        EXPECT_EQ(version, 10250);
    }
    // The result produced while the thread was stopped stayed on the unit and is collected now,
    // which makes 11.
    ASSERT_TRUE(waitUntil([] { return DataManager->PendingCount() == 11; }, 10000));
}

TEST(ReceiveThread, RestartAfterAFailedWriteBackCollectsTheEntryOnce) {
    for (int layout : {0, 1}) {
        CollectRig r;
        SimUnit* u = r.addUnit(1, 0, layout, 2, true, 0, 30, 30);
        ASSERT_TRUE(u && r.start());
        SimFaults refuse;
        refuse.nak.percent = 100;  // every write-back refused
        u->setFaults(refuse);
        ASSERT_TRUE(r.results.produceResult(1));
        ReceiveThread[0] = new TReceiveThread(0);
        ASSERT_TRUE(ReceiveThread[0]->Prepare(true));
        // The result is queued although its write-back is refused, so the unit still counts it as
        // unread at this point.
        ASSERT_TRUE(waitUntil([] { return DataManager->PendingCount() == 1; }, 10000)) << layout;
        // The thread is restarted (settings applied) while the write-back is still owed.
        ASSERT_TRUE(ReceiveThread[0]->Stop());
        // The faults are cleared only after Stop, so the owed write-back cannot get through before
        // the restart.
        u->clearFaults();
        ASSERT_TRUE(ReceiveThread[0]->Prepare(true));
        ASSERT_TRUE(r.results.produceResult(1));
        // No unread entries means the write-backs of both results have arrived, so the thread can
        // be stopped without leaving one owed.
        ASSERT_TRUE(waitUntil([&] { return r.results.unread(1) == 0; }, 10000)) << layout;
        ASSERT_TRUE(ReceiveThread[0]->Stop());
        std::vector<int> indices;
        auto w = std::make_unique<ZEVWAVE>();
        while (DataManager->PendingCount() > 0) {
            ASSERT_TRUE(DataManager->PopResult(w.get()));
            indices.push_back(w->Nume.Indx);
        }
        const auto log = r.results.log(1);
        // Collecting the first entry again after the restart would put its index in the list
        // twice.
        EXPECT_EQ(indices, (std::vector<int>{log[0].index, log[1].index})) << layout;
    }
}

TEST(ReceiveThread, UnitMovedToAnotherChannelTakesItsOwedWriteBackAlong) {
    // The communication settings move unit 1 from channel 0 to channel 1 while the write-back
    // of its last result is still owed: that result is not collected again through channel 1.
    for (int layout : {0, 1}) {
        CollectRig r;
        SimUnit* u = r.addUnit(1, 0, layout, 0, false);
        ASSERT_TRUE(u && r.start());
        ASSERT_TRUE(r.results.produceResult(1));
        SimFaults refuse;
        // Refuses exactly as many frames as one transfer has attempts. The write-back uses them
        // all up and fails, and later frames are answered normally.
        refuse.nak.next = WinComms->Channel(0)->Attempts();
        u->setFaults(refuse);
        UnitStatus st[32];
        std::vector<short> raw(TWinSocket::kCollectedWords);
        ASSERT_EQ(r.poll(1, st, raw.data()), TWinSocket::kPollNewData);
        EXPECT_EQ(uint16_t(raw[37]), r.results.log(1)[0].index);

        // The same unit, now reached on channel 1's port: a second simulator holds a copy of
        // its memory.
        UnitSimulator moved(r.rig.simBase(), r.rig.ports);
        ASSERT_TRUE(moved.addUnit(1, 1));
        SimUnit* m = moved.unit(1);
        const int numWords = layout == 0 ? 80 : 54;
        m->writeBlock('R', 50000, u->readBlock('R', 50000, numWords));
        // The index words lie in area D for layout 0 and in area R for layout 1. Both ranges are
        // copied for either layout, so the moved unit still shows the entry as unread.
        for (uint32_t w = 1; w <= 143; ++w) m->write('D', w, u->read('D', w));
        for (uint32_t w = 47210; w <= 47214; ++w) m->write('R', w, u->read('R', w));
        m->write('R', 10, u->read('R', 10));
        const char area = layout == 0 ? 'D' : 'R';
        moved.start();
        DBase->UnitComm[0].Channel = 1;
        // Has to follow the channel change, as OpenSockets opens the channels that the settings
        // name at that moment.
        WinComms->CloseSockets();  // the sockets are reopened for the channels now in use
        ASSERT_TRUE(WinComms->OpenSockets());
        TReceiveThread t0(0), t1(1);
        EXPECT_FALSE(t0.Prepare(false));
        ASSERT_TRUE(t1.Prepare(false));

        // The poll must settle the owed write-back on the new channel before it looks for data.
        // Otherwise the copied memory would offer the same result again as new.
        ASSERT_EQ(r.poll(1, st, raw.data()), TWinSocket::kPollNothing) << layout;
        EXPECT_EQ(m->read(area, layout == 0 ? 130 : 47211), 1) << layout;
        moved.stop();
    }
}

namespace {

// A journal whose commits the test lets land (or fail) one by one.
struct HeldJournal : TResultJournal {
    // Guards the members below, as the receive thread hands results in while the test thread
    // counts and lands them.
    std::mutex mutex;
    std::vector<Landed> waiting;
    std::vector<int> handed;  // running indices in the order handed in
    uint64_t next = 1;
    // Refuses the direct way, so a result can be committed only through AppendAsync and land.
    bool Append(const ZEVWAVE&, double, uint64_t&) override { return false; }
    bool AppendAsync(const ZEVWAVE& result, double, Landed landed) override {
        std::lock_guard<std::mutex> lock(mutex);
        waiting.push_back(std::move(landed));
        // The index is widened without sign, so values above 32767 compare equal to those in the
        // simulator's log.
        handed.push_back(uint16_t(result.Nume.Indx));
        return true;
    }
    size_t handedCount() {
        std::lock_guard<std::mutex> lock(mutex);
        return handed.size();
    }
    size_t waitingCount() {
        std::lock_guard<std::mutex> lock(mutex);
        return waiting.size();
    }
    // Completes the oldest waiting commit. An id is used up even when ok is false, so after one
    // failure the first commit that lands carries id 2.
    void land(bool ok) {
        Landed l;
        uint64_t id = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            ASSERT_FALSE(waiting.empty());
            l = std::move(waiting.front());
            waiting.erase(waiting.begin());
            id = next++;
        }
        // Called after the lock is released: a callback that led back into AppendAsync would
        // otherwise block on the same mutex.
        l(ok, id);
    }
};

}  // namespace

TEST(ReceiveThread, WriteBackNeverPrecedesTheJournalCommit) {
    for (int layout : {0, 1}) {
        SCOPED_TRACE(layout);
        CollectRig r;
        SimUnit* u = r.addUnit(1, 0, layout, 2, true, 0, 30, 60);
        ASSERT_TRUE(u && r.start());
        HeldJournal journal;
        DataManager->SetJournal(&journal);
        DataManager->SetDeferredJournal(true);
        // All three results are there before the thread starts, so the unread count is 3 until the
        // first write-back.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(r.results.produceResult(1));
        ReceiveThread[0] = new TReceiveThread(0);
        ASSERT_TRUE(ReceiveThread[0]->Prepare(true));
        ASSERT_TRUE(waitUntil([&] { return journal.handedCount() == 1; }, 10000));
        // The commit stalls: the unit is not polled for another record, its read index stays
        // and nothing is queued.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(journal.handedCount(), 1u);
        EXPECT_EQ(r.results.unread(1), 3);
        EXPECT_EQ(DataManager->PendingCount(), 0);
        // The commit fails: the unit keeps the entry and it is handed again.
        journal.land(false);
        ASSERT_TRUE(waitUntil([&] { return journal.handedCount() == 2; }, 10000));
        EXPECT_EQ(r.results.unread(1), 3);
        EXPECT_EQ(DataManager->PendingCount(), 0);
        // Commits that land: each is queued, and only then its read index moves on.
        for (int k = 0; k < 3; ++k) {
            // Each land empties the waiting list, so a count of 1 means the next record has been
            // handed in. For k = 1 two entries are unread by then, which shows that the write-back
            // came before the next hand-in.
            ASSERT_TRUE(waitUntil([&] { return journal.waitingCount() == 1; }, 10000)) << k;
            EXPECT_EQ(r.results.unread(1), 3 - k);
            journal.land(true);
        }
        ASSERT_TRUE(waitUntil([&] { return r.results.unread(1) == 0; }, 10000));
        ASSERT_TRUE(ReceiveThread[0]->Stop());
        const auto log = r.results.log(1);
        // The first index appears twice because its failed commit was handed in again. The queue
        // below holds it once, as only landed commits reach it.
        EXPECT_EQ(journal.handed, (std::vector<int>{log[0].index, log[0].index, log[1].index,
                                                    log[2].index}));
        std::vector<int> queued;
        auto w = std::make_unique<ZEVWAVE>();
        while (DataManager->PopResult(w.get())) queued.push_back(w->Nume.Indx);
        EXPECT_EQ(queued, (std::vector<int>{log[0].index, log[1].index, log[2].index}));
        // One failed and three landed commits must leave no queue place reserved.
        EXPECT_EQ(DataManager->ReservedCount(), 0);
        // The thread goes first and the journal is detached after it, because the journal is a
        // local of this loop pass and neither may use it once the pass ends.
        delete ReceiveThread[0];
        ReceiveThread[0] = nullptr;
        DataManager->SetJournal(nullptr);
    }
}
