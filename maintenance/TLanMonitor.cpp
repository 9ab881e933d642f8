/*
 * Turns fetched bytes into hexadecimal lines and keeps count of the text a display holds.
 * FetchLines gives one line for the whole fetch or, in plastic mode, one for each frame that
 * Frames finds. AddOnTop tracks sizes only, so the caller has to remove as many bottom lines as it
 * returns, or the counts drift from the display.
 */
#include "maintenance/TLanMonitor.h"

#include <algorithm>

std::string TLanMonitor::HexLine(const uint8_t* bytes, size_t count) {
    static const char digits[] = "0123456789ABCDEF";
    // The string starts as blanks, so every third character stays a separator.
    std::string s(count * 3, ' ');
    for (size_t i = 0; i < count; ++i) {
        s[3 * i] = digits[bytes[i] >> 4];
        s[3 * i + 1] = digits[bytes[i] & 15];
    }
    return s;
}

std::vector<TLanMonitor::Span> TLanMonitor::Frames(const uint8_t* bytes, size_t count) {
    std::vector<Span> out;
    size_t i = 0;
    while (i + 2 < count) {
        if (bytes[i] != 0x16 || bytes[i + 1] != 0x16 || bytes[i + 2] != 0x16) {
            ++i;
            continue;
        }
        // Length bytes past the end count as 0: the frame then runs to the end at most.
        const size_t hi = i + 7 < count ? bytes[i + 7] : 0;
        const size_t lo = i + 8 < count ? bytes[i + 8] : 0;
        // Length bytes 0x01 and 0x02 give 258 + 11 = 269 bytes; a span has at least 3 bytes, so
        // the walk advances.
        const size_t end = std::min(count, i + ((hi << 8) | lo) + 11);
        out.push_back({i, end - i});
        i = end;
    }
    return out;
}

std::vector<std::string> TLanMonitor::FetchLines(const uint8_t* bytes, size_t count, bool plastic) {
    std::vector<std::string> lines;
    if (!plastic) {
        if (count > 0) lines.push_back(HexLine(bytes, count));
        return lines;
    }
    for (const Span& f : Frames(bytes, count)) lines.push_back(HexLine(bytes + f.offset, f.length));
    return lines;
}

size_t TLanMonitor::AddOnTop(size_t lineBytes) {
    sizes_.push_front(lineBytes);
    bytes_ += lineBytes;
    size_t drop = 0;
    // The newest line always stays, however long it is.
    while (sizes_.size() > 1 && (sizes_.size() > kMaxLines || bytes_ > kMaxBytes)) {
        bytes_ -= sizes_.back();
        sizes_.pop_back();
        ++drop;
    }
    return drop;
}

void TLanMonitor::Clear() {
    sizes_.clear();
    bytes_ = 0;
}
