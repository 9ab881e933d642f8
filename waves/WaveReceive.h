// The unit ring reads of the wave monitor's Receive dialog, free of any window: the list of a
// ring (numerical parts only), the whole records of the ticked entries in ring order, the
// list's columns and their sort order, and the "All check" rule.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link/ZEVWAVE.h"

class TWinComms;

class WaveReceive {
public:
    static constexpr int NgRingEntries = 15;
    static constexpr int Columns = 8;

    // Records of the list buffer: the larger ring of both layouts (at least the NG/alarm
    // ring's 15 entries) and one more.
    static int ListCapacity(const TWinComms& wc);

    static const char* ColumnTitle(int column);
    static uint32_t ColumnMask(int column);  // low mask word; the high word is 0
    // Sort order of two cell texts of a column: "SP-Pr", "JudgeCode" and "Date" compare as
    // texts (the locale's collation), the others as numbers (a text that is no number is 0).
    // Negative, 0 or positive.
    static int Compare(int column, const std::string& a, const std::string& b);
    // "All check": ticks all when fewer than half the rows (rows / 2, whole) are ticked.
    static bool TicksAll(int ticked, int rows) { return ticked < rows / 2; }

    // Zeroes list (capacity records) and reads the numerical part of every entry the ring holds
    // into list[ring index]; false when the read failed (the list then stays zero).
    static bool List(TWinComms& wc, int unit, int ring, ZEVWAVE* list, int capacity, void* owner);
    // The ring indices below capacity whose list record holds a result, ascending.
    static std::vector<int> Rows(const ZEVWAVE* list, int capacity);
    // Zeroes out (n records); reads the whole record of every entry in entries (ring indices
    // below capacity) into list[entry] and copies them in ring order into out, at most n.
    // Returns how many were copied, or -1 when the read failed (out stays zero).
    static int Fetch(TWinComms& wc, int unit, int ring, const std::vector<int>& entries,
                     ZEVWAVE* list, int capacity, ZEVWAVE* out, int n, void* owner);

    // The same for the Receive dialog without a whole record per ring entry (65536 of them
    // would take a gigabyte): the list keeps the numerical part of each entry (capacity of
    // them), and only the entries chosen are read whole, straight into out.
    static bool List(TWinComms& wc, int unit, int ring, std::vector<ZEVNUME>& list, int capacity,
                     void* owner);
    static std::vector<int> Rows(const std::vector<ZEVNUME>& list);
    static int Fetch(TWinComms& wc, int unit, int ring, const std::vector<int>& entries,
                     int capacity, ZEVWAVE* out, int n, void* owner);
};
