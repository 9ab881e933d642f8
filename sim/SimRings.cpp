/*
 * Fills the monitor and alarm rings in a unit's word memory and keeps the history index words
 * current. An append reads the position word, stores its data from there and writes the advanced
 * position last, so a reader that follows the position finds the data already in place. The
 * history words work the other way round: a read hook refreshes them just before a frame read is
 * answered.
 */
#include "sim/SimRings.h"

#include <memory>

namespace {

const int kSerialRing = 256;
const int kLanRing = 16384;

// Reads the word back first because two ring bytes share it: position 5 replaces the low byte of
// word first + 2 and must keep byte 4 in the high half.
void PutRingByte(SimUnit& u, char area, uint32_t first, int pos, uint8_t b) {
    const uint32_t word = first + uint32_t(pos / 2);
    const uint16_t w = u.read(area, word);
    u.write(area, word,
            pos % 2 == 0 ? uint16_t((w & 0x00FF) | (b << 8)) : uint16_t((w & 0xFF00) | b));
}

bool Layout0(const SimUnit& u) {
    return (u.read('R', 10) % 10000) / 100 == 2;
}

}  // namespace

void SimRings::AppendSerial(SimUnit& unit, int channel, const std::vector<uint8_t>& bytes) {
    const uint32_t ring = channel == 1 ? 1003 : 1131;
    const uint32_t posWord = channel == 1 ? 1001 : 1002;
    int pos = unit.read('C', posWord) % kSerialRing;
    for (uint8_t b : bytes) {
        PutRingByte(unit, 'C', ring, pos, b);
        pos = (pos + 1) % kSerialRing;
    }
    unit.write('C', posWord, uint16_t(pos));
}

bool SimRings::AppendLan(SimUnit& unit, const std::vector<uint8_t>& bytes) {
    if (unit.read('D', 17003) != 1) return false;
    int pos = unit.read('D', 17000) % kLanRing;
    for (uint8_t b : bytes) {
        PutRingByte(unit, 'D', 17010, pos, b);
        pos = (pos + 1) % kLanRing;
    }
    unit.write('D', 17000, uint16_t(pos));
    return true;
}

void SimRings::AppendAlarm(SimUnit& unit, uint16_t code, const uint16_t date[3], int32_t value) {
    const int index = unit.read('R', 47233) % 100;
    const uint32_t w = 500000 + 6 * uint32_t(index);
    unit.write('R', w, code);
    unit.writeBlock('R', w + 1, date, 3);
    unit.write32('R', w + 4, uint32_t(value));
    unit.write('R', 47233, uint16_t((index + 1) % 100));
}

void SimRings::MirrorHistoryIndex(SimUnit& unit) {
    struct Last {
        int numerical = 0, wave = 0;
    };
    auto last = std::make_shared<Last>();
    unit.addReadHook([last](SimUnit& u, char area, uint32_t word, int count) {
        if (area != 'R') return;
        const bool layout0 = Layout0(u);
        // Layout 0 takes the write index from the index block; layout 1 keeps it in place.
        auto mirror = [&](uint32_t target, uint32_t source, int& previous) {
            // Skips reads that do not cover the index word itself; reading just the wrap flag at
            // target + 2 refreshes nothing.
            if (word > target || word + uint32_t(count) <= target) return;
            const int now = layout0 ? u.read('D', source) : u.read('R', target);
            // A wrap shows only as a drop between two such reads, for example 2699 then 3. Nothing
            // here clears the flag again.
            if (now < previous) u.write('R', target + 2, 1);
            previous = now;
            if (layout0) {
                u.write('R', target, uint16_t(now));
                u.write('R', target + 1, 0);
            }
        };
        mirror(47210, 133, last->numerical);
        mirror(47213, 134, last->wave);
    });
}
