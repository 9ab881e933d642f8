// Statistics of a result item: worked values, histogram bins, groups, the stored record and
// the walk over a result file.
#include "results/TStatCalc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "ResultFactory.h"
#include "platform/Endian.h"
#include "platform/IniFile.h"
#include "results/TDBModule.h"
#include "support/TempHome.h"

using testresults::at;

namespace {

// With the default interval 5 and count 3, the first three of every five values form a group.
FSTATSETTING settings(float width = 0.5f, int interval = 5, int count = 3) {
    FSTATSETTING s;
    s.Histogram_Width = width;
    s.Interval = interval;
    s.Count = count;
    return s;
}

// The calculator writes into the d it was given, so d is complete only after Finish has derived
// the average and sigma from the added values.
FSTATDATA calculate(const std::vector<float>& values, float refMin, float refMax,
                    const FSTATSETTING& s = settings()) {
    FSTATDATA d;
    TStatCalc c(d, refMin, refMax, 0, s);
    for (float v : values) c.Add(v);
    c.Finish();
    return d;
}

using Cells = std::vector<std::string>;

}  // namespace

TEST(TStatCalc, WorkedValues) {
    const FSTATDATA three = calculate({1, 2, 3}, 0, 4);
    // The average is 2 and the sample sigma sqrt(2 / 2) = 1. The fifth cell is the range over
    // factor times sigma: 4 / 3 = 1.333, and 4 / 6 = 0.667 with factor 6. The seventh cell grows
    // with the factor instead, from 1.500 to 3.000.
    EXPECT_EQ(TStatCalc::ResultCells(three, 3),
              (Cells{"1.00", "3.00", "2.00", "1.000", "1.333", "1.333", "1.500", "3"}));
    EXPECT_EQ(TStatCalc::ResultCells(three, 6),
              (Cells{"1.00", "3.00", "2.00", "1.000", "0.667", "0.667", "3.000", "3"}));
    // One value: Min and Max show it, the rest stays 0.
    const FSTATDATA one = calculate({2.5f}, 0, 4);
    EXPECT_EQ(TStatCalc::ResultCells(one, 3),
              (Cells{"2.50", "2.50", "0.00", "0.000", "0.000", "0.000", "0.000", "1"}));
    // No value: the initial Min and Max.
    const FSTATDATA none = calculate({}, 0, 4);
    // Min starts very high and Max very low so that the first value added replaces both; without a
    // value they show through unchanged.
    EXPECT_EQ(TStatCalc::ResultCells(none, 3),
              (Cells{"99999.00", "-99999.00", "0.00", "0.000", "0.000", "0.000", "0.000", "0"}));
    // Equal values: Sigma 0, so no Cp; a negative variance from rounding counts as 0.
    const FSTATDATA same = calculate({0.1f, 0.1f, 0.1f, 0.1f}, 0, 4);
    EXPECT_EQ(same.Sigma, 0.0f);
    EXPECT_EQ(TStatCalc::Results(same, 3).Cp, 0.0f);
}

TEST(TStatCalc, HistogramBins) {
    // 0 to 4 by 0.5: nine bins, the last one holds only RefMax itself.
    const FSTATDATA d = calculate({0, 0.49f, 0.5f, 3.99f, 4.0f, 4.01f, -0.01f}, 0, 4);
    // A value's bin is its distance from RefMin divided by the width, rounded down: 0.49 goes to
    // bin 0, 0.5 to bin 1, 3.99 to bin 7 and 4.0 to bin 8. That makes 4 / 0.5 + 1 = 9 bins.
    EXPECT_EQ(d.Bins, 9);
    EXPECT_EQ(d.Histogram[0], 2);
    EXPECT_EQ(d.Histogram[1], 1);
    EXPECT_EQ(d.Histogram[7], 1);
    EXPECT_EQ(d.Histogram[8], 1);
    // LargestBin is the highest count in a bin, not that bin's position.
    EXPECT_EQ(d.LargestBin, 2);
    EXPECT_EQ(d.N, 7);  // values outside the range count in the statistics
    EXPECT_FLOAT_EQ(d.Min, -0.01f);
    EXPECT_FLOAT_EQ(d.Max, 4.01f);
    const auto pts = TStatCalc::HistogramPoints(d, 0.5f, 0, 4);
    // One point per bin and a closing one at height 0. The closing point sits at RefMax, 4, and
    // not at 9 x 0.5 = 4.5.
    ASSERT_EQ(pts.size(), 10u);
    EXPECT_DOUBLE_EQ(pts[1].X, 0.5);
    EXPECT_DOUBLE_EQ(pts[0].Y, 2);
    EXPECT_DOUBLE_EQ(pts[9].X, 4);
    EXPECT_DOUBLE_EQ(pts[9].Y, 0);

    // Bin counts stop at 65535.
    FSTATDATA big;
    TStatCalc c(big, 0, 1, 0, settings(1));
    for (int i = 0; i < 70000; ++i) c.Add(0.25f);
    // The count holds at its limit; wrapping round would leave 70000 - 65536 = 4464. These fields
    // are kept up to date by Add, so no Finish is needed here.
    EXPECT_EQ(big.Histogram[0], 65535);
    EXPECT_EQ(big.LargestBin, 65535);
    EXPECT_EQ(big.N, 70000);
}

TEST(TStatCalc, RefusedSettings) {
    using R = TStatCalc::Refusal;
    // The bin count is range / width + 1 and may reach 1000: 999 by 1 just passes, 1000 by 1 gives
    // 1001 and is refused. A width of 0 or less is refused as Bins, a reversed range as Range, and
    // equal limits are accepted.
    struct Case {
        float refMin, refMax, width;
        R expected;
    } cases[] = {{0, 4, 0.5f, R::None},       {0, 999, 1, R::None}, {0, 1000, 1, R::Bins},
                 {0, 2499.5f, 0.5f, R::Bins}, {0, 4, 0, R::Bins},   {0, 4, -1, R::Bins},
                 {5, 4, 0.5f, R::Range},      {3, 3, 0.5f, R::None}};
    for (const Case& c : cases)
        EXPECT_EQ(TStatCalc::Check(c.refMin, c.refMax, c.width), c.expected)
            << c.refMin << " " << c.refMax << " " << c.width;
}

TEST(TStatCalc, GroupsOfConsecutiveValues) {
    std::vector<float> v;
    for (int i = 1; i <= 12; ++i) v.push_back(float(i));
    const FSTATDATA d = calculate(v, 0, 20, settings(0.5f, 5, 3));
    // The groups are 1, 2, 3 and 6, 7, 8. The third would start at 11 but has only two values, so
    // it is not recorded.
    ASSERT_EQ(d.Groups, 2);
    EXPECT_FLOAT_EQ(d.XBar[0], 2);
    EXPECT_FLOAT_EQ(d.XBar[1], 7);
    EXPECT_FLOAT_EQ(d.R[0], 2);
    EXPECT_FLOAT_EQ(d.R[1], 2);
    EXPECT_DOUBLE_EQ(TStatCalc::MeanRange(d), 2);
    // Interval equal to Count: every run of Count values is a group.
    const FSTATDATA e = calculate(v, 0, 20, settings(0.5f, 3, 3));
    EXPECT_EQ(e.Groups, 4);
    EXPECT_FLOAT_EQ(e.XBar[3], 11);

    // Groups past 500 are not recorded; the statistics still cover every value.
    FSTATDATA many;
    TStatCalc c(many, 0, 10, 0, settings(0.5f, 2, 2));
    // 1100 values in pairs would make 550 groups, 50 more than are kept.
    for (int i = 0; i < 1100; ++i) c.Add(float(i % 10));
    c.Finish();
    EXPECT_EQ(many.Groups, 500);
    EXPECT_TRUE(c.GroupsDropped());
    EXPECT_EQ(many.N, 1100);
    EXPECT_FLOAT_EQ(many.Average, 4.5f);
}

TEST(TStatCalc, TenThousandValuesAgainstATwoPassComputation) {
    // The fixed seed repeats the run on one library, but normal_distribution may give other
    // numbers on another, so the expected values are computed from the sample itself.
    std::mt19937 gen(7);
    std::normal_distribution<float> dist(50.0f, 1.5f);
    std::vector<float> v(10000);
    for (float& x : v) x = dist(gen);
    const FSTATDATA d = calculate(v, 40, 60, settings(0.1f));
    double mean = 0;
    for (float x : v) mean += x;
    mean /= double(v.size());
    double ss = 0;
    for (float x : v) ss += (x - mean) * (x - mean);
    // Dividing by n - 1 matches the sample sigma that TStatCalc stores.
    const double sigma = std::sqrt(ss / double(v.size() - 1));
    EXPECT_NEAR(d.Average, mean, 1e-4);
    EXPECT_NEAR(d.Sigma, sigma, 1e-4);
    int binned = 0;
    for (int i = 0; i < d.Bins; ++i) binned += d.Histogram[i];
    int inRange = 0;
    // Both limits count as inside, as in the histogram, so each value in range must land in
    // exactly one bin.
    for (float x : v) inRange += x >= 40 && x <= 60;
    EXPECT_EQ(binned, inRange);
}

TEST(FSTATDATA, RoundTripAndCheckedCounts) {
    FSTATDATA d = calculate({1, 2, 3, 4, 5, 6, 7}, 0, 8);
    d.Item = 15;
    std::vector<uint8_t> bytes(FSTATDATA::Size);
    d.toBytes(bytes.data());
    // The offsets are the stored layout, so moving a field breaks records already written. The sum
    // at 272 is a double: 1 to 7 add up to 28.
    EXPECT_EQ(endian::getI32LE(bytes.data() + 264), 15);
    EXPECT_EQ(endian::getI32LE(bytes.data() + 316), 7);
    EXPECT_EQ(endian::getI32LE(bytes.data() + 6328), d.Groups);
    EXPECT_EQ(endian::getF32LE(bytes.data() + 256), 0.0f);
    EXPECT_EQ(endian::getF32LE(bytes.data() + 260), 8.0f);
    EXPECT_EQ(endian::getF64LE(bytes.data() + 272), 28.0);
    for (size_t i = 0; i < 256; ++i) ASSERT_EQ(bytes[i], 0) << i;
    FSTATDATA back;
    ASSERT_TRUE(FSTATDATA::fromBytes(bytes.data(), back));
    EXPECT_EQ(back, d);

    struct Bad {
        size_t offset;
        // Each entry spoils one integer of a valid record; 501, for example, is one group more
        // than the 500 that can be kept.
        int32_t value;
    } bad[] = {{264, 99}, {264, -1}, {2320, 5000}, {2320, -1}, {6328, 501}, {316, -2}};
    for (const Bad& b : bad) {
        std::vector<uint8_t> copy = bytes;
        endian::putU32LE(copy.data() + b.offset, uint32_t(b.value));
        // out starts filled, so the comparison with an empty FSTATDATA shows that a refused record
        // resets it.
        FSTATDATA out = d;
        EXPECT_FALSE(FSTATDATA::fromBytes(copy.data(), out)) << b.offset << " " << b.value;
        EXPECT_EQ(out, FSTATDATA{});
    }
}

TEST(FSTATSETTING, DefaultsAndMendedValues) {
    TempHome home;
    IniFile ini(home.file("Forms.zin"));
    EXPECT_EQ(FSTATSETTING::Load(ini, "CStatistics"), FSTATSETTING{});
    // A width that is not a positive number becomes 0.5, and interval 1 becomes 5. The count may
    // not exceed the interval: 9 with interval 4 becomes 4, and 0 with interval 2 becomes 2, as
    // the default 3 would be too large.
    struct Case {
        const char* width;
        int interval, count;
        float expectWidth;
        int expectInterval, expectCount;
    } cases[] = {{"0", 5, 3, 0.5f, 5, 3},
                 {"-2", 1, 1, 0.5f, 5, 3},
                 {"0.25", 4, 9, 0.25f, 4, 4},
                 {"x", 10, 2, 0.5f, 10, 2},
                 {"1", 2, 0, 1.0f, 2, 2}};
    for (const Case& c : cases) {
        ini.writeString("CStatistics", "Histogram_Width", c.width);
        ini.writeInteger("CStatistics", "Interval", c.interval);
        ini.writeInteger("CStatistics", "Count", c.count);
        const FSTATSETTING s = FSTATSETTING::Load(ini, "CStatistics");
        EXPECT_FLOAT_EQ(s.Histogram_Width, c.expectWidth) << c.width;
        EXPECT_EQ(s.Interval, c.expectInterval) << c.width;
        EXPECT_EQ(s.Count, c.expectCount) << c.width;
    }
    FSTATSETTING s;
    s.QC_LineColor = 255;
    s.Histogram_Width = 0.25f;
    // A section not used above, with values that differ from the defaults, so neither earlier
    // entries nor a fallback can pass for a round trip.
    FSTATSETTING::Save(ini, "S", s);
    EXPECT_EQ(FSTATSETTING::Load(ini, "S"), s);
}

TEST(TStatCalc, WalkTakesTheItemInDateOrderUpToTheTarget) {
    TempHome home;
    TDBModule db;
    const std::string file = home.file("2016-05-12-GX.mdb").string();
    // Stored out of date order: the walk must take them by date.
    const float torques[] = {3, 1, 2, 10};
    const int minutes[] = {30, 10, 20, 40};
    for (int i = 0; i < 4; ++i) {
        // By date the torques run 1, 2, 3, 10; the last one belongs to unit 2, the others to unit
        // 1.
        ZEVNUME r = testresults::numerical(i < 3 ? 1 : 2, i, at(2016, 5, 12, 8, minutes[i]));
        r.Values[ZEVNUME::FTorque] = torques[i];
        r.CycleTime = float(i);
        ASSERT_TRUE(db.InsertNumerical(file, r));
    }
    {
        FSTATDATA d;
        TStatCalc c(d, 0, 4, 0, settings(0.5f, 2, 2));
        EXPECT_EQ(c.Walk(db, file, {}, TStatCalc::TargetAll), 4);
        EXPECT_FLOAT_EQ(d.XBar[0], 1.5f);  // 1 and 2, the first two by date
        // The second pair is 3 and 10: a value above RefMax still enters its group.
        EXPECT_FLOAT_EQ(d.XBar[1], 6.5f);
    }
    {
        FSTATDATA d;
        TStatCalc c(d, 0, 4, 0, settings());
        // The target stops the walk after 1 and 2; in stored order it would take 3 and 1 and
        // average 2. Average is ready without a call to Finish here, so Walk completes the
        // statistics itself.
        EXPECT_EQ(c.Walk(db, file, {"where SpNo=1", {}}, 2), 2);
        EXPECT_FLOAT_EQ(d.Average, 1.5f);
    }
    {
        FSTATDATA d;
        TStatCalc c(d, 0, 4, 15, settings());
        // Item 15 reads the cycle time, where item 0 reads the torque. The target 10 is more than
        // the three matching rows, and the return value is the number actually taken.
        EXPECT_EQ(c.Walk(db, file, {"where SpNo=?", {SqlValue::of(int64_t(1))}}, 10), 3);
        EXPECT_FLOAT_EQ(d.Max, 2.0f);  // cycle times 0, 1, 2
    }
    {
        FSTATDATA d;
        TStatCalc c(d, 0, 4, 0, settings());
        // A file that is not there gives 0 values and leaves d at its initial state, the same
        // result as a search without matches.
        EXPECT_EQ(c.Walk(db, home.file("missing.mdb").string(), {}, 10), 0);
        EXPECT_EQ(d.Min, 99999.0f);
    }
}
