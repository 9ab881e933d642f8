/*
 * Pins two text helpers by their results: reading and writing comma-separated items, and turning
 * calendar values into a double and back. The double counts days, and 0 stands for 1899-12-30.
 * What join writes must come back unchanged from split, and encode, decode and format must agree
 * on the same value.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/CommaText.h"
#include "platform/DateTime.h"

TEST(CommaText, ReadRules) {
    using V = std::vector<std::string>;
    struct Case {
        const char* text;
        V items;
    } cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"  a , b", {"a", "b"}},
        {"a b", {"a", "b"}},            // an unquoted blank separates
        {"\"x, y\",z", {"x, y", "z"}},  // quoted item keeps its comma
        {"\"say \"\"hi\"\"\",2", {"say \"hi\"", "2"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a"}},  // empty last item is not read
        {"", {}},
        {"\"\"", {""}},
    };
    for (auto& c : cases) EXPECT_EQ(commatext::split(c.text), c.items) << c.text;
    EXPECT_EQ(commatext::item("1,\"a,b\",3", 1), "a,b");
    // Three items have the indexes 0 to 2, so 3 is past the end and reads as empty text.
    EXPECT_EQ(commatext::item("1,\"a,b\",3", 3), "");
}

TEST(CommaText, WriteRoundTrips) {
    std::vector<std::string> items{"plain", "with blank", "q\"uote", "", "c,omma"};
    std::string text = commatext::join(items);
    EXPECT_EQ(text, "plain,\"with blank\",\"q\"\"uote\",,\"c,omma\"");
    EXPECT_EQ(commatext::split(text), items);
    // A lone empty item has to be quoted, because empty text reads back as no items at all.
    // Between commas, as in the list above, it can stay bare.
    EXPECT_EQ(commatext::join({""}), "\"\"");
}

TEST(DateTime, EncodeDecodeAndFormat) {
    double d;
    ASSERT_TRUE(datetime::encodeDate(1899, 12, 30, d));
    EXPECT_EQ(d, 0);
    ASSERT_TRUE(datetime::encodeDate(2000, 1, 1, d));
    EXPECT_EQ(d, 36526);
    ASSERT_TRUE(datetime::encode({2016, 7, 31, 13, 5, 9, 0}, d));
    EXPECT_EQ(datetime::format("yyyy/mm/dd hh:nn:ss", d), "2016/07/31 13:05:09");
    // Minutes have their own letter n, so m stays the month. A single letter drops the leading
    // zero.
    EXPECT_EQ(datetime::format("yy-m-d h:n:s", d), "16-7-31 13:5:9");
    EXPECT_EQ(datetime::format("\"at\" hh'h'", d), "at 13h");
    auto p = datetime::decode(d);
    EXPECT_EQ(p.year, 2016);
    EXPECT_EQ(p.month, 7);
    EXPECT_EQ(p.day, 31);
    EXPECT_EQ(p.hour, 13);
    EXPECT_EQ(p.minute, 5);
    EXPECT_EQ(p.second, 9);
    EXPECT_EQ(datetime::dayOfWeek(d), 1);  // a Sunday
    EXPECT_FALSE(datetime::encodeDate(2023, 2, 29, d));
    EXPECT_TRUE(datetime::encodeDate(2024, 2, 29, d));
    EXPECT_FALSE(datetime::encodeTime(24, 0, 0, 0, d));
    // 23:59:59.999 does not round into the next day.
    ASSERT_TRUE(datetime::encode({2020, 12, 31, 23, 59, 59, 999}, d));
    EXPECT_EQ(datetime::format("yyyy-mm-dd hh:nn:ss", d), "2020-12-31 23:59:59");
}

// A damaged stored date: the range ends decode, anything beyond them gives 1899-12-30 00:00.
TEST(DateTime, OutOfRangeValuesGiveTheFallback) {
    double first, last;
    ASSERT_TRUE(datetime::encode({1, 1, 1, 0, 0, 0, 0}, first));
    ASSERT_TRUE(datetime::encode({9999, 12, 31, 23, 59, 59, 999}, last));
    EXPECT_EQ(datetime::format("yyyy-mm-dd hh:nn:ss", first), "1-01-01 00:00:00");
    EXPECT_EQ(datetime::format("yyyy-mm-dd hh:nn:ss", last), "9999-12-31 23:59:59");
    // One day past each end, then extreme magnitudes: 4.0e9 is above the signed 32-bit maximum,
    // 9.2e18 just below the signed 64-bit one.
    const double bad[] = {first - 1,    last + 1, 1e300,     -1e300, 9.2e18,
                          std::nan(""), HUGE_VAL, -HUGE_VAL, 4.0e9};
    for (double v : bad) {
        EXPECT_EQ(datetime::format("yyyy-mm-dd hh:nn:ss.zzz", v), "1899-12-30 00:00:00.000") << v;
        const int w = datetime::dayOfWeek(v);
        // 1899-12-30 was a Saturday, which is 7 when Sunday is 1.
        EXPECT_EQ(w, 7) << v;
    }
}
