/*
 * Holds one simulated unit: its word memory, the hooks that give it behaviour, its scripted
 * faults, and its counters and frame log. Frame reads run the read hooks and then copy memory;
 * frame writes store first and then run the write hooks. Plain read and write calls touch memory
 * only, which lets hooks use them without setting off further hooks. Memory, hook lists and
 * statistics each have their own mutex, and no hook is called with any of them held.
 */
#include "sim/SimUnit.h"

#include <algorithm>

SimUnit::SimUnit(int unit, std::string address, int channel)
    : unit_(unit), address_(std::move(address)), channel_(channel), rng_(1u + unsigned(unit)) {}

// The Locked methods expect the caller to hold the mutex of their data, here memMutex_. A page
// never written reads as zero and is not created, so reading does not grow the memory.
uint16_t SimUnit::readLocked(char area, uint32_t word) const {
    auto it = pages_.find(pageKey(area, word));
    if (it == pages_.end()) return 0;
    return (*it->second)[word % kPageWords];
}

// Creates the page, zeroed, on first use. The pointer is good only while memMutex_ stays held,
// since clearMemory drops the pages.
SimUnit::Page* SimUnit::pageLocked(char area, uint32_t word) {
    auto& page = pages_[pageKey(area, word)];
    if (!page) {
        page = std::make_unique<Page>();
        page->fill(0);
    }
    return page.get();
}

void SimUnit::writeLocked(char area, uint32_t word, uint16_t v) {
    (*pageLocked(area, word))[word % kPageWords] = v;
}

uint16_t SimUnit::read(char area, uint32_t word) const {
    std::lock_guard lock(memMutex_);
    return readLocked(area, word);
}

void SimUnit::write(char area, uint32_t word, uint16_t v) {
    std::lock_guard lock(memMutex_);
    writeLocked(area, word, v);
}

// Blocks go page by page: one look-up per page, the words of a page copied in one run. Word
// numbers wrap at 2^32 as single accesses do (a page never straddles the wrap).
void SimUnit::readBlock(char area, uint32_t word, uint16_t* out, int count) const {
    std::lock_guard lock(memMutex_);
    for (int i = 0; i < count;) {
        const uint32_t w = word + uint32_t(i);
        // Words left in this page. If a page had 256 words, 10 words from word 250 would go as a
        // run of 6 and a run of 4.
        const int inPage = int(kPageWords - w % kPageWords);
        const int run = std::min(count - i, inPage);
        auto it = pages_.find(pageKey(area, w));
        if (it == pages_.end())
            std::fill(out + i, out + i + run, uint16_t(0));
        else
            std::copy_n(it->second->data() + w % kPageWords, run, out + i);
        i += run;
    }
}

std::vector<uint16_t> SimUnit::readBlock(char area, uint32_t word, int count) const {
    // A negative count becomes 0 here; converted to size_t directly it would ask for an enormous
    // vector.
    std::vector<uint16_t> v(size_t(std::max(count, 0)));
    readBlock(area, word, v.data(), int(v.size()));
    return v;
}

void SimUnit::writeBlock(char area, uint32_t word, const uint16_t* data, int count) {
    std::lock_guard lock(memMutex_);
    for (int i = 0; i < count;) {
        const uint32_t w = word + uint32_t(i);
        const int run = std::min(count - i, int(kPageWords - w % kPageWords));
        std::copy_n(data + i, run, pageLocked(area, w)->data() + w % kPageWords);
        i += run;
    }
}

void SimUnit::writeBlock(char area, uint32_t word, const std::vector<uint16_t>& data) {
    writeBlock(area, word, data.data(), int(data.size()));
}

// Both halves are read under one lock, so a write32 from another thread is seen whole or not at
// all. The high half comes first: words 1 and 0x2345 give 0x12345.
uint32_t SimUnit::read32(char area, uint32_t word) const {
    std::lock_guard lock(memMutex_);
    return (uint32_t(readLocked(area, word)) << 16) | readLocked(area, word + 1);
}

void SimUnit::write32(char area, uint32_t word, uint32_t v) {
    std::lock_guard lock(memMutex_);
    writeLocked(area, word, uint16_t(v >> 16));
    writeLocked(area, word + 1, uint16_t(v));
}

// Clears the words only; hooks, faults, counters and the frame log stay.
void SimUnit::clearMemory() {
    std::lock_guard lock(memMutex_);
    pages_.clear();
}

namespace {

// A new list: the old one's hooks with h added at the end (or at the front).
template <class Hook>
std::shared_ptr<const std::vector<Hook>> withHook(
    const std::shared_ptr<const std::vector<Hook>>& list, Hook h, bool first = false) {
    // Copies instead of changing the list in place, because another thread may be walking the old
    // one without a lock. A hook added meanwhile takes part from the next call on.
    auto made =
        list ? std::make_shared<std::vector<Hook>>(*list) : std::make_shared<std::vector<Hook>>();
    made->insert(first ? made->begin() : made->end(), std::move(h));
    return made;
}

}  // namespace

void SimUnit::addReadHook(ReadHook h) {
    std::lock_guard lock(hookMutex_);
    readHooks_ = withHook(readHooks_, std::move(h));
}

void SimUnit::addWriteHook(WriteHook h) {
    std::lock_guard lock(hookMutex_);
    writeHooks_ = withHook(writeHooks_, std::move(h));
}

// Runs before all hooks present so far; of two hooks added this way, the later one runs first.
void SimUnit::addWriteHookFirst(WriteHook h) {
    std::lock_guard lock(hookMutex_);
    writeHooks_ = withHook(writeHooks_, std::move(h), true);
}

void SimUnit::addTickHook(TickHook h) {
    std::lock_guard lock(hookMutex_);
    tickHooks_ = withHook(tickHooks_, std::move(h));
}

std::vector<uint16_t> SimUnit::frameRead(char area, uint32_t word, int count) {
    std::vector<uint16_t> v(size_t(std::max(count, 0)));
    frameRead(area, word, v.data(), int(v.size()));
    return v;
}

void SimUnit::frameRead(char area, uint32_t word, uint16_t* out, int count) {
    HookList<ReadHook> hooks;
    {
        std::lock_guard lock(hookMutex_);
        // Taking a reference to the list under the lock and calling outside it lets a hook add
        // hooks or access the unit without deadlock.
        hooks = readHooks_;
    }
    if (hooks)
        for (auto& h : *hooks) h(*this, area, word, count);
    // Must follow the hooks, which bring the words about to be read up to date.
    readBlock(area, word, out, count);
}

void SimUnit::frameWrite(char area, uint32_t word, const uint16_t* data, int count) {
    // Stored before the hooks run, so they find the new values in memory; the old ones are gone by
    // then.
    writeBlock(area, word, data, count);
    HookList<WriteHook> hooks;
    {
        std::lock_guard lock(hookMutex_);
        hooks = writeHooks_;
    }
    if (hooks)
        for (auto& h : *hooks) h(*this, area, word, count);
}

void SimUnit::tick() {
    HookList<TickHook> hooks;
    {
        std::lock_guard lock(hookMutex_);
        hooks = tickHooks_;
    }
    if (hooks)
        for (auto& h : *hooks) h(*this);
}

void SimUnit::addFrameHook(FrameHook h) {
    std::lock_guard lock(hookMutex_);
    frameHooks_ = withHook(frameHooks_, std::move(h));
    // Set after the list is in place, so code that sees the flag set finds the hook when it takes
    // the list.
    hasFrameHooks_.store(true, std::memory_order_release);
}

void SimUnit::frameSeen(const std::vector<uint8_t>& request, const std::vector<uint8_t>& answer) {
    HookList<FrameHook> hooks;
    {
        std::lock_guard lock(hookMutex_);
        hooks = frameHooks_;
    }
    if (hooks)
        for (auto& h : *hooks) h(*this, request, answer);
}

void SimUnit::setFaults(const SimFaults& f) {
    std::lock_guard lock(statMutex_);
    faults_ = f;
    // Restarts the generator, so the same seed and unit number repeat the same draws; adding the
    // unit number makes units differ.
    rng_.seed(f.seed + uint32_t(unit_));
    bool any = false;
    for (const SimFault* k :
         {&f.drop, &f.dropReply, &f.nak, &f.badChecksum, &f.wrongSequence, &f.wrongUnit,
          &f.shortReply, &f.oversize, &f.otherAddress, &f.delay, &f.staleReply})
        any = any || k->next > 0 || k->percent > 0;
    // Lets faultHits answer without a lock when nothing is set. It stays true after the counted
    // faults are used up, until the next setFaults.
    anyFault_.store(any, std::memory_order_release);
}

SimFaults SimUnit::faults() const {
    std::lock_guard lock(statMutex_);
    return faults_;
}

bool SimUnit::faultHits(FaultKind k) {
    // With no fault set nothing can hit, and nothing is drawn from the generator either.
    if (!anyFault_.load(std::memory_order_acquire)) return false;
    std::lock_guard lock(statMutex_);
    return faultHitsLocked(k);
}

// Counted faults go first and draw nothing from the generator; the percentage applies once they
// are used up. With next = 2 and percent = 10, two calls hit for certain and each later one with a
// chance of 10 in 100. Every hit also counts in the fault counter.
bool SimUnit::faultHitsLocked(FaultKind k) {
    SimFault* f = nullptr;
    switch (k) {
        case FaultKind::Drop:
            f = &faults_.drop;
            break;
        case FaultKind::DropReply:
            f = &faults_.dropReply;
            break;
        case FaultKind::Nak:
            f = &faults_.nak;
            break;
        case FaultKind::BadChecksum:
            f = &faults_.badChecksum;
            break;
        case FaultKind::WrongSequence:
            f = &faults_.wrongSequence;
            break;
        case FaultKind::WrongUnit:
            f = &faults_.wrongUnit;
            break;
        case FaultKind::ShortReply:
            f = &faults_.shortReply;
            break;
        case FaultKind::Oversize:
            f = &faults_.oversize;
            break;
        case FaultKind::OtherAddress:
            f = &faults_.otherAddress;
            break;
        case FaultKind::Delay:
            f = &faults_.delay;
            break;
        case FaultKind::StaleReply:
            f = &faults_.staleReply;
            break;
    }
    bool hit = false;
    if (f->next > 0) {
        --f->next;
        hit = true;
    } else if (f->percent > 0) {
        // The remainder is 0 to 99, so 100 percent hits every time.
        hit = int(rng_() % 100u) < f->percent;
    }
    if (hit) ++counters_.faults;
    return hit;
}

void SimUnit::noteFrame(const SimFrameRecord& r) {
    std::lock_guard lock(statMutex_);
    ++counters_.frames;
    if (r.command == 'R') ++counters_.reads;
    if (r.command == 'W') ++counters_.writes;
    if (r.broadcast) ++counters_.broadcasts;
    // Grows up to kLogSize records, then overwrites the oldest; from then on logNext_ is the
    // position of the oldest record.
    if (log_.size() < kLogSize) {
        log_.push_back(r);
    } else {
        log_[logNext_] = r;
        logNext_ = (logNext_ + 1) % kLogSize;
    }
}

void SimUnit::noteBadFrame() {
    std::lock_guard lock(statMutex_);
    ++counters_.badFrames;
}

// Remembers this answer for later and, when the stale-reply fault hits, hands out the one before
// it. Returns whether it did; otherwise previous is left untouched.
bool SimUnit::keepLastReadAnswer(const uint8_t* answer, size_t size,
                                 std::vector<uint8_t>& previous) {
    std::lock_guard lock(statMutex_);
    // The stale-reply fault is drawn only when there is an earlier answer to send again.
    const bool stale = !lastReadAnswer_.empty() && anyFault_.load(std::memory_order_relaxed) &&
                       faultHitsLocked(FaultKind::StaleReply);
    // Must come before the assign, which would overwrite the earlier answer.
    if (stale) previous.swap(lastReadAnswer_);
    lastReadAnswer_.assign(answer, answer + size);
    return stale;
}

void SimUnit::noteFault() {
    std::lock_guard lock(statMutex_);
    ++counters_.faults;
}

SimCounters SimUnit::counters() const {
    std::lock_guard lock(statMutex_);
    return counters_;
}

void SimUnit::resetCounters() {
    std::lock_guard lock(statMutex_);
    counters_ = SimCounters{};
}

std::vector<SimFrameRecord> SimUnit::frameLog() const {
    std::lock_guard lock(statMutex_);
    std::vector<SimFrameRecord> v;
    v.reserve(log_.size());
    // Oldest first: with four records and logNext_ = 1 the order is 1, 2, 3, 0. Until the log is
    // full logNext_ is 0 and the second insert adds nothing.
    v.insert(v.end(), log_.begin() + long(logNext_), log_.end());
    v.insert(v.end(), log_.begin(), log_.begin() + long(logNext_));
    return v;
}

void SimUnit::clearFrameLog() {
    std::lock_guard lock(statMutex_);
    log_.clear();
    // Needed with the clear: frameLog counts logNext_ from the start of the log and would run past
    // the end of an empty one.
    logNext_ = 0;
}
