// Live motor values against a simulated unit.
#include "link/OpsRig.h"
#include "sim/SimCommands.h"

TEST_F(OpsTest, MotorMonitor) {
    unit(1).write('D', 1, 0x8000);
    unit(1).write('D', 2, 17);                  // alarm 17
    unit(1).write32('C', 326 + 4, 0x00640000);  // motor speed 100 rpm
    unit(1).write32('C', 326 + 6, 3000);        // encoder position
    unit(1).write32('C', 326 + 10, 1234);       // 12.34 Nm
    unit(1).write32('R', 202, 1000);            // gear rate 10.00
    unit(1).write32('R', 246, 1000);            // 1000 pulses per revolution
    unit(1).write32('D', 228, 1000);            // origin
    unit(1).write32('C', 296, uint32_t(-5));
    MotorMonitorRecord r;
    ASSERT_TRUE(wc->ReadMotorMonitor(1, r, false));
    EXPECT_EQ(r.statusKind, 2);
    EXPECT_EQ(r.errorCode, 17);
    EXPECT_FLOAT_EQ(r.values.torque, 12.34f);
    EXPECT_FLOAT_EQ(r.outputSpeed, 10.0f);
    EXPECT_FLOAT_EQ(r.outputAngle, 72.0f);  // 2000 / 1000 x 360 / 10
    EXPECT_FLOAT_EQ(r.counter296, -5.0f);
    // A unit with no gear rate or pulse count gives 0.
    unit(1).write32('R', 202, 0);
    ASSERT_TRUE(wc->ReadMotorMonitor(1, r, false));
    EXPECT_EQ(r.outputSpeed, 0);
    EXPECT_EQ(r.outputAngle, 0);
    EXPECT_FALSE(wc->ReadMotorMonitor(9, r, false));

    // Tool read.
    unit(1).write('R', 680, 1);
    unit(1).write32('R', 202, 250);  // 2.50
    unit(1).write('R', 253, 400);
    unit(1).write32('R', 250, 3000);
    const uint8_t type[16] = {'T', 'Y', 'P', 'E', ' ', ' ', ' ', ' ',
                              ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    SimPutSwappedText(unit(1), 'R', 218, type, 16);
    ASSERT_TRUE(wc->ReadMotorMonitor(1, r, true));
    EXPECT_STREQ(r.toolType, "TYPE");
    EXPECT_FLOAT_EQ(r.motorSpeedLimit, 1000.0f);
    EXPECT_FLOAT_EQ(r.torqueInputLimit, 30.0f);
    EXPECT_FLOAT_EQ(r.speedInputLimit, 400.0f);
}
