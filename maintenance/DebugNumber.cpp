/*
 * Reads a whole number from left to right in one pass: blanks, sign, prefix for the base, then
 * digits to the end of the text. Or wraps Parse for callers that want a fallback value instead of
 * a failure.
 */
#include "maintenance/DebugNumber.h"

#include <cctype>

namespace debugnumber {

bool Parse(const std::string& text, int64_t& value) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A sign or prefix with no digit after it ends here, so "-" and "0x" are no numbers.
    if (i >= text.size()) return false;
    uint64_t v = 0;
    for (; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int digit;
        if (std::isdigit(c))
            digit = c - '0';
        else if (base == 16 && std::isxdigit(c))
            digit = std::tolower(c) - 'a' + 10;
        else
            return false;
        v = v * uint64_t(base) + uint64_t(digit);
        // Testing after each digit keeps v within 32 bits before the next multiplication, so the
        // 64-bit arithmetic cannot wrap however long the text is.
        if (v > 0xFFFFFFFFull) return false;
    }
    // Decimal numbers are signed 32-bit values; hexadecimal ones may use all 32 bits.
    if (base == 10 && v > (negative ? 2147483648ull : 2147483647ull)) return false;
    value = negative ? -int64_t(v) : int64_t(v);
    return true;
}

int64_t Or(const std::string& text, int64_t def) {
    int64_t v = 0;
    return Parse(text, v) ? v : def;
}

}  // namespace debugnumber
