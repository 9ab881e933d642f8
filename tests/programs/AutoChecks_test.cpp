/*
 * Pins the checks that run on an automatic tightening record and the limits offered to number
 * entry. LeaveCourse and FreeCourse return 0 for a consistent record or else the number of one
 * warning, so the order of the checks matters when several rules are broken. The limits are fixed
 * shares of the screw and tool torques, which the expected numbers spell out.
 */
#include "programs/AutoChecks.h"

#include <gtest/gtest.h>

namespace {

using C = AutoCondition;
using namespace autochecks;

// Fills just the four screw and tool limits. The default speed of 300 keeps the angle check, which
// needs a speed other than 0, from hiding the warning under test.
AutoCondition tool(double screwMax, double toolMax, double toolMin, double speed = 300) {
    AutoCondition rec;
    rec.SetF32(C::ScrewMaxTrq, float(screwMax));
    rec.SetF32(C::ToolMaxTrq, float(toolMax));
    rec.SetF32(C::ToolMinTrq, float(toolMin));
    rec.SetF32(C::ToolMaxSpd, float(speed));
    return rec;
}

TEST(AutoChecks, LeaveCourseInTableOrder) {
    // Tool 10 Nm (T = 10.5), minimum 1.
    const struct {
        float t, u, l;
        int warning;
    } cases[] = {
        {1.0f, 1.05f, 1.0f, 0},   // target equal to the minimum, lower = target
        {10.0f, 10.0f, 9.0f, 0},  // upper equal to the target
        {0.9f, 1.0f, 0.9f, 106}, {10.6f, 11, 10, 107}, {5, 4, 4.5f, 108}, {5, 4.5f, 4, 109},
        {5, 0.5f, 0.4f, 109},    {5, 11, 4, 111},      {5, 6, 5.5f, 112}, {5, 6, 0.5f, 113},
    };
    // Rows that break more than one rule fix the order. In 5 / 4 / 4.5 the lower limit is above
    // the upper one and the upper one is below the target, and 108 wins over 109.
    for (const auto& c : cases) {
        AutoCondition rec = tool(20, 10, 1);
        rec.SetF32(C::LeavTarTrq, c.t);
        rec.SetF32(C::LeavUppTrq, c.u);
        rec.SetF32(C::LeavLowTrq, c.l);
        EXPECT_EQ(LeaveCourse(rec), c.warning) << c.t << " " << c.u << " " << c.l;
    }
}

TEST(AutoChecks, FreeCourseTemporaryAndSync) {
    // The record is carried from step to step, so each result depends on the fields set before it.
    AutoCondition rec = tool(100, 100, 10);
    rec.SetI32(C::FreeTemp, 3);  // Reversal burning
    rec.SetF32(C::FreeTempTarTrq, 1.9f);
    EXPECT_EQ(FreeCourse(rec), 106);
    rec.SetI32(C::FreeTemp, 1);  // Torque only: 1.9 >= 10 x 0.05
    EXPECT_EQ(FreeCourse(rec), 0);
    rec.SetF32(C::FreeTempTarTrq, 31);
    EXPECT_EQ(FreeCourse(rec), 117);

    rec.SetF32(C::FreeTempTarTrq, 5);
    rec.SetI32(C::FreeTemp, 2);
    rec.SetF32(C::FreeTempInsAng, 2.99f);
    EXPECT_EQ(FreeCourse(rec), 118);
    rec.SetF32(C::FreeTempInsAng, 3.0f);
    EXPECT_EQ(FreeCourse(rec), 0);
    rec.SetF32(C::ToolMaxSpd, 0);
    EXPECT_EQ(FreeCourse(rec), AngleNeedsToolSpeed);
    // The speed has to be restored, or the angle warning would come before the sync warnings
    // below.
    rec.SetF32(C::ToolMaxSpd, 300);

    rec.SetI32(C::FreeSync, 1);
    rec.SetF32(C::FreeSyncTrq, 20);
    // A first output code of 0 gives 122. Raised to 3 it equals the second output code, which
    // gives 125, and 4 in the second one clears that.
    rec.SetI32(C::FreeSyncOut1, 0);
    rec.SetI32(C::FreeSyncInp, 2);
    rec.SetI32(C::FreeSyncOut2, 3);
    EXPECT_EQ(FreeCourse(rec), 122);
    rec.SetI32(C::FreeSyncOut1, 3);
    EXPECT_EQ(FreeCourse(rec), 125);
    rec.SetI32(C::FreeSyncOut2, 4);
    EXPECT_EQ(FreeCourse(rec), 0);
    rec.SetF32(C::FreeSyncTrq, 60);  // > 100 x 0.5 for "Torque keep"
    EXPECT_EQ(FreeCourse(rec), 120);
    rec.SetI32(C::FreeSync, 2);  // "Torque off" allows 0.7
    EXPECT_EQ(FreeCourse(rec), 0);
    rec.SetI32(C::FreeTrue, 1);
    rec.SetF32(C::FreeTrueTarTrq, 70);  // 60 > 70 x 0.8
    EXPECT_EQ(FreeCourse(rec), 121);
}

TEST(AutoChecks, FreeCourseTrueStage) {
    const struct {
        int choice;
        float target, snag;
        int warning;
    } cases[] = {
        {1, 21, 0, 117},    {1, 15, 0, 0},     {1, 0.5f, 0, 106}, {2, 0, 17, 126},
        {2, 0, 12.5f, 127}, {2, 0, 0.5f, 128}, {2, 0, 10, 0},     {3, 0, 13, 129},
        {3, 0, 19, 126},    {3, 0, 15, 127},   {3, 0, 14, 127},
    };
    // For choice 3 a snug torque of 13 is below 14 and also above 10.5, yet gives 129, so the
    // lower end of the window is checked before the upper one.
    for (const auto& c : cases) {
        AutoCondition rec = tool(20, 15, 1);  // yield window empty (14 to 10.5)
        rec.SetI32(C::FreeTrue, c.choice);
        rec.SetF32(C::FreeTrueTarTrq, c.target);
        rec.SetF32(C::FreeTrueSngTrq, c.snag);
        EXPECT_EQ(FreeCourse(rec), c.warning) << c.choice << " " << c.target << " " << c.snag;
    }
    AutoCondition rec = tool(20, 25, 1);  // yield window 14 to 17.5
    rec.SetI32(C::FreeTrue, 3);
    // 14 is exactly 20 x 0.7, so the lower end of the window belongs to it.
    rec.SetF32(C::FreeTrueSngTrq, 14);
    EXPECT_EQ(FreeCourse(rec), 0);
}

TEST(AutoChecks, BoundsDefaultsAndPadRanges) {
    // The lower bound is 10 x 0.7 and the upper one 8 x 0.7. They are returned as computed even
    // when they cross, and Empty() tells the caller.
    Bounds b = YieldSnagBounds(10, 1, 8);
    EXPECT_DOUBLE_EQ(b.Lower, 7);
    EXPECT_DOUBLE_EQ(b.Upper, 5.6);
    EXPECT_TRUE(b.Empty());
    b = SnagPadBounds(2, 10, 1, 8);
    EXPECT_DOUBLE_EQ(b.Lower, 1);
    EXPECT_DOUBLE_EQ(b.Upper, 6.4);

    double v = -1;
    EXPECT_FALSE(TemporaryTargetDefault(0, 1, 10, 0, v));
    EXPECT_FALSE(TemporaryTargetDefault(1, 0, 10, 0, v));
    ASSERT_TRUE(TemporaryTargetDefault(3, 1, 10, 0, v));
    EXPECT_DOUBLE_EQ(v, 3);
    // With a second argument of 3 the default comes from the last argument, 20 x 0.2 = 4. With 1
    // it came from the third, 10 x 0.3 = 3. A 0 in either of the first two gives no default.
    ASSERT_TRUE(TemporaryTargetDefault(1, 3, 10, 20, v));
    EXPECT_DOUBLE_EQ(v, 4);

    ProgramKeyRange r = PadRange(5, 0, 10, 1, 8);
    // 8 x 1.05. Pad 13 below gets the plain 8 without this allowance.
    EXPECT_DOUBLE_EQ(r.Max, 8.4);
    EXPECT_EQ(r.Title, "Label16");
    EXPECT_EQ(PadRange(13, 0, 10, 1, 8).Max, 8);
    r = PadRange(14, 3, 20, 1, 15);
    EXPECT_DOUBLE_EQ(r.Min, 14);
    EXPECT_DOUBLE_EQ(r.Max, 10.5);
    r = PadRange(8, 0, 0, 0, 0);
    EXPECT_EQ(r.Min, 3);
    EXPECT_EQ(r.Unit, "Rotation");
    EXPECT_EQ(PadRange(17, 0, 0, 0, 0).Max, 0);
}

}  // namespace
