// The 16 manual motor command words at "C000310" (filled by the manual motor window).
#pragma once

#include <cstddef>
#include <cstdint>

struct MotorParameterBlock {
    float SpeedCommand = 0;      // words 0-1, Q16
    int32_t TargetPosition = 0;  // words 2-3
    int32_t Reserved1 = 0;       // words 4-5
    float SpeedLimit = 0;        // words 6-7, Q16
    float CurrentLimit = 0;      // words 8-9, Q16
    float Reserved2 = 0;         // words 10-11, x100
    uint16_t OptionFlags = 0;    // word 12
    uint16_t OperationMode = 0;  // word 13
    uint16_t CommandCode = 0;    // word 14 (the command register C000324)
    uint16_t Spare = 0;          // word 15, sent as 0
};
static_assert(sizeof(MotorParameterBlock) == 32);
static_assert(offsetof(MotorParameterBlock, OptionFlags) == 24);
using MotorCommandBlock = MotorParameterBlock;
