// The motor of a simulated unit as the manual motor window drives it (our assumption of the
// unit's behaviour where the controller's own is not known):
//   C000310..C000325  the command block: words 0-1 speed command (Q16, motor rpm, negative
//                     counter-clockwise), 2-3 target position (pulses), 12 option flags (bit 8
//                     relative target), 13 operation mode, 14 = C000324 the command code.
//   Command 1 carries the block out by its mode: 4 turns at the commanded speed, 3 runs to the
//   target (relative to the position when bit 8 is set) at the commanded speed and then sets
//   the operation word to 0, 0 is servo off. Command 5 takes the position as the angle origin.
//   The register goes back to 0 once the command is taken.
//   C000326..C000347  the monitor words, refreshed every tick: 0 operation word (the mode while
//                     it runs, 0 when idle or arrived), 3 motor active, 4-5 speed (Q16 rpm),
//                     6-7 position (pulses), 8-9 current (Q16 A), 10-11 torque (x100 Nm), 13
//                     driver status code (scriptable), 14-15 angle origin, 18-19 temperature
//                     (Q16 degrees).
// The encoder pulses per revolution come from the unit's tool record (R000246-247), 1000
// when it holds none.
#pragma once

#include <cstdint>
#include <memory>

class SimUnit;

class SimMotor {
public:
    explicit SimMotor(SimUnit& unit);

    struct State {
        int mode = 0;           // 0 servo off, 3 positioning, 4 speed operation
        int operationWord = 0;  // monitor word 0
        bool active = false;    // monitor word 3
        double speed = 0;       // rpm
        double position = 0;    // pulses
        int32_t origin = 0;     // pulses
        int32_t target = 0;     // pulses (positioning)
        int commands = 0;       // command codes 1 and 5 taken
    };
    State state() const;
    // The driver status code shown in monitor word 13 (0 none).
    void setDriverCode(int code);
    // Places the motor (pulses) without a command.
    void setPosition(double pulses);

    struct Shared;

private:
    std::shared_ptr<Shared> s_;
};
