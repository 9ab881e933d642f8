// Date values of the tests: the day count (since 1899-12-30) of a date and time of day.
#pragma once

#include "platform/DateTime.h"

namespace testsupport {

inline double at(int y, int mo, int d, int h, int mi, int s = 0) {
    double v = 0;
    datetime::encode(datetime::Parts{y, mo, d, h, mi, s, 0}, v);
    return v;
}

}  // namespace testsupport
