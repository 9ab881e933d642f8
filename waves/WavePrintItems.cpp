/*
 * Describes the print items through one constant table indexed by item number, turns the caller's
 * tick flags into columns, and places the charts. No state is kept here: the flags belong to the
 * caller, Toggle holds the limit when ticking, and Chosen applies it again when reading, so flags
 * set elsewhere cannot give too many columns. Text uses an item's mask to have the database object
 * format that part of a wave's numerical data.
 */
#include "waves/WavePrintItems.h"

#include <algorithm>
#include <cstdio>

#include "shell/TDBase.h"
#include "waves/TWaveUtil.h"

namespace {
// bit counts within one 32-bit word, and high tells which word, so the same bit can stand for two
// different columns.
struct Item {
    const char* name;
    int alignment;
    bool high;
    int bit;  // -1: no result column
};
// The position is the item number, which also indexes the tick flags. Moving a row changes what
// existing flags mean, and Color and Count have to stay at ColourItem and CountItem.
constexpr Item kItems[WavePrintItems::Items] = {
    {"Color", 0, false, -1},     {"Model_Type", 0, false, 30}, {"Serial_No", 0, false, 31},
    {"Utility1", 1, true, 0},    {"Work_Pos", 0, true, 1},     {"SP-Prg", 1, false, 0},
    {"Index", 1, false, 24},     {"Date", 1, false, 25},       {"Judge", 1, false, 22},
    {"JudgeCode", 1, false, 23}, {"E.Step", 2, false, 21},     {"Cycle_time", 2, false, 27},
    {"F.Torque", 2, false, 2},   {"I.Torque", 2, false, 3},    {"F.Time", 2, false, 4},
    {"F.Angle", 2, false, 5},    {"Torque1", 2, false, 6},     {"Time1", 2, false, 7},
    {"Angle1", 2, false, 8},     {"Torque2", 2, false, 9},     {"Time2", 2, false, 10},
    {"Angle2", 2, false, 11},    {"Torque3", 2, false, 12},    {"Time3", 2, false, 13},
    {"Angle3", 2, false, 14},    {"TR(STD)", 2, false, 15},    {"TR(FNL)", 2, false, 16},
    {"TR(FNL%)", 2, false, 17},  {"IN", 2, false, 18},         {"OUT", 2, false, 19},
    {"EndItem", 2, false, 28},   {"Count", 2, false, -1},
};
bool valid(int item) {
    return item >= 0 && item < WavePrintItems::Items;
}
}  // namespace

const char* WavePrintItems::Name(int item) {
    return valid(item) ? kItems[item].name : "";
}

int WavePrintItems::Alignment(int item) {
    return valid(item) ? kItems[item].alignment : 0;
}

uint64_t WavePrintItems::Mask(int item) {
    if (!valid(item) || kItems[item].bit < 0) return 0;
    // Work_Pos (bit 1, high) gives 2 << 32 = 0x200000000; SP-Prg (bit 0, low) gives 1. The shift
    // is done in 64 bits so that the high word is not lost.
    return (uint64_t(1) << kItems[item].bit) << (kItems[item].high ? 32 : 0);
}

std::vector<int> WavePrintItems::Chosen(const int32_t* flags, int count) {
    std::vector<int> out;
    // Flags past the last item are ignored even when count includes them; null flags give an empty
    // list.
    for (int i = 0; flags && i < std::min(count, Items) && int(out.size()) < MaxChosen; ++i)
        if (flags[i] != 0) out.push_back(i);
    return out;
}

int WavePrintItems::Ticked(const int32_t* flags, int count) {
    int n = 0;
    for (int i = 0; flags && i < count; ++i) n += flags[i] != 0;
    return n;
}

bool WavePrintItems::Toggle(int32_t* flags, int item, int count) {
    if (!flags || item < 0 || item >= count) return false;
    if (flags[item] != 0) {
        flags[item] = 0;
        return true;
    }
    // Checked only when ticking: with 13 ticked a further item is refused, while unticking has
    // already returned above and works at any count.
    if (Ticked(flags, count) >= MaxChosen) return false;
    flags[item] = 1;
    return true;
}

std::string WavePrintItems::Text(const TDBase& db, int item, const ZEVWAVE& wave) {
    // Count has no result column, so its mask is 0 and it would print empty if it were not handled
    // first.
    if (item == CountItem) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%d", TWaveUtil::SampleCount(wave));
        return buf;
    }
    const uint64_t mask = Mask(item);
    return mask ? db.FormatResultColumns(mask, wave.Nume) : std::string();
}

std::vector<WavePrintItems::Rect> WavePrintItems::ChartRects(const Rect& band,
                                                             const std::vector<Size>& screens,
                                                             int gap) {
    std::vector<Rect> out;
    if (screens.empty() || band.w <= 0 || band.h <= 0) return out;
    std::vector<double> heights;
    double total = 0;
    for (const Size& s : screens) {
        // Height at full band width: an 800 x 400 screen in a band 600 wide gets 300. An empty
        // screen gets height 0 but still a rectangle, so results match screens by index.
        const double h = s.w > 0 && s.h > 0 ? double(band.w) * s.h / s.w : 0.0;
        heights.push_back(h);
        total += h;
    }
    const double gaps = double(gap) * double(screens.size() - 1);
    double scale = 1.0;
    // Gaps keep their size and only the charts shrink: two of height 300 with gap 20 in a band 320
    // high give (320 - 20) / 600 = 0.5. When the gaps alone exceed the band, the scale is 0
    // instead of negative.
    if (total + gaps > band.h && total > 0) scale = std::max(0.0, (double(band.h) - gaps) / total);
    const int width = int(double(band.w) * scale);
    double y = band.y;
    for (double h : heights) {
        Rect r;
        r.x = band.x;
        r.y = int(y);
        r.w = width;
        r.h = int(h * scale);
        out.push_back(r);
        // y stays a double so that the rounding down of each rectangle does not add up over the
        // charts.
        y += h * scale + gap;
    }
    return out;
}
