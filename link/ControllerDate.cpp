/*
 * Converts between date-time doubles and two controller forms, three BCD words and one packed
 * 32-bit value. All conversions pass through datetime::Parts, and both decoders leave it to
 * datetime::encode to refuse impossible dates. The three-word functions report failure through
 * their result, while unpacking reports it as 0.
 */
#include "link/ControllerDate.h"

#include <cmath>
#include <cstdint>

#include "platform/DateTime.h"

namespace {

// A byte as two BCD digits; -1 when a nibble is above 9.
int fromBcd(int byte) {
    int hi = (byte >> 4) & 0x0F, lo = byte & 0x0F;
    if (hi > 9 || lo > 9) return -1;
    return hi * 10 + lo;
}

// Needs 0 to 99, since a larger value has no single tens digit; 47 gives 0x47.
int toBcd(int v) {
    return ((v / 10) << 4) | (v % 10);
}

short makeWord(int hi, int lo) {
    return short(uint16_t((hi << 8) | lo));
}

}  // namespace

bool ControllerDateToDateTime(const short words[3], double& value) {
    auto hi = [&](int i) { return fromBcd((uint16_t(words[i]) >> 8) & 0xFF); };
    auto lo = [&](int i) { return fromBcd(uint16_t(words[i]) & 0xFF); };
    datetime::Parts p;
    int year = hi(0), month = lo(0), day = hi(1), h = lo(1), minute = hi(2), second = lo(2);
    bool ok = year >= 0 && month >= 0 && day >= 0 && h >= 0 && minute >= 0 && second >= 0;
    if (ok) {
        // Undoes the hour coding: 12 is midnight, 32 is noon, and 23 becomes 15.
        int hour = h;
        if (h == 12)
            hour = 0;
        else if (h > 12)
            hour = h == 32 ? 12 : h - 8;
        p = datetime::Parts{2000 + year, month, day, hour, minute, second, 0};
        ok = datetime::encode(p, value);
    }
    // Callers that ignore the result still get a valid date.
    if (!ok) datetime::encode(datetime::Parts{2000, 1, 1, 0, 0, 0, 0}, value);
    return ok;
}

bool DateTimeToControllerDate(double value, short words[3]) {
    // Beyond year 1 .. 9999 the value cannot be split into a date.
    if (!std::isfinite(value) || value < -693593.0 || value >= 2958466.0) return false;
    datetime::Parts p = datetime::decode(value);
    if (p.year < 2000 || p.year > 2099) return false;
    // 15 becomes 23 and is stored as 0x23; noon must become 32 because 12 already means midnight.
    int h = p.hour;
    if (h == 0)
        h = 12;
    else if (h == 12)
        h = 32;
    else if (h >= 13)
        h += 8;
    words[0] = makeWord(toBcd(p.year - 2000), toBcd(p.month));
    words[1] = makeWord(toBcd(p.day), toBcd(h));
    words[2] = makeWord(toBcd(p.minute), toBcd(p.second));
    return true;
}

double PackedProgramDateToDateTime(uint32_t v) {
    datetime::Parts p;
    p.year = 2000 + int(v & 0x3F);
    p.month = int((v >> 6) & 0x0F);
    p.day = int((v >> 10) & 0x1F);
    p.hour = int((v >> 15) & 0x1F);
    p.minute = int((v >> 20) & 0x3F);
    p.second = int((v >> 26) & 0x3F);
    double dt = 0;
    // The bit fields can hold month 15 or minute 63, so encode decides.
    return datetime::encode(p, dt) ? dt : 0;
}

// The hour stays in 24-hour form here: 2024-03-05 14:30:00 packs to 0x1E714D8.
uint32_t DateTimeToPackedProgramDate(double value) {
    const datetime::Parts p = datetime::decode(value);
    return uint32_t(p.year % 100) | (uint32_t(p.month) << 6) | (uint32_t(p.day) << 10) |
           (uint32_t(p.hour) << 15) | (uint32_t(p.minute) << 20) | (uint32_t(p.second) << 26);
}
