// What the wave print puts in its result table, free of any window: the 32 print items (name,
// column alignment, the value each prints), the rule of at most 13 chosen items and at least 8
// columns, and where the charts go in the band reserved for them on page 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link/ZEVWAVE.h"

class TDBase;

class WavePrintItems {
public:
    static constexpr int Items = 32;
    static constexpr int Flags = 40;  // flags 32..39 are kept but have no item
    static constexpr int MaxChosen = 13;
    static constexpr int MinColumns = 8;
    static constexpr int ColourItem = 0;
    static constexpr int CountItem = 31;

    static const char* Name(int item);
    // 0 left, 1 centred, 2 right.
    static int Alignment(int item);
    // The result column an item prints (high word << 32 | low word); 0 for Color and Count.
    static uint64_t Mask(int item);

    // The first items (at most 13, in item order) whose flag is set among count items.
    static std::vector<int> Chosen(const int32_t* flags, int count = Items);
    static int Columns(int chosen) { return chosen > MinColumns ? chosen : MinColumns; }
    static int Ticked(const int32_t* flags, int count = Items);
    // The print dialog's toggle: a ticked item is unticked; an unticked one is ticked only
    // while fewer than 13 are ticked. True when the flag changed.
    static bool Toggle(int32_t* flags, int item, int count = Items);

    // The text an item prints for a wave ("" for Color, the item drawing a line instead).
    static std::string Text(const TDBase& db, int item, const ZEVWAVE& wave);

    struct Rect {
        int x = 0, y = 0, w = 0, h = 0;
    };
    struct Size {
        int w = 0, h = 0;
    };
    // The charts one below the other from the band's top, gap apart, each as wide as the band
    // with the proportions of its screen size; when they are taller together than the band, all
    // are scaled down alike (proportions kept, left-aligned), so that none leaves the band.
    static std::vector<Rect> ChartRects(const Rect& band, const std::vector<Size>& screens,
                                        int gap);
};
