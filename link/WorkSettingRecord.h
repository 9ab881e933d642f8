// The unit's work setting: model type, serial number, work position and a utility value.
#pragma once

#include <cstddef>
#include <cstdint>

struct WorkSettingRecord {
    char ModelType[20] = {};     // "D009200", 8 words = 16 characters
    char SerialNo[20] = {};      // "D009208", 8 words
    char WorkPosition[12] = {};  // "D009221", 4 words = 8 characters
    int32_t Utility = 0;         // "D009216", 2 words
};
static_assert(sizeof(WorkSettingRecord) == 56);
static_assert(offsetof(WorkSettingRecord, Utility) == 52);
