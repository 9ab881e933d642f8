#include "platform/MemoryTuning.h"

#include <malloc.h>

namespace memorytuning {

namespace {

// Free memory at the top of a heap up to this size stays with the heap.
constexpr int kTrimThreshold = 8 << 20;
// Blocks up to this size come from the heaps; larger ones are mapped on their own. Setting the
// trim threshold ends the allocator's own adjustment of this one, so it is set too.
constexpr int kMmapThreshold = 4 << 20;

}  // namespace

bool KeepFreedMemory() {
    const bool trim = mallopt(M_TRIM_THRESHOLD, kTrimThreshold) == 1;
    const bool mmap = mallopt(M_MMAP_THRESHOLD, kMmapThreshold) == 1;
    return trim && mmap;
}

}  // namespace memorytuning
