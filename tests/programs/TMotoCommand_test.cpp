/*
 * Checks the motor command blocks that TMotoCommand makes from entered values and a tool record,
 * and the texts made from monitor and trace data. Built blocks go through WriteMotorParameters to
 * a simulated unit and are compared word by word with what the unit stored. Speed and current
 * travel as 16.16 fixed point, high word first, and positions as 32-bit pulse counts, which is why
 * UnfitValues is tested around the edges of those ranges. The last test turns a raw trace block
 * into one row per step.
 */
#include "programs/TMotoCommand.h"

#include <gtest/gtest.h>

#include "TestRunRig.h"
#include "programs/TTraceRows.h"

namespace {

ToolRecord tool(float gear, int32_t pulses, float gain = 0, float offset = 0) {
    ToolRecord t;
    t.Gear_rate = gear;
    t.Encoder_Pulse = pulses;
    t.Trq_Curnt_Gain = gain;
    t.Trq_Curnt_Offset = offset;
    return t;
}

// The 16 words WriteMotorParameters sent for the block, as the unit stored them.
std::vector<uint16_t> sent(TestRunRig& r, const MotorCommandBlock& b) {
    // Clearing the log first makes the block returned belong to this command and not to an earlier
    // one. An empty result means that no block was stored.
    r.clearWritten();
    EXPECT_TRUE(r.wc->WriteMotorParameters(1, b));
    for (const WrittenWords& w : r.written(1))
        if (w.area == 'C' && w.word == 310) return w.values;
    return {};
}

}  // namespace

TEST(TMotoCommand, BlocksOfPositioningJogAndTorqueRestrictionAsSent) {
    TestRunRig r(1);
    // Tool axis, gear 10, 1000 pulses, 90 degrees relative at 30 rpm.
    TMotoCommand::Inputs in;
    in.Standard = 1;
    in.Speed = 30;
    in.Target = "90";
    in.Relative = true;
    in.AngleOrigin = 777;  // not used: relative
    // 30 rpm on the tool axis x gear 10 is 300 motor rpm, 0x012C in the high word with no
    // fraction. 90 of 360 degrees x 1000 pulses x gear 10 is 2500 pulses; the origin 777 stays
    // out.
    auto w = sent(r, TMotoCommand::Build(TMotoCommand::Position, in, tool(10, 1000)));
    ASSERT_EQ(w.size(), 16u);
    EXPECT_EQ(w[0], 0x012C);  // 300 motor rpm, Q16
    EXPECT_EQ(w[1], 0x0000);
    EXPECT_EQ(int32_t((uint32_t(w[2]) << 16) | w[3]), 2500);
    EXPECT_EQ(w[12], 0x0100);
    EXPECT_EQ(w[13], 3);
    EXPECT_EQ(w[14], 1);
    // Absolute: from the angle origin.
    in.Relative = false;
    EXPECT_EQ(TMotoCommand::TargetPulses(in, tool(10, 1000)), 2500 + 777);

    // Counter-clockwise on the motor axis at 40 rpm, then the release (servo off).
    TMotoCommand::Inputs m;
    m.Speed = 40;
    m.Acceleration = 1;
    w = sent(r, TMotoCommand::Build(TMotoCommand::Ccw, m, tool(10, 1000)));
    // Standard is not set here, so gear 10 does not multiply the speed: -40 in two's complement is
    // 0xFFD8, the minus standing for counter-clockwise.
    EXPECT_EQ(w[0], 0xFFD8);
    EXPECT_EQ(w[1], 0x0000);
    EXPECT_EQ(w[12], 0x0001);
    EXPECT_EQ(w[13], 4);
    w = sent(r, TMotoCommand::Build(TMotoCommand::ServoOff, m, tool(10, 1000)));
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(w[13], 0);
    EXPECT_EQ(w[14], 1);
    EXPECT_EQ(r.motors[0]->state().mode, 0);

    // Torque restriction 1.50 Nm through gain 2.0, gear 10, offset 0.1: 0.4 A.
    m.Torque = 150;
    m.TorqueOn = true;
    m.Current = 2000;
    // Torque is entered in hundredths: 1.50 Nm / gear 10 x gain 2.0 + offset 0.1 gives 0.4 A, and
    // 0.4 x 65536 is 26214, 0x6666 in the low word.
    w = sent(r, TMotoCommand::Build(TMotoCommand::Cw, m, tool(10, 1000, 2.0f, 0.1f)));
    EXPECT_EQ(w[8], 0x0000);
    EXPECT_EQ(w[9], 0x6666);
    m.TorqueOn = false;
    EXPECT_FLOAT_EQ(TMotoCommand::CurrentLimit(m, tool(10, 1000)), 0.0f);
    m.CurrentOn = true;
    EXPECT_FLOAT_EQ(TMotoCommand::CurrentLimit(m, tool(10, 1000)), 20.0f);
    m.TorqueOn = true;  // a gear rate of 0 makes no limit
    // The torque restriction takes precedence: with both on and no gear the result is 0, not the
    // 20 A of the current entry.
    EXPECT_FLOAT_EQ(TMotoCommand::CurrentLimit(m, tool(0, 1000, 2.0f, 0.1f)), 0.0f);

    // The angle reset: code 5 with mode 0.
    const MotorCommandBlock reset = TMotoCommand::Build(TMotoCommand::AngleReset, m, tool(10, 1));
    EXPECT_EQ(reset.CommandCode, 5);
    EXPECT_EQ(reset.OperationMode, 0);
}

// Moving commands whose values the 16.16 or 32-bit words cannot carry are refused by field;
// values at the edge pass, and commands that stop the motor are never refused.
TEST(TMotoCommand, UnfitValuesOfMovingCommandsByField) {
    // One row of entered values and the refusal expected. Torque and current are in hundredths. A
    // row can break more than one rule, so it is enough that one refused value matches both field
    // and range.
    struct Case {
        const char* what;
        int kind;
        int standard, speed, limit, torque, current;
        bool torqueOn, currentOn, relative;
        const char* target;
        int32_t origin;
        float gear;
        const char* field;  // nullptr: nothing refused
        const char* range;
    };
    // For example, 100 rpm x gear 400 is 40000, past 32767, and the highest whole limit is 32767 /
    // 400 = 81. An origin of 2147000000 plus 999999 passes 2147483647, and 999999 degrees at 1000
    // pulses and gear 1000 come to about 2.78 billion pulses.
    const Case cases[] = {
        {"jog at the top of the motor axis", TMotoCommand::Cw, 0, 32767, 32767, 0, 0, false, false,
         false, "", 0, 1, nullptr, ""},
        {"jog beyond 16.16", TMotoCommand::Cw, 0, 32768, 32768, 0, 0, false, false, false, "", 0, 1,
         "Speed command", "0 to 32767 rpm"},
        {"tool axis x gear beyond 16.16", TMotoCommand::Ccw, 1, 100, 100, 0, 0, false, false, false,
         "", 0, 400, "Speed limit value", "0 to 81 rpm"},
        {"tool axis within", TMotoCommand::Ccw, 1, 80, 81, 0, 0, false, false, false, "", 0, 400,
         nullptr, ""},
        {"current restriction beyond 16.16", TMotoCommand::Cw, 0, 10, 10, 0, 4000000, false, true,
         false, "", 0, 1, "Current limit value", "-32768.00 to 32767.99 A"},
        {"torque restriction through a huge gain", TMotoCommand::Position, 0, 10, 10, 100, 0, true,
         false, true, "5", 0, 1, "Torque limit value (as current)", "-32768.00 to 32767.99 A"},
        {"absolute target past the 32-bit pulse count", TMotoCommand::Position, 0, 10, 10, 0, 0,
         false, false, false, "999999", 2147000000, 1, "Target position",
         "-2147483648 to 2147483647 pulses"},
        {"relative target in degrees past 32 bits", TMotoCommand::Position, 1, 10, 10, 0, 0, false,
         false, true, "999999", 0, 1000, "Target position", "-2147483648 to 2147483647 pulses"},
        {"stop with a huge speed is never refused", TMotoCommand::Stop, 0, 99999, 99999, 0, 4000000,
         false, true, false, "", 0, 1, nullptr, ""},
        {"servo off is never refused", TMotoCommand::ServoOff, 0, 99999, 99999, 0, 0, false, false,
         false, "", 0, 1, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMotoCommand::Inputs in;
        in.Standard = c.standard;
        in.Speed = c.speed;
        in.SpeedLimit = c.limit;
        in.Torque = c.torque;
        in.Current = c.current;
        in.TorqueOn = c.torqueOn;
        in.CurrentOn = c.currentOn;
        in.Relative = c.relative;
        in.Target = c.target;
        in.AngleOrigin = c.origin;
        // The gain 1e9 makes even 1.00 Nm far too large a current; rows without the torque
        // restriction get 0.
        const ToolRecord t = tool(c.gear, 1000, c.torqueOn ? 1e9f : 0.0f);
        const auto unfit = TMotoCommand::UnfitValues(c.kind, in, t);
        if (!c.field) {
            EXPECT_TRUE(unfit.empty()) << wordfit::Describe(unfit);
            continue;
        }
        bool named = false;
        for (const auto& u : unfit) named = named || (u.field == c.field && u.range == c.range);
        EXPECT_TRUE(named) << wordfit::Describe(unfit);
    }
}

TEST(TMotoCommand, SpeedCapsAndMonitorTexts) {
    struct Case {
        int standard;
        double s, gear;
        bool debug;
        double cap;
    } cases[] = {
        {1, 1200, 36, false, 50},   {1, 1200, 36, true, 1200}, {0, 1200, 36, false, 1800},
        {0, 1200, 36, true, 43200}, {0, 0, 36, false, 1800},   {0, 0, 36, true, 0},
    };
    // Without debug the cap is 1800 motor rpm, which on the tool axis is 1800 / 36 = 50. With
    // debug it is s itself on the tool axis, or s x gear on the motor axis: 1200 x 36 = 43200.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TMotoCommand::SpeedCap(c.standard, c.s, c.gear, c.debug), c.cap)
            << c.standard << " " << c.s << " " << c.debug;

    MonitorValueBlock v;
    v.encoderPosition = 1500;
    v.angleOrigin = 500;
    v.motorSpeed = 360;
    EXPECT_EQ(TMotoCommand::PositionText(0, v, tool(10, 1000)), "1000");
    // (1500 - 500) pulses / (1000 x gear 10) x 360 is 36.0 degrees; a gear or pulse count of 0
    // gives a zero text instead of a division.
    EXPECT_EQ(TMotoCommand::PositionText(1, v, tool(10, 1000)), "36.0");
    EXPECT_EQ(TMotoCommand::SpeedText(1, v, tool(10, 1000)), "36.00");
    EXPECT_EQ(TMotoCommand::PositionText(1, v, tool(0, 1000)), "0.0");
    EXPECT_EQ(TMotoCommand::PositionText(1, v, tool(10, 0)), "0.0");
    EXPECT_EQ(TMotoCommand::SpeedText(1, v, tool(0, 1000)), "0.00");
}

TEST(TTraceRows, RowsFromATraceReadFromASimulatedUnit) {
    TestRunRig r(1);
    std::vector<uint16_t> trace(128, 0);
    // Four words to an entry: the low byte of the first is the step, and the last two form a
    // signed 32-bit value, in hundredths for torque. 0xFFFF 0xFF38 is -200, shown as -2.00.
    const uint16_t entries[][4] = {
        {0x0503, 0x0002, 0, 0x04D2},       // step 3 on to 05, torque 12.34
        {0x0104, 0x8080, 0, 7},            // step 4 ends the program on an input: 7
        {0x0106, 0x7106, 0, 250},          // step 6, judge 1: torque (lowest of 0x06) 2.50
        {0x0207, 0x0000, 0, 99},           // no item bits: nothing
        {0x0121, 0x0001, 0, 100},          // step 33: no row
        {0x0408, 0x0010, 0xFFFF, 0xFF38},  // TR(FNL)% -2.00
    };
    for (size_t i = 0; i < std::size(entries); ++i)
        std::copy(entries[i], entries[i] + 4, trace.begin() + long(4 * i));
    r.results->setTrace(1, trace);
    short block[128];
    ASSERT_TRUE(r.wc->ReadTrace(1, block));
    const auto rows = TTraceRows::Make(block, TTraceRows::Formats{});
    // Rows are found by step and not by entry order: step 8 comes from the sixth entry, and step 1
    // has no entry and stays blank.
    auto row = [&](int step) {
        const auto& x = rows[size_t(step - 1)];
        return x.Ahead + "|" + x.Item + "|" + x.Value;
    };
    EXPECT_EQ(row(3), "05|Torque|12.34");
    EXPECT_EQ(row(4), "END|IN|7");
    EXPECT_EQ(row(6), "Judge1|Torque|2.50");
    EXPECT_EQ(row(7), "||");
    EXPECT_EQ(row(8), "04|TR(FNL)%%|-2.00");
    EXPECT_EQ(row(1), "||");
}
