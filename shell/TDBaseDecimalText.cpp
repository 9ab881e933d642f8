#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell/TDBase.h"

namespace {

// The text as a whole number: leading and trailing blanks, a sign and a "$", "x" or "0x"
// prefix (hexadecimal) allowed. False when it is no number.
bool wholeNumber(const std::string& text, long long& out) {
    size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos) return false;
    size_t e = text.find_last_not_of(" \t") + 1;
    std::string t = text.substr(b, e - b);
    size_t i = 0;
    bool neg = false;
    if (t[0] == '-' || t[0] == '+') {
        neg = t[0] == '-';
        i = 1;
    }
    int base = 10;
    if (i < t.size() && (t[i] == '$' || t[i] == 'x' || t[i] == 'X')) {
        base = 16;
        i += 1;
    } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= t.size() || t.size() - i > 12) return false;
    long long v = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v * base + d;
    }
    out = neg ? -v : v;
    return true;
}

}  // namespace

int TDBase::TextToInt(const std::string& text, int def) {
    long long v = 0;
    if (!wholeNumber(text, v) || v < INT32_MIN || v > INT32_MAX) return def;
    return int(v);
}

void TDBase::ConvertDecimalText(std::string& text, int16_t& digits, int direction,
                                int16_t& decimals) {
    if (direction == 1) {
        // Exact: digits / 10^decimals has exactly `decimals` places, so the text is the digits
        // with a point set in. A count outside 0..15 is taken as 0 or 15.
        const int places = decimals < 0 ? 0 : decimals > 15 ? 15 : decimals;
        const long long magnitude = std::llabs(static_cast<long long>(digits));
        std::string d = std::to_string(magnitude);
        if (places > 0) {
            if (d.size() < size_t(places) + 1) d.insert(0, size_t(places) + 1 - d.size(), '0');
            d.insert(d.size() - size_t(places), ".");
        }
        text = (digits < 0 ? "-" : "") + d;
        return;
    }
    std::string rest = text;
    const size_t point = rest.find('.');
    int places = 0;
    if (point != std::string::npos) {
        places = int(rest.size() - point - 1);
        rest.erase(point, 1);
    }
    decimals = int16_t(places > 32767 ? 32767 : places);
    long long v = 0;
    // Digits that are no number or do not fit the 16-bit field read as 0, never wrapped.
    digits = wholeNumber(rest, v) && v >= -32768 && v <= 32767 ? int16_t(v) : int16_t(0);
}
