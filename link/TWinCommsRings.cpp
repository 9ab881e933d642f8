// Ring layout choice and read-index synchronisation when collection starts.
#include "link/LinkStore.h"
#include "link/SpindleReceiveSetting.h"
#include "link/TWinComms.h"

namespace {

bool enabled(int unit) {
    return LinkReceiveValue(unit, SpindleReceiveSetting::Enabled) != 0;
}

// The read index that leaves only the newest entry waiting.
int newestOnly(int write, int size) {
    return write <= 0 ? size - 1 : write - 1;
}

}  // namespace

void TWinComms::CheckRingLayout(int unit) {
    const int first = unit == 0 ? 1 : unit, last = unit == 0 ? kUnits : unit;
    for (int u = first; u <= last; ++u) {
        if (u < 1 || u > kUnits || !enabled(u)) continue;
        short version = 0;
        if (!ReadWords(u, 1, &version, "R000010", 1)) continue;
        int layout = (version % 10000) / 100 == 2 ? 0 : 1;
        LinkStore()->SetReceiveValue(u, SpindleReceiveSetting::RingLayout, layout);
    }
}

bool TWinComms::SyncRingIndices(int unit, const std::function<bool(int unit)>& resume,
                                std::vector<std::pair<int, int>>* passed) {
    const int first = unit == 0 ? 1 : unit, last = unit == 0 ? kUnits : unit;
    bool ok = true;
    for (int u = first; u <= last; ++u) {
        if (u < 1 || u > kUnits || !enabled(u)) continue;
        const int layout = LinkReceiveValue(u, SpindleReceiveSetting::RingLayout) == 1 ? 1 : 0;
        const int numSize = ZEVNumeCount[layout], waveSize = ZEVWaveCount[layout];
        auto inRing = [](int v, int size) { return v >= 0 && v < size; };
        const bool resuming = resume && resume(u);
        // Numerical entries passed over: all waiting but the newest.
        auto note = [&](int read, int write, int size) {
            if (!passed) return;
            if (!inRing(read, size)) {
                passed->push_back({u, -1});
                return;
            }
            const int waiting = (write - read + size) % size;
            if (waiting > 1) passed->push_back({u, waiting - 1});
        };
        if (layout == 1) {
            // Numerical ring: R047210 write, R047211 read; wave ring: R047213 write, R047214 read.
            struct Ring {
                const char* indices;
                const char* readIndex;
                int size;
            } rings[2] = {{"R047210", "R047211", numSize}, {"R047213", "R047214", waveSize}};
            short w[2][3] = {};
            bool read[2] = {false, false};
            for (int i = 0; i < 2; ++i) {
                // A write index outside the ring is never used.
                read[i] = ReadWords(u, 1, w[i], rings[i].indices, 3) &&
                          inRing(uint16_t(w[i][0]), rings[i].size);
                if (!read[i]) ok = false;
            }
            if (resuming && read[0] && read[1] && inRing(uint16_t(w[0][1]), numSize) &&
                inRing(uint16_t(w[1][1]), waveSize)) {
                // Collection goes on where it stopped.
            } else {
                for (int i = 0; i < 2; ++i) {
                    if (!read[i] || w[i][1] == w[i][0]) continue;
                    // A read index outside the ring is mended from the write index: the poll
                    // could never take the unit otherwise.
                    if (i == 0) note(uint16_t(w[i][1]), uint16_t(w[i][0]), numSize);
                    short r = short(newestOnly(uint16_t(w[i][0]), rings[i].size));
                    if (!WriteWords(u, 1, &r, rings[i].readIndex, 1)) ok = false;
                }
            }
        } else {
            short b[5] = {};
            // Ring indices are unsigned 16-bit words.
            if (!ReadWords(u, 1, b, "D000130", 5) || !inRing(uint16_t(b[3]), numSize) ||
                !inRing(uint16_t(b[4]), waveSize)) {
                ok = false;
                continue;
            }
            const bool keep =
                resuming && inRing(uint16_t(b[0]), numSize) && inRing(uint16_t(b[1]), waveSize);
            bool changed = false;
            if (!keep && b[0] != b[3]) {
                note(uint16_t(b[0]), uint16_t(b[3]), numSize);
                b[0] = short(newestOnly(uint16_t(b[3]), numSize));
                changed = true;
            }
            if (!keep && b[1] != b[4]) {
                b[1] = short(newestOnly(uint16_t(b[4]), waveSize));
                changed = true;
            }
            if (changed) {
                b[2] = 1;
                if (!WriteWords(u, 1, b, "D000130", 3)) ok = false;
            }
        }
        // Write-backs the poll still meant to finish no longer apply.
        int c = ChannelOfUnit(u, nullptr);
        if (c >= 0) {
            std::lock_guard<std::mutex> lock(ChannelMutex(c));
            Channel(c)->ResetCollectState(u);
        }
    }
    return ok;
}
