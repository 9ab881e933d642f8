// The arithmetic of the "Motor operation" window without its window: the command block of each
// button, the speed cap of the bars, the positioning target and the monitor texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link/MonitorValueBlock.h"
#include "link/MotorParameterBlock.h"
#include "link/ToolRecord.h"
#include "link/WordFit.h"

class TMotoCommand {
public:
    // Command kinds: the buttons that send a block.
    enum Kind { Stop = 0, Position = 1, Cw = 2, Ccw = 3, ServoOff = 6, AngleReset = 7 };

    // What the window's controls hold when a command is sent.
    struct Inputs {
        int Standard = 0;         // 0 motor axis (rpm, pulses), 1 tool axis (tool rpm, degrees)
        int Speed = 0;            // SSpd value, rpm
        int SpeedLimit = 0;       // RSpd value, rpm
        int Torque = 0;           // RTrq value, 0.01 Nm
        int Current = 0;          // RVol value, 0.01 A
        bool TorqueOn = false;    // CheckBox1
        bool CurrentOn = false;   // CheckBox2
        bool Relative = false;    // Gsz
        int Acceleration = 0;     // item index of Acc (0 Yes, 1 No)
        std::string Target;       // text of Can
        int32_t AngleOrigin = 0;  // pulses, from the last monitor read
    };

    // The block of the kind for the tool.
    static MotorCommandBlock Build(int kind, const Inputs& in, const ToolRecord& tool);
    // The values of a moving command (Position, Cw, Ccw) its words cannot hold, named as the
    // window's fields with the range in the field's own unit; empty when the block may be sent.
    // Commands that stop the motor are never refused (they carry no speed and must always go).
    static std::vector<wordfit::Unfit> UnfitValues(int kind, const Inputs& in,
                                                   const ToolRecord& tool);
    // The restriction current in A (torque restriction through the tool's gain and offset when
    // ticked, else the current restriction when ticked, else 0).
    static float CurrentLimit(const Inputs& in, const ToolRecord& tool);
    // The positioning target in encoder pulses.
    static int32_t TargetPulses(const Inputs& in, const ToolRecord& tool);
    // The top of the speed bars: speedInput the tool's speed input limit (tool rpm), gear its
    // gear rate. Without debug the cap is 50 rpm at the tool (50 x gear rate on the motor axis).
    static double SpeedCap(int standard, double speedInput, double gear, bool debug);

    // Monitor texts of a read: position (since the origin) and speed in the chosen axis; a gear
    // rate or pulse count of 0 shows 0.
    static std::string PositionText(int standard, const MonitorValueBlock& v,
                                    const ToolRecord& tool);
    static std::string SpeedText(int standard, const MonitorValueBlock& v, const ToolRecord& tool);
    // True when the operation word ends a positioning (0 or 11).
    static bool PositioningEnded(const MonitorValueBlock& v) {
        return v.words0[0] == 0 || v.words0[0] == 11;
    }
};
