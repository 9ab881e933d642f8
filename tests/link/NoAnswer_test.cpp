// Every typed operation reports a unit that does not answer, and a broadcast reaches all units.
#include <functional>

#include "link/OpsRig.h"

// One table covers operations with different ways of reporting failure, so that each row states
// its own failure value. An operation added to TWinComms gets a row here.
TEST_F(OpsTest, UnitThatDoesNotAnswer) {
    const int u = 9;  // no such unit in the simulator
    ProgramImage image;
    ProgramList list;
    ToolRecord tool;
    TorqueAdjustTable table;
    ToolProofreadRecord proof;
    MaintenanceInfoRecord info;
    AmpCalibrationRecord amp;
    AnybusSettingsBlock anybus;
    AnybusItemsRecord items;
    AnybusMonitorRecord monitor;
    PortSettingsBlock ports;
    AlarmHistoryRecord alarms;
    WorkSettingRecord work;
    MonitorValueBlock values;
    short words[128] = {};
    double date = 0, volts = 0;
    int value = 0, exp2 = 0, sw[3] = {};
    std::string text;
    unsigned char page[16] = {};
    char chars[300] = {};
    unsigned position = 0;
    short reply[6] = {};
    const char request[12] = {'\n', 'A', '\n'};
    // The functions capture the locals above by reference, so those must outlive the table. The
    // rows run in order and share buffers such as words, value and text, so no row may rely on
    // what an earlier one left in them.
    struct Case {
        const char* name;
        std::function<bool()> failed;
    };
    const char toolName[16] = "X";  // the tool type field is 16 bytes, whatever its text
    // Operations returning bool report the failure as false. Those with result codes use 2,
    // because 1 already has a meaning of its own, such as an empty program slot. The two monitor
    // reads return -1, since 0 and above are byte counts. ReadProgramList must also leave the
    // count at 0, so that a caller looping over the entries finds none.
    const Case cases[] = {
        {"ReadProgramList", [&] { return !wc->ReadProgramList(u, list) && list.count == 0; }},
        {"TransferProgramDate", [&] { return !wc->TransferProgramDate(u, 1, date, 0); }},
        {"TransferProgram 0", [&] { return wc->TransferProgram(u, 1, image, 0) == 2; }},
        {"TransferProgram 1", [&] { return wc->TransferProgram(u, 1, image, 1) == 2; }},
        {"TransferProgram 2", [&] { return wc->TransferProgram(u, 1, image, 2) == 2; }},
        {"ClearPrograms", [&] { return !wc->ClearPrograms(u); }},
        {"TransferTool 0", [&] { return wc->TransferTool(u, 1, tool, 0) == 2; }},
        {"TransferTool 1", [&] { return wc->TransferTool(u, 1, tool, 1) == 2; }},
        {"CompareToolType", [&] { return wc->CompareToolType(u, 1, toolName) == 2; }},
        {"TransferTorqueAdjustTable", [&] { return !wc->TransferTorqueAdjustTable(u, &table, 0); }},
        {"TransferToolProofread", [&] { return !wc->TransferToolProofread(u, proof, 1, false); }},
        {"TransferToolCalWords", [&] { return !wc->TransferToolCalWords(u, words, 0); }},
        {"ExchangeToolMcuFrame", [&] { return !wc->ExchangeToolMcuFrame(u, request, 1, reply); }},
        {"TransferMaintenanceInfo", [&] { return !wc->TransferMaintenanceInfo(u, info, 0); }},
        {"TransferMailbox", [&] { return !wc->TransferMailbox(u, 3, page, 0); }},
        {"TransferMemo", [&] { return !wc->TransferMemo(u, text, 0); }},
        {"TransferAmpProofreading", [&] { return !wc->TransferAmpProofreading(u, amp, 0, 0); }},
        {"ReadConnectedTool", [&] { return !wc->ReadConnectedTool(u, text, value); }},
        {"TransferAnybusSettings", [&] { return !wc->TransferAnybusSettings(u, anybus, 0); }},
        {"TransferAnybusItems", [&] { return wc->TransferAnybusItems(u, items, false) == 2; }},
        {"ReadAnybusMonitor", [&] { return !wc->ReadAnybusMonitor(u, monitor); }},
        {"TransferPortSettings", [&] { return !wc->TransferPortSettings(u, ports, 0); }},
        {"TransferOtherSettings", [&] { return !wc->TransferOtherSettings(u, words, 0); }},
        {"TransferIndex", [&] { return !wc->TransferIndex(u, value, 0); }},
        {"TransferAlarmHistory", [&] { return !wc->TransferAlarmHistory(u, alarms, 0); }},
        {"TransferWorkSetting", [&] { return !wc->TransferWorkSetting(u, work, false); }},
        {"TransferWaveChannels", [&] { return !wc->TransferWaveChannels(u, value, 0, exp2); }},
        {"ReadMonitorValues", [&] { return !wc->ReadMonitorValues(u, values); }},
        {"ReadRotarySwitch", [&] { return !wc->ReadRotarySwitch(u, sw); }},
        {"ReadVoltage", [&] { return !wc->ReadVoltage(u, volts); }},
        {"ReadSerialMonitor",
         [&] { return wc->ReadSerialMonitor(u, 1, chars, position, 0) == -1; }},
        {"ReadLanMonitor", [&] { return wc->ReadLanMonitor(u, 1, chars) == -1; }},
    };
    // EXPECT instead of ASSERT lets the loop go on after a failure, so one run names every
    // operation that misreports.
    for (const Case& c : cases) EXPECT_TRUE(c.failed()) << c.name;
}

TEST_F(OpsTest, BroadcastTransmitReachesEveryUnit) {
    short p[4] = {1, 2, 3, 4};
    // Unit number 255 addresses all units at once. A true result here says only that the frame
    // went out, not that the units have stored the words, so the loop below has to wait for them.
    ASSERT_TRUE(wc->TransferWaveParameters(255, p, 1));
    for (int u = 1; u <= 2; ++u) {
        int tries = 0;
        // Waits for the last of the four words, at most 400 pauses of 5 ms, about 2 seconds per
        // unit. If a unit never takes the words over, the loop still ends and the comparison below
        // fails with the unit's number instead of hanging the test.
        while (unit(u).read('R', 47203) != 4 && tries++ < 400)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(unit(u).readBlock('R', 47200, 4), (std::vector<uint16_t>{1, 2, 3, 4})) << u;
    }
    short q[4] = {};
    EXPECT_FALSE(wc->TransferWaveParameters(255, q, 0));  // nothing can be read from all units
}
