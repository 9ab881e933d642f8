// The 1040-byte zone and judge block kept beside each latest wave. Always all zero here: it is
// only carried along with its wave.
#pragma once

#include <cstdint>

struct ZoneJudgeBlock {
    static constexpr int Size = 1040;
    int32_t Words[260];
};

static_assert(sizeof(ZoneJudgeBlock) == ZoneJudgeBlock::Size);
