// Fieldbus monitor words: area 0 the 32 input words ("C000026"), area 1 the 32 output words
// ("C000070"), each area's words 32 to 63 repeating its words 0 to 31; then the type.
#pragma once

#include <cstddef>
#include <cstdint>

struct AnybusMonitorRecord {
    uint16_t area[2][64] = {};
    int16_t type = 0;  // "R000022"; for type 1 the set of bits the reordering chose
    int16_t spare = 0;
};
static_assert(sizeof(AnybusMonitorRecord) == 260);
static_assert(offsetof(AnybusMonitorRecord, type) == 256);
using AnybusMonitorData = AnybusMonitorRecord;
