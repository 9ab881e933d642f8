/*
 * Compares the number formatting of TValueFormat and AppendFixed with snprintf, character by
 * character. A list of awkward values and thousands of pseudo-random ones runs through many
 * formats, with the C locale held for both sides because the decimal sign of printf depends on it.
 * The last test covers formats that are refused and the fallback used for them.
 */
#include "shell/TValueFormat.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

std::string printed(const char* format, double v) {
    // Room for the longest case: DBL_MAX with "%.64f" takes a sign, 309 digits, the point and 64
    // decimals, 375 characters.
    char buf[600];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

std::vector<double> values() {
    // Zeros of both signs, ties and extremes. 0.125 is exact in binary and lies midway between
    // 0.12 and 0.13, so it shows how a tie is rounded.
    std::vector<double> v = {0.0,    -0.0,     0.125,   -0.125,     2.5,     -2.5,  0.005,
                             1e-300, -1e-300,  DBL_MAX, -DBL_MAX,   1e22,    123.456,
                             -9.995, 999.9949, 0.5,     1.0 / 3.0,  -2.0 / 3.0};
    // A fixed seed, so a failure comes back with the same values on the next run.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-12, 12);
    for (int i = 0; i < 3000; ++i) v.push_back(mantissa(rng) * std::pow(10.0, exponent(rng)));
    // Values the units send: floats of torque, angle and voltage.
    std::uniform_real_distribution<float> reading(-2000.0f, 2000.0f);
    // A float widened to double keeps its binary value and so brings decimals that nobody typed.
    for (int i = 0; i < 3000; ++i) v.push_back(double(reading(rng)));
    return v;
}

}  // namespace

// Every value is written exactly as printf writes it in the C locale, for the plain fixed forms
// (quick way) and the others alike; infinities and NaN too.
TEST(TValueFormat, SameTextAsPrintf) {
    const char* formats[] = {"%1.2f",  "%8.2f", "%08.3f", "%-8.1f", "%0-6.2f", "%.0f",
                             "%f",     "%5f",   "%1.20f", "%.64f",  "%+7.2f",  "% .1f",
                             "%#.0f",  "%e",    "%10.3E", "%g",     "%F",      "%64.2f"};
    auto all = values();
    all.push_back(INFINITY);
    all.push_back(-INFINITY);
    all.push_back(NAN);
    TValueFormat::CLocale c;
    for (const char* f : formats) {
        // The brackets show that text around the conversion is kept and that padding stays inside
        // it.
        const TValueFormat format(std::string("<") + f + ">");
        for (double v : all) {
            std::string out;
            format.AppendTo(out, v);
            ASSERT_EQ(out, "<" + printed(f, v) + ">") << f << " " << printed("%.17g", v);
        }
    }
}

TEST(TValueFormat, FixedColumnsAsPrintf) {
    TValueFormat::CLocale c;
    for (double v : values())
        for (int width : {0, 1, 7, 12})
            for (int precision : {0, 1, 3, 20})
                for (bool zero : {false, true}) {
                    std::string out;
                    // Width and precision arrive as numbers, as with "*" in printf, so no format
                    // text is parsed for them.
                    AppendFixed(out, zero, width, precision, v);
                    char buf[160];
                    std::snprintf(buf, sizeof buf, zero ? "%0*.*f" : "%*.*f", width, precision, v);
                    ASSERT_EQ(out, buf) << width << "." << precision << " " << zero;
                }
}

TEST(TValueFormat, BadFormatsFallBackAndLiteralsKeepTheirPercent) {
    EXPECT_EQ(TValueFormat("%s").Text(2.0), "2.00");
    // The second argument is the format to fall back on; without one, a bad format gives two
    // decimals as in the line before.
    EXPECT_EQ(TValueFormat("%d", "%1.1f").Text(2.0), "2.0");
    EXPECT_EQ(TValueFormat("100%% %1.0f").Text(7.4), "100% 7");
    EXPECT_FALSE(TValueFormat::Valid("%1.2f %1.2f"));
    // Too wide: 99 is refused, while the 64 used in the comparison above is accepted.
    EXPECT_FALSE(TValueFormat::Valid("%99.2f"));
    EXPECT_TRUE(TValueFormat::Valid("Nm %6.1f"));
}
