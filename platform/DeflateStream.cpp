/*
 * Hands out zlib streams from a per-thread table that is filled as levels are first asked for and
 * torn down when the thread ends.
 */
#include "platform/DeflateStream.h"

#include <array>

namespace deflatestream {
namespace {

struct Streams {
    // Index level + 1: Z_DEFAULT_COMPRESSION (-1) and 0 to 9.
    std::array<z_stream, 11> streams{};
    std::array<bool, 11> ready{};
    ~Streams() {
        for (size_t i = 0; i < streams.size(); ++i)
            if (ready[i]) deflateEnd(&streams[i]);
    }
};

}  // namespace

z_stream* ForThisThread(int level) {
    if (level < Z_DEFAULT_COMPRESSION || level > 9) return nullptr;
    thread_local Streams kept;
    const size_t i = size_t(level + 1);
    z_stream& zs = kept.streams[i];
    if (!kept.ready[i]) {
        zs = z_stream{};
        if (deflateInit(&zs, level) != Z_OK) return nullptr;
        // Set only after deflateInit succeeds, so a failed set-up is tried again and the
        // destructor ends no stream that was never begun.
        kept.ready[i] = true;
    } else if (deflateReset(&zs) != Z_OK) {
        return nullptr;
    }
    return &zs;
}

}  // namespace deflatestream
