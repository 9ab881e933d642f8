// A deflate stream per thread and compression level, set up once and reset for every use.
// Setting up a stream allocates about 270 KB; giving that back after each record (as compress2
// does) costs more than compressing a 16 KB result, and makes the allocator hand the pages back
// to the system each time. The output is the same as that of a fresh stream.
#pragma once

#include <zlib.h>

namespace deflatestream {

// The calling thread's stream for the level (Z_DEFAULT_COMPRESSION or 0-9), reset and ready
// for a new zlib stream; nullptr when zlib could not set it up.
z_stream* ForThisThread(int level);

}  // namespace deflatestream
