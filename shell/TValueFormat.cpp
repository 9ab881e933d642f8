/*
 * Splits a display format into prefix, one checked conversion and suffix, then writes numbers with
 * these parts. The constructor parses once and rebuilds the printf conversion from what
 * parseFormat accepted. AppendTo sends finite values of plain fixed formats through
 * appendPlainFixed and the rest through snprintf. Only snprintf depends on the thread's locale, so
 * Text holds a CLocale around AppendTo, while direct callers of AppendTo or AppendFixed hold their
 * own.
 */
#include "shell/TValueFormat.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The parts of a display format: literal text before and after one conversion.
struct FormatParts {
    std::string prefix, suffix;
    std::string flags;
    // -1 means that the format gave none; the constructor then leaves that part out of the rebuilt
    // conversion.
    int width = -1, precision = -1;
    char conversion = 'f';
};

// Literal text with "%%" turned into '%'; false when it holds any other '%'.
bool literalText(const std::string& s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        if (i + 1 < s.size() && s[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // A lone '%' in the suffix would be a second conversion, so this refusal is what limits a
        // format to one.
        return false;
    }
    return true;
}

// "Nm %6.1f" gives prefix "Nm ", width 6, precision 1, conversion 'f' and an empty suffix. On
// false, p may already be partly filled.
bool parseFormat(const std::string& f, FormatParts& p) {
    // Find the one conversion: the first '%' not followed by '%'.
    size_t i = 0;
    while (i < f.size()) {
        if (f[i] == '%' && i + 1 < f.size() && f[i + 1] == '%') {
            i += 2;
            continue;
        }
        if (f[i] == '%') break;
        ++i;
    }
    if (i >= f.size()) return false;
    if (!literalText(f.substr(0, i), p.prefix)) return false;
    size_t k = i + 1;
    while (k < f.size() && std::strchr("-+ #0", f[k])) p.flags += f[k++];
    // Reads digits at k into out. Without digits it succeeds and leaves out as it was: -1 for a
    // width, 0 for a precision, so "%5.f" means no decimals.
    auto number = [&](int& out) {
        if (k >= f.size() || !std::isdigit((unsigned char)f[k])) return true;
        int v = 0;
        while (k < f.size() && std::isdigit((unsigned char)f[k])) {
            v = v * 10 + (f[k++] - '0');
            // Checked after each digit, so v cannot overflow however many digits follow.
            if (v > 64) return false;  // no absurd widths or precisions
        }
        out = v;
        return true;
    };
    if (!number(p.width)) return false;
    if (k < f.size() && f[k] == '.') {
        ++k;
        p.precision = 0;
        if (!number(p.precision)) return false;
    }
    // The length letter is accepted but not stored: the value passed to snprintf is a double, and
    // a kept 'L' would make it read a long double.
    if (k < f.size() && (f[k] == 'l' || f[k] == 'L')) ++k;
    if (k >= f.size() || !std::strchr("fFeEgG", f[k])) return false;
    p.conversion = f[k];
    return literalText(f.substr(k + 1), p.suffix) && p.flags.size() <= 5;
}

// value as printf's "%W.Pf" (zeroPad: "%0W.Pf", left: "%-W.Pf") writes it in the C locale:
// std::to_chars gives the same digits as printf by definition, without its cost.
void appendPlainFixed(std::string& out, double value, int width, int precision, bool zeroPad,
                      bool left) {
    // The longest case is a sign, 309 digits, the point and 64 decimals: 375 characters.
    char digits[400];  // a finite double with at most 64 decimals fits
    const auto r =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision);
    if (r.ec != std::errc()) {
        char buf[512];
        const int n = std::snprintf(buf, sizeof buf, "%.*f", precision, value);
        if (n > 0) out.append(buf, size_t(std::min<int>(n, int(sizeof buf) - 1)));
        return;
    }
    const size_t n = size_t(r.ptr - digits);
    const size_t pad = width > int(n) ? size_t(width) - n : 0;
    if (left) {
        out.append(digits, n);
        out.append(pad, ' ');
    } else if (zeroPad) {
        // Zeros go between the sign and the digits.
        const bool sign = n > 0 && digits[0] == '-';
        // For -1.5 with width 7 and precision 2 the digits are "-1.50" and pad is 2, which gives
        // "-001.50".
        if (sign) out += '-';
        out.append(pad, '0');
        out.append(digits + (sign ? 1 : 0), n - (sign ? 1 : 0));
    } else {
        out.append(pad, ' ');
        out.append(digits, n);
    }
}

// Made once on first use and kept for the whole run, since threads may have it installed at any
// time. It is null when newlocale fails, and CLocale then changes nothing.
locale_t cLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

}  // namespace

TValueFormat::TValueFormat(const std::string& format, const std::string& fallback) {
    FormatParts p;
    if (!parseFormat(format, p)) parseFormat(fallback, p);
    prefix_ = p.prefix;
    suffix_ = p.suffix;
    conversion_ = "%" + p.flags;
    if (p.width >= 0) conversion_ += std::to_string(p.width);
    if (p.precision >= 0) conversion_ += "." + std::to_string(p.precision);
    conversion_ += p.conversion;
    // The flags '+', ' ' and '#' change the text in ways appendPlainFixed does not handle, so they
    // stay with snprintf.
    plainFixed_ = p.conversion == 'f' && p.flags.find_first_not_of("0-") == std::string::npos;
    zeroPad_ = p.flags.find('0') != std::string::npos;
    left_ = p.flags.find('-') != std::string::npos;
    width_ = std::max(p.width, 0);
    // printf uses 6 decimals when a format gives no precision; the quick way has to match that.
    precision_ = p.precision >= 0 ? p.precision : 6;
}

bool TValueFormat::Valid(const std::string& format) {
    FormatParts p;
    return parseFormat(format, p);
}

std::string TValueFormat::Text(double value) const {
    CLocale c;
    std::string out;
    AppendTo(out, value);
    return out;
}

void TValueFormat::AppendTo(std::string& out, double value) const {
    out += prefix_;
    // Infinities and NaN go to snprintf, because printf pads them with blanks even under the '0'
    // flag.
    if (plainFixed_ && std::isfinite(value)) {
        appendPlainFixed(out, value, width_, precision_, zeroPad_, left_);
    } else {
        // Width and precision are at most 64: the text of any double fits.
        char buf[512];
        const int n = std::snprintf(buf, sizeof buf, conversion_.c_str(), value);
        if (n > 0) out.append(buf, size_t(std::min<int>(n, int(sizeof buf) - 1)));
    }
    out += suffix_;
}

// uselocale switches the calling thread only and returns what was set before, so nested objects
// restore correctly when destroyed in reverse order on the same thread.
TValueFormat::CLocale::CLocale() : previous_(cLocale() ? uselocale(cLocale()) : locale_t(0)) {}

TValueFormat::CLocale::~CLocale() {
    if (cLocale()) uselocale(previous_);
}

void AppendFixed(std::string& out, bool zeroPad, int width, int precision, double value) {
    // Below 1e100 the text is short; larger and non-finite values take snprintf, whose output is
    // limited to the 159 characters that buf holds.
    if (std::isfinite(value) && std::fabs(value) < 1e100) {
        appendPlainFixed(out, value, std::clamp(width, 0, 64), std::clamp(precision, 0, 20),
                         zeroPad, false);
        return;
    }
    char buf[160];
    // The clamp also keeps a negative width from reaching '*', where printf would read it as left
    // alignment.
    const int n = std::snprintf(buf, sizeof buf, zeroPad ? "%0*.*f" : "%*.*f",
                                std::clamp(width, 0, 64), std::clamp(precision, 0, 20), value);
    if (n > 0) out.append(buf, size_t(std::min<int>(n, int(sizeof buf) - 1)));
}
