// Live motor values of one unit for the A/D monitor and the manual motor window.
#pragma once

#include <cstddef>
#include <cstdint>

#include "link/MonitorValueBlock.h"

struct MotorMonitorRecord {
    int32_t statusKind = 0;  // low 16 bits of the unit status
    int32_t errorCode = 0;   // high 16 bits of the unit status
    MonitorValueBlock values;
    char toolType[16] = {};
    float motorSpeedLimit = 0;   // speed input limit x gear rate
    float torqueInputLimit = 0;  // the tool record's TrqInpMax
    float motorBlockValue = 0;   // the tool record's max_ratd_crnt_Q16
    float speedInputLimit = 0;
    float outputSpeed = 0;  // motor speed / gear rate
    float outputAngle = 0;  // degrees
    float voltage372 = 0;   // "C000372", Q16
    float counter296 = 0;   // "C000296", the signed 32-bit integer
};
static_assert(sizeof(MotorMonitorRecord) == 100);
static_assert(offsetof(MotorMonitorRecord, toolType) == 52);
static_assert(offsetof(MotorMonitorRecord, counter296) == 96);
