// Readers of the results still held in a unit's rings: the numerical history, the wave and the
// NG/alarm wave history, and the newest waves for the revival of data files. Each follows the
// unit's ring layout (the data store's receive settings) and decodes with the record decoders.
//
// Index registers ("R047210" numerical, "R047213" wave, "R047193" NG/alarm waves) hold the
// write index, an unused word and the wrap flag. A write index outside its ring fails the read.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "link/LinkStore.h"
#include "link/LinkUi.h"
#include "link/OpsWords.h"
#include "link/TWinComms.h"

using namespace opswords;

namespace {

const int kNgWaveEntries = 15;
const int kBit31 = int(0x80000000u);

int RingLayoutOf(int unit) {
    return LinkReceiveValue(unit, SpindleReceiveSetting::RingLayout) == 1 ? 1 : 0;
}

}  // namespace

// The number of records read into out, oldest first (fewer when Cancel was pressed); -1 when
// the index or a record could not be read or the index is outside the ring; the number of good
// records with bit 31 set when a record did not decode. count 0 reads every entry the ring
// holds; at most capacity records are read (the newest ones).
int TWinComms::ReadNumericalHistory(int unit, ZEVNUME* out, void* owner, int count, int capacity) {
    const int layout = RingLayoutOf(unit);
    const int size = ZEVNumeCount[layout];
    const int words = layout == 0 ? 80 : 54;
    short index[3] = {};
    if (!ReadWords(unit, 1, index, "R047210", 3)) return -1;
    const int w = uint16_t(index[0]);
    const bool wrapped = index[2] != 0;
    if (size <= 0 || w >= size || capacity < 0) return -1;
    const int available = wrapped ? size : w;
    int total, first;
    if (count != 0) {
        total = std::min(count, available);
        first = w - total;
    } else {
        total = available;
        first = wrapped ? w : 0;
    }
    if (total > capacity) {  // keep the newest records that fit
        total = capacity;
        first = w - total;
    }
    if (total < 0) total = 0;
    if (first < 0) first += size;

    TLinkUi& ui = LinkUi();
    ui.WaitOpen(owner, false, total);
    std::vector<short> raw(static_cast<size_t>(words));
    int entry = first, i = 0;
    for (; i < total && !ui.WaitCancelled(); ++i) {
        if (!ReadWords(unit, entry + 1, raw.data(), "R050000", words)) {
            ui.WaitClose();
            return -1;
        }
        const bool ok = layout == 0 ? DecodeNumerical(&out[i], raw.data())
                                    : DecodeNumerical54(&out[i], raw.data());
        if (!ok) {
            ui.WaitClose();
            return i | kBit31;
        }
        ui.ProcessMessages();
        ui.WaitStep(1);
        entry = entry + 1 >= size ? 0 : entry + 1;
    }
    ui.WaitClose();
    return i;
}

// ring 0 the wave ring, else the NG/alarm ring. selection null: the numerical part of every
// entry (list mode); else the whole record of every selected entry (at most 31). out[i] is
// entry i; entries beyond capacity are not read. False when the index or an entry could not be
// read or the index is outside the ring.
bool TWinComms::ReadWaveHistory(int unit, ZEVWAVE* out, int ring, const bool* selection,
                                void* owner, int capacity) {
    return ReadWaveHistory(unit, ring, selection, owner, capacity,
                           [out](int i, const ZEVWAVE& rec) { out[i] = rec; });
}

bool TWinComms::ReadWaveHistory(int unit, int ring, const bool* selection, void* owner,
                                int capacity,
                                const std::function<void(int, const ZEVWAVE&)>& sink) {
    const int layout = RingLayoutOf(unit);
    const int size = ring == 0 ? ZEVWaveCount[layout] : kNgWaveEntries;
    const int recordWords = layout == 0 ? 8140 : 8130;
    const int numericalWords = layout == 0 ? 80 : 54;
    const long base = ring == 0 ? 266000 : 544200;
    short index[3] = {};
    if (!ReadWords(unit, 1, index, ring == 0 ? "R047213" : "R047193", 3)) return false;
    const int w = uint16_t(index[0]);
    if (size <= 0 || w >= size) return false;
    int n = index[2] != 0 ? size : w;
    n = std::max(0, std::min(n, capacity));

    TLinkUi& ui = LinkUi();
    ui.WaitOpen(owner, false, n);
    std::vector<short> raw(static_cast<size_t>(recordWords));
    auto rec = std::make_unique<ZEVWAVE>();
    int selectedRead = 0;
    for (int i = 0; i < n && !ui.WaitCancelled(); ++i) {
        if (!selection || selection[i]) {
            std::fill(raw.begin(), raw.end(), 0);
            const int words = selection ? recordWords : numericalWords;
            const std::string address = Address('R', base + long(recordWords) * i);
            if (!ReadWords(unit, 1, raw.data(), address.c_str(), words)) {
                ui.WaitClose();
                return false;
            }
            // A record that does not decode is left cleared by the decoder.
            *rec = ZEVWAVE{};
            if (layout == 0)
                DecodeWave(rec.get(), raw.data());
            else
                DecodeWave54(rec.get(), raw.data());
            sink(i, *rec);
            if (selection && ++selectedRead >= 31) {
                ui.ProcessMessages();
                ui.WaitStep(1);
                break;
            }
        }
        ui.ProcessMessages();
        ui.WaitStep(1);
    }
    ui.WaitClose();
    return true;
}

// The n newest wave records, newest first, into out (which holds n), at most the entries the
// ring holds; 0 for an empty ring; -1 when a read or a decoding failed or the index is outside
// the ring. Uses the wait dialog its
// caller shows (second bar).
int TWinComms::ReadRevivalWaves(int unit, ZEVWAVE* out, int n) {
    TLinkUi& ui = LinkUi();
    ui.WaitSetMax(2, n);
    const int layout = RingLayoutOf(unit);
    const int size = ZEVWaveCount[layout];
    const int recordWords = layout == 0 ? 8140 : 8130;
    short index[3] = {};
    if (!ReadWords(unit, 1, index, "R047213", 3)) {
        ui.WaitSetMax(2, 0);
        return -1;
    }
    if (index[0] == 0 && index[1] == 0 && index[2] == 0) {
        ui.WaitSetMax(2, 0);
        return 0;
    }
    const int w = uint16_t(index[0]);
    if (size <= 0 || w >= size) {
        ui.WaitSetMax(2, 0);
        return -1;
    }
    // Until the ring has wrapped (flag word 2 clear) only entries 0 to w - 1 exist: asking
    // for more would read entries the unit never wrote.
    const int held = index[2] == 0 ? w : size;
    const int wanted = std::min(n, held);
    const bool twoChannels = LinkReceiveValue(unit, SpindleReceiveSetting::Wave) == 1;
    std::vector<short> raw(static_cast<size_t>(recordWords));
    int i = 0;
    for (; i < wanted && !ui.WaitCancelled(); ++i) {
        const int entry = ((w - 1 - i) % size + size) % size;
        const bool ok =
            ReadWords(unit, entry + 1, raw.data(), "R266000", recordWords) &&
            (layout == 0 ? DecodeWave(&out[i], raw.data()) : DecodeWave54(&out[i], raw.data()));
        if (!ok) {
            ui.WaitSetMax(2, 0);
            return -1;
        }
        if (twoChannels) {
            std::fill(std::begin(out[i].Ch[2]), std::end(out[i].Ch[2]), 0.0f);
            std::fill(std::begin(out[i].Ch[3]), std::end(out[i].Ch[3]), 0.0f);
        }
        ui.ProcessMessages();
        ui.WaitStep(2);
    }
    ui.WaitSetMax(2, 0);
    return i;
}
