// Per-unit receive and judge filters (72 little-endian int32; 32 of them, unit 1 first, make
// the 9216-byte file ReceiveSetting.zdt).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Endian.h"

struct SpindleReceiveSetting {
    enum Element {
        Numerical = 0,           // numerical results received: 0 no, 1 yes
        NumericalJudge = 1,      // 0 ALL, 1 OK, 2 NG
        Wave = 35,               // 0 no, 1 two channels, 2 four channels
        WaveJudge = 36,          // 0 ALL, 1 OK, 2 NG
        WaveProgramFilter = 37,  // 0 ALL, 1 only the selected programs
        ProgramBase = 38,        // element ProgramBase + p (p 1 to 31): program p selected
        Enabled = 70,            // unit is collected (Numerical + Wave)
        RingLayout = 71,         // result-ring layout of the unit, 0 or 1
        Count = 72,
    };
    static constexpr size_t Size = 288;

    int32_t Value[Count];

    int32_t& operator[](int i) { return Value[i]; }
    const int32_t& operator[](int i) const { return Value[i]; }

    void toBytes(uint8_t* out) const {
        for (int i = 0; i < Count; ++i) endian::putU32LE(out + 4 * i, uint32_t(Value[i]));
    }
    void fromBytes(const uint8_t* in) {
        for (int i = 0; i < Count; ++i) Value[i] = endian::getI32LE(in + 4 * i);
    }
};

static_assert(sizeof(SpindleReceiveSetting) == SpindleReceiveSetting::Size);
static_assert(32 * SpindleReceiveSetting::Size == 9216);
