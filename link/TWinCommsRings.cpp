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

bool TWinComms::SyncRingIndices(int unit) {
    const int first = unit == 0 ? 1 : unit, last = unit == 0 ? kUnits : unit;
    bool ok = true;
    for (int u = first; u <= last; ++u) {
        if (u < 1 || u > kUnits || !enabled(u)) continue;
        const int layout = LinkReceiveValue(u, SpindleReceiveSetting::RingLayout) == 1 ? 1 : 0;
        const int numSize = ZEVNumeCount[layout], waveSize = ZEVWaveCount[layout];
        auto inRing = [](int v, int size) { return v >= 0 && v < size; };
        if (layout == 1) {
            // Numerical ring: R047210 write, R047211 read; wave ring: R047213 write, R047214 read.
            struct Ring {
                const char* indices;
                const char* readIndex;
                int size;
            } rings[2] = {{"R047210", "R047211", numSize}, {"R047213", "R047214", waveSize}};
            for (const Ring& ring : rings) {
                short w[3] = {};
                // A write index outside the ring is never used. A read index outside it is
                // mended from the write index: the poll could never take the unit otherwise.
                if (!ReadWords(u, 1, w, ring.indices, 3) || !inRing(uint16_t(w[0]), ring.size)) {
                    ok = false;
                    continue;
                }
                if (w[1] == w[0]) continue;
                short r = short(newestOnly(uint16_t(w[0]), ring.size));
                if (!WriteWords(u, 1, &r, ring.readIndex, 1)) ok = false;
            }
        } else {
            short b[5] = {};
            // Ring indices are unsigned 16-bit words.
            if (!ReadWords(u, 1, b, "D000130", 5) || !inRing(uint16_t(b[3]), numSize) ||
                !inRing(uint16_t(b[4]), waveSize)) {
                ok = false;
                continue;
            }
            bool changed = false;
            if (b[0] != b[3]) {
                b[0] = short(newestOnly(uint16_t(b[3]), numSize));
                changed = true;
            }
            if (b[1] != b[4]) {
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
