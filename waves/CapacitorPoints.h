// The capacitor discharge found in a voltage wave: the sample where the fall starts and the
// first sample after it below 37% of the start value (one time constant R x C later).
#pragma once

#include <cstdint>
#include <string>

#include "link/VoltageWaveRecord.h"

struct CapacitorPoints {
    float StartValue = 0;
    float Value37 = 0;
    int32_t StartIndex = 0;
    int32_t Index37 = 0;
    int32_t Interval = 0;  // ms

    // Rebuilds the points from the record. The start is the first sample (before the last 10)
    // strictly greater than each of the 10 after it; the threshold is 0.37 x its value
    // truncated to a whole number; the 37% point is the first sample from the start on below
    // it. The interval is kept in any case; true when both points were found.
    bool Find(const VoltageWaveRecord& record);

    // The capacitance in microfarads through the resistance text (ohms), "%1.2f"; "" when the
    // text is not a number or is 0.
    std::string Capacitance(const std::string& resistance) const;
};
static_assert(sizeof(CapacitorPoints) == 20);
