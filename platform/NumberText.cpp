/*
 * Reads numbers in two stages, a check of the form and then a conversion, and writes out only
 * after both have passed. Decimals go through ReadDouble, which ReadFloat narrows; whole numbers
 * and bare hexadecimal digits share one loop, magnitude, which works unsigned against a limit its
 * caller sets. ReadValue picks one of the two paths by looking for a hexadecimal prefix. No state
 * is kept between calls.
 */
#include "platform/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace numbertext {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Digits of the given base into an unsigned magnitude; false when empty, a character is no
// digit, or the value passes limit.
bool magnitude(std::string_view t, int base, uint64_t limit, uint64_t& out) {
    if (t.empty()) return false;
    uint64_t v = 0;
    for (char c : t) {
        const int d = base == 16 ? hexDigit(c) : (isDigit(c) ? c - '0' : -1);
        if (d < 0) return false;
        // Tested before the multiplication so that v never wraps. With limit 9223372036854775807
        // and v 922337203685477580, a further digit 7 still passes and an 8 is refused.
        if (v > (limit - uint64_t(d)) / uint64_t(base)) return false;
        v = v * uint64_t(base) + uint64_t(d);
    }
    out = v;
    return true;
}

// True when t starts with a hexadecimal prefix; n is its length.
bool hexPrefix(std::string_view t, size_t& n) {
    // A lone "$" or "x" counts as a prefix too; the rest is then empty and magnitude refuses it.
    if (!t.empty() && (t[0] == '$' || t[0] == 'x' || t[0] == 'X')) {
        n = 1;
        return true;
    }
    if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        n = 2;
        return true;
    }
    return false;
}

}  // namespace

std::string_view Trimmed(std::string_view text) {
    // The casts below keep bytes from 128 up (UTF-8 letters) from comparing as negative where char
    // is signed, and so from being cut off as blanks.
    size_t a = 0, b = text.size();
    while (a < b && (unsigned char)text[a] <= 32) ++a;
    while (b > a && (unsigned char)text[b - 1] <= 32) --b;
    return text.substr(a, b - a);
}

bool ReadDouble(std::string_view text, double& out) {
    const std::string_view t = Trimmed(text);
    // Check the form first: sign, digits with at most one mark, optional exponent with digits.
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    const size_t start = i;
    size_t digits = 0, marks = 0;
    for (; i < t.size(); ++i) {
        if (isDigit(t[i]))
            ++digits;
        else if (t[i] == '.' || t[i] == ',')
            ++marks;
        else
            break;
    }
    // Digits on both sides of the mark count together, so ".5" passes and "." does not.
    if (digits == 0 || marks > 1) return false;
    if (i < t.size()) {
        if (t[i] != 'e' && t[i] != 'E') return false;
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        size_t expDigits = 0;
        for (; i < t.size() && isDigit(t[i]); ++i) ++expDigits;
        if (expDigits == 0 || i != t.size()) return false;
    }
    // from_chars reads the C form whatever the locale; it takes no leading '+'.
    std::string c(t.substr(start));
    for (char& ch : c)
        if (ch == ',') ch = '.';
    double v = 0;
    const auto r = std::from_chars(c.data(), c.data() + c.size(), v, std::chars_format::general);
    // An out-of-range value still ends at the end of the text, so it passes here and is sorted out
    // below.
    if (r.ptr != c.data() + c.size()) return false;
    if (r.ec == std::errc::result_out_of_range) {
        // Too small to hold reads as 0 (a negative exponent); too large is refused.
        const size_t e = c.find_first_of("eE");
        if (e == std::string::npos || c[e + 1] != '-') return false;
        v = 0.0;
    } else if (r.ec != std::errc() || !std::isfinite(v)) {
        return false;
    }
    // The form check found a digit, so t is not empty; c was copied without the sign, which comes
    // back here.
    out = t[0] == '-' ? -v : v;
    return true;
}

double Double(std::string_view text, double fallback) {
    double v = 0;
    return ReadDouble(text, v) ? v : fallback;
}

bool ReadFloat(std::string_view text, float& out) {
    double v = 0;
    if (!ReadDouble(text, v)) return false;
    // Rounded to the nearest float: past the largest float that is infinity, refused.
    const float f = static_cast<float>(v);
    if (!std::isfinite(f)) return false;
    out = f;
    return true;
}

float Float(std::string_view text, float fallback) {
    float v = 0;
    return ReadFloat(text, v) ? v : fallback;
}

bool ReadInteger(std::string_view text, int64_t& out, HexForms hex) {
    std::string_view t = Trimmed(text);
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    int base = 10;
    size_t n = 0;
    if (hex == HexForms::Prefixed && hexPrefix(t, n)) {
        base = 16;
        t.remove_prefix(n);
    }
    // The negative side reaches one further: -9223372036854775808 fits, 9223372036854775808 does
    // not.
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    uint64_t m = 0;
    if (!magnitude(t, base, limit, m)) return false;
    // Negated while still unsigned: the magnitude 2^63 has no positive int64 to negate.
    out = negative ? int64_t(0 - m) : int64_t(m);
    return true;
}

int Int(std::string_view text, int fallback, HexForms hex) {
    int64_t v = 0;
    if (!ReadInteger(text, v, hex) || v < std::numeric_limits<int>::min() ||
        v > std::numeric_limits<int>::max())
        return fallback;
    return int(v);
}

bool ReadValue(std::string_view text, double& out, HexForms hex) {
    if (hex == HexForms::Prefixed) {
        std::string_view t = Trimmed(text);
        if (!t.empty() && (t[0] == '+' || t[0] == '-')) t.remove_prefix(1);
        size_t n = 0;
        // The prefix decides: "0xZZ" is refused here, not tried as a decimal. The sign was cut
        // only for this look; ReadInteger gets the whole text.
        if (hexPrefix(t, n)) {
            int64_t v = 0;
            if (!ReadInteger(text, v, hex)) return false;
            out = double(v);
            return true;
        }
    }
    return ReadDouble(text, out);
}

bool ReadHexDigits(std::string_view text, uint64_t& out) {
    const std::string_view t = Trimmed(text);
    // Leading zeros count as digits. Sixteen digits fill 64 bits exactly.
    if (t.size() > 16) return false;
    return magnitude(t, 16, std::numeric_limits<uint64_t>::max(), out);
}

}  // namespace numbertext
