// The receive thread's poll of one unit: unit state, at most one new ring entry, and the
// advanced read indices written back.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "link/RawResult.h"
#include "link/TWinSocket.h"

namespace {

// Layout 0: the 14-word index block.
constexpr const char* kIndexBlock0 = "D000130";
constexpr int kIndexBlockWords0 = 14;
enum Block0 { NumRead = 0, WaveRead = 1, UpdateFlag = 2, NumWrite = 3, WaveWrite = 4 };
// Layout 1: six words from the numerical write index.
constexpr const char* kIndexWords1 = "R047210";
constexpr const char* kNumReadIndex1 = "R047211";
constexpr const char* kWaveReadIndex1 = "R047214";
enum Index1 { NumWrite1 = 0, NumRead1 = 1, WaveWrite1 = 3, WaveRead1 = 4 };
constexpr const char* kNumericalRing = "R050000";
constexpr const char* kWaveRing = "R266000";
constexpr int kWaveRingWord = 266000;
constexpr int kNumericalRingWord = 50000;

int hiByte(short w) {
    return (uint16_t(w) >> 8) & 0xFF;
}
int loByte(short w) {
    return uint16_t(w) & 0xFF;
}
bool inRing(int index, int size) {
    return index >= 0 && index < size;
}
int advance(int index, int size) {
    return index + 1 >= size ? 0 : index + 1;
}
uint16_t runningIndexOf(const short* record) {
    return uint16_t(record[rawresult::kIndex]);
}
}  // namespace

void TWinSocket::PackRawResult(short* raw, const short* l1) {
    using namespace rawresult;
    std::copy(l1, l1 + kNumeWords1, raw);
    if (l1[kHeaderWords1 + ZEVWAVE::SampleCountWord] != 0) {
        std::copy(l1 + kHeaderValues1, l1 + kHeaderValues1 + 16, raw + kHeaderValues0);
        // Header words and the unused words after them.
        std::copy(l1 + kHeaderWords1, l1 + kChannels1, raw + kHeaderWords0);
        std::copy(l1 + kChannels1, l1 + kWaveWords1, raw + kChannels0);
    }
}

void TWinSocket::SetRingSizes(int numerical0, int wave0, int numerical1, int wave1) {
    auto valid = [](int v, int def) { return v > 0 && v <= 65535 ? v : def; };
    ringSize_[0][0] = valid(numerical0, 2700);
    ringSize_[0][1] = valid(wave0, 25);
    ringSize_[1][0] = valid(numerical1, 4000);
    ringSize_[1][1] = valid(wave1, 25);
}

void TWinSocket::ResetCollectState(int unit) {
    for (int u = 1; u <= 32; ++u) {
        if (unit != 0 && unit != u) continue;
        // An unfinished write-back stays: it is finished only when the entry at its old read
        // index still holds the delivered result. What is keyed by running index is
        // forgotten: after an unknown number of uncollected results it could match a newer
        // result and have it passed over (the cost is at worst a result collected twice when
        // its wave lags right across the synchronisation).
        numericalAlone_[u - 1] = 0;
        waveAheadIndex_[u - 1] = 0;
        deliveredAlone_[u - 1] = DeliveredAlone{};
        pending_[u - 1].verify = true;
    }
}

void TWinSocket::DropDeferredWriteBack(int unit) {
    if (unit < 1 || unit > 32) return;
    PendingWriteBack& p = pending_[unit - 1];
    if (p.active && p.deferred) p = PendingWriteBack{};
}

void TWinSocket::AdoptCollectState(TWinSocket& from, int unit) {
    if (&from == this || unit < 1 || unit > 32) return;
    const int i = unit - 1;
    if (!from.pending_[i].active && from.numericalAlone_[i] == 0 && from.waveAheadIndex_[i] == 0 &&
        from.deliveredAlone_[i].count == 0)
        return;
    pending_[i] = from.pending_[i];
    numericalAlone_[i] = from.numericalAlone_[i];
    waveAheadIndex_[i] = from.waveAheadIndex_[i];
    deliveredAlone_[i] = from.deliveredAlone_[i];
    from.pending_[i] = PendingWriteBack{};
    from.numericalAlone_[i] = 0;
    from.waveAheadIndex_[i] = 0;
    from.deliveredAlone_[i] = DeliveredAlone{};
}

// Modes 2 and 3 collect a numerical entry on its own when no wave waits for it. A unit writes
// its numerical write index and its wave write index one after the other, so a poll may fall
// between the two: the numerical entry is taken alone only when a second poll still finds no
// wave for it. Returns true when it may be read now.
bool TWinSocket::ConfirmNumericalAlone(int unit, int entry) {
    int& seen = numericalAlone_[unit - 1];
    if (seen == entry + 1) {
        seen = 0;
        return true;
    }
    seen = entry + 1;
    return false;
}

// After a numerical entry was read alone: when its wave was collected before it (the unit
// named the wave first), the result is already delivered and the entry is only passed over
// (true). The wave stays remembered until another numerical entry is read, so that the entry
// is passed over again should its write-back have to be repeated.
bool TWinSocket::DropIfWaveCameFirst(int unit, short* record) {
    int& ahead = waveAheadIndex_[unit - 1];
    const bool drop = ahead != 0 && uint16_t(record[rawresult::kIndex]) + 1 == ahead;
    if (drop)
        std::fill(record, record + rawresult::kNumeWords0, short(0));
    else
        ahead = 0;
    return drop;
}

// After a wave was read: remembers its running index when its numerical entry is not there yet.
void TWinSocket::NoteWave(int unit, const short* record, bool numericalToo) {
    numericalAlone_[unit - 1] = 0;
    waveAheadIndex_[unit - 1] = numericalToo ? 0 : uint16_t(record[rawresult::kIndex]) + 1;
}

// After a numerical entry was delivered alone in modes 2 and 3: its wave may still be named
// later (the unit was slower than the second poll), and must then not deliver the result
// again. The oldest of more than kAloneMemory such entries is forgotten; only a wave that
// lags that far behind could then come twice, never be lost.
void TWinSocket::NoteDeliveredAlone(int unit, const short* record) {
    DeliveredAlone& d = deliveredAlone_[unit - 1];
    if (d.count == kAloneMemory) {
        std::copy(d.index + 1, d.index + kAloneMemory, d.index);
        --d.count;
    }
    d.index[d.count++] = uint16_t(record[rawresult::kIndex]);
}

// A wave just read whose numerical entry is not at the read index: true when that numerical
// entry was delivered alone before, so the result is in the queue already and the wave is only
// passed over (the database, the CSV file and the latest results would otherwise get it twice;
// its samples come too late for a result already stored). The unit names its results in running
// order, so entries before this wave's can have no wave any more and are forgotten; the wave's
// own entry stays until a later wave, in case this wave's write-back has to be repeated.
bool TWinSocket::WaveAlreadyDelivered(int unit, const short* record) {
    DeliveredAlone& d = deliveredAlone_[unit - 1];
    const uint16_t wave = uint16_t(record[rawresult::kIndex]);
    int keep = 0;
    bool found = false;
    for (int i = 0; i < d.count; ++i) {
        const int16_t age = int16_t(uint16_t(wave - d.index[i]));
        if (age == 0) found = true;
        if (age <= 0) d.index[keep++] = d.index[i];
    }
    d.count = keep;
    return found;
}

bool TWinSocket::ReadEntryIndex(int unit, int group, int layout, bool wave, int entry,
                                uint16_t& index) {
    int words;
    int first;
    if (wave) {
        words = layout == 1 ? rawresult::kWaveWords1 : rawresult::kWaveWords0;
        first = kWaveRingWord;
    } else {
        words = layout == 1 ? rawresult::kNumeWords1 : rawresult::kNumeWords0;
        first = kNumericalRingWord;
    }
    char address[16];
    std::snprintf(address, sizeof address, "R%06d", first + words * entry + rawresult::kIndex);
    short w = 0;
    if (ReadWords(unit, group, 1, &w, address, 1) != kDone) return false;
    index = uint16_t(w);
    return true;
}

int TWinSocket::StillHoldsDelivered(int unit, int group, int layout, bool wave, int entry) {
    uint16_t index = 0;
    if (!ReadEntryIndex(unit, group, layout, wave, entry, index)) return -1;
    return index == pending_[unit - 1].runningIndex ? 1 : 0;
}

void TWinSocket::UpdateUnitStatus(int unit, int group, UnitStatus& st, bool indexReadOk,
                                  const short* block, int layout) {
    st[UnitStatus::Polled] = 1;
    if (!indexReadOk) {
        st[UnitStatus::State] = UnitStatus::Error;
        return;
    }
    if (st[UnitStatus::State] == UnitStatus::Error) st[UnitStatus::State] = UnitStatus::None;

    int error = 0, flags = 0, battery = 0, detail = 0, program = 0;
    if (layout == 1) {
        short d[12] = {};
        if (ReadWords(unit, group, 1, d, "D000001", 12) != kDone) {
            st[UnitStatus::State] = UnitStatus::Error;
            return;
        }
        error = uint16_t(d[1]);     // D000002
        flags = hiByte(d[0]);       // D000001
        battery = uint16_t(d[11]);  // D000012
        program = uint16_t(d[9]);   // D000010
    } else {
        error = uint16_t(block[7]);   // D000137
        flags = hiByte(block[9]);     // D000139
        battery = loByte(block[10]);  // D000140
        detail = uint16_t(block[8]);  // D000138
        program = hiByte(block[10]);
    }

    int state;
    if (error != 0)
        state = UnitStatus::Alarm;
    else if (flags & 0x80)
        state = UnitStatus::Action;
    else if (flags & 0x02)
        state = UnitStatus::Origin;
    else if (battery == 99)
        state = UnitStatus::Battery;
    else if (flags & 0x40)
        state = UnitStatus::Standby;
    else if (layout == 1)
        state = UnitStatus::Initial;
    else {
        short version = 0;
        if (ReadWords(unit, group, 1, &version, "D000010", 1) != kDone) {
            st[UnitStatus::State] = UnitStatus::Error;
            return;
        }
        state = version / 100 >= 102 ? UnitStatus::Initial : UnitStatus::VersionDifference;
    }
    if (layout == 1 && error == 16) {
        short w = 0;
        if (ReadWords(unit, group, 1, &w, "C000339", 1) != kDone) {
            st[UnitStatus::State] = UnitStatus::Error;
            return;
        }
        detail = uint16_t(w);
    }
    st[UnitStatus::State] = state;
    st[UnitStatus::ErrorCode] = error;
    st[UnitStatus::Detail] = detail;
    st[UnitStatus::Program] = program;

    if (error == 0) {
        st[UnitStatus::Detail] = 0;
        return;
    }
    short w = 0;
    if (error == 38) {
        if (ReadWords(unit, group, 1, &w, "C000760", 1) != kDone) {
            st[UnitStatus::State] = UnitStatus::Error;
            return;
        }
        st[UnitStatus::Detail] = uint16_t(w);
    }
    if (state == UnitStatus::Alarm && error == 14) {
        if (ReadWords(unit, group, 1, &w, "D008550", 1) != kDone) {
            st[UnitStatus::State] = UnitStatus::Error;
            return;
        }
        st[UnitStatus::Step] = w + 1;
    }
    if (state == UnitStatus::Alarm && error == 17) st[UnitStatus::State] = UnitStatus::Standby;
}

int TWinSocket::CollectStep(int unit, int group, UnitStatus* status, short* raw, int layout,
                            int mode, const HandOver* handOver) {
    if (mode == 0) return kPollNothing;
    std::fill(raw, raw + kCollectedWords, short(0));
    if (unit < 1 || unit > 32 || status == nullptr) return kPollFailed;
    UnitStatus& st = status[unit - 1];
    return layout == 1 ? CollectLayout1(unit, group, st, raw, mode, handOver)
                       : CollectLayout0(unit, group, st, raw, mode, handOver);
}

bool TWinSocket::ReadNumericalEntry(int unit, int group, int layout, int entry, short* dst) {
    const int words = layout == 1 ? rawresult::kNumeWords1 : rawresult::kNumeWords0;
    return ReadWords(unit, group, entry + 1, dst, kNumericalRing, words) == kDone;
}

bool TWinSocket::ReadWaveEntry(int unit, int group, int layout, int mode, int entry, short* dst) {
    const int words = layout == 1 ? rawresult::kWaveWords1 : rawresult::kWaveWords0;
    int code;
    if (mode == 2) {
        // Torque and angle only: the front of the record, addressed by its own word number.
        char address[16];
        std::snprintf(address, sizeof address, "R%06d", kWaveRingWord + words * entry);
        code = ReadWords(unit, group, 1, dst, address,
                         layout == 1 ? rawresult::kTwoChannelWords1 : rawresult::kTwoChannelWords0);
    } else {
        code = ReadWords(unit, group, entry + 1, dst, kWaveRing, words);
    }
    // A sample count outside 0..1000 is clamped when the record is decoded: the record is still
    // taken, since the unit never rewrites it and refusing it would stop the unit's collection.
    return code == kDone;
}

int TWinSocket::TakeEntries(int unit, int group, int layout, int mode, int r, int q, bool newNum,
                            bool newWave, short* dst, Taken& taken) {
    taken = Taken{false, newNum, newWave};
    if (mode == 1) {
        // Numerical results only: new waves are passed over.
        deliveredAlone_[unit - 1] = DeliveredAlone{};
        if (!newNum) return newWave ? kPollNewData : kPollNothing;
        taken.read = true;
        return ReadNumericalEntry(unit, group, layout, r, dst) ? kPollNewData : kPollFailed;
    }
    if (newWave) {
        // A wave carries its own numerical part. The numerical entry at the read index is read
        // too, so that the two rings stay paired by the results' running index.
        short num[rawresult::kNumeWords0] = {};
        if (newNum && !ReadNumericalEntry(unit, group, layout, r, num)) return kPollFailed;
        if (!ReadWaveEntry(unit, group, layout, mode, q, dst)) return kPollFailed;
        taken.read = true;
        if (newNum) {
            const int16_t d =
                int16_t(uint16_t(num[rawresult::kIndex]) - uint16_t(dst[rawresult::kIndex]));
            if (d < 0) {
                // The numerical entry is an older result that has no wave: it goes first, alone,
                // and the wave waits for the next poll.
                const int words = layout == 1 ? rawresult::kWaveWords1 : rawresult::kWaveWords0;
                std::fill(dst, dst + words, short(0));
                std::copy(num, num + rawresult::kNumeWords0, dst);
                taken.numerical = true;
                taken.wave = false;
                numericalAlone_[unit - 1] = 0;
                if (DropIfWaveCameFirst(unit, dst)) taken.read = false;
                return kPollNewData;
            }
            // d > 0: the wave's numerical entry was consumed before; the one at the read index
            // belongs to a later result and stays.
            if (d > 0) taken.numerical = false;
        }
        if (!taken.numerical && WaveAlreadyDelivered(unit, dst)) {
            // A late wave of a result delivered alone: passed over (see WaveAlreadyDelivered).
            const int words = layout == 1 ? rawresult::kWaveWords1 : rawresult::kWaveWords0;
            std::fill(dst, dst + words, short(0));
            taken.read = false;
            numericalAlone_[unit - 1] = 0;
            return kPollNewData;
        }
        NoteWave(unit, dst, newNum);
        return kPollNewData;
    }
    if (!newNum) return kPollNothing;
    // A numerical entry with no wave waiting is collected on its own.
    if (!ConfirmNumericalAlone(unit, r)) return kPollNothing;
    if (!ReadNumericalEntry(unit, group, layout, r, dst)) return kPollFailed;
    // A record passed over is not "read": should its write-back fail, it simply comes again.
    taken.read = !DropIfWaveCameFirst(unit, dst);
    if (taken.read) NoteDeliveredAlone(unit, dst);
    return kPollNewData;
}

int TWinSocket::CollectLayout0(int unit, int group, UnitStatus& st, short* raw, int mode,
                               const HandOver* handOver) {
    const int numSize = ringSize_[0][0], waveSize = ringSize_[0][1];
    short block[kIndexBlockWords0] = {};
    bool ok = ReadWords(unit, group, 1, block, kIndexBlock0, kIndexBlockWords0) == kDone;
    // Ring indices are unsigned 16-bit words.
    int r = uint16_t(block[NumRead]), q = uint16_t(block[WaveRead]);
    int w = uint16_t(block[NumWrite]), wq = uint16_t(block[WaveWrite]);
    // Indices outside the rings are as good as no answer.
    ok = ok && inRing(r, numSize) && inRing(q, waveSize) && inRing(w, numSize) &&
         inRing(wq, waveSize);
    UpdateUnitStatus(unit, group, st, ok, block, 0);
    if (!ok) return kPollFailed;

    // A write-back that failed at an earlier poll: finish it before anything else.
    PendingWriteBack& p = pending_[unit - 1];
    if (p.active) {
        bool redoR = p.layout == 0 && p.numericalMoved && r == p.numericalFrom;
        bool redoQ = p.layout == 0 && p.waveMoved && q == p.waveFrom;
        // The read index may have been set back onto the entry by a synchronisation: only an
        // entry that still holds the delivered result is passed.
        // A write-back kept back on purpose needs no look at the entry: nothing moved it.
        const bool look = !p.deferred || p.verify;
        if (redoR && look) {
            const int holds = StillHoldsDelivered(unit, group, 0, false, r);
            if (holds < 0) return kPollFailed;
            redoR = holds == 1;
        }
        if (redoQ && look) {
            const int holds = StillHoldsDelivered(unit, group, 0, true, q);
            if (holds < 0) return kPollFailed;
            redoQ = holds == 1;
        }
        if (redoR || redoQ) {
            short back[3] = {short(redoR ? p.numericalTo : r), short(redoQ ? p.waveTo : q), 1};
            if (WriteWords(unit, group, 1, back, kIndexBlock0, 3) != kDone) return kPollFailed;
            r = uint16_t(back[0]);
            q = uint16_t(back[1]);
        }
        p = PendingWriteBack{};
    }

    Taken t;
    const int result = TakeEntries(unit, group, 0, mode, r, q, r != w, q != wq, raw, t);
    if (result != kPollNewData) return result;

    // The record is in its safe place before the unit is told to let go of it.
    const int hand = t.read && handOver ? (*handOver)(raw) : kHandDone;
    if (hand == kHandRefused) return kPollNothing;
    const int r2 = t.numerical ? advance(r, numSize) : r;
    const int q2 = t.wave ? advance(q, waveSize) : q;
    if (hand == kHandLater) {
        p = PendingWriteBack{true, 0, t.numerical, t.wave, r, r2, q, q2, runningIndexOf(raw), true};
        return kPollNewData;
    }
    short back[3] = {short(r2), short(q2), 1};
    if (WriteWords(unit, group, 1, back, kIndexBlock0, 3) != kDone) {
        if (!t.read) return kPollFailed;  // only passed-over entries: simply again next time
        // The record is in hand: deliver it, and finish the write-back at the next poll.
        p = PendingWriteBack{true, 0, t.numerical, t.wave, r, r2, q, q2, runningIndexOf(raw)};
    }
    return kPollNewData;
}

int TWinSocket::CollectLayout1(int unit, int group, UnitStatus& st, short* raw, int mode,
                               const HandOver* handOver) {
    const int numSize = ringSize_[1][0], waveSize = ringSize_[1][1];
    short* buf = layout1Buffer_;
    std::fill(buf, buf + kLayout1Words, short(0));
    short idx[6] = {};
    bool ok = ReadWords(unit, group, 1, idx, kIndexWords1, 6) == kDone;
    int w = uint16_t(idx[NumWrite1]), r = uint16_t(idx[NumRead1]);
    int wq = uint16_t(idx[WaveWrite1]), q = uint16_t(idx[WaveRead1]);
    ok = ok && inRing(r, numSize) && inRing(q, waveSize) && inRing(w, numSize) &&
         inRing(wq, waveSize);
    UpdateUnitStatus(unit, group, st, ok, nullptr, 1);
    if (!ok) return kPollFailed;

    PendingWriteBack& p = pending_[unit - 1];
    if (p.active) {
        int holds = 0;
        // A write-back kept back on purpose needs no look at the entry: nothing moved it.
        const bool look = !p.deferred || p.verify;
        if (p.layout == 1 && p.numericalMoved && r == p.numericalFrom &&
            (holds = look ? StillHoldsDelivered(unit, group, 1, false, r) : 1) != 0) {
            if (holds < 0) return kPollFailed;
            short v = short(p.numericalTo);
            if (WriteWords(unit, group, 1, &v, kNumReadIndex1, 1) != kDone) return kPollFailed;
            r = uint16_t(v);
            p.numericalMoved = false;
        }
        if (p.layout == 1 && p.waveMoved && q == p.waveFrom &&
            (holds = look ? StillHoldsDelivered(unit, group, 1, true, q) : 1) != 0) {
            if (holds < 0) return kPollFailed;
            short v = short(p.waveTo);
            if (WriteWords(unit, group, 1, &v, kWaveReadIndex1, 1) != kDone) return kPollFailed;
            q = uint16_t(v);
        }
        p = PendingWriteBack{};
    }

    Taken t;
    const int result = TakeEntries(unit, group, 1, mode, r, q, r != w, q != wq, buf, t);
    if (result != kPollNewData) return result;

    PackRawResult(raw, buf);
    // The record is in its safe place before the unit is told to let go of it.
    const int hand = t.read && handOver ? (*handOver)(raw) : kHandDone;
    if (hand == kHandRefused) return kPollNothing;
    const int r2 = t.numerical ? advance(r, numSize) : r;
    const int q2 = t.wave ? advance(q, waveSize) : q;
    if (hand == kHandLater) {
        p = PendingWriteBack{true, 1, t.numerical, t.wave, r, r2, q, q2, runningIndexOf(buf), true};
        return kPollNewData;
    }
    bool numOk = true, waveOk = true;
    if (t.numerical) {
        short v = short(r2);
        numOk = WriteWords(unit, group, 1, &v, kNumReadIndex1, 1) == kDone;
    }
    if (t.wave) {
        short v = short(q2);
        waveOk = WriteWords(unit, group, 1, &v, kWaveReadIndex1, 1) == kDone;
    }
    if (!numOk || !waveOk) {
        // Only passed-over entries: what was not written back comes again next time.
        if (!t.read) return kPollFailed;
        // A write whose answer was lost may still have reached the unit: remember both moves
        // and finish whichever did not arrive at the next poll.
        p = PendingWriteBack{true, 1, t.numerical, t.wave, r, r2, q, q2, runningIndexOf(buf)};
    }
    return kPollNewData;
}
