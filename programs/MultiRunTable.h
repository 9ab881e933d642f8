// The run table of the multi-spindle "Program execute - multi" window: two programs for each
// of the 32 units and the cycle state. 66 signed 32-bit integers, zeroed whole at Start.
#pragma once

#include <cstddef>
#include <cstdint>

struct MultiRunTable {
    int32_t Program1[32];   // first program of unit i + 1 (0: no part in the first phase)
    int32_t Program2[32];   // second program (0: no part in the second phase)
    int32_t ExecutedCount;  // cycles whose second phase has been started
    int32_t Phase;          // 0 first programs, 1 second programs
};
static_assert(sizeof(MultiRunTable) == 264);
static_assert(offsetof(MultiRunTable, ExecutedCount) == 256);
