/*
 * Checks the byte layout of the numerical and wave records and the three-word date form of the
 * controller. A filled record goes through toBytes, single fields are read back at literal
 * offsets, and fromBytes must rebuild an equal record. The literal offsets matter because a round
 * trip alone would still pass if both directions moved a field alike. The date tests encode and
 * decode fixed examples and check what is left in the output when a value is refused.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "link/ZEVNUME.h"
#include "link/ZEVWAVE.h"
#include "platform/Endian.h"

namespace {

// Gives neighbouring fields different values, so that swapped fields show up. Some sit at the edge
// of their type: Indx is 65535 and must not come back as -1, and TJud is 0x82, which must not be
// sign-extended from a byte.
ZEVNUME sampleNume() {
    ZEVNUME n;
    n.RecNo = 0x01020304;
    n.SpNo = 7;
    n.NoJudgeMask = 0x8421;
    n.PrNo = 12;
    n.EStep = 5;
    n.EndItem = 2;
    for (int i = 0; i < 12; ++i) n.Values[i] = 1.25f * float(i + 1);
    n.TR[0] = 0.5f;
    n.TR[1] = -2.75f;
    n.TR[2] = 99.5f;
    n.CycleTime = 3.21f;
    n.ITorque = 4.5f;
    n.IN = 3;
    n.OUT = 4;
    n.Indx = 65535;
    n.JudgeBits[0] = 0x0102;
    n.JudgeBits[3] = 0xFF00;
    n.TJud = 0x82;
    n.WaveCnt = 1000;
    std::strcpy(n.ModelType, "MODEL-A");
    std::strcpy(n.SerialNo, "SN123");
    n.StationNo = -17;
    std::strcpy(n.WorkPosName, "POS1");
    n.Dttm = 42583.5456;
    return n;
}

// Expects at each offset of b the value that get reads there (floats compared as floats).
template <class Get>
void expectAt(const uint8_t* b, Get get, std::initializer_list<std::pair<size_t, double>> values) {
    // The expected values are held as double, which represents every 32-bit integer exactly, so
    // one list type serves the integer and the float readers.
    for (const auto& [offset, value] : values) {
        if constexpr (std::is_same_v<decltype(get(b)), float>)
            EXPECT_FLOAT_EQ(get(b + offset), float(value)) << offset;
        else
            EXPECT_EQ(double(get(b + offset)), value) << offset;
    }
}

}  // namespace

TEST(Records, NumericalFieldsLieAtTheirOffsets) {
    ZEVNUME n = sampleNume();
    uint8_t b[ZEVNUME::Size];
    // The fill makes a byte that toBytes leaves out visible. Offset 10, between PrNo at 8 and
    // EStep at 12, must read 0 and not 0xEEEE.
    std::memset(b, 0xEE, sizeof b);
    n.toBytes(b);
    expectAt(b, endian::getI32LE,
             {{0, 0x01020304}, {12, 5}, {16, 2}, {88, 3}, {92, 4}, {96, 65535}, {160, -17}});
    expectAt(b, endian::getI16LE, {{4, 7}, {8, 12}, {10, 0}, {108, 0x82}, {110, 1000}});
    expectAt(b, endian::getU16LE, {{6, 0x8421}, {100, 0x0102}, {106, 0xFF00}});
    // Values starts at 20 with four bytes each, so Values[11] lies at 20 + 4 * 11 = 64 and holds
    // 1.25 * 12 = 15.
    expectAt(b, endian::getF32LE, {{20, 1.25}, {64, 15.0}, {72, -2.75}, {80, 3.21}, {84, 4.5}});
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 112), "MODEL-A");
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 136), "SN123");
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 164), "POS1");
    EXPECT_DOUBLE_EQ(endian::getF64LE(b + 180), 42583.5456);
}

TEST(Records, NumericalRoundTrip) {
    ZEVNUME n = sampleNume();
    uint8_t b[ZEVNUME::Size];
    n.toBytes(b);
    EXPECT_EQ(ZEVNUME::fromBytes(b), n);
}

TEST(Records, TextFieldsStayTerminatedWhateverTheBytes) {
    uint8_t b[ZEVNUME::Size];
    // No byte is zero, so the text fields have no terminator of their own. fromBytes must end them
    // within their 24, 24 and 16 bytes, which leaves 23, 23 and 15 characters.
    std::memset(b, 'X', sizeof b);
    ZEVNUME n = ZEVNUME::fromBytes(b);
    EXPECT_EQ(std::strlen(n.ModelType), 23u);
    EXPECT_EQ(std::strlen(n.SerialNo), 23u);
    EXPECT_EQ(std::strlen(n.WorkPosName), 15u);
}

TEST(Records, WaveFieldsLieAtTheirOffsetsAndRoundTrip) {
    auto w = std::make_unique<ZEVWAVE>();
    w->Nume = sampleNume();
    for (int i = 0; i < 8; ++i) w->HeaderValues[i] = float(i) + 0.5f;
    w->HeaderWords[ZEVWAVE::IntervalWord] = 2;
    w->HeaderWords[ZEVWAVE::SampleCountWord] = 3;
    w->HeaderWords[ZEVWAVE::ChannelCodesWord] = 0x0C05;
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 3; ++i) w->Ch[c][i] = float(c * 10 + i);
    // Lies far beyond the sample count of 3: all 1000 samples of a channel are stored, whatever
    // the count says.
    w->Ch[3][999] = -1.0f;
    std::vector<uint8_t> b(ZEVWAVE::Size, 0xEE);
    w->toBytes(b.data());
    EXPECT_EQ(ZEVNUME::fromBytes(b.data()), w->Nume);
    // The gap between the header values and the header words must be written as zeros, not left
    // with the 0xEE fill.
    for (size_t i = 220; i < 284; ++i) EXPECT_EQ(b[i], 0) << i;
    // Channel c starts at 300 + 4000 * c, so Ch[1][2] is at 4300 + 8 and the last sample,
    // Ch[3][999], at 12300 + 4 * 999 = 16296.
    expectAt(b.data(), endian::getF32LE,
             {{188, 0.5},
              {216, 7.5},
              {300 + 4, 1.0},
              {4300 + 8, 12.0},
              {8300, 20.0},
              {12300 + 4, 31.0},
              {16296, -1.0}});
    // The header words start at 284 with two bytes each: word 1 is at 286, word 4 at 292 and word
    // 7 at 298.
    expectAt(b.data(), endian::getI16LE, {{286, 2}, {292, 3}});
    EXPECT_EQ(endian::getU16LE(&b[298]), 0x0C05);
    auto back = std::make_unique<ZEVWAVE>();
    ZEVWAVE::fromBytes(b.data(), *back);
    EXPECT_TRUE(*back == *w);
    EXPECT_EQ(back->sampleCount(), 3);
    EXPECT_EQ(back->intervalMs(), 2);
}

// ---- controller date form ----

#include "link/ControllerDate.h"
#include "platform/DateTime.h"
#include "support/TestDates.h"

using testsupport::at;

// The words hold year and month, day and hour, minute and second, two decimal digits to a byte.
// The hour is on the twelve-hour clock with 0x20 added from noon on: 13 becomes 0x01 + 0x20 =
// 0x21, midnight is 0x12 and noon 0x32.
TEST(ControllerDate, EncodesByTheTwelveHourCoding) {
    struct Case {
        double value;
        short words[3];
    } cases[] = {
        {at(2016, 7, 31, 13, 5, 9), {0x1607, 0x3121, 0x0509}},
        {at(2016, 7, 31, 0, 30, 0), {0x1607, 0x3112, 0x3000}},
        {at(2016, 7, 31, 12, 30, 0), {0x1607, 0x3132, 0x3000}},
        {at(2016, 7, 31, 11, 59, 59), {0x1607, 0x3111, 0x5959}},
        {at(2099, 12, 1, 23, 0, 1), {short(0x9912), 0x0131, 0x0001}},
    };
    for (const Case& c : cases) {
        short w[3] = {};
        ASSERT_TRUE(DateTimeToControllerDate(c.value, w));
        EXPECT_EQ(uint16_t(w[0]), uint16_t(c.words[0]));
        EXPECT_EQ(uint16_t(w[1]), uint16_t(c.words[1]));
        EXPECT_EQ(uint16_t(w[2]), uint16_t(c.words[2]));
        double back = 0;
        EXPECT_TRUE(ControllerDateToDateTime(w, back));
        EXPECT_DOUBLE_EQ(back, c.value);
    }
}

TEST(ControllerDate, EncodingRefusesYearsTheFormCannotCarry) {
    // Filled beforehand to show that a refused date leaves the output alone. The form has two year
    // digits, so only 2000 to 2099 fit.
    short w[3] = {1, 2, 3};
    EXPECT_FALSE(DateTimeToControllerDate(at(1999, 12, 31, 0, 0, 0), w));
    EXPECT_FALSE(DateTimeToControllerDate(at(2100, 1, 1, 0, 0, 0), w));
    EXPECT_FALSE(DateTimeToControllerDate(1e300, w));
    EXPECT_EQ(w[0], 1);
}

TEST(ControllerDate, DecodesHourBytes) {
    struct Case {
        short words[3];
        int hour, minute, second;
    } cases[] = {
        {{0x1607, 0x3132, 0x0509}, 12, 5, 9}, {{0x1607, 0x3112, 0x0509}, 0, 5, 9},
        {{0x1607, 0x3121, 0x0509}, 13, 5, 9}, {{0x1607, 0x3131, 0x0509}, 23, 5, 9},
        {{0x1607, 0x3101, 0x0000}, 1, 0, 0},  {{0x1606, 0x0521, 0x3059}, 13, 30, 59},
    };
    for (const Case& c : cases) {
        double v = 0;
        EXPECT_TRUE(ControllerDateToDateTime(c.words, v));
        datetime::Parts p = datetime::decode(v);
        EXPECT_EQ(p.hour, c.hour);
        EXPECT_EQ(p.minute, c.minute);
        EXPECT_EQ(p.second, c.second);
    }
}

TEST(ControllerDate, InvalidDatesGiveTheFallback) {
    const double fallback = at(2000, 1, 1, 0, 0, 0);
    const short cases[][3] = {
        {0x1613, 0x0101, 0x0000},  // month 13
        {0x1602, 0x3001, 0x0000},  // 30 February
        {0x1601, 0x0101, 0x6000},  // minute 60
        {0x1A01, 0x0101, 0x0000},  // not BCD
        {0x1601, 0x0125, 0x0000},  // hour byte 0x25 is 17: valid; see below
    };
    for (int i = 0; i < 4; ++i) {
        // Starts at a value that is no result, so the check proves that the fallback was really
        // written on failure.
        double v = 123;
        EXPECT_FALSE(ControllerDateToDateTime(cases[i], v)) << i;
        EXPECT_DOUBLE_EQ(v, fallback) << i;
    }
    double v = 0;
    // Hour byte 0x25 is 0x20 for the afternoon plus 5, so 5 + 12 = 17.
    EXPECT_TRUE(ControllerDateToDateTime(cases[4], v));
    EXPECT_EQ(datetime::decode(v).hour, 17);
}
