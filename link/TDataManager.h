// The result queue between the four receive threads and the result pump (global DataManager).
//
// A ring of 200 converted results (ZEVWAVE), allocated once; it holds at most 199. A push
// converts a collected raw result straight into the slot at the write index and applies the
// unit's save rules. Push, pop, the pending count and the slot reservations exclude one another
// by one lock.
//
// No result is lost between a unit and the queue: a receive thread reserves a slot before it
// takes an entry out of a unit's ring (ReserveSlot). When no slot can be reserved the thread
// leaves the entry in the unit, which keeps it until a later visit. A push never overwrites a
// waiting result: without a reservation a push to a full ring is refused (Full).
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "link/ZEVNUME.h"
#include "link/ZEVWAVE.h"

struct WaveSelectEntry;
class TResultJournal;

class TDataManager {
public:
    static constexpr int SlotCount = 200;
    static constexpr int Capacity = SlotCount - 1;
    static constexpr int FactorItems = 128;

    enum PushOutcome : int {
        NotJournaled = -2,  // the journal could not take it: nothing queued, the unit keeps it
        Full = -1,          // no room: nothing stored, the caller keeps the result
        Dropped = 0,        // conversion failed or the save rules keep nothing
        Queued = 1,
        InFlight = 2,  // handed to the journal's group commit; queued once it is on the disk
    };
    // Where a unit's result handed to the journal stands (one at a time per unit).
    enum Flight : int { NoFlight = 0, Flying = 1, Landed = 2, Lost = 3 };
    // Save rule bits.
    enum RuleBits : int { KeepNumerical = 1, KeepWave = 2 };

    TDataManager();
    ~TDataManager();
    TDataManager(const TDataManager&) = delete;
    TDataManager& operator=(const TDataManager&) = delete;

    // Converts a collected raw result (8140 words) of a unit with the given ring layout (-1: the
    // layout flag of the unit named in word 0), applies its save rules and queues it. With
    // reserved true the caller's reservation (ReserveSlot) is used up, whatever the outcome.
    int PushResult(const short* raw, int layout = -1, bool reserved = false);
    // Reserves room for one later push; false when the queue and the reservations fill it.
    bool ReserveSlot();
    // Gives back a reservation that no push used.
    void ReleaseSlot();
    // What travels with a queued result: its journal id (0 without a journal) and the time it
    // was collected.
    struct Tag {
        uint64_t journalId = 0;
        double received = 0;
    };
    // With a journal, every result is written to it before it is queued (PushResult then
    // returns NotJournaled when that fails). Set before the receive threads run.
    void SetJournal(TResultJournal* journal) { journal_ = journal; }
    // With deferred true, a push with a journal does not wait for the journal's commit: the
    // result is handed to it and PushResult returns InFlight; once it is on the disk it takes
    // its (reserved) slot and the unit's flight becomes Landed (Lost when it could not be
    // written). The receive thread writes the read index back only after Landed.
    void SetDeferredJournal(bool deferred) { deferred_ = deferred; }
    bool DeferredJournal() const { return deferred_; }
    // The flight of a unit (1..32); TakeFlight also clears a Landed or Lost one.
    int FlightOf(int unit) const;
    int TakeFlight(int unit);
    // Waits at most ms for any flight to land.
    void WaitLanding(int ms);
    TResultJournal* Journal() const { return journal_; }
    // Called on the pushing thread after each result that is queued, outside the queue's lock,
    // so that the consumer can take it up soon instead of at its next regular tick. Empty: none.
    void SetArrivalHook(std::function<void()> hook);
    // Copies the oldest result into out (and its tag into tag when given) and removes it;
    // false when the queue is empty.
    bool PopResult(ZEVWAVE* out, Tag* tag = nullptr);
    // Results waiting: (write - read) modulo 200.
    int PendingCount() const;
    int ReservedCount() const;

    // The save rule bits of a converted result (0 drop, 1 numerical only, 2 or 3 with wave)
    // from its unit's receive settings.
    int CheckSaveRules(const ZEVWAVE* result) const;
    // Collected raw result to result: false when the unit is not 1..32, the program not 1..31
    // or E.Step not 1..32 (out is then cleared). Sets WaveCnt to the sample count.
    bool ConvertResult(ZEVWAVE* out, const short* raw, int layout) const;
    bool ConvertNumerical(ZEVNUME* out, const short* raw, int layout) const;

    // Factor table: the wave-select factor index of each item number 0..127 (0 when unknown).
    void LoadFactorTable(const std::vector<WaveSelectEntry>& list);
    // Fills the table from the wave-select list of WinComms (when there is one).
    void LoadFactorTable();
    int Factor(int item) const;

private:
    int PushLocked(const short* raw, int layout);
    // Converts and applies the save rules into out: Queued (kept) or Dropped.
    int Prepare(ZEVWAVE& out, const short* raw, int layout) const;
    int PushJournaled(const short* raw, int layout, bool reserved);
    // Calls the arrival hook (taken under the lock) when outcome is Queued.
    static int Arrived(int outcome, const std::shared_ptr<const std::function<void()>>& hook);

    void land(int unit, bool ok, uint64_t id, const ZEVWAVE& result, double received);

    mutable std::mutex mutex_;
    std::condition_variable landing_;
    std::atomic<int> flight_[32];
    std::atomic<bool> deferred_{false};
    std::unique_ptr<ZEVWAVE[]> slots_;
    Tag tags_[SlotCount];
    TResultJournal* journal_ = nullptr;
    std::shared_ptr<const std::function<void()>> arrival_;  // under mutex_
    int write_ = 0;
    int read_ = 0;
    int reserved_ = 0;
    std::atomic<int> factor_[FactorItems];
};

extern TDataManager* DataManager;
