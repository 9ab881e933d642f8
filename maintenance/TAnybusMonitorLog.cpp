/*
 * Turns Anybus monitor samples into cell texts and keeps a short history of them for paging. Poll
 * compares a sample with the previous one half by half, pushes a changed, non-zero half onto the
 * log and sets the shown record and the layout, which a caller then hands to the text functions.
 * Because the halves move separately, one log entry can combine input and output words from
 * different samples. Start belongs before the first Poll of a run, since the first tick is handled
 * differently.
 */
#include "maintenance/TAnybusMonitorLog.h"

#include <cstdio>

TAnybusMonitorLog::Layout TAnybusMonitorLog::LayoutFor(int mode) {
    Layout l;
    if (mode == 0 || mode == 2) return l;
    l.large = true;
    l.bytes[0] = 8;
    l.bytes[1] = 8;
    l.bytes[2] = 24;
    l.fourth = mode == 3;
    l.bytes[3] = l.fourth ? 24 : 0;
    l.firstData = 8;
    l.lastData = 17;
    return l;
}

namespace {
std::string Format(const char* f, unsigned v) {
    char t[16];
    std::snprintf(t, sizeof t, f, v);
    return t;
}
// A byte as a character cell; 0 gives nothing (a cell text ends at a zero character).
std::string Char(unsigned v) {
    v &= 0xFF;
    return v ? std::string(1, char(v)) : std::string();
}
}  // namespace

std::string TAnybusMonitorLog::WordText(const AnybusMonitorRecord& s, int half, int w,
                                        const Layout& l, int valueType) {
    // The mask limits the read to words 0 to 31, while the data-part test uses w as given: w 40
    // would read word 8 but count as outside the data part.
    const uint16_t v = s.area[half][w & 31];
    if (w < l.firstData || w > l.lastData || valueType == Hex) return Format("%X", v);
    switch (valueType) {
        case DecUnsigned:
            return Format("%u", v);
        case DecSigned: {
            char t[16];
            // The cast makes the top bit a sign, so 0xFFFE shows as -2.
            std::snprintf(t, sizeof t, "%d", int(int16_t(v)));
            return t;
        }
        default:
            return Char(v >> 8) + Char(v);
    }
}

std::string TAnybusMonitorLog::ByteText(const AnybusMonitorRecord& s, int half, int b,
                                        const Layout& l, int valueType) {
    const uint16_t word = s.area[half][(b / 2) & 31];
    // Even byte numbers take the low half of the word: of 0x1234, byte 0 shows 34 and byte 1 shows
    // 12.
    const unsigned v = (b % 2 == 0) ? (word & 0xFF) : (word >> 8);
    const int w = b / 2;
    if (w < l.firstData || w > l.lastData || valueType == Hex) return Format("%X", v);
    if (valueType == Ascii) return Char(v);
    return Format("%u", v);  // DEC(U) and DEC alike: a byte is 0 to 255
}

void TAnybusMonitorLog::Start() {
    log_ = {};
    last_ = {};
    logged_[0] = logged_[1] = 0;
    page_ = 0;
    firstTick_ = true;
    cleared_ = false;
}

bool TAnybusMonitorLog::regionDiffers(const AnybusMonitorRecord& a, const AnybusMonitorRecord& b,
                                      int half) {
    // This region is wider than the layout's data part, so changes in neighbouring words log an
    // entry too.
    const int from = a.type == 0 ? 2 : 4, to = a.type == 0 ? 5 : 19;
    for (int w = from; w <= to; ++w)
        if (a.area[half][w] != b.area[half][w]) return true;
    return false;
}

bool TAnybusMonitorLog::regionEmpty(const AnybusMonitorRecord& s, int half) {
    const int from = s.type == 0 ? 2 : 4, to = s.type == 0 ? 5 : 19;
    for (int w = from; w <= to; ++w)
        if (s.area[half][w] != 0) return false;
    return true;
}

void TAnybusMonitorLog::showEntry() {
    shown_ = log_[size_t(page_)];
}

bool TAnybusMonitorLog::Poll(bool ok, const AnybusMonitorRecord& sample) {
    cleared_ = false;
    const bool first = firstTick_;
    firstTick_ = false;
    if (!ok) {
        // A failed read after the first tick keeps log and last_, so the next good sample is
        // compared with the last good one.
        if (!first) return false;
        log_ = {};
        last_ = {};
        logged_[0] = logged_[1] = 0;
        cleared_ = true;
        return true;
    }
    bool show = false, changed = false;
    for (int half = 0; half < 2; ++half) {
        if (!regionDiffers(sample, last_, half)) continue;
        changed = true;
        // An all-zero half is not logged, but last_ still takes it below, so the same values
        // coming back count as a change.
        if (regionEmpty(sample, half)) continue;
        // Copying starts at the oldest entry so that none is overwritten before it has moved on;
        // entry 10 drops out.
        for (int i = kEntries - 1; i > 0; --i)
            for (int k = 0; k < 64; ++k)
                log_[size_t(i)].area[half][k] = log_[size_t(i - 1)].area[half][k];
        for (int k = 0; k < 64; ++k) log_[0].area[half][k] = sample.area[half][k];
        log_[0].type = sample.type;
        if (logged_[half] < kEntries) ++logged_[half];
        show = true;
    }
    if (show) {
        layout_ = LayoutFor(sample.type);
        showEntry();
    } else if (!changed && first) {
        // A first sample equal to the cleared last_ logs nothing, so the sample itself is shown
        // instead of a log entry.
        layout_ = LayoutFor(sample.type);
        shown_ = sample;
        show = true;
    }
    last_ = sample;
    return show;
}

void TAnybusMonitorLog::SetPage(int page) {
    page_ = page < 0 ? 0 : page > kEntries - 1 ? kEntries - 1 : page;
    showEntry();
}
