// One of the four background threads (global ReceiveThread[4], one per channel) that poll the
// units of their channel in turn while collection is on and hand every new result to the
// result queue (DataManager).
//
// Visits: the enabled units of the channel round robin; the pause between polls is 300 ms
// divided by the number of enabled units for 1 to 9 units, else 10 ms, and 1 ms while the unit
// polled last keeps delivering.
//
// Sharing. A poll runs only while the channel's request flag is down; it holds the channel's
// lock and busy flag (see TWinComms). The thread checks its active flag and the request flag
// again after raising the busy flag, so once Stop() has seen the busy flag down no further poll
// starts. Before a poll takes an entry out of a unit it reserves a slot in the queue; when the
// queue is full the unit is not polled and keeps its entries. The unit states are written to a
// private array during the poll and published under a lock (CopyStatus).
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "link/UnitStatus.h"

class TReceiveThread {
public:
    static constexpr int kUnits = 32;

    // Starts the thread at once; it idles until Prepare(true).
    explicit TReceiveThread(int channel, void* mainWindow = nullptr);
    // Ends the thread and waits for it.
    ~TReceiveThread();
    TReceiveThread(const TReceiveThread&) = delete;
    TReceiveThread& operator=(const TReceiveThread&) = delete;

    // Clears the unit states, gives the channel the units' network and ring sizes, restarts
    // the visits at the channel's first enabled unit and computes the interval; activates the
    // thread when activate is true. The channel's unfinished write-backs are kept, so a
    // restart after a failed write-back collects no entry twice. False when the channel has no
    // enabled unit (the active flag is then left as it was).
    bool Prepare(bool activate);
    // Deactivates the thread and waits (at most 3000 ms) until a running poll has ended; the
    // wait's result.
    bool Stop();

    // The pause between polls for the channel's enabled units (also stored as the interval).
    int ComputeInterval();
    // The next enabled unit index (0-based) of this channel after `after` (-1: from the start),
    // wrapping; `after` itself is tried last. -1 when there is none.
    int NextUnit(int after) const;
    // Collect mode of a unit index: 0 nothing, 1 numerical, 2 two-channel waves, 3 four-channel
    // waves; 0 for -1.
    int CollectMode(int unitIndex) const;

    // A copy of the 32 unit states (for the status bar).
    void CopyStatus(UnitStatus (&out)[kUnits]) const;

    int Channel() const { return channel_; }
    bool Active() const { return active_; }
    bool Polling() const { return polling_ != 0; }
    int Interval() const { return interval_; }
    int CurrentUnit() const { return currentUnit_; }
    int LastDeliveringUnit() const { return lastDelivering_; }
    // Polls run so far (for tests and benchmarks).
    uint64_t PollCount() const { return polls_; }

private:
    void Execute();
    void Sleep(int ms);
    // One poll of the current unit; the channel's lock and busy flag are held.
    void PollCurrentUnit();

    const int channel_;
    void* const mainWindow_;  // kept, never used
    std::atomic<bool> terminated_{false};
    std::atomic<bool> active_{false};
    std::atomic<int> currentUnit_{-1};
    std::atomic<int> polling_{0};
    std::atomic<int> lastDelivering_{-1};
    std::atomic<int> interval_{10};
    std::atomic<uint64_t> polls_{0};
    int mode_ = 0;    // collect mode of the running poll
    int result_ = 0;  // the poll's result

    std::unique_ptr<short[]> raw_;  // the collected raw result, 8140 words
    UnitStatus work_[kUnits];       // written during polls (channel lock held)
    mutable std::mutex statusMutex_;
    UnitStatus status_[kUnits];  // published copy

    std::mutex sleepMutex_;
    std::condition_variable wake_;
    std::thread thread_;
};

extern TReceiveThread* ReceiveThread[4];
