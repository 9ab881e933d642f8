// The 22 live monitor words of "C000326": the field at byte 2k belongs to word k.
#pragma once

#include <cstddef>
#include <cstdint>

struct MonitorValueBlock {
    int16_t words0[4] = {};       // words 0 to 3
    float motorSpeed = 0;         // words 4-5, Q16, rpm
    int32_t encoderPosition = 0;  // words 6-7, pulses
    float current = 0;            // words 8-9, Q16, A
    float torque = 0;             // words 10-11, x100, Nm
    int16_t word12 = 0;
    int16_t driverStatus = 0;  // word 13
    int32_t angleOrigin = 0;   // words 14-15, the 32 bits as they come
    int16_t word16 = 0;
    int16_t word17 = 0;
    float temperature = 0;  // words 18-19, Q16
    float value20 = 0;      // words 20-21, Q16
};
static_assert(sizeof(MonitorValueBlock) == 44);
static_assert(offsetof(MonitorValueBlock, word12) == 24);
static_assert(offsetof(MonitorValueBlock, temperature) == 36);
