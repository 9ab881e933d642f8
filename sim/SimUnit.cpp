#include "sim/SimUnit.h"

#include <algorithm>

SimUnit::SimUnit(int unit, std::string address, int channel)
    : unit_(unit), address_(std::move(address)), channel_(channel), rng_(1u + unsigned(unit)) {}

uint16_t SimUnit::readLocked(char area, uint32_t word) const {
    auto it = pages_.find(pageKey(area, word));
    if (it == pages_.end()) return 0;
    return (*it->second)[word % kPageWords];
}

void SimUnit::writeLocked(char area, uint32_t word, uint16_t v) {
    auto& page = pages_[pageKey(area, word)];
    if (!page) {
        page = std::make_unique<Page>();
        page->fill(0);
    }
    (*page)[word % kPageWords] = v;
}

uint16_t SimUnit::read(char area, uint32_t word) const {
    std::lock_guard lock(memMutex_);
    return readLocked(area, word);
}

void SimUnit::write(char area, uint32_t word, uint16_t v) {
    std::lock_guard lock(memMutex_);
    writeLocked(area, word, v);
}

void SimUnit::readBlock(char area, uint32_t word, uint16_t* out, int count) const {
    std::lock_guard lock(memMutex_);
    for (int i = 0; i < count; ++i) out[i] = readLocked(area, word + uint32_t(i));
}

std::vector<uint16_t> SimUnit::readBlock(char area, uint32_t word, int count) const {
    std::vector<uint16_t> v(size_t(std::max(count, 0)));
    readBlock(area, word, v.data(), int(v.size()));
    return v;
}

void SimUnit::writeBlock(char area, uint32_t word, const uint16_t* data, int count) {
    std::lock_guard lock(memMutex_);
    for (int i = 0; i < count; ++i) writeLocked(area, word + uint32_t(i), data[i]);
}

void SimUnit::writeBlock(char area, uint32_t word, const std::vector<uint16_t>& data) {
    writeBlock(area, word, data.data(), int(data.size()));
}

uint32_t SimUnit::read32(char area, uint32_t word) const {
    std::lock_guard lock(memMutex_);
    return (uint32_t(readLocked(area, word)) << 16) | readLocked(area, word + 1);
}

void SimUnit::write32(char area, uint32_t word, uint32_t v) {
    std::lock_guard lock(memMutex_);
    writeLocked(area, word, uint16_t(v >> 16));
    writeLocked(area, word + 1, uint16_t(v));
}

void SimUnit::clearMemory() {
    std::lock_guard lock(memMutex_);
    pages_.clear();
}

void SimUnit::addReadHook(ReadHook h) {
    std::lock_guard lock(hookMutex_);
    readHooks_.push_back(std::move(h));
}

void SimUnit::addWriteHook(WriteHook h) {
    std::lock_guard lock(hookMutex_);
    writeHooks_.push_back(std::move(h));
}

void SimUnit::addWriteHookFirst(WriteHook h) {
    std::lock_guard lock(hookMutex_);
    writeHooks_.insert(writeHooks_.begin(), std::move(h));
}

void SimUnit::addTickHook(TickHook h) {
    std::lock_guard lock(hookMutex_);
    tickHooks_.push_back(std::move(h));
}

std::vector<uint16_t> SimUnit::frameRead(char area, uint32_t word, int count) {
    std::vector<ReadHook> hooks;
    {
        std::lock_guard lock(hookMutex_);
        hooks = readHooks_;
    }
    for (auto& h : hooks) h(*this, area, word, count);
    return readBlock(area, word, count);
}

void SimUnit::frameWrite(char area, uint32_t word, const uint16_t* data, int count) {
    writeBlock(area, word, data, count);
    std::vector<WriteHook> hooks;
    {
        std::lock_guard lock(hookMutex_);
        hooks = writeHooks_;
    }
    for (auto& h : hooks) h(*this, area, word, count);
}

void SimUnit::tick() {
    std::vector<TickHook> hooks;
    {
        std::lock_guard lock(hookMutex_);
        hooks = tickHooks_;
    }
    for (auto& h : hooks) h(*this);
}

void SimUnit::addFrameHook(FrameHook h) {
    std::lock_guard lock(hookMutex_);
    frameHooks_.push_back(std::move(h));
}

void SimUnit::frameSeen(const std::vector<uint8_t>& request, const std::vector<uint8_t>& answer) {
    std::vector<FrameHook> hooks;
    {
        std::lock_guard lock(hookMutex_);
        if (frameHooks_.empty()) return;
        hooks = frameHooks_;
    }
    for (auto& h : hooks) h(*this, request, answer);
}

void SimUnit::setFaults(const SimFaults& f) {
    std::lock_guard lock(statMutex_);
    faults_ = f;
    rng_.seed(f.seed + uint32_t(unit_));
}

SimFaults SimUnit::faults() const {
    std::lock_guard lock(statMutex_);
    return faults_;
}

bool SimUnit::faultHits(FaultKind k) {
    std::lock_guard lock(statMutex_);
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
    log_.push_back(r);
    while (log_.size() > 4096) log_.pop_front();
}

void SimUnit::noteBadFrame() {
    std::lock_guard lock(statMutex_);
    ++counters_.badFrames;
}

std::vector<uint8_t> SimUnit::swapLastReadAnswer(std::vector<uint8_t> answer) {
    std::lock_guard lock(statMutex_);
    lastReadAnswer_.swap(answer);
    return answer;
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
    return {log_.begin(), log_.end()};
}

void SimUnit::clearFrameLog() {
    std::lock_guard lock(statMutex_);
    log_.clear();
}
