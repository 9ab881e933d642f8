#include "sim/SimMotor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "sim/SimCommands.h"
#include "sim/UnitSimulator.h"

namespace {

// The command block as the link writes it: speed Q16, target, flags, mode, code.
void command(SimUnit& u, double speed, int32_t target, uint16_t flags, uint16_t mode,
             uint16_t code) {
    uint16_t w[16] = {};
    const int32_t q = int32_t(speed * 65536.0);
    w[0] = uint16_t(uint32_t(q) >> 16);
    w[1] = uint16_t(uint32_t(q));
    w[2] = uint16_t(uint32_t(target) >> 16);
    w[3] = uint16_t(uint32_t(target));
    w[12] = flags;
    w[13] = mode;
    w[14] = code;
    u.frameWrite('C', 310, w, 16);
}

int32_t monitor32(SimUnit& u, uint32_t word) {
    return int32_t(u.read32('C', 326 + word));
}

void ticks(SimUnit& u, int n, int ms) {
    for (int i = 0; i < n; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        u.tick();
    }
}

}  // namespace

TEST(SimMotor, SpeedPositioningServoOffAndOriginFollowTheCommandBlock) {
    SimUnit u(1, "127.0.0.1", 0);
    SimCommands commands(u);  // the command register behaviour is there as on a real unit
    SimMotor motor(u);
    u.write32('R', 246, 600);  // encoder pulses per revolution

    // Speed operation at 60 rpm: 600 pulses a second.
    command(u, 60.0, 0, 0, 4, 1);
    EXPECT_EQ(u.read('C', 324), 0);
    EXPECT_EQ(u.read('C', 326), 4);
    EXPECT_EQ(u.read('C', 329), 1);  // active
    u.tick();
    ticks(u, 10, 10);
    const SimMotor::State turning = motor.state();
    EXPECT_GT(turning.position, 20.0);
    EXPECT_EQ(monitor32(u, 4), 60 * 65536);
    EXPECT_EQ(monitor32(u, 6), int32_t(std::lround(turning.position)));

    // Origin here, then a relative positioning of 90 pulses that ends with operation word 0.
    command(u, 0, 0, 0, 0, 5);
    EXPECT_EQ(monitor32(u, 14), int32_t(std::lround(turning.position)));
    command(u, 0, 0, 0, 0, 1);  // servo off
    EXPECT_EQ(u.read('C', 329), 0);
    const double at = motor.state().position;
    command(u, 120.0, 90, 0x100, 3, 1);
    EXPECT_EQ(u.read('C', 326), 3);
    for (int i = 0; i < 100 && u.read('C', 326) != 0; ++i) ticks(u, 1, 5);
    EXPECT_EQ(u.read('C', 326), 0);
    EXPECT_DOUBLE_EQ(motor.state().position, std::lround(at) + 90.0);
    EXPECT_EQ(motor.state().commands, 4);

    motor.setDriverCode(37);
    u.tick();
    EXPECT_EQ(u.read('C', 339), 37);
    EXPECT_TRUE(commands.commands().empty());  // the motor took codes 1 and 5 itself
}
