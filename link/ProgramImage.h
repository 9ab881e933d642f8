// One tightening program as the PC holds it: a fixed 2944-byte little-endian record. Its byte
// layout is shared by program files, check lists and the controller word image (the first 2904
// bytes mirror the unit's 1452 program words; TWinComms::ConvertProgramImage moves them).
#pragma once

#include <cstddef>
#include <cstdint>

// A step condition: the branch number and three 3-bit letter indexes (bits 8-10, 4-6, 0-2).
struct ConditionCode {
    int16_t number = 0;
    uint16_t letters = 0;
};
static_assert(sizeof(ConditionCode) == 4);

// Seven triples (limit, upper, lower): I.Torque, Torque, Time, Angle, TR(STD), TR(FNL),
// TR(FNL) percent.
struct LimitBlock {
    float values[21] = {};
};
static_assert(sizeof(LimitBlock) == 84);

struct ProgramStep {
    int16_t judge = 0;   // 0 none, 1 to 3 Judge 1 to 3, 4 Final
    int16_t filter = 0;  // acceleration filter 0 off, 1 on
    float speed = 0;
    float torque = 0;
    ConditionCode torqueCondition;
    float time = 0;
    ConditionCode timeCondition;
    float angle = 0;
    ConditionCode angleCondition;
    float trStandard = 0;
    ConditionCode trStandardCondition;
    float trFinal = 0;
    ConditionCode trFinalCondition;
    float trFinalPercent = 0;
    ConditionCode trFinalPercentCondition;
    int32_t outCode = 0;
    int32_t inCode = 0;
    ConditionCode inCondition;
    float currentLimit = 0;
    int32_t extra1 = 0;
    int32_t extra2 = 0;
};
static_assert(sizeof(ProgramStep) == 80);
static_assert(offsetof(ProgramStep, torqueCondition) == 12);
static_assert(offsetof(ProgramStep, outCode) == 56);
static_assert(offsetof(ProgramStep, extra2) == 76);

struct ProgramImage {
    static constexpr int BodyWords = 1452;  // controller words of one program (bytes 0 to 2903)
    static constexpr int StepCount = 32;

    uint8_t flags = 0;
    uint8_t reserved = 0;
    uint16_t accThreshold = 0;
    uint16_t extraWords[2] = {};
    LimitBlock limits[4];
    ProgramStep steps[StepCount];
    char toolType[28] = {};  // the program's name in the unit (16 characters used)
    int32_t version = 0;     // controller software version
    float maxTorque = 0;     // tool maximum torque, Nm
    int32_t maxSpeed = 0;    // tool maximum speed, rpm
};
static_assert(sizeof(ProgramImage) == 2944);
static_assert(offsetof(ProgramImage, limits) == 8);
static_assert(offsetof(ProgramImage, steps) == 344);
static_assert(offsetof(ProgramImage, toolType) == 2904);
static_assert(offsetof(ProgramImage, version) == 2932);
static_assert(offsetof(ProgramImage, maxTorque) == 2936);
static_assert(offsetof(ProgramImage, maxSpeed) == 2940);
