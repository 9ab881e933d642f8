// A voltage-wave recording: the 8 header words of "R536000" (0 interval in ms, 1 points 1 to
// 4000, 2-4 recording date in the controller date form, 5-7 as read), then one value per point.
#pragma once

#include <cstddef>
#include <cstdint>

struct VoltageWaveRecord {
    static constexpr int MaxPoints = 4000;
    int16_t header[8] = {};
    float points[MaxPoints] = {};
};
static_assert(sizeof(VoltageWaveRecord) == 16016);
static_assert(offsetof(VoltageWaveRecord, points) == 16);
