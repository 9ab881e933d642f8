/*
 * Reads a unit's wave ring through TWinComms in two passes. List puts numerical parts at their
 * ring index, Rows picks the filled places as list rows, and Fetch reads the chosen ring indices
 * whole. Each of the three comes in two forms: one works on a buffer of whole records, the other
 * keeps only numerical parts and receives the records through a callback. The remaining functions
 * give the list's column titles, masks and sorting.
 */
#include "waves/WaveReceive.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "link/TWinComms.h"
#include "platform/NumberText.h"

namespace {
struct Column {
    const char* title;
    uint32_t mask;
};
// Compare refers to these columns by position (0, 5 and 7 are texts), so a changed order has to be
// followed there.
constexpr Column kColumns[WaveReceive::Columns] = {
    {"SP-Pr", 0x1},       {"F.Torque", 0x4},         {"F.Time", 0x10},
    {"F.Angle", 0x20},    {"Cycle_time", 0x8000000}, {"JudgeCode", 0x800000},
    {"Index", 0x1000000}, {"Date", 0x20000000},
};

// A shown value as a number for sorting ("." or "," in any locale; 0 when it is none).
double number(const std::string& s) {
    return numbertext::Double(s, 0);
}
}  // namespace

int WaveReceive::ListCapacity(const TWinComms& wc) {
    // With ring sizes 100 and 40 this gives 101, so an index equal to the larger size still fits.
    return std::max({wc.ZEVWaveCount[0], wc.ZEVWaveCount[1], NgRingEntries}) + 1;
}

const char* WaveReceive::ColumnTitle(int column) {
    return column >= 0 && column < Columns ? kColumns[column].title : "";
}

uint32_t WaveReceive::ColumnMask(int column) {
    return column >= 0 && column < Columns ? kColumns[column].mask : 0;
}

int WaveReceive::Compare(int column, const std::string& a, const std::string& b) {
    if (column == 0 || column == 5 || column == 7) {
        // strcoll may return any magnitude, so the result is reduced to its sign. The order
        // follows the collation locale set for the process.
        const int c = std::strcoll(a.c_str(), b.c_str());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    // As numbers "9" comes before "10", which a text comparison would reverse. Two texts that are
    // no numbers compare equal, both being 0.
    const double x = number(a), y = number(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

bool WaveReceive::List(TWinComms& wc, int unit, int ring, ZEVWAVE* list, int capacity,
                       void* owner) {
    if (!list || capacity <= 0) return false;
    std::fill(list, list + capacity, ZEVWAVE{});
    if (wc.ReadWaveHistory(unit, list, ring, nullptr, owner, capacity)) return true;
    // A read that fails midway may have filled some records; clearing again keeps Rows from
    // offering them.
    std::fill(list, list + capacity, ZEVWAVE{});
    return false;
}

std::vector<int> WaveReceive::Rows(const ZEVWAVE* list, int capacity) {
    std::vector<int> rows;
    for (int i = 0; list && i < capacity; ++i)
        if (list[i].Nume.SpNo != 0) rows.push_back(i);
    return rows;
}

int WaveReceive::Fetch(TWinComms& wc, int unit, int ring, const std::vector<int>& entries,
                       ZEVWAVE* list, int capacity, ZEVWAVE* out, int n, void* owner) {
    // Cleared before the argument checks, so out is zero on the early -1 as well.
    if (out && n > 0) std::fill(out, out + n, ZEVWAVE{});
    if (!list || capacity <= 0) return -1;
    // make_unique starts all marks at false. Marking drops duplicates and the caller's order:
    // entries 7, 2, 7 come out as 2, then 7. Indices outside the capacity are skipped.
    auto marks = std::make_unique<bool[]>(size_t(capacity));
    for (int e : entries)
        if (e >= 0 && e < capacity) marks[size_t(e)] = true;
    if (!wc.ReadWaveHistory(unit, list, ring, marks.get(), owner, capacity)) return -1;
    int copied = 0;
    // Copying starts only after a successful read, so a failure leaves out as cleared above.
    for (int e = 0; e < capacity && copied < n && out; ++e)
        if (marks[size_t(e)]) out[copied++] = list[e];
    return copied;
}

bool WaveReceive::List(TWinComms& wc, int unit, int ring, std::vector<ZEVNUME>& list, int capacity,
                       void* owner) {
    // A negative capacity counts as 0 and leaves an empty list.
    list.assign(size_t(std::max(capacity, 0)), ZEVNUME{});
    if (capacity <= 0) return false;
    if (wc.ReadWaveHistory(unit, ring, nullptr, owner, capacity,
                           [&list](int i, const ZEVWAVE& rec) {
                               // Only the numerical part is kept and the wave is dropped with rec;
                               // an index outside the list is ignored.
                               if (i >= 0 && size_t(i) < list.size()) list[size_t(i)] = rec.Nume;
                           }))
        return true;
    list.assign(list.size(), ZEVNUME{});
    return false;
}

std::vector<int> WaveReceive::Rows(const std::vector<ZEVNUME>& list) {
    std::vector<int> rows;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].SpNo != 0) rows.push_back(int(i));
    return rows;
}

int WaveReceive::Fetch(TWinComms& wc, int unit, int ring, const std::vector<int>& entries,
                       int capacity, ZEVWAVE* out, int n, void* owner) {
    if (out && n > 0) std::fill(out, out + n, ZEVWAVE{});
    if (capacity <= 0) return -1;
    auto marks = std::make_unique<bool[]>(size_t(capacity));
    for (int e : entries)
        if (e >= 0 && e < capacity) marks[size_t(e)] = true;
    int copied = 0;
    // The entries arrive in ring order.
    const bool ok =
        wc.ReadWaveHistory(unit, ring, marks.get(), owner, capacity, [&](int, const ZEVWAVE& rec) {
            // Records beyond n are passed over, so the returned count never exceeds the room in
            // out.
            if (out && copied < n) out[copied++] = rec;
        });
    if (!ok) {
        // The callback writes straight into out, so a failed read may leave records there; the
        // form with a list buffer needs no second clearing.
        if (out && n > 0) std::fill(out, out + n, ZEVWAVE{});
        return -1;
    }
    return copied;
}
