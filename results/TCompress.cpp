#include "results/TCompress.h"

#include <zlib.h>

#include <cstring>

#include "platform/DeflateStream.h"

TCompress* Compress = nullptr;

namespace {

// Appends n bytes of the output window to dest; false when they do not fit.
bool append(uint8_t* dest, int capacity, int& written, const uint8_t* window, int n) {
    if (n > capacity - written) return false;
    if (n > 0) std::memcpy(dest + written, window, size_t(n));
    written += n;
    return true;
}

// What one deflate or inflate step left in the output window.
enum class Step {
    End,      // the stream is complete and its last bytes are in dest
    Failed,   // a zlib error, or dest is full
    Flushed,  // the window filled up and went to dest; it is empty again
    Room,     // the window still has room
};

// Settles the outcome rc of one step: at the stream's end the filled part of the window goes to
// dest, a full window goes to dest and starts over.
Step settle(z_stream& zs, int rc, uint8_t* window, uint8_t* dest, int capacity, int& written) {
    if (rc == Z_STREAM_END)
        return append(dest, capacity, written, window, TCompress::Window - int(zs.avail_out))
                   ? Step::End
                   : Step::Failed;
    if (rc != Z_OK && rc != Z_BUF_ERROR) return Step::Failed;
    if (zs.avail_out != 0) return Step::Room;
    if (!append(dest, capacity, written, window, TCompress::Window)) return Step::Failed;
    zs.next_out = window;
    zs.avail_out = TCompress::Window;
    return Step::Flushed;
}

}  // namespace

int TCompress::Deflate(const uint8_t* source, int length, uint8_t* dest, int capacity) {
    if (length < 0 || capacity < 0 || (length > 0 && !source) || (capacity > 0 && !dest)) return -1;
    z_stream* kept = deflatestream::ForThisThread(Z_DEFAULT_COMPRESSION);
    if (!kept) return -1;
    z_stream& zs = *kept;
    uint8_t in[Window];
    uint8_t out[Window];
    int taken = 0;
    int written = 0;
    bool ok = true;
    bool finished = false;
    zs.next_out = out;
    zs.avail_out = Window;
    while (ok && !finished) {
        // Take the next chunk; a chunk shorter than the window (possibly empty) is the last.
        int chunk = length - taken < Window ? length - taken : Window;
        if (chunk > 0) std::memcpy(in, source + taken, size_t(chunk));  // source may be null
        taken += chunk;
        int flush = chunk < Window ? Z_FINISH : Z_NO_FLUSH;
        zs.next_in = in;
        zs.avail_in = uInt(chunk);
        do {
            int rc = deflate(&zs, flush);
            Step step = settle(zs, rc, out, dest, capacity, written);
            if (step == Step::End) {
                finished = true;
                break;
            }
            if (step == Step::Failed) {
                ok = false;
                break;
            }
            if (step == Step::Room && rc == Z_BUF_ERROR) {
                // No progress with room in the window: the input is used up, which must not
                // happen while finishing.
                if (flush == Z_FINISH) ok = false;
                break;
            }
        } while (ok && (zs.avail_in > 0 || flush == Z_FINISH));
    }
    return ok ? written : -1;
}

int TCompress::Inflate(const uint8_t* source, int length, uint8_t* dest, int capacity) {
    if (length < 0 || capacity < 0 || (length > 0 && !source) || (capacity > 0 && !dest)) return -1;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return -1;
    uint8_t in[Window];
    uint8_t out[Window];
    int taken = 0;
    int written = 0;
    bool ok = true;
    bool finished = false;
    zs.next_out = out;
    zs.avail_out = Window;
    while (ok && !finished) {
        int chunk = length - taken < Window ? length - taken : Window;
        if (chunk == 0) {
            // Input used up before the stream's end marker.
            ok = false;
            break;
        }
        if (chunk > 0) std::memcpy(in, source + taken, size_t(chunk));  // source may be null
        taken += chunk;
        zs.next_in = in;
        zs.avail_in = uInt(chunk);
        for (;;) {
            Step step = settle(zs, inflate(&zs, Z_NO_FLUSH), out, dest, capacity, written);
            if (step == Step::End) {
                finished = true;
                break;
            }
            if (step == Step::Failed) {
                ok = false;
                break;
            }
            if (step == Step::Flushed) continue;
            // Room left in the window and no end yet: this chunk is used up.
            break;
        }
    }
    if (inflateEnd(&zs) != Z_OK && ok) ok = false;
    return ok ? written : -1;
}
