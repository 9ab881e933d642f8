// The allocator's settings for a program that collects for days: memory freed is kept for the
// next use instead of being handed back to the system at once.
#pragma once

namespace memorytuning {

// Every result makes and frees a few hundred KB of short-lived buffers (the zlib state of each
// compressed wave and record, on several threads). With the allocator's defaults each free hands
// the top of the thread's heap back (an madvise that flushes the address translations of every
// core running the program) and the next result takes the pages again by page faults. Keeping up
// to a MB free per heap stops that churn; the memory in use stays flat. Call once, before
// the threads start. False when the allocator refused a setting (the defaults then stay).
bool KeepFreedMemory();

}  // namespace memorytuning
