// Fieldbus static items: 8 input banks of 16 words ("R000400") then 8 output banks ("R000530").
#pragma once

#include <cstddef>
#include <cstdint>

struct AnybusItemsRecord {
    int16_t words[256] = {};
    int32_t reserved512 = 0;
    int32_t deviceType = 0;  // "R000013", receive only
    int32_t extension = 0;   // "R000022", receive only
    uint8_t spare[524] = {};
};
static_assert(sizeof(AnybusItemsRecord) == 1048);
static_assert(offsetof(AnybusItemsRecord, deviceType) == 516);
static_assert(offsetof(AnybusItemsRecord, extension) == 520);
