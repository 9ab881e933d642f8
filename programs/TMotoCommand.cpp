/*
 * Turns what the motor window holds into a command block, and a monitor read back into texts,
 * without keeping any state. On the tool axis speeds and angles are scaled by the gear rate on the
 * way out and divided by it on the way back; on the motor axis they pass unscaled. Build refuses
 * nothing by itself, so UnfitValues has to be asked first with the same kind, inputs and tool.
 */
#include "programs/TMotoCommand.h"

#include <cmath>

#include "programs/TRunLink.h"
#include "shell/TValueFormat.h"

namespace {
// Shown values carry "." in every locale, like every other number the windows show.
std::string format(const char* f, double v) {
    return TValueFormat(f).Text(v);
}
}  // namespace

std::vector<wordfit::Unfit> TMotoCommand::UnfitValues(int kind, const Inputs& in,
                                                      const ToolRecord& tool) {
    std::vector<wordfit::Unfit> out;
    if (kind != Position && kind != Cw && kind != Ccw) return out;
    // Speeds travel as 16.16 values on the motor axis: on the tool axis the gear rate scales them.
    const double gear = in.Standard == 1 ? double(tool.Gear_rate) : 1.0;
    auto speed = [&](const char* field, int value) {
        if (wordfit::Q16Fits(value * gear)) return;
        // The top is rounded down so that the range shown fits after scaling: at gear rate 20 it
        // is 1638 rpm, as 1639 x 20 is already past the word.
        const double top = gear != 0 ? std::floor(32767.99998 / std::abs(gear)) : 0.0;
        out.push_back({field, "0 to " + format("%1.0f", top) + " rpm"});
    };
    speed("Speed command", in.Speed);
    speed("Speed limit value", in.SpeedLimit);
    // The choice follows CurrentLimit: a ticked torque restriction hides the current one, and with
    // gear rate 0 there is no torque current to test.
    if (in.TorqueOn && tool.Gear_rate != 0) {
        const double a =
            in.Torque * 0.01 * tool.Trq_Curnt_Gain / tool.Gear_rate + tool.Trq_Curnt_Offset;
        if (!wordfit::Q16Fits(a))
            out.push_back({"Torque limit value (as current)", wordfit::Q16Range() + " A"});
    } else if (!in.TorqueOn && in.CurrentOn && !wordfit::Q16Fits(in.Current * 0.01)) {
        out.push_back({"Current limit value", wordfit::Q16Range() + " A"});
    }
    if (kind == Position) {
        const int can = TRunLink::IntegerOf(in.Target);
        double t;
        if (in.Standard == 1)
            t = can * double(tool.Gear_rate) * tool.Encoder_Pulse / 360.0 +
                (in.Relative ? 0.0 : double(in.AngleOrigin));
        else
            t = double(can) + (in.Relative ? 0.0 : double(in.AngleOrigin));
        if (!std::isfinite(t) || std::trunc(t) > 2147483647.0 || std::trunc(t) < -2147483648.0)
            out.push_back({"Target position", "-2147483648 to 2147483647 pulses"});
    }
    return out;
}

// Torque is in 0.01 Nm: 250 with gain 8, gear rate 20 and offset 0.5 gives 2.5 x 8 / 20 + 0.5 =
// 1.5 A.
float TMotoCommand::CurrentLimit(const Inputs& in, const ToolRecord& tool) {
    if (in.TorqueOn) {
        if (tool.Gear_rate == 0) return 0;  // the arithmetic fails: no limit current
        const double a =
            in.Torque * 0.01 * tool.Trq_Curnt_Gain / tool.Gear_rate + tool.Trq_Curnt_Offset;
        return std::isfinite(a) ? float(a) : 0.0f;
    }
    if (in.CurrentOn) return float(in.Current * 0.01);
    return 0;
}

int32_t TMotoCommand::TargetPulses(const Inputs& in, const ToolRecord& tool) {
    const int can = TRunLink::IntegerOf(in.Target);
    if (in.Standard == 1) {
        const double base = in.Relative ? 0.0 : double(in.AngleOrigin);
        // Degrees at the tool become motor pulses: 90 degrees at gear rate 20 and 4096 pulses a
        // turn is 20480. A relative move leaves the origin out.
        const double t = can * double(tool.Gear_rate) * tool.Encoder_Pulse / 360.0 + base;
        if (!std::isfinite(t) || t >= 2147483647.0 || t <= -2147483648.0) return 0;
        return int32_t(std::trunc(t));
    }
    // The sum is made in 64 bits because target plus origin can pass 32 bits; the casts then keep
    // its low 32 bits.
    const int64_t t = in.Relative ? int64_t(can) : int64_t(can) + in.AngleOrigin;
    return int32_t(uint32_t(t));
}

// Speeds and the restriction current are filled in for each kind first, then the switch changes
// what differs. Cw and Ccw share mode 4, and only the sign of the speed sets the direction.
MotorCommandBlock TMotoCommand::Build(int kind, const Inputs& in, const ToolRecord& tool) {
    MotorCommandBlock b;
    const double gear = in.Standard == 1 ? tool.Gear_rate : 1.0;
    b.SpeedCommand = float(in.Speed * gear);
    b.SpeedLimit = float(in.SpeedLimit * gear);
    b.CurrentLimit = CurrentLimit(in, tool);
    // Bit 8 marks a relative move and the low byte holds the acceleration item: relative with item
    // 1 gives 0x101.
    b.OptionFlags = uint16_t((in.Relative ? 0x100 : 0) | (in.Acceleration & 0xFF));
    b.CommandCode = 1;
    switch (kind) {
        case Stop:
            b.SpeedCommand = 0;
            b.OperationMode = 4;
            break;
        case Position:
            b.TargetPosition = TargetPulses(in, tool);
            b.OperationMode = 3;
            break;
        case Cw:
            b.OperationMode = 4;
            break;
        case Ccw:
            b.SpeedCommand = -b.SpeedCommand;
            b.OperationMode = 4;
            break;
        case AngleReset:
            // The angle reset carries no mode of its own: servo off's 0 goes with it.
            b.OperationMode = 0;
            b.CommandCode = 5;
            break;
        // An unknown kind falls in with servo off, so it sends speed 0 and mode 0.
        case ServoOff:
        default:
            b.SpeedCommand = 0;
            b.OperationMode = 0;
            break;
    }
    return b;
}

double TMotoCommand::SpeedCap(int standard, double speedInput, double gear, bool debug) {
    if (standard == 1) return debug ? speedInput : 50.0;
    // S x gear x 50 / S is 50 x gear for every limit but 0, which takes the same value.
    return debug ? speedInput * gear : 50.0 * gear;
}

std::string TMotoCommand::PositionText(int standard, const MonitorValueBlock& v,
                                       const ToolRecord& tool) {
    // Widened before subtracting, as two 32-bit positions can lie further apart than 32 bits hold.
    const int64_t delta = int64_t(v.encoderPosition) - v.angleOrigin;
    if (standard != 1) return std::to_string(delta);
    if (tool.Encoder_Pulse == 0 || tool.Gear_rate == 0) return format("%1.1f", 0.0);
    return format("%1.1f", double(delta) / tool.Encoder_Pulse * 360.0 / tool.Gear_rate);
}

std::string TMotoCommand::SpeedText(int standard, const MonitorValueBlock& v,
                                    const ToolRecord& tool) {
    if (standard != 1) return format("%1.2f", v.motorSpeed);
    if (tool.Gear_rate == 0) return format("%1.2f", 0.0);
    return format("%1.2f", v.motorSpeed / tool.Gear_rate);
}
