// One simulated controller unit: its word memory, its hooks and its frame statistics.
//
// Memory. Sparse 16-bit word memory per area letter ('R', 'C', 'D'; any other letter works the
// same way), keyed by word number; a word never written reads 0. Every access locks the unit's
// own mutex, so the server thread and test threads may use one unit at the same time.
// read/write/readBlock/writeBlock touch memory only and never run hooks.
//
// Hooks (extension points for behaviours kept in other files, e.g. the command register):
//   ReadHook  (unit, area, word, count): called by the server before a read frame is answered,
//             so a behaviour can fill the words lazily with write().
//   WriteHook (unit, area, word, count): called by the server after a write frame (or a
//             broadcast write) has been stored in memory.
//   TickHook  (unit): called by the server's timer thread about every 5 ms.
//   FrameHook (unit, request, answer): called by the server with the bytes of every valid
//             request frame addressed to the unit and of the answer it sends (empty when it
//             sends none), after the read or write hooks ran.
// The server calls hooks from its receive and timer threads but one at a time, across all its
// units (one frame, broadcast or tick is served at a time), with no lock of the unit held, so
// they may call any member of SimUnit (and of the server, except start() and stop()). A hook
// added while the server runs takes effect at the next frame or tick. Hooks must not block for
// long: every other unit of the server waits meanwhile.
//
// Frames. frameRead/frameWrite are what the server uses for a request; tests may call them to
// act like a frame (they run the hooks on the caller's thread).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "sim/SimFaults.h"

// Counts of the frames a unit was sent (valid frames only, except badFrames).
struct SimCounters {
    uint64_t frames = 0;      // valid request frames addressed to this unit (broadcasts included)
    uint64_t reads = 0;       // 'R' frames answered or subject to a fault
    uint64_t writes = 0;      // 'W' frames (and broadcast writes) received
    uint64_t broadcasts = 0;  // unit-255 frames applied to this unit
    uint64_t badFrames = 0;   // datagrams to this unit's address that failed the frame check
    uint64_t faults = 0;      // frames a scripted fault hit
};

// One valid request frame as the unit saw it (kept in a bounded log for tests).
struct SimFrameRecord {
    char command = 0;  // 'R' or 'W'
    char area = 0;
    uint32_t word = 0;
    int count = 0;
    uint8_t sequence = 0;
    uint8_t octet3 = 0;  // byte 5 of the request
    bool broadcast = false;
};

class SimUnit {
public:
    using ReadHook = std::function<void(SimUnit&, char area, uint32_t word, int count)>;
    using WriteHook = std::function<void(SimUnit&, char area, uint32_t word, int count)>;
    using TickHook = std::function<void(SimUnit&)>;
    using FrameHook = std::function<void(SimUnit&, const std::vector<uint8_t>& request,
                                         const std::vector<uint8_t>& answer)>;

    // unit 1..254; address is the unit's dotted IPv4 address; channel 0..3.
    SimUnit(int unit, std::string address, int channel);

    int number() const { return unit_; }
    int channel() const { return channel_; }
    const std::string& address() const { return address_; }

    // Memory (no hooks).
    uint16_t read(char area, uint32_t word) const;
    void write(char area, uint32_t word, uint16_t v);
    std::vector<uint16_t> readBlock(char area, uint32_t word, int count) const;
    void readBlock(char area, uint32_t word, uint16_t* out, int count) const;
    void writeBlock(char area, uint32_t word, const uint16_t* data, int count);
    void writeBlock(char area, uint32_t word, const std::vector<uint16_t>& data);
    // 32-bit value kept high half first in two consecutive words.
    uint32_t read32(char area, uint32_t word) const;
    void write32(char area, uint32_t word, uint32_t v);
    void clearMemory();

    // Hooks.
    void addReadHook(ReadHook h);
    void addWriteHook(WriteHook h);
    // Runs before the write hooks added so far (a behaviour that must see a register before
    // another behaviour sets it back, e.g. the command register).
    void addWriteHookFirst(WriteHook h);
    void addTickHook(TickHook h);
    void addFrameHook(FrameHook h);

    // What a frame does: the read runs the read hooks, then copies the words; the write stores
    // the words, then runs the write hooks.
    std::vector<uint16_t> frameRead(char area, uint32_t word, int count);
    void frameRead(char area, uint32_t word, uint16_t* out, int count);
    void frameWrite(char area, uint32_t word, const uint16_t* data, int count);
    void tick();
    // Runs the frame hooks (the server calls it for each request it served).
    void frameSeen(const std::vector<uint8_t>& request, const std::vector<uint8_t>& answer);
    // True when a frame hook was added (the server then copies each frame for frameSeen).
    bool hasFrameHooks() const { return hasFrameHooks_.load(std::memory_order_acquire); }

    // Scripted faults (see SimFaults.h). Setting them reseeds the unit's generator.
    void setFaults(const SimFaults& f);
    SimFaults faults() const;
    void clearFaults() { setFaults(SimFaults{}); }

    // Statistics for tests.
    SimCounters counters() const;
    void resetCounters();
    std::vector<SimFrameRecord> frameLog() const;  // oldest first, at most 4096 records
    void clearFrameLog();

    // ---- used by the server (UnitSimulator) ----
    enum class FaultKind {
        Drop,
        DropReply,
        Nak,
        BadChecksum,
        WrongSequence,
        WrongUnit,
        ShortReply,
        Oversize,
        OtherAddress,
        Delay,
        StaleReply
    };
    // True when the fault hits this frame (counts down `next`, else draws `percent`).
    bool faultHits(FaultKind k);
    void noteFrame(const SimFrameRecord& r);
    void noteBadFrame();
    void noteFault();
    // Keeps the given bytes as the last read answer (as built before any damage). True when
    // the one they replace is to go out once more first: there was one and the stale-reply
    // fault hits this frame; it is then moved to `previous`.
    bool keepLastReadAnswer(const uint8_t* answer, size_t size, std::vector<uint8_t>& previous);

private:
    static constexpr int kPageWords = 256;
    using Page = std::array<uint16_t, kPageWords>;
    static uint64_t pageKey(char area, uint32_t word) {
        return (uint64_t(uint8_t(area)) << 32) | (word / kPageWords);
    }
    static constexpr size_t kLogSize = 4096;
    uint16_t readLocked(char area, uint32_t word) const;
    void writeLocked(char area, uint32_t word, uint16_t v);
    Page* pageLocked(char area, uint32_t word);  // made (zeroed) when missing
    bool faultHitsLocked(FaultKind k);           // statMutex_ held

    const int unit_;
    const std::string address_;
    const int channel_;

    mutable std::mutex memMutex_;
    std::unordered_map<uint64_t, std::unique_ptr<Page>> pages_;

    // Each hook list is replaced as a whole when a hook is added, so a frame takes the list
    // it runs by one pointer copy; a list once made is never changed.
    template <class Hook>
    using HookList = std::shared_ptr<const std::vector<Hook>>;
    mutable std::mutex hookMutex_;
    HookList<ReadHook> readHooks_;
    HookList<WriteHook> writeHooks_;
    HookList<TickHook> tickHooks_;
    HookList<FrameHook> frameHooks_;
    std::atomic<bool> hasFrameHooks_{false};

    mutable std::mutex statMutex_;
    SimFaults faults_;
    // False while no fault is set at all: a frame then draws nothing and takes no lock for it.
    std::atomic<bool> anyFault_{false};
    std::mt19937 rng_;
    SimCounters counters_;
    std::vector<SimFrameRecord> log_;  // ring of kLogSize records once full
    size_t logNext_ = 0;               // where the next record goes once the ring is full
    std::vector<uint8_t> lastReadAnswer_;
};
