// Date-times as the program stores them: a double counting days since 1899-12-30 00:00,
// the fraction being the time of day. Formatting follows the program's patterns:
// yyyy yy mm m dd d hh h nn n ss s zzz, with "mm" the month and "nn" the minutes;
// text in double or single quotes is copied as it stands; any other character is literal.
#pragma once

#include <string>

namespace datetime {

struct Parts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, msec = 0;
};

bool isValidDate(int year, int month, int day);
bool isValidTime(int hour, int minute, int second, int msec = 0);
// The day count of a valid date; false for an invalid one.
bool encodeDate(int year, int month, int day, double& out);
bool encodeTime(int hour, int minute, int second, int msec, double& out);
// Date and time together; false when either part is invalid.
bool encode(const Parts& p, double& out);
// The parts of dt. A value outside 0001-01-01 00:00 to 9999-12-31 23:59:59.999, infinities and
// NaN included, gives the default parts (1899-12-30 00:00:00.000).
Parts decode(double dt);
// The local time now.
double now();
// Day of week, 1 = Sunday .. 7 = Saturday (that of 1899-12-30 for a value decode refuses).
int dayOfWeek(double dt);
std::string format(const std::string& pattern, double dt);

}  // namespace datetime
