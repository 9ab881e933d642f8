// Calibration values of the older tool family, as its calibration windows fill and read them.
#pragma once

#include <cstddef>
#include <cstdint>

struct ToolProofreadRecord {
    float voltage = 0;            // live sensor voltage
    float torque = 0;             // live torque
    float maxTorque = 0;          // full scale (R000200-201 x100)
    int16_t fullScaleOut = 0;     // R000211
    int16_t calVoltage = 0;       // R000204
    int16_t calAllowance = 0;     // R000205
    int16_t zeroAllowance = 0;    // R000206
    int16_t overrideRate = 0;     // R000210
    int16_t overrideUse = 0;      // R000248
    int16_t torqueAdjustUse = 0;  // R503000
    int16_t spare = 0;
};
static_assert(sizeof(ToolProofreadRecord) == 28);
static_assert(offsetof(ToolProofreadRecord, fullScaleOut) == 12);
static_assert(offsetof(ToolProofreadRecord, torqueAdjustUse) == 24);
using ToolProofreadFile = ToolProofreadRecord;
