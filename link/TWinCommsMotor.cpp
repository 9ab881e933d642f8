// The live motor values of TWinComms for the A/D monitor and the manual motor window (kept
// apart from the other monitor operations because it builds on the unit status read).
#include <cstring>

#include "link/OpsWords.h"
#include "link/TWinComms.h"

using namespace opswords;

bool TWinComms::ReadMotorMonitor(int unit, MotorMonitorRecord& record, bool toolRead) {
    if (toolRead) {
        ToolRecord tool;
        if (TransferTool(unit, 1, tool, 0) != 0) return false;
        std::memset(record.toolType, 0, sizeof record.toolType);
        std::memcpy(record.toolType, tool.Tool_type_name, strnlen(tool.Tool_type_name, 16));
        record.motorSpeedLimit = float(double(tool.SpdInpMax) * tool.Gear_rate);
        record.torqueInputLimit = tool.TrqInpMax;
        record.motorBlockValue = tool.max_ratd_crnt_Q16;
        record.speedInputLimit = float(tool.SpdInpMax);
        return true;
    }
    int value = 0;
    const int status = ReadUnitStatus(unit, value);
    if (status == 3) return false;
    record.statusKind = status & 0xFFFF;
    record.errorCode = int(uint32_t(status) >> 16);
    const bool result = ReadMonitorValues(unit, record.values);
    short tool[82] = {};
    if (!ReadWords(unit, 1, tool, "R000200", 82)) return false;
    const double gear = double(Join32(tool + 2)) / 100.0;
    const double pulses = double(Join32(tool + 46));
    short origin[2] = {};
    if (!ReadWords(unit, 1, origin, "D000228", 2)) return false;
    // A unit without a gear rate or pulse count gives 0 rather than a division by zero.
    record.outputSpeed = gear != 0 ? float(record.values.motorSpeed / gear) : 0.0f;
    const double delta = double(int64_t(record.values.encoderPosition) - Join32(origin));
    record.outputAngle = gear != 0 && pulses != 0 ? float(delta / pulses * 360.0 / gear) : 0.0f;
    short v372[2] = {}, v296[2] = {};
    if (!ReadWords(unit, 1, v372, "C000372", 2) || !ReadWords(unit, 1, v296, "C000296", 2))
        return false;
    record.voltage372 = float(double(Join32(v372)) / 65536.0);
    record.counter296 = float(Join32(v296));
    return result;
}
