// The unit's torque-adjust table: 20 rows of two torques and an in-use flag, and the curve.
#pragma once

#include <cstddef>
#include <cstdint>

struct TorqueAdjustTable {
    static constexpr int Rows = 20;
    static constexpr int CurvePoints = 2048;

    float first[Rows] = {};         // "R503010", x100
    float second[Rows] = {};        // "R503050", x100
    int16_t inUse[Rows] = {};       // "R503090"
    float curve[CurvePoints] = {};  // "R503110", transmitted only
    float toolMaxTorque = 0;        // "R000200" / 100, received only
    float controllerMaxTorque = 0;  // "R000250" / 100, received only
    uint8_t spare[8] = {};
};
static_assert(sizeof(TorqueAdjustTable) == 8408);
static_assert(offsetof(TorqueAdjustTable, curve) == 200);
static_assert(offsetof(TorqueAdjustTable, toolMaxTorque) == 8392);
