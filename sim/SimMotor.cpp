/*
 * Simulates a motor that obeys a command block in C memory and reports through a monitor block. A
 * write touching the command word runs take(), which turns the block into a mode, speed and
 * target; each tick then moves the position by the elapsed time. Both end in publish(), which
 * rebuilds the monitor words from the state. The hooks and public methods share one object under
 * its mutex, and take(), tick() and publish() expect it to be held.
 */
#include "sim/SimMotor.h"

#include <chrono>
#include <cmath>
#include <mutex>

#include "sim/SimUnit.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr uint32_t kBlock = 310, kCommand = 324, kMonitor = 326;

int32_t q16(double v) {
    const double x = std::trunc(v * 65536.0);
    // Written as a negated range test so that NaN fails it too. Values that do not fit give 0: 1.5
    // becomes 98304, while 40000 is too large.
    if (!(x < 2147483647.0 && x > -2147483648.0)) return 0;
    return int32_t(x);
}
}  // namespace

struct SimMotor::Shared {
    std::mutex mutex;
    State st;
    int driverCode = 0;
    Clock::time_point last = Clock::now();

    double pulsesPerRev(SimUnit& u) const {
        const int32_t p = int32_t(u.read32('R', 246));
        return p > 0 ? double(p) : 1000.0;
    }

    void take(SimUnit& u) {
        const uint16_t code = u.read('C', kCommand);
        // Other codes leave the register and the state untouched, so the command register
        // behaviour can still handle them.
        if (code != 1 && code != 5) return;
        ++st.commands;
        if (code == 5) {
            st.origin = int32_t(std::lround(st.position));
        } else {
            const double speed = int32_t(u.read32('C', kBlock)) / 65536.0;
            const int32_t target = int32_t(u.read32('C', kBlock + 2));
            const bool relative = (u.read('C', kBlock + 12) & 0x100) != 0;
            const int mode = int16_t(u.read('C', kBlock + 13));
            if (mode == 4) {
                st.mode = 4;
                st.speed = speed;
                st.active = true;
                st.operationWord = 4;
            } else if (mode == 3) {
                st.mode = 3;
                // The sign is dropped because a positioning run takes its direction from the
                // target.
                st.speed = std::fabs(speed);
                // A relative target is fixed when the command is taken: position 1000 with target
                // 500 gives 1500.
                st.target = relative ? int32_t(std::lround(st.position)) + target : target;
                st.active = true;
                st.operationWord = 3;
            } else {
                st.mode = 0;
                st.speed = 0;
                st.active = false;
                st.operationWord = 0;
            }
        }
        u.write('C', kCommand, 0);
        publish(u);
    }

    void tick(SimUnit& u) {
        const auto now = Clock::now();
        const double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        // Pulses covered since the last tick: 600 rpm at 1000 pulses per turn over 5 ms is 50.
        const double step = st.speed / 60.0 * pulsesPerRev(u) * dt;
        if (st.mode == 4) {
            st.position += step;
        } else if (st.mode == 3) {
            const double left = double(st.target) - st.position;
            // A step that would reach or pass the target lands exactly on it, so the motor cannot
            // swing around it. At zero speed the run stays pending unless the target is already
            // met.
            if (std::fabs(left) <= std::fabs(step) || st.speed == 0) {
                if (st.speed != 0) st.position = st.target;
                if (st.speed != 0 || left == 0) {
                    st.mode = 0;
                    st.speed = 0;
                    st.operationWord = 0;  // arrived; the servo keeps holding
                }
            } else {
                st.position += left > 0 ? std::fabs(step) : -std::fabs(step);
            }
        }
        publish(u);
    }

    void publish(SimUnit& u) {
        // While positioning, the stored speed is a magnitude, so the sign shown comes from the
        // side the target lies on.
        const double rpm = st.mode == 3 ? st.speed * (st.target >= st.position ? 1 : -1)
                                        : (st.mode == 4 ? st.speed : 0.0);
        // A holding motor still draws 0.5; at 500 rpm it is 1.5, which gives a torque word of 225.
        const double current = st.active ? 0.5 + std::fabs(rpm) * 0.002 : 0.0;
        uint16_t w[22] = {};
        w[0] = uint16_t(st.operationWord);
        w[3] = st.active ? 1 : 0;
        // Stores 32-bit values high word first.
        auto put = [&w](int at, int32_t v) {
            w[at] = uint16_t(uint32_t(v) >> 16);
            w[at + 1] = uint16_t(uint32_t(v));
        };
        put(4, q16(rpm));
        put(6, int32_t(std::lround(st.position)));
        put(8, q16(current));
        put(10, int32_t(std::lround(current * 1.5 * 100.0)));
        w[13] = uint16_t(driverCode);
        put(14, st.origin);
        put(18, q16(32.0 + current));
        u.writeBlock('C', kMonitor, w, 22);
    }
};

SimMotor::SimMotor(SimUnit& unit) : s_(std::make_shared<Shared>()) {
    auto s = s_;
    // First, so that the code is seen before the command register behaviour sets it back.
    unit.addWriteHookFirst([s](SimUnit& u, char area, uint32_t word, int count) {
        // Accepts any write overlapping the command word: 5 words from C320 end at C324 and count,
        // 4 do not.
        if (area != 'C' || word > kCommand || word + uint32_t(count) <= kCommand) return;
        std::lock_guard l(s->mutex);
        s->take(u);
    });
    unit.addTickHook([s](SimUnit& u) {
        std::lock_guard l(s->mutex);
        s->tick(u);
    });
    // Publishes once so that the monitor words are valid before the first tick.
    std::lock_guard l(s->mutex);
    s->publish(unit);
}

SimMotor::State SimMotor::state() const {
    std::lock_guard l(s_->mutex);
    return s_->st;
}

void SimMotor::setDriverCode(int code) {
    std::lock_guard l(s_->mutex);
    s_->driverCode = code;
}

// The target stays as it is, so a positioning run in progress continues from the new place. The
// monitor words follow at the next publish().
void SimMotor::setPosition(double pulses) {
    std::lock_guard l(s_->mutex);
    s_->st.position = pulses;
}
