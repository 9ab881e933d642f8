/*
 * Converts between calendar parts and a date number whose whole part counts days from 1899-12-30
 * and whose fraction is the time of day. The encode functions check their input and return false
 * without setting the result when it is invalid; decode goes the other way and returns default
 * Parts for a number out of range. now builds on encode and format on decode, so both share the
 * same day count and rounding.
 */
#include "platform/DateTime.h"

#include <sys/time.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace datetime {
namespace {

bool isLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
int daysInMonth(int y, int m) {
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : d[m - 1];
}

// Days from 0001-01-01 (day 1) to the date, as the classic calendar routines count.
long long daysFrom0001(int y, int m, int d) {
    long long days = 0;
    for (int i = 1; i < m; ++i) days += daysInMonth(y, i);
    // The y - 1 completed years give 365 days each plus one per leap year. For 1900-01-01 that is
    // 693595 + 1 = 693596, which less kDelta is date number 2.
    long long yy = y - 1;
    return yy * 365 + yy / 4 - yy / 100 + yy / 400 + days + d;
}
const long long kDelta = 693594;  // days from 0001-01-01 to 1899-12-30 + 1

// Whether dt lies from 0001-01-01 00:00 up to 9999-12-31 23:59:59.999 (a damaged stored value
// may be anything, infinities and NaN included).
bool inRange(double dt) {
    return dt > -693594.0 && dt < 2958466.0;  // false for NaN
}

std::string two(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

}  // namespace

bool isValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month);
}

bool isValidTime(int hour, int minute, int second, int msec) {
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 &&
           msec >= 0 && msec < 1000;
}

bool encodeDate(int year, int month, int day, double& out) {
    if (!isValidDate(year, month, day)) return false;
    out = double(daysFrom0001(year, month, day) - kDelta);
    return true;
}

bool encodeTime(int hour, int minute, int second, int msec, double& out) {
    if (!isValidTime(hour, minute, second, msec)) return false;
    out = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / 86400000.0;
    return true;
}

bool encode(const Parts& p, double& out) {
    double d, t;
    if (!encodeDate(p.year, p.month, p.day, d) ||
        !encodeTime(p.hour, p.minute, p.second, p.msec, t))
        return false;
    // The fraction always counts forward from midnight, even for negative days. 1899-12-29 06:00
    // is -1 and 0.25, stored as -1.25; adding would give -0.75, which decodes as 18:00 on
    // 1899-12-30.
    out = d >= 0 ? d + t : d - t;
    return true;
}

Parts decode(double dt) {
    Parts p;
    if (!inRange(dt)) return p;
    // Milliseconds since the epoch day, rounded as the classic routines do.
    long long ms = (long long)std::llround(std::fabs(dt - std::trunc(dt)) * 86400000.0);
    long long days = (long long)std::trunc(dt);
    // Rounding can fill up a whole day: 1.9999999999 gives 86400000 ms, which has to become day 2
    // at 00:00 because hour 24 doesn't exist.
    if (ms >= 86400000LL) {
        ms -= 86400000LL;
        days += dt >= 0 ? 1 : -1;
    }
    long long n = days + kDelta;  // days from 0001-01-01, day 1 = 0001-01-01
    // The carry above can push the lowest day down to 0, which has no calendar date.
    if (n <= 0) return p;
    // Counting from 0 lets each division give the number of completed cycles: 146097 days in 400
    // years, 36524 in 100, 1461 in 4 and 365 in one.
    long long d = n - 1;
    int y = 1;
    long long q400 = d / 146097;
    d %= 146097;
    long long q100 = d / 36524;
    // The last day of a 400 year cycle divides to 4, since its last century is a day longer. For
    // 2000-12-31, d is 146096 and 146096 / 36524 = 4; without the cap the year would come out
    // wrong.
    if (q100 == 4) q100 = 3;
    d -= q100 * 36524;
    long long q4 = d / 1461;
    d %= 1461;
    long long q1 = d / 365;
    // The same cap for 31 December of a leap year, where d is 1460 and 1460 / 365 = 4.
    if (q1 == 4) q1 = 3;
    d -= q1 * 365;
    y = int(q400 * 400 + q100 * 100 + q4 * 4 + q1 + 1);
    int m = 1;
    while (d >= daysInMonth(y, m)) {
        d -= daysInMonth(y, m);
        ++m;
    }
    p.year = y;
    p.month = m;
    p.day = int(d) + 1;
    p.hour = int(ms / 3600000);
    p.minute = int(ms / 60000 % 60);
    p.second = int(ms / 1000 % 60);
    p.msec = int(ms % 1000);
    return p;
}

double now() {
    timeval tv;
    gettimeofday(&tv, nullptr);
    time_t t = tv.tv_sec;
    tm lt;
    localtime_r(&t, &lt);
    Parts p{lt.tm_year + 1900, lt.tm_mon + 1,         lt.tm_mday, lt.tm_hour, lt.tm_min,
            lt.tm_sec,         int(tv.tv_usec / 1000)};
    // The result stays 0 if encode refuses the parts, as it would for a leap second reported as
    // 60.
    double out = 0;
    encode(p, out);
    return out;
}

int dayOfWeek(double dt) {
    if (!inRange(dt)) dt = 0;
    long long days = (long long)std::floor(dt);
    // 1899-12-30 was a Saturday (7).
    long long w = ((days % 7) + 7 + 6) % 7;
    // Sunday is 1 and Saturday 7: day 0 gives (0 + 7 + 6) % 7 = 6 and so 7, day 1 gives 0 and so
    // 1. Adding 7 before the second remainder keeps negative days from giving a negative result.
    return int(w) + 1;
}

std::string format(const std::string& pattern, double dt) {
    Parts p = decode(dt);
    std::string out;
    size_t i = 0;
    auto run = [&](char c) {
        // Setting bit 0x20 folds letters to lower case, so "YYYY" and "yyyy" form the same run.
        size_t n = 0;
        while (i + n < pattern.size() && (pattern[i + n] | 0x20) == c) ++n;
        return n;
    };
    while (i < pattern.size()) {
        char c = pattern[i];
        char lc = char(c | 0x20);
        if (c == '"' || c == '\'') {
            size_t close = pattern.find(c, i + 1);
            // An unclosed quote takes the rest of the pattern as literal text.
            if (close == std::string::npos) close = pattern.size();
            out += pattern.substr(i + 1, close - i - 1);
            i = close + 1;
            continue;
        }
        size_t n = (lc >= 'a' && lc <= 'z') ? run(lc) : 0;
        // A run length of 0 marks a character that is no letter and sends it to the default
        // branch. Months are always m and minutes always n, whatever stands next to them.
        switch (n ? lc : 0) {
            case 'y':
                out += n <= 2 ? two(p.year % 100) : std::to_string(p.year);
                break;
            case 'm':
                out += n >= 2 ? two(p.month) : std::to_string(p.month);
                break;
            case 'd':
                out += n >= 2 ? two(p.day) : std::to_string(p.day);
                break;
            case 'h':
                out += n >= 2 ? two(p.hour) : std::to_string(p.hour);
                break;
            case 'n':
                out += n >= 2 ? two(p.minute) : std::to_string(p.minute);
                break;
            case 's':
                out += n >= 2 ? two(p.second) : std::to_string(p.second);
                break;
            case 'z': {
                char b[8];
                std::snprintf(b, sizeof b, n >= 3 ? "%03d" : "%d", p.msec);
                out += b;
                break;
            }
            default:
                out += c;
                // Letters without a meaning are copied one at a time, so this skips the i += n
                // below, which would drop the rest of a run such as "TT".
                i += 1;
                continue;
        }
        i += n;
    }
    return out;
}

}  // namespace datetime
