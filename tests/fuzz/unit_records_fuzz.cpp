// The typed records, blocks and images the link reads from a unit: program list and programs,
// tools, monitors, maintenance information and memo, alarm history, fieldbus and port
// settings, voltage wave, result histories of both rings, the backup image and the protected
// ranges of BackupException.zls. A simulated unit answers from words the input sets.
//   input: BackupException.zls (piece), reader mask (u32), program/block byte, history count
//          byte, wave channel value (u32, written by mask bit 23), then word writes until the input
//          ends: base byte (an address the link reads), offset word, count word, data piece
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "FuzzSupport.h"
#include "FuzzUnitWords.h"
#include "link/TWinComms.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "sim/UnitSimulator.h"
#include "support/TempHome.h"

namespace {

// A starting point for the words an input plants: a device area letter and a word number within
// it. The input picks an entry by index and adds an offset of up to 4095 words, so an entry needs
// to name only the start of a block for the input to reach further into it.
struct Address {
    char area;
    uint32_t word;
};
// Every address the link's operations name.
const Address kAddresses[] = {
    {'C', 7},      {'C', 9},      {'C', 10},     {'C', 13},     {'C', 17},     {'C', 18},
    {'C', 26},     {'C', 70},     {'C', 114},    {'C', 118},    {'C', 140},    {'C', 166},
    {'C', 214},    {'C', 232},    {'C', 294},    {'C', 296},    {'C', 310},    {'C', 324},
    {'C', 326},    {'C', 336},    {'C', 365},    {'C', 366},    {'C', 372},    {'C', 380},
    {'C', 404},    {'C', 410},    {'C', 417},    {'C', 424},    {'C', 425},    {'C', 462},
    {'C', 466},    {'C', 467},    {'C', 483},    {'C', 484},    {'C', 800},    {'C', 802},
    {'C', 804},    {'C', 1000},   {'C', 1001},   {'C', 1003},   {'C', 1131},   {'C', 1400},
    {'D', 0},      {'D', 1},      {'D', 6},      {'D', 18},     {'D', 130},    {'D', 149},
    {'D', 220},    {'D', 228},    {'D', 8578},   {'D', 8594},   {'D', 8601},   {'D', 8616},
    {'D', 8702},   {'D', 9200},   {'D', 9208},   {'D', 9216},   {'D', 9221},   {'D', 17000},
    {'D', 17003},  {'D', 17010},  {'R', 0},      {'R', 8},      {'R', 10},     {'R', 11},
    {'R', 13},     {'R', 16},     {'R', 18},     {'R', 20},     {'R', 22},     {'R', 24},
    {'R', 28},     {'R', 30},     {'R', 40},     {'R', 50},     {'R', 100},    {'R', 132},
    {'R', 190},    {'R', 200},    {'R', 210},    {'R', 212},    {'R', 218},    {'R', 248},
    {'R', 250},    {'R', 253},    {'R', 400},    {'R', 530},    {'R', 660},    {'R', 680},
    {'R', 685},    {'R', 688},    {'R', 694},    {'R', 700},    {'R', 47000},  {'R', 47068},
    {'R', 47100},  {'R', 47145},  {'R', 47192},  {'R', 47193},  {'R', 47200},  {'R', 47210},
    {'R', 47211},  {'R', 47213},  {'R', 47214},  {'R', 47233},  {'R', 47236},  {'R', 47244},
    {'R', 47246},  {'R', 47251},  {'R', 50000},  {'R', 266000}, {'R', 500000}, {'R', 503000},
    {'R', 503001}, {'R', 503002}, {'R', 503010}, {'R', 503050}, {'R', 503090}, {'R', 503110},
    {'R', 536000}, {'R', 536005},
};

// The simulated unit and the link that talks to it, built once and kept for every input. The
// constructor's order matters: the settings are written, the unit is added and started, and only
// then is the link created and its sockets opened.
struct Rig {
    TempHome home;
    std::unique_ptr<UnitSimulator> sim;
    // Holds no unit until the constructor assigns it one; sim->unit(1) can be asked for only after
    // addUnit(1, 0) has succeeded.
    FuzzUnitWords words{nullptr};
    std::unique_ptr<TWinComms> wc;
    Rig() {
        const std::string lan = uniqueLoopbackBase();
        int ip2 = 0, ip3 = 0;
        std::sscanf(lan.c_str(), "127.%d.%d", &ip2, &ip3);
        std::array<int, 4> ports{};
        const int p = uniquePortBase();
        IniFile ini(home::file("Ostelin.zin"));
        ini.writeString("Communication", "LAN_IPAddress", lan);
        // Four consecutive ports, the same for the simulator and the settings. The keys count from
        // 1: key 1 holds p and key 4 holds p + 3.
        for (int c = 0; c < 4; ++c) {
            ports[size_t(c)] = p + c;
            ini.writeInteger("PortArray", std::to_string(c + 1), p + c);
        }
        ini.writeInteger("TWinComms", "RetryCount", 0);
        ini.writeInteger("TWinComms", "Timeout", 20);
        sim = std::make_unique<UnitSimulator>(
            "127." + std::to_string(ip2) + "." + std::to_string(ip3), ports);
        // Ends the process if the unit cannot be bound. Without it no operation would get an
        // answer, and inputs would run without reaching the code that decodes replies.
        if (!sim->addUnit(1, 0)) {
            std::fprintf(stderr, "unit records fuzz: cannot bind the simulated unit\n");
            std::abort();
        }
        words = FuzzUnitWords(sim->unit(1));
        sim->start();
        wc = std::make_unique<TWinComms>();
        wc->Timing = TOperationTiming{0, 0, 2, 0, 0, 0, 0, 0, 2, 0, 50};
        if (!wc->OpenSockets()) std::abort();
    }
};

}  // namespace

// Takes the choices from the front of the input, fills the unit's words from the rest, then runs
// the chosen operations against unit 1. All words are planted before the first operation, so what
// they read comes from one fixed set. Results are ignored, since a refused reply is as acceptable
// as a decoded one; the run looks for crashes, not for values.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Rig* rig = new Rig;
    // The rig outlives the input, so words planted by the previous one must go first; otherwise a
    // finding might not repeat from its input alone.
    rig->words.clear();

    FuzzInput in(data, size);
    writeFile(rig->home.file("BackupException.zls"), in.piece(2000));
    const uint32_t mask = in.u32();
    const int number = in.byte();
    // Between 1 and 8, so it fits the eight history records passed below: a byte of 7 gives 8, and
    // a byte of 8 gives 1 again.
    const int historyCount = 1 + in.byte() % 8;
    // Taken whether or not bit 23 is set, so the word writes start at the same place in the input
    // for every mask.
    int waveChannels = int(in.u32());
    while (in.left() > 0) {
        // The remainder keeps the index inside the table. It has 122 entries, fewer than the 256
        // values of a byte, so each can be reached; bytes 0, 122 and 244 all pick the first.
        const Address& a = kAddresses[in.byte() % (sizeof kAddresses / sizeof kAddresses[0])];
        // Base R 47210 with an offset word of 4100 gives 47214, as 4100 % 4096 is 4.
        const uint32_t word = a.word + in.word() % 4096;
        // Between 1 and 512 words; an input word of 512 wraps round to a count of 1.
        const int count = 1 + in.word() % 512;
        std::string_view bytes = in.piece(1024);
        rig->words.write(a.area, word, count, bytes);
    }

    TWinComms& wc = *rig->wc;
    // Bits are tested independently, so one input can run several operations, in rising bit order:
    // a mask of 5 runs the program list (bit 0) and the tool (bit 2). Bits 24 to 31 choose
    // nothing.
    auto on = [mask](int bit) { return (mask >> bit) & 1; };
    if (on(0)) {
        ProgramList list;
        wc.ReadProgramList(1, list);
    }
    if (on(1)) {
        static ProgramImage image;
        // Program numbers run from 1 to 31: a byte of 30 gives 31, and 31 gives 1.
        wc.TransferProgram(1, 1 + number % 31, image, 0);
    }
    if (on(2)) {
        ToolRecord tool;
        wc.TransferTool(1, 1 + number % 4, tool, 0);
    }
    if (on(3)) {
        MonitorValueBlock block;
        wc.ReadMonitorValues(1, block);
    }
    if (on(4)) {
        MotorMonitorRecord motor;
        wc.ReadMotorMonitor(1, motor, number & 1);
    }
    if (on(5)) {
        MaintenanceInfoRecord info;
        wc.TransferMaintenanceInfo(1, info, 0);
    }
    if (on(6)) {
        std::string memo;
        wc.TransferMemo(1, memo, 0);
    }
    if (on(7)) {
        static AlarmHistoryRecord alarms;
        wc.TransferAlarmHistory(1, alarms, 0);
    }
    if (on(8)) {
        static VoltageWaveRecord voltage;
        wc.ReadVoltageWave(1, voltage);
    }
    if (on(9)) {
        static ZEVNUME history[8];
        // The count asked for comes from the input, while the 8 matches the size of the array.
        wc.ReadNumericalHistory(1, history, nullptr, historyCount, 8);
    }
    if (on(10)) {
        static ZEVWAVE waves[2];
        const bool selection[2] = {true, true};
        wc.ReadWaveHistory(1, waves, number & 1, selection, nullptr, 2);
    }
    if (on(11)) {
        static BackupImage image;
        // Only the first target is 1; the initializer leaves the other 31 at zero.
        int targets[32] = {1};
        wc.TransferBackup(1, targets, nullptr, 0, image);
    }
    if (on(12)) {
        // Sized for a whole backup image, however few words the ranges in BackupException.zls
        // cover.
        static short buffer[BackupImage::Words];
        wc.TransferBackupExceptions(1, buffer, false);
    }
    if (on(13)) {
        char text[4096];
        unsigned position = 0;
        // One input byte serves twice: a value of 9 asks the serial monitor for 9 % 4 = 1 and the
        // LAN monitor for 9 % 7 = 2. Both calls fill the same text buffer, whose contents are not
        // looked at.
        wc.ReadSerialMonitor(1, number % 4, text, position, number);
        wc.ReadLanMonitor(1, number % 7, text);
    }
    if (on(14)) {
        static AnybusItemsRecord items;
        AnybusMonitorRecord monitor;
        AnybusSettingsBlock settings;
        wc.TransferAnybusItems(1, items, false);
        wc.ReadAnybusMonitor(1, monitor);
        wc.TransferAnybusSettings(1, settings, 0);
    }
    if (on(15)) {
        PortSettingsBlock ports;
        short values[5];
        wc.TransferPortSettings(1, ports, 0);
        wc.TransferOtherSettings(1, values, 0);
    }
    if (on(16)) {
        std::string tool;
        int version = 0;
        wc.ReadConnectedTool(1, tool, version);
        wc.CheckUnitType(0);
        wc.CheckUnitType(1);
        wc.ReadVersionClass(1);
    }
    if (on(17)) {
        ToolProofreadRecord proof;
        AmpCalibrationRecord amp;
        wc.TransferToolProofread(1, proof, 0, number & 1);
        wc.TransferAmpProofreading(1, amp, 0, number % 4);
    }
    if (on(18)) {
        static TorqueAdjustTable table;
        wc.TransferTorqueAdjustTable(1, &table, 0);
    }
    if (on(19)) {
        double clock = 0, date = 0;
        wc.TransferClock(1, clock, 0);
        wc.TransferProgramDate(1, 1 + number % 31, date, 0);
    }
    if (on(20)) {
        short trace[128];
        int rotary[3];
        double volts = 0;
        wc.ReadTrace(1, trace);
        wc.ReadRotarySwitch(1, rotary);
        wc.ReadVoltage(1, volts);
    }
    if (on(21)) {
        WorkSettingRecord work;
        wc.TransferWorkSetting(1, work, false);
    }
    if (on(22)) {
        int value = 0;
        wc.ReadUnitStatus(1, value);
        wc.ReadRunStatus(1, value);
        wc.TransferIndex(1, value, 0);
        int fpga = 0, software = 0;
        wc.ReadVersions(1, fpga, software);
    }
    if (on(23)) {
        // The low byte of the channel value, 0 to 255 even when the value is negative: 0x01020304
        // gives 4. It is taken before the call receives waveChannels itself. This transfer writes
        // to the unit, unlike those above, which pass 0 or false as their direction.
        int second = waveChannels & 0xFF;
        wc.TransferWaveChannels(1, waveChannels, 1, second);
    }
    return 0;
}
