// The torque-adjust rows, the correction curve, the table file and the curve export, and the
// two calibration files of the tool windows.
#include "tools/TorqueAdjustCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "link/OpsRig.h"
#include "support/FileBytes.h"
#include "support/TempHome.h"
#include "tools/ToolCalibrationFiles.h"

namespace {

// Four used rows on a 50 N·m tool, entered out of order.
TorqueAdjustTable FourRows() {
    TorqueAdjustTable t;
    t.toolMaxTorque = 50.0f;
    t.controllerMaxTorque = 45.0f;
    // The two lists pair by index, so the point at 40 belongs to 41 and the one at 10 to 10.5.
    // Each pair lies slightly off the straight line, which makes the correction visible in the
    // curve.
    const float zev[4] = {40, 10, 20, 30}, def[4] = {41, 10.5f, 19.5f, 30.5f};
    for (int i = 0; i < 4; ++i) {
        t.first[i] = zev[i];
        t.second[i] = def[i];
        t.inUse[i] = 1;
    }
    return t;
}

}  // namespace

TEST(TorqueAdjust, SortLeavesZeroRowsInPlace) {
    TorqueAdjustTable t;
    const float zev[4] = {30, 10, 0, 20};
    for (int i = 0; i < 4; ++i) {
        t.first[i] = zev[i];
        t.second[i] = zev[i] + 0.5f;
        // Uses the rows holding 10 and 20 only, so the flags show whether they move along with
        // their row.
        t.inUse[i] = int16_t(i % 2);
    }
    torqueadjust::SortRows(t);
    // The zero row keeps index 2 and the others are sorted around it: 30, 10, 0, 20 becomes 10,
    // 20, 0, 30.
    const float want[4] = {10, 20, 0, 30};
    const float wantDef[4] = {10.5f, 20.5f, 0.5f, 30.5f};
    const int16_t wantUse[4] = {1, 1, 0, 0};
    for (int i = 0; i < 4; ++i) {
        // Checking the three columns separately catches a sort that moves the torques but leaves
        // the second value or the flag behind.
        EXPECT_EQ(t.first[i], want[i]) << i;
        EXPECT_EQ(t.second[i], wantDef[i]) << i;
        EXPECT_EQ(t.inUse[i], wantUse[i]) << i;
    }
    EXPECT_EQ(torqueadjust::CountUsedRows(t), 2);
}

TEST(TorqueAdjust, CurveRunsFromZeroThroughThePointsToTheMaximum) {
    TorqueAdjustTable t = FourRows();
    // BuildCurve sorts the rows of the table it is given, so the caller's table is changed as well
    // as its curve.
    ASSERT_TRUE(torqueadjust::BuildCurve(t));
    EXPECT_EQ(t.first[0], 10.0f);  // sorted
    EXPECT_EQ(t.first[3], 40.0f);
    EXPECT_FLOAT_EQ(t.curve[0], 0.0f);
    // The last of the 2048 steps stands for the tool maximum, 50, not for the 45 of
    // controllerMaxTorque.
    EXPECT_NEAR(t.curve[2047], 50.0f, 1e-3);
    for (int i = 0; i < 4; ++i) {
        // Step of a point on the curve: 10 x 2047 / 50 = 409.4, so step 409. One step is about
        // 0.024, hence the tolerance of 0.05 for the rounding.
        const int step = int(std::lround(t.first[i] * 2047.0f / 50.0f));
        EXPECT_NEAR(t.curve[step], t.second[i], 0.05) << i;
    }
    for (float v : t.curve) EXPECT_TRUE(std::isfinite(v));

    // Unused rows and used rows whose ZEV torque is 0 give no point.
    TorqueAdjustTable more = FourRows();
    // inUse stays unset for this row, so its values must have no effect.
    more.first[5] = 25;
    more.second[5] = 40;  // far off: it would bend the curve
    more.first[6] = 0;
    more.second[6] = 12;
    more.inUse[6] = 1;
    ASSERT_TRUE(torqueadjust::BuildCurve(more));
    // Byte for byte the same curve as from the four rows alone, so neither extra row had even a
    // small influence.
    EXPECT_EQ(0, std::memcmp(more.curve, t.curve, sizeof t.curve));

    // No maximum torque: refused, curve untouched.
    TorqueAdjustTable none = FourRows();
    none.toolMaxTorque = 0;
    // A mark in the curve that a refused call must leave in place.
    none.curve[7] = 3;
    EXPECT_FALSE(torqueadjust::BuildCurve(none));
    EXPECT_EQ(none.curve[7], 3.0f);
    // No row at all: a straight line to the maximum.
    TorqueAdjustTable empty;
    empty.toolMaxTorque = 20;
    ASSERT_TRUE(torqueadjust::BuildCurve(empty));
    // Half way along the steps the line gives about half the maximum: 20 x 1024 / 2047 is roughly
    // 10.005.
    EXPECT_NEAR(empty.curve[1024], 20.0f * 1024 / 2047, 0.05);
}

TEST_F(OpsTest, TorqueAdjustCurveSentWithItsSum) {
    TorqueAdjustTable t = FourRows();
    ASSERT_TRUE(torqueadjust::BuildCurve(t));
    ASSERT_TRUE(wc->TransferTorqueAdjustTable(1, &t, 1));
    uint16_t sum = 0;
    // The sum covers all 4096 words, two for each of the 2048 points, and wraps at 16 bits.
    for (uint16_t w : unit(1).readBlock('R', 503110, 4096)) sum = uint16_t(sum + w);
    EXPECT_EQ(unit(1).read('R', 503001), sum);
    // The last point takes the last two words of the block. 50 is sent as 5000, so the unit gets
    // hundredths.
    EXPECT_EQ(int32_t(unit(1).read32('R', 503110 + 2 * 2047)), 5000);
}

TEST(TorqueAdjustFiles, TableFileAndCurveExport) {
    TempHome home;
    const auto zte = home.path() / "t.zte";
    TorqueAdjustTable t = FourRows();
    // The file exists beforehand and is longer than the table, which shows that writing replaces
    // the leading bytes without cutting the rest off.
    WriteBytes(zte, std::string(9000, 'x'));  // bytes past the table stay
    ASSERT_TRUE(torqueadjust::WriteFile(zte, t));
    std::string bytes = ReadBytes(zte);
    ASSERT_EQ(bytes.size(), 9000u);
    // BuildCurve has not run on this table yet, so the curve, 2048 values of 4 bytes from byte
    // 200, is still zero. It ends at byte 8392; the table itself ends before byte 8408.
    EXPECT_EQ(bytes.substr(200, 8192), std::string(8192, '\0'));
    EXPECT_EQ(bytes[8408], 'x');
    TorqueAdjustTable back;
    ASSERT_TRUE(torqueadjust::ReadFile(zte, back));
    EXPECT_EQ(0, std::memcmp(&back, &t, sizeof t));

    // A value that is no finite number reads as 0; a short file fails.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Byte 4 is where the second value of the first column starts, the one checked as first[1]
    // below.
    std::memcpy(bytes.data() + 4, &nan, 4);
    WriteBytes(zte, bytes);
    ASSERT_TRUE(torqueadjust::ReadFile(zte, back));
    EXPECT_EQ(back.first[1], 0.0f);
    // One byte less than the table needs. The 99 set next must survive, so a failed read may not
    // fill the table in part.
    WriteBytes(zte, bytes.substr(0, 8407));
    back.first[0] = 99;
    EXPECT_FALSE(torqueadjust::ReadFile(zte, back));
    EXPECT_EQ(back.first[0], 99.0f);

    ASSERT_TRUE(torqueadjust::BuildCurve(t));
    const auto csv = home.path() / "hosei_ad.csv";
    ASSERT_TRUE(torqueadjust::WriteCurveCsv(csv, t));
    const std::string text = ReadBytes(csv);
    // 19 characters are two numbers of eight, the comma and the line end.
    EXPECT_EQ(text.substr(0, 19), "0.000000,0.000000\r\n");
    EXPECT_NE(text.find("\r\n2047.000000,"), std::string::npos);
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    // One line per step and no heading, the last line being ended as well.
    EXPECT_EQ(lines, 2048u);
}

TEST(ToolCalibrationFiles, SizesAndLayouts) {
    TempHome home;
    const auto ztm = home.path() / "a.ztm";
    ToolMcuFileRecord m;
    std::strcpy(m.record.toolId, "T9");
    m.record.fullScale = 5000;
    m.overrideRate = 1005;
    m.zeroAllowance = 3;
    m.calAllowance = 7;
    ASSERT_TRUE(toolfiles::WriteToolMcuFile(ztm, m));
    std::string bytes = ReadBytes(ztm);
    // The 76 bytes of the tool record are followed by 8 bytes of 16-bit values: override rate at
    // 76, zero allowance at 80 and calibration allowance at 82, low byte first.
    ASSERT_EQ(bytes.size(), 84u);
    EXPECT_EQ(uint8_t(bytes[76]), 0xED);  // 1005 = 0x03ED
    EXPECT_EQ(bytes[78], 0);
    EXPECT_EQ(bytes[80], 3);
    EXPECT_EQ(bytes[82], 7);
    WriteBytes(ztm, bytes + std::string(16, 'z'));  // 100 bytes: the first 84 count
    ToolMcuFileRecord back;
    ASSERT_TRUE(toolfiles::ReadToolMcuFile(ztm, back));
    EXPECT_STREQ(back.record.toolId, "T9");
    EXPECT_EQ(back.overrideRate, 1005);
    EXPECT_EQ(back.calAllowance, 7);
    // A single missing byte makes the file unreadable, while surplus bytes at the end were
    // accepted above.
    WriteBytes(ztm, bytes.substr(0, 83));
    EXPECT_FALSE(toolfiles::ReadToolMcuFile(ztm, back));
    EXPECT_FALSE(toolfiles::ReadToolMcuFile(home.path() / "none.ztm", back));

    const auto zti = home.path() / "a.zti";
    ToolProofreadRecord p;
    p.voltage = 1.5f;  // live values are not stored
    p.torque = 2.5f;
    p.maxTorque = 30.0f;
    p.fullScaleOut = 250;
    p.overrideRate = 1000;
    p.torqueAdjustUse = 1;
    p.spare = 9;
    ASSERT_TRUE(toolfiles::WriteProofreadFile(zti, p));
    bytes = ReadBytes(zti);
    ASSERT_EQ(bytes.size(), 28u);
    // Voltage and torque keep their places at the start of the file but are written as zeros,
    // although the record held 1.5 and 2.5.
    EXPECT_EQ(bytes.substr(0, 8), std::string(8, '\0'));
    // The spare word goes out as 0 too, not as the 9 set above.
    EXPECT_EQ(bytes.substr(26, 2), std::string(2, '\0'));
    ToolProofreadRecord pb;
    ASSERT_TRUE(toolfiles::ReadProofreadFile(zti, pb));
    EXPECT_EQ(pb.maxTorque, 30.0f);
    EXPECT_EQ(pb.fullScaleOut, 250);
    EXPECT_EQ(pb.overrideRate, 1000);
    EXPECT_EQ(pb.torqueAdjustUse, 1);
    WriteBytes(zti, bytes.substr(0, 27));
    EXPECT_FALSE(toolfiles::ReadProofreadFile(zti, pb));
}
