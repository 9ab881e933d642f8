// The LAN monitor without its window: the hexadecimal lines of fetched bytes, raw or cut into
// controller frames, and the bound that keeps a display left running from growing without limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class TLanMonitor {
public:
    // Every byte as "%2.2X " (two hexadecimal digits and a blank).
    static std::string HexLine(const uint8_t* bytes, size_t count);

    struct Span {
        size_t offset = 0;
        size_t length = 0;
    };
    // The frames in the bytes, in order: a frame starts at three SYN bytes (0x16) and runs for
    // L + 11 bytes, L the unsigned 16-bit length in its bytes 7 (high) and 8 (low), but at most
    // to the end of the bytes; the walk goes on after it. Bytes outside frames are skipped.
    static std::vector<Span> Frames(const uint8_t* bytes, size_t count);

    // The lines of one fetch in the order they are put on top of the display: one raw line,
    // or ("Plastic") one line per frame, so the last frame ends up first.
    static std::vector<std::string> FetchLines(const uint8_t* bytes, size_t count, bool plastic);

    // The display's bound: at most kMaxLines lines and kMaxBytes bytes of text.
    static constexpr size_t kMaxLines = 5000;
    static constexpr size_t kMaxBytes = 4u * 1024u * 1024u;
    // Notes a line put on top; the number of lines to drop from the bottom (oldest) so that
    // the display keeps within the bound.
    size_t AddOnTop(size_t lineBytes);
    void Clear();
    size_t Lines() const { return sizes_.size(); }
    size_t Bytes() const { return bytes_; }

private:
    std::deque<size_t> sizes_;  // newest first
    size_t bytes_ = 0;
};
