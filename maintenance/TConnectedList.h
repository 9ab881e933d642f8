// The connected spindle list without its window: where each unit stands in the two blocks of
// the grid, what one unit's question shows, and the version's text and edition mark.
#pragma once

#include <string>

class TWinComms;

class TConnectedList {
public:
    static constexpr int kLastUnit = 31;  // units 1..31 are listed, not 32

    // Row 1..16 and the block's first column (0 for units 1..16, 4 for 17..31).
    static int Row(int unit) { return (unit - 1) % 16 + 1; }
    static int FirstColumn(int unit) { return unit <= 16 ? 0 : 4; }
    // The unit of a data row of a block (0 for the empty 16th place of the right block).
    static int UnitAt(int row, int column) {
        const int u = row + (column >= 4 ? 16 : 0);
        return row >= 1 && row <= 16 && u <= kLastUnit ? u : 0;
    }

    // "%d.%2.2d.%2.2d" of v / 10000, v / 100 mod 100, v mod 100 (10244 gives "1.02.44").
    static std::string VersionText(int version);
    // 1 for a version of this edition (v / 100 mod 100 is 2), 2 for another one.
    static int Mark(int version) { return (version / 100) % 100 == 2 ? 1 : 2; }

    struct Answer {
        std::string toolType;  // "" when the unit did not answer
        std::string version;
        std::string status;  // "OK" or "ERROR"
        int mark = 0;        // 0 no answer, 1 this edition, 2 another
    };
    static Answer Ask(TWinComms& link, int unit);
};
