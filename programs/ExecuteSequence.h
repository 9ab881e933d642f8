// The run record of the "Execute" window: up to 8 programs, each with its interval, and the
// cycle counters. 21 signed 32-bit integers, zeroed whole when a run starts.
#pragma once

#include <cstddef>
#include <cstdint>

struct ExecuteSequence {
    int32_t ProgramNo[8];    // programs of the sequence, in step order
    int32_t IntervalSec[8];  // seconds to wait after the step's run
    int32_t StepCount;       // steps in the sequence (0 to 8)
    int32_t NextStep;        // index of the step to start next
    int32_t CyclesWanted;    // the cycle count entered
    int32_t CyclesDone;      // cycles whose last step has been started
    int32_t LastStep;        // index of the step started last
};
static_assert(sizeof(ExecuteSequence) == 84);
static_assert(offsetof(ExecuteSequence, StepCount) == 64);
static_assert(offsetof(ExecuteSequence, LastStep) == 80);
