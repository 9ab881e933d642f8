// The index window without its window: where each unit stands in the 4 x 16 grid, one poll of
// the chosen units' index words and which cells may be edited.
#pragma once

#include <cstdint>
#include <string>

class TWinComms;

class TIndexMonitor {
public:
    static constexpr int kUnits = 32;
    // The unit (1..32) whose value or number is in the cell.
    static int UnitAt(int column, int row) { return 16 * (column / 2) + (row % 16) + 1; }
    // The cell of a unit's number; its value is in the column to the right.
    static int NumberColumn(int unit) { return 2 * ((unit - 1) / 16); }
    static int Row(int unit) { return (unit - 1) % 16; }

    // Reads "D000220" of each unit whose flag is set, one after another: the value as an
    // unsigned number, or "Error"; a unit not chosen gives "". No flag set: nothing is read.
    static void Poll(TWinComms& link, const int32_t flags[kUnits], std::string texts[kUnits]);

    // True when a value cell's text holds a whole number 0 or more (so it may be edited).
    static bool Editable(const std::string& text, int& value);
};
