// Whole numbers typed by the user or read from text tables in the debug and fieldbus windows:
// leading blanks and a sign are allowed, and "$", "x", "X", "0x" or "0X" in front make the rest
// hexadecimal. Anything else after the digits (trailing blanks included) makes the text no
// number; so does a value outside 32 bits.
#pragma once

#include <cstdint>
#include <string>

namespace debugnumber {

// True with the value when the text is a number as above.
bool Parse(const std::string& text, int64_t& value);
// The value of the text, or def when it is no number.
int64_t Or(const std::string& text, int64_t def);

}  // namespace debugnumber
