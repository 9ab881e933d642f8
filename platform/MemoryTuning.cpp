#include "platform/MemoryTuning.h"

#include <malloc.h>

namespace memorytuning {

namespace {

// Free memory at the top of a heap up to this size stays with the heap: well above what one
// result makes and frees (about 300 KB), small against the program's memory.
constexpr int kTrimThreshold = 1 << 20;
// Blocks up to this size come from the heaps; larger ones (pictures, the window's backing
// store) are mapped on their own and handed back when freed. Setting the trim threshold ends
// the allocator's own adjustment of this one, so it is set too, near its usual start.
constexpr int kMmapThreshold = 256 << 10;

}  // namespace

bool KeepFreedMemory() {
    const bool trim = mallopt(M_TRIM_THRESHOLD, kTrimThreshold) == 1;
    const bool mmap = mallopt(M_MMAP_THRESHOLD, kMmapThreshold) == 1;
    return trim && mmap;
}

}  // namespace memorytuning
