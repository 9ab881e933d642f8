// The voltage wave's Qt-free core: the display scale, the grid and pixel geometry, the
// capacitor points and capacitance, and the two files (zvd record, VWaveSetting.zdt).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <vector>

#include "support/TempHome.h"
#include "waves/CapacitorPoints.h"
#include "waves/VoltageWaveFile.h"
#include "waves/VoltageWaveScale.h"
#include "waves/VoltageWaveSetting.h"

namespace {
// Builds a record whose header word 0 is the sample interval and word 1 the sample count. Nothing
// is checked here, so the samples must fit into the record's points.
VoltageWaveRecord Wave(const std::vector<float>& samples, int interval = 1) {
    VoltageWaveRecord r;
    r.header[0] = int16_t(interval);
    r.header[1] = int16_t(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) r.points[i] = samples[i];
    return r;
}
}  // namespace

TEST(VoltageWaveScale, AutoDataAndManualOnAnEmptyRecord) {
    const VoltageWaveRecord empty;
    const VoltageWaveSetting zero;
    VoltageWaveScale s;
    // With no samples Auto still yields a usable range, 0 to 0.4, split into four equal steps by
    // five ticks.
    ASSERT_TRUE(s.Compute(empty, VoltageWaveScale::Auto, zero));
    EXPECT_FLOAT_EQ(s.VoltMin, 0);
    EXPECT_FLOAT_EQ(s.VoltMax, 0.4f);
    EXPECT_FLOAT_EQ(s.TimeMin, 0);
    EXPECT_FLOAT_EQ(s.TimeMax, 0.4f);
    const float ticks[5] = {0, 0.1f, 0.2f, 0.3f, 0.4f};
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(s.VoltTicks[k], ticks[k], 1e-6);
        EXPECT_NEAR(s.TimeTicks[k], ticks[k], 1e-6);
    }
    // Data would span 0 to 0, and the zero setting has equal ends as well; neither can be divided
    // into a scale.
    EXPECT_FALSE(s.Compute(empty, VoltageWaveScale::Data, zero));
    EXPECT_FALSE(s.Compute(empty, VoltageWaveScale::Manual, zero));
    EXPECT_FALSE(s.Compute(empty, -1, zero));  // no choice counts as Manual
}

// The table value is split into quarters d, and j of them go below zero. For -5..300 the value 300
// fails, since one quarter of 75 below zero leaves only 225 above it; 400 with j = 1 gives
// -100..300.
TEST(VoltageWaveScale, AutoScaleAxisTable) {
    struct Case {
        float min, max, wantMin, wantMax;
    } cases[] = {
        {-5, 300, -100, 300},      // table value 400, j = 1
        {0, 300, 0, 300},          // table value 300, j = 0
        {-300, -10, -300, 0},      // all negative: 300, j = 4
        {1, 2, 0, 2},              // 2, j = 0
        {-1, 1, -1, 1},            // 2: d 0.5, j = 2
        {0, 500000, 0, 500000},    // beyond the table: kept
        {-350000, 1, -350000, 1},  // no table value fits the minimum: kept
    };
    for (const Case& c : cases) {
        // Both ends are changed in place, so copies keep the input for the failure message.
        float mn = c.min, mx = c.max;
        VoltageWaveScale::AutoScaleAxis(mn, mx);
        EXPECT_FLOAT_EQ(mn, c.wantMin) << c.min << ".." << c.max;
        EXPECT_FLOAT_EQ(mx, c.wantMax) << c.min << ".." << c.max;
    }
}

TEST(VoltageWaveScale, ManualAndDataScales) {
    const VoltageWaveRecord w = Wave({-5, 300, 12}, 10);
    VoltageWaveScale s;
    ASSERT_TRUE(s.Compute(w, VoltageWaveScale::Data, {}));
    EXPECT_FLOAT_EQ(s.VoltMin, -5);
    EXPECT_FLOAT_EQ(s.VoltMax, 300);
    // The time axis ends at count x interval, 3 x 10 = 30, not at the last sample's 20.
    EXPECT_FLOAT_EQ(s.TimeMax, 30);
    ASSERT_TRUE(s.Compute(w, VoltageWaveScale::Auto, {}));
    EXPECT_FLOAT_EQ(s.VoltMin, -100);
    EXPECT_FLOAT_EQ(s.VoltMax, 300);
    EXPECT_FLOAT_EQ(s.TimeMax, 32);  // 30 ms: table value 32
    VoltageWaveSetting m;
    m.VoltMin = -10;
    m.VoltMax = 10;
    m.TimeMin = 100;
    m.TimeMax = 500;
    ASSERT_TRUE(s.Compute(w, VoltageWaveScale::Manual, m));
    // Ticks divide the range into quarters: 100 + (500 - 100) / 4 = 200, and the fifth tick is the
    // upper end itself.
    EXPECT_FLOAT_EQ(s.TimeTicks[1], 200);
    EXPECT_FLOAT_EQ(s.VoltTicks[4], 10);
    m.TimeMax = 100;  // equal ends: unusable
    EXPECT_FALSE(s.Compute(w, VoltageWaveScale::Manual, m));
    // Ordered comparisons with NaN are false, so a plain "maximum not above minimum" test would
    // let this value through.
    m.TimeMax = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(s.Compute(w, VoltageWaveScale::Manual, m));
}

TEST(VoltageWaveScale, GridAndPixels) {
    const VoltageWaveRect r{0, 0, 602, 320};
    int ys[4], xs[4];
    // Horizontal lines start at the top in steps of 320 / 4. Vertical lines start at the last
    // pixel column, 601, and go left by 150.5, truncated: 450.5 becomes 450 and 149.5 becomes 149.
    VoltageWaveScale::GridLines(r, ys, xs);
    EXPECT_EQ(std::vector<int>(ys, ys + 4), (std::vector<int>{0, 80, 160, 240}));
    EXPECT_EQ(std::vector<int>(xs, xs + 4), (std::vector<int>{601, 450, 300, 149}));

    VoltageWaveScale s;
    // Two samples 5 apart give the ranges 0..10 for time and for voltage, which the pixel values
    // below rest on.
    ASSERT_TRUE(s.Compute(Wave({0, 10}, 5), VoltageWaveScale::Data, {}));
    EXPECT_EQ(s.PixelX(r, 0), 0);
    EXPECT_EQ(s.PixelX(r, 5), 301);
    // Pixel rows grow downward, so the highest voltage is at the top edge.
    EXPECT_EQ(s.PixelY(r, 10), 0);
    EXPECT_EQ(s.PixelY(r, 0), 320);
    EXPECT_EQ(s.PixelY(r, 7.7), 73);  // 73.6 truncated
    // Extreme values stay within a bounded range instead of overflowing an int.
    EXPECT_EQ(s.PixelY(r, -3e38), 1 << 20);
    EXPECT_EQ(s.PixelY(r, std::numeric_limits<double>::infinity()), -(1 << 20));
    const VoltageWaveRect frame{360, 450, 4400, 3000};
    // The third rectangle member is a width, not a right edge: 2.5 of 10 across 4400 is 1100,
    // added to the left edge.
    EXPECT_EQ(s.PixelX(frame, 2.5), 360 + 1100);
}

TEST(CapacitorPoints, FindTable) {
    // Strictly falling from 9.5 V by 0.5: threshold trunc(3.515) = 3; first below is 2.5 (14).
    std::vector<float> falling;
    for (int i = 0; i < 20; ++i) falling.push_back(9.5f - 0.5f * float(i));
    CapacitorPoints p;
    ASSERT_TRUE(p.Find(Wave(falling, 2)));
    EXPECT_EQ(p.StartIndex, 0);
    EXPECT_FLOAT_EQ(p.StartValue, 9.5f);
    // Sample 13 is exactly 3.0 and does not count, because the value must be strictly below the
    // threshold.
    EXPECT_EQ(p.Index37, 14);
    EXPECT_FLOAT_EQ(p.Value37, 2.5f);
    EXPECT_EQ(p.Interval, 2);

    // Flat, then falling: the start is the last flat sample.
    std::vector<float> flat(30, 8.0f);
    // Index 35 still holds about 2.41 and index 36 about 1.97, so the crossing of 2 falls at 36.
    for (int i = 0; i < 30; ++i) flat.push_back(8.0f * std::exp(-float(i + 1) / 5.0f));
    ASSERT_TRUE(p.Find(Wave(flat)));
    EXPECT_EQ(p.StartIndex, 29);
    EXPECT_LT(p.Value37, 2.0f);  // trunc(2.96) = 2
    EXPECT_GE(flat[size_t(p.Index37 - 1)], 2.0f);

    // 10 samples or fewer never have points.
    falling.resize(10);
    EXPECT_FALSE(p.Find(Wave(falling, 3)));
    // The interval is taken over even when the search fails, and the start index, 29 after the
    // previous search, is reset.
    EXPECT_EQ(p.Interval, 3);
    EXPECT_EQ(p.StartIndex, 0);

    // A negative start: the start itself is below the threshold (trunc(-0.37 x 1) = 0).
    std::vector<float> negative;
    for (int i = 0; i < 12; ++i) negative.push_back(-1.0f - float(i));
    ASSERT_TRUE(p.Find(Wave(negative)));
    EXPECT_EQ(p.Index37, p.StartIndex);
    EXPECT_EQ(p.Capacitance("1000"), "0.00");

    // Never below the threshold: not found; a start below 2.71 V truncates to 0 and finds none.
    std::vector<float> small;
    // 0.37 x 2.5 = 0.925 truncates to 0, and the samples stay positive down to 0.6, so none is
    // below it.
    for (int i = 0; i < 20; ++i) small.push_back(2.5f - 0.1f * float(i));
    EXPECT_FALSE(p.Find(Wave(small)));
}

// The result is elapsed time x 1000 / resistance, with two decimals: (150 - 100) x 2 = 100, so "3"
// gives 33333.33. Text that is not wholly a finite, nonzero number gives an empty string; a
// negative one is accepted.
TEST(CapacitorPoints, CapacitanceTable) {
    CapacitorPoints p;
    p.StartIndex = 100;
    p.Index37 = 150;
    p.Interval = 2;
    struct Case {
        const char* r;
        const char* want;
    } cases[] = {{"1000", "100.00"}, {" 1000 ", "100.00"}, {"1e3", "100.00"},
                 {"3", "33333.33"},  {"-1000", "-100.00"}, {"", ""},
                 {"0", ""},          {"0.0", ""},          {"abc", ""},
                 {"12x", ""},        {"nan", ""},          {"inf", ""}};
    for (const Case& c : cases) EXPECT_EQ(p.Capacitance(c.r), c.want) << c.r;
    p.Index37 = 100;
    EXPECT_EQ(p.Capacitance("1000"), "0.00");
}

TEST(VoltageWaveFile, RoundTripAndRefusals) {
    TempHome home;
    VoltageWaveRecord w = Wave({1.5f, -2.25f, 3}, 7);
    w.header[2] = 0x2405;
    w.header[7] = -2;
    const std::string bytes = VoltageWaveFile::Serialize(w);
    // Eight 16-bit header words take 16 bytes and 4000 floats take 16,000. The size does not
    // depend on the sample count.
    ASSERT_EQ(bytes.size(), 16016u);
    EXPECT_EQ(uint8_t(bytes[0]), 7);  // little-endian interval
    EXPECT_EQ(uint8_t(bytes[2]), 3);
    EXPECT_EQ(uint8_t(bytes[4]), 0x05);
    EXPECT_EQ(uint8_t(bytes[5]), 0x24);
    // Samples start at byte 16, so byte 19 is the top byte of the first one.
    EXPECT_EQ(uint8_t(bytes[19]), 0x3F);  // 1.5f = 3FC00000
    const auto path = home.file("a.zvd");
    ASSERT_TRUE(VoltageWaveFile::Write(path, w));
    VoltageWaveRecord back;
    ASSERT_TRUE(VoltageWaveFile::Read(path, back));
    EXPECT_EQ(VoltageWaveFile::Serialize(back), bytes);

    // Writes the data to a file and reads it into a record that already has content; a refused
    // file must leave that record as it was. The inner block closes the stream, so the bytes are
    // on disk before the read.
    auto refused = [&](const std::string& data) {
        {
            std::ofstream f(home.file("b.zvd"), std::ios::binary | std::ios::trunc);
            f.write(data.data(), std::streamsize(data.size()));
        }
        VoltageWaveRecord kept = Wave({9}, 9);
        const bool ok = VoltageWaveFile::Read(home.file("b.zvd"), kept);
        if (!ok) {
            EXPECT_EQ(VoltageWaveFile::Serialize(kept), VoltageWaveFile::Serialize(Wave({9}, 9)));
        }
        return !ok;
    };
    EXPECT_TRUE(refused(bytes.substr(0, 16015)));
    std::string tooMany = bytes;
    // 4001 is 0x0FA1, stored as A1 0F: one more than the 4000 samples a record holds.
    tooMany[2] = char(4001 & 0xFF);
    tooMany[3] = char(4001 >> 8);
    EXPECT_TRUE(refused(tooMany));
    std::string nan = bytes;
    for (int k : {16 + 4 + 2, 16 + 4 + 3}) nan[size_t(k)] = char(0xFF);  // sample 1 NaN
    EXPECT_TRUE(refused(nan));
    std::string nanBeyond = bytes;
    // Sample 3 starts at byte 28, and 7F C0 in its two top bytes makes a NaN. With a count of 3
    // the last sample checked is number 2.
    nanBeyond[16 + 4 * 3 + 3] = char(0x7F);
    nanBeyond[16 + 4 * 3 + 2] = char(0xC0);  // sample 3, beyond the count: not looked at
    EXPECT_FALSE(refused(nanBeyond));
    EXPECT_FALSE(refused(bytes + "tail"));  // a longer file gives its first 16,016 bytes
    EXPECT_FALSE(refused(VoltageWaveFile::Serialize(VoltageWaveRecord{})));  // all zero
    EXPECT_FALSE(VoltageWaveFile::Read(home.file("missing.zvd"), back));
}

TEST(VoltageWaveSetting, FileAndDefaults) {
    TempHome home;
    const auto path = home.file("VWaveSetting.zdt");
    VoltageWaveSetting s = VoltageWaveSetting::Load(path);
    EXPECT_EQ(s, VoltageWaveSetting{});
    EXPECT_EQ(s.Colour, 255);
    s.Colour = 0x00FF00;
    s.VoltMin = -1.5f;
    s.TimeMax = 3000;
    ASSERT_TRUE(VoltageWaveSetting::Save(path, s));
    EXPECT_EQ(std::filesystem::file_size(path), 20u);
    EXPECT_EQ(VoltageWaveSetting::Load(path), s);
    // One byte short drops the whole file, including the fields that are still complete.
    std::filesystem::resize_file(path, 19);
    EXPECT_EQ(VoltageWaveSetting::Load(path), VoltageWaveSetting{});
}
