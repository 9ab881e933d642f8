// Serial port settings: words 0 to 11 the three ports (port i at words 4i to 4i + 3: a 32-bit
// value held in host order, low half in word 4i, then two single words), words 12 to 14 the
// words of "R000685", word 15 as read from R000115.
#pragma once

#include <cstdint>

struct PortSettingsBlock {
    uint16_t words[16] = {};

    int32_t portValue(int i) const {
        return int32_t(uint32_t(words[4 * i]) | (uint32_t(words[4 * i + 1]) << 16));
    }
    void setPortValue(int i, int32_t v) {
        words[4 * i] = uint16_t(uint32_t(v));
        words[4 * i + 1] = uint16_t(uint32_t(v) >> 16);
    }
};
static_assert(sizeof(PortSettingsBlock) == 32);
using PortSettings = PortSettingsBlock;
