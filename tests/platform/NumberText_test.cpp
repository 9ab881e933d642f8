// The number text service: what a typed or shown text reads as, in any locale.
#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "support/CommaLocale.h"

using numbertext::HexForms;

namespace {

// One text and the number it must read as.
struct DoubleCase {
    const char* text;
    std::optional<double> value;  // nullopt: refused
};

// Point and comma both serve as the decimal mark, but only one mark may appear: 1.000,5 and
// 1,000,000 are refused rather than taken as grouped digits. Blanks are allowed around the number,
// not inside it. Too small a value becomes 0 (1e-400), too large a one is refused (1e400). The
// forms inf, nan and 0x1p3, which the C library's strtod would accept, are refused as well.
const DoubleCase kDoubleCases[] = {
    {"12.5", 12.5},
    {"12,5", 12.5},
    {"  12,50  ", 12.5},
    {"\t-0,75\r\n", -0.75},
    {"+3", 3.0},
    {"-3", -3.0},
    {"0", 0.0},
    {"0,0", 0.0},
    {",5", 0.5},
    {"5.", 5.0},
    {"1e3", 1000.0},
    {"1,5E-2", 0.015},
    {"-2.5e+2", -250.0},
    {"1e-400", 0.0},
    {"1.7e308", 1.7e308},
    {"4", 4.0},
    {"", std::nullopt},
    {"   ", std::nullopt},
    {"abc", std::nullopt},
    {"12a", std::nullopt},
    {"12 5", std::nullopt},
    {"1.000,5", std::nullopt},
    {"1,000,000", std::nullopt},
    {"1e", std::nullopt},
    {"e5", std::nullopt},
    {".", std::nullopt},
    {",", std::nullopt},
    {"-", std::nullopt},
    {"+-1", std::nullopt},
    {"--1", std::nullopt},
    {"inf", std::nullopt},
    {"nan", std::nullopt},
    {"0x1p3", std::nullopt},
    {"1e400", std::nullopt},
    {"-1e999", std::nullopt},
    {"12Nm", std::nullopt},
    {"$10", std::nullopt},
};

// Runs each row through both ways of reading: ReadDouble, which reports success, and Double, which
// returns a fallback. Two tests share it so that the same table must hold under both locales.
void checkDoubles() {
    for (const auto& c : kDoubleCases) {
        // No row has the value -77, so a result that was never written can be told from one that
        // was.
        double v = -77;
        const bool ok = numbertext::ReadDouble(c.text, v);
        EXPECT_EQ(ok, c.value.has_value()) << '"' << c.text << '"';
        if (c.value) {
            EXPECT_DOUBLE_EQ(v, *c.value) << '"' << c.text << '"';
            EXPECT_DOUBLE_EQ(numbertext::Double(c.text, -1), *c.value) << c.text;
        } else {
            EXPECT_EQ(v, -77) << "a refusal leaves the result alone: " << c.text;
            EXPECT_EQ(numbertext::Double(c.text, -1), -1) << c.text;
        }
    }
}

}  // namespace

TEST(NumberText, DecimalTable) {
    checkDoubles();
}

// The same table with the process in a comma-decimal locale, as after QApplication.
TEST(NumberText, DecimalTableInCommaLocale) {
    CommaLocale comma;
    // Without such a locale the run would only repeat the test above, so it is skipped instead of
    // counted as passed.
    if (!comma.Active()) GTEST_SKIP() << CommaLocale::Missing;
    checkDoubles();
}

// Fields kept as floats: beyond the float range is refused like junk, never infinity.
TEST(NumberText, FloatRange) {
    const float top = std::numeric_limits<float>::max();
    // The limit is that of float, not double: 3.5e38 is a valid double but lies above the largest
    // float, about 3.4028235e38, and is refused. 1e-300 is too small for a float and becomes 0.
    const struct {
        const char* text;
        std::optional<float> value;
    } cases[] = {
        {"12,5", 12.5f},         {"-0.75", -0.75f},        {"3.4e38", 3.4e38f},
        {"-3,4E38", -3.4e38f},   {"3.4028234e38", top},    {"1e-300", 0.0f},
        {"1e300", std::nullopt}, {"-1e300", std::nullopt}, {"3.5e38", std::nullopt},
        {"1e400", std::nullopt}, {"junk", std::nullopt},   {"", std::nullopt},
    };
    for (const auto& c : cases) {
        float v = -77;
        const bool ok = numbertext::ReadFloat(c.text, v);
        EXPECT_EQ(ok, c.value.has_value()) << '"' << c.text << '"';
        if (c.value) {
            EXPECT_FLOAT_EQ(v, *c.value) << c.text;
        } else {
            EXPECT_EQ(v, -77) << c.text;
            EXPECT_EQ(numbertext::Float(c.text, 0), 0) << c.text;
        }
    }
}

TEST(NumberText, WholeNumbersAndHexForms) {
    // The hex field decides whether a prefix is understood: $1F is refused with None and gives 31
    // with Prefixed. Even with Prefixed, digits without a prefix stay decimal, so 10 is ten and 1F
    // is refused. The largest and smallest 64-bit values are accepted, and one above the largest
    // is refused.
    struct Case {
        const char* text;
        HexForms hex;
        std::optional<int64_t> value;
    } cases[] = {
        {"42", HexForms::None, 42},
        {" -42 ", HexForms::None, -42},
        {"+7", HexForms::None, 7},
        {"007", HexForms::None, 7},
        {"9223372036854775807", HexForms::None, std::numeric_limits<int64_t>::max()},
        {"-9223372036854775808", HexForms::None, std::numeric_limits<int64_t>::min()},
        {"9223372036854775808", HexForms::None, std::nullopt},
        {"99999999999999999999", HexForms::None, std::nullopt},
        {"12.0", HexForms::None, std::nullopt},
        {"12,5", HexForms::None, std::nullopt},
        {"", HexForms::None, std::nullopt},
        {"1 2", HexForms::None, std::nullopt},
        {"$1F", HexForms::None, std::nullopt},
        {"$1F", HexForms::Prefixed, 31},
        {"x1f", HexForms::Prefixed, 31},
        {"X1F", HexForms::Prefixed, 31},
        {"0x1F", HexForms::Prefixed, 31},
        {"0XfF", HexForms::Prefixed, 255},
        {"-$10", HexForms::Prefixed, -16},
        {"$", HexForms::Prefixed, std::nullopt},
        {"0x", HexForms::Prefixed, std::nullopt},
        {"$1G", HexForms::Prefixed, std::nullopt},
        {"1F", HexForms::Prefixed, std::nullopt},
        {"10", HexForms::Prefixed, 10},
    };
    for (const auto& c : cases) {
        int64_t v = -77;
        EXPECT_EQ(numbertext::ReadInteger(c.text, v, c.hex), c.value.has_value()) << c.text;
        // Covers both outcomes: the expected number if the text was accepted, the untouched -77 if
        // it was refused.
        EXPECT_EQ(v, c.value.value_or(-77)) << c.text;
    }
    // Int: within int only, else the fallback.
    EXPECT_EQ(numbertext::Int("2147483647"), 2147483647);
    // This value fits 64 bits but is one above the int range; it must give the fallback, not wrap
    // to the lowest int.
    EXPECT_EQ(numbertext::Int("2147483648", -1), -1);
    // The lowest int is still in range, and the fallback 5 would show if it were refused.
    EXPECT_EQ(numbertext::Int("-2147483648", 5), std::numeric_limits<int>::min());
    EXPECT_EQ(numbertext::Int("junk", 3), 3);
    EXPECT_EQ(numbertext::Int("x10", 0, HexForms::Prefixed), 16);
}

TEST(NumberText, ValuesAndPadHexDigits) {
    double v = 0;
    // ReadValue takes a prefixed hex number or a decimal one into the same double.
    EXPECT_TRUE(numbertext::ReadValue("$FF", v, HexForms::Prefixed));
    EXPECT_EQ(v, 255);
    EXPECT_TRUE(numbertext::ReadValue("12,25", v, HexForms::Prefixed));
    EXPECT_EQ(v, 12.25);
    EXPECT_FALSE(numbertext::ReadValue("$FF", v, HexForms::None));
    // A prefix with no digits after it is refused, not read as zero.
    EXPECT_FALSE(numbertext::ReadValue("0x", v, HexForms::Prefixed));

    uint64_t u = 0;
    EXPECT_TRUE(numbertext::ReadHexDigits("1a", u));
    EXPECT_EQ(u, 0x1Au);
    // Sixteen digits fill all 64 bits. The last text in the loop below has seventeen and stands
    // for 2 to the power of 64, which no longer fits.
    EXPECT_TRUE(numbertext::ReadHexDigits("FFFFFFFFFFFFFFFF", u));
    EXPECT_EQ(u, 0xFFFFFFFFFFFFFFFFull);
    // Only bare hex digits are accepted here, so a sign or a prefix is refused along with empty
    // text.
    for (const char* bad : {"", "-1", "$1", "0x1", "1G", "10000000000000000"})
        EXPECT_FALSE(numbertext::ReadHexDigits(bad, u)) << bad;
}
