/*
 * Converts raw results collected from units into ZEVWAVE records, drops what the unit's receive
 * settings do not keep, and holds the rest in a ring until PopResult takes them. Without a
 * journal, PushResult converts straight into the ring under the lock. With one, it converts into a
 * buffer of its own thread, journals the record and only then queues it, either at once or later
 * from the journal's callback. The ring indexes, the reservation count and the hook are shared
 * under one mutex, while the per-unit flights and the factor table are atomics that are read
 * without it.
 */
#include "link/TDataManager.h"

#include <chrono>

#include "link/LinkStore.h"
#include "link/RawResult.h"
#include "link/SpindleReceiveSetting.h"
#include "link/TResultJournal.h"
#include "link/TWinComms.h"
#include "platform/DateTime.h"

TDataManager* DataManager = nullptr;

namespace {

// Whether a judgement filter (0 ALL, 1 OK, 2 NG) lets a result of judgement class c pass.
bool filterPasses(int filter, int judgeClass) {
    // Class 0 passes as OK and every other class as NG; a filter value outside 0..2 lets nothing
    // pass.
    return filter == 0 || (filter == 1 && judgeClass == 0) || (filter == 2 && judgeClass != 0);
}

}  // namespace

// The factors start at 0 and stay there when WinComms does not exist yet, because LoadFactorTable
// then leaves the table alone.
TDataManager::TDataManager() : slots_(new ZEVWAVE[SlotCount]) {
    for (auto& f : factor_) f = 0;
    for (auto& f : flight_) f = NoFlight;
    LoadFactorTable();
}

TDataManager::~TDataManager() = default;

bool TDataManager::ConvertNumerical(ZEVNUME* out, const short* raw, int layout) const {
    // The no-judge mask exists in the 80-word records only.
    return rawresult::decodeNumerical(*out, raw, layout == 1 ? 1 : 0, true, layout != 1);
}

bool TDataManager::ConvertResult(ZEVWAVE* out, const short* raw, int layout) const {
    // out may be a ring slot or a thread's buffer that still holds an earlier result, so it is
    // emptied before anything is decoded.
    rawresult::clear(*out);
    if (!ConvertNumerical(&out->Nume, raw, layout)) return false;
    // A collected raw result keeps its wave part in the layout-0 places whatever the unit's
    // layout; the channel codes are 7-bit item numbers; unknown items have factor index 0.
    int n = rawresult::decodeWavePart(
        *out, raw, 0,
        [this](int item, int& factor) {
            factor = Factor(item);
            return true;
        },
        0x7F);
    out->Nume.WaveCnt = int16_t(n);
    return true;
}

// Without a store or with a unit outside 1..32 no rules can be looked up, and the result counts as
// not kept. The two parts are judged separately: with a numerical filter of 1 and a wave filter of
// 2, an NG result yields 2, the wave bit alone, and is still queued.
int TDataManager::CheckSaveRules(const ZEVWAVE* result) const {
    int unit = result->Nume.SpNo;
    int program = result->Nume.PrNo;
    TLinkStore* store = LinkStore();
    if (!store || unit < 1 || unit > 32) return 0;
    const SpindleReceiveSetting s = store->ReceiveSetting(unit);
    const int c = result->Nume.JudgeClass();
    int bits = 0;
    if (s[SpindleReceiveSetting::Numerical] != 0 &&
        filterPasses(s[SpindleReceiveSetting::NumericalJudge], c))
        bits |= KeepNumerical;
    if (s[SpindleReceiveSetting::Wave] == 0) return bits;
    if (filterPasses(s[SpindleReceiveSetting::WaveJudge], c)) bits |= KeepWave;
    // The program filter takes away the wave bit only: bits 3 for program 5 with a 0 entry become
    // 1, while bits 2 become 0 and the result is dropped. The range test also keeps the index
    // within the program entries; other program numbers are not filtered.
    if (s[SpindleReceiveSetting::WaveProgramFilter] != 0 && program >= 1 && program <= 31 &&
        s[SpindleReceiveSetting::ProgramBase + program] == 0)
        bits &= ~KeepWave;
    return bits;
}

int TDataManager::Prepare(ZEVWAVE& out, const short* raw, int layout) const {
    if (!ConvertResult(&out, raw, layout)) return Dropped;
    int bits = CheckSaveRules(&out);
    if (bits == 0) return Dropped;
    if (bits == KeepNumerical) {
        // Kept for its numerical part only: the pump stores no wave.
        out.HeaderWords[ZEVWAVE::SampleCountWord] = 0;
        // WaveCnt was set from the same sample count, so both go to zero together.
        out.Nume.WaveCnt = 0;
    }
    return Queued;
}

// The caller holds mutex_ and has made sure of room. write_ moves only for a kept result, so a
// dropped one leaves its slot outside the waiting range and the next push overwrites it.
int TDataManager::PushLocked(const short* raw, int layout) {
    if (Prepare(slots_[size_t(write_)], raw, layout) != Queued) return Dropped;
    tags_[write_] = Tag{0, datetime::now()};
    write_ = (write_ + 1) % SlotCount;
    return Queued;
}

// With a journal the result is converted into a buffer of the calling thread and written to the
// journal before it takes its slot, so the queue's lock is not held while the journal writes.
int TDataManager::PushJournaled(const short* raw, int layout, bool reserved) {
    // From here on the call owns one reservation, its caller's or its own. It is given back in the
    // locked block at the end or, for a deferred result, in land.
    if (!reserved && !ReserveSlot()) return Full;
    thread_local std::unique_ptr<ZEVWAVE> buffer;
    if (!buffer) buffer = std::make_unique<ZEVWAVE>();
    int outcome = Prepare(*buffer, raw, layout);
    Tag tag{0, datetime::now()};
    const int unit = buffer->Nume.SpNo;
    // A unit whose last flight has not been taken yet goes on to the waiting Append below, which
    // keeps it to one flight at a time.
    if (outcome == Queued && deferred_ && unit >= 1 && unit <= 32 &&
        flight_[unit - 1] == NoFlight) {
        // The reservation stays with the result until it lands.
        auto result = std::make_shared<ZEVWAVE>(*buffer);
        // Set before the hand-over, because the journal may call land before AppendAsync returns.
        // Set afterwards, it would overwrite Landed with Flying, and the unit would look busy for
        // good.
        flight_[unit - 1] = Flying;
        const double received = tag.received;
        // The callback shares ownership of the record, which therefore lives until the journal has
        // answered. It holds this as a plain pointer, so the manager has to outlive every pending
        // callback.
        if (journal_->AppendAsync(*result, received, [this, unit, result, received](bool ok,
                                                                                   uint64_t id) {
                land(unit, ok, id, *result, received);
            }))
            return InFlight;
        // A refused hand-over brings no callback, so the flight is ended here and the reservation
        // is given back below.
        flight_[unit - 1] = NoFlight;
        outcome = NotJournaled;
    }
    if (outcome == Queued && !journal_->Append(*buffer, tag.received, tag.journalId))
        outcome = NotJournaled;
    std::shared_ptr<const std::function<void()>> hook;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The reservation ends in the same locked section that fills the slot, so no other push
        // can claim the room in between.
        if (reserved_ > 0) --reserved_;
        if (outcome != Queued) return outcome;
        slots_[size_t(write_)] = *buffer;
        tags_[write_] = tag;
        write_ = (write_ + 1) % SlotCount;
        hook = arrival_;
    }
    return Arrived(Queued, hook);
}

// Runs on whatever thread the journal calls from, possibly inside AppendAsync itself;
// PushJournaled therefore holds no lock during that call, as mutex_ cannot be taken twice.
void TDataManager::land(int unit, bool ok, uint64_t id, const ZEVWAVE& result, double received) {
    std::shared_ptr<const std::function<void()>> hook;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (reserved_ > 0) --reserved_;
        if (ok) {
            slots_[size_t(write_)] = result;
            tags_[write_] = Tag{id, received};
            write_ = (write_ + 1) % SlotCount;
            hook = arrival_;
        }
        // Changed after the slot is filled, so a thread that reads Landed knows the result has
        // been queued.
        flight_[unit - 1] = ok ? Landed : Lost;
        landing_.notify_all();
    }
    Arrived(ok ? Queued : Dropped, hook);
}

int TDataManager::FlightOf(int unit) const {
    return unit >= 1 && unit <= 32 ? flight_[unit - 1].load() : NoFlight;
}

// Landed and Lost are handed out once, while Flying is returned and stays. If the state changes
// between the load and the exchange, f receives the newer state and that is returned.
int TDataManager::TakeFlight(int unit) {
    if (unit < 1 || unit > 32) return NoFlight;
    int f = flight_[unit - 1].load();
    if (f == Landed || f == Lost) flight_[unit - 1].compare_exchange_strong(f, NoFlight);
    return f;
}

// The wait has no condition of its own: it can end by a landing, by the timeout or by a spurious
// wake-up, so the caller has to read the flights again.
void TDataManager::WaitLanding(int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    landing_.wait_for(lock, std::chrono::milliseconds(ms));
}

// Callers pass a copy of the shared pointer taken under the lock and call this after releasing it.
// The hook may thus call PopResult without a deadlock, and it stays alive even if it is replaced
// meanwhile.
int TDataManager::Arrived(int outcome, const std::shared_ptr<const std::function<void()>>& hook) {
    if (outcome == Queued && hook && *hook) (*hook)();
    return outcome;
}

// A push that has already copied the old hook can still call it after this returns, so whatever
// the old hook uses must stay valid a little longer.
void TDataManager::SetArrivalHook(std::function<void()> hook) {
    auto shared = hook ? std::make_shared<const std::function<void()>>(std::move(hook)) : nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    arrival_ = std::move(shared);
}

int TDataManager::PushResult(const short* raw, int layout, bool reserved) {
    if (layout < 0) {
        int unit = rawresult::unitOf(raw);
        TLinkStore* store = LinkStore();
        layout = store && unit >= 1 && unit <= 32
                     ? store->ReceiveValue(unit, SpindleReceiveSetting::RingLayout)
                     : 0;
    }
    if (journal_) return PushJournaled(raw, layout, reserved);
    std::shared_ptr<const std::function<void()>> hook;
    int outcome;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A reserved push trades its reservation for a slot and needs no room check. With 150
        // waiting and 49 reserved the sum is 199: an unreserved push gets Full, while a reserved
        // one leaves 151 and 48.
        if (reserved && reserved_ > 0) {
            --reserved_;
        } else if ((write_ - read_ + SlotCount) % SlotCount + reserved_ >= Capacity) {
            return Full;
        }
        outcome = PushLocked(raw, layout);
        hook = arrival_;
    }
    return Arrived(outcome, hook);
}

bool TDataManager::ReserveSlot() {
    std::lock_guard<std::mutex> lock(mutex_);
    if ((write_ - read_ + SlotCount) % SlotCount + reserved_ >= Capacity) return false;
    ++reserved_;
    return true;
}

void TDataManager::ReleaseSlot() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (reserved_ > 0) --reserved_;
}

bool TDataManager::PopResult(ZEVWAVE* out, Tag* tag) {
    std::lock_guard<std::mutex> lock(mutex_);
    // One of the 200 slots is kept free, so equal indexes can stand for an empty ring.
    if (write_ == read_) return false;
    *out = slots_[size_t(read_)];
    if (tag) *tag = tags_[read_];
    read_ = (read_ + 1) % SlotCount;
    return true;
}

int TDataManager::PendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Adding SlotCount keeps the difference positive after a wrap: write_ 5 and read_ 190 give (5
    // - 190 + 200) % 200 = 15.
    return (write_ - read_ + SlotCount) % SlotCount;
}

int TDataManager::ReservedCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reserved_;
}

// The table is built locally and then stored item by item, so a reader meanwhile gets the old or
// the new factor of an item, not a passing 0. Items missing from the list go back to 0. With
// entries (5, 2) and (5, 7), item 5 gets 2.
void TDataManager::LoadFactorTable(const std::vector<WaveSelectEntry>& list) {
    int table[FactorItems] = {};
    // The first entry of an item number counts, as in the wave-select look-up.
    bool seen[FactorItems] = {};
    for (const WaveSelectEntry& e : list) {
        if (e.Number < 0 || e.Number >= FactorItems || seen[e.Number]) continue;
        seen[e.Number] = true;
        table[e.Number] = e.FactorIndex;
    }
    for (int i = 0; i < FactorItems; ++i) factor_[i] = table[i];
}

void TDataManager::LoadFactorTable() {
    if (WinComms) LoadFactorTable(WinComms->WaveSelect);
}

// Relaxed order is enough because each factor stands alone and no other data is published through
// it.
int TDataManager::Factor(int item) const {
    return item >= 0 && item < FactorItems ? factor_[item].load(std::memory_order_relaxed) : 0;
}
