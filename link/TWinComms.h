// The controller command layer: the only road from the program to the controller units.
//
// Owns the four channel sockets, maps every unit to its channel (data store's communication
// table), keeps the GUI thread and the four receive threads apart, reads its settings from
// Ostelin.zin in the home folder, keeps the wave-select list and offers the two word-block
// primitives ReadWords / WriteWords with the value codecs that every typed operation uses.
//
// Sharing with the receive threads. Per channel c:
//   RequestFlag[c]  non-zero while a GUI transfer wants or uses the channel; a receive thread
//                   starts no poll while it is up;
//   BusyFlag[c]     1 while the channel's receive thread runs a poll (written by that thread);
//   ChannelMutex(c) held around every exchange on Channel(c): each GUI transfer and each poll.
// A receive thread polls as:  if (RequestFlag[c] == 0) { std::lock_guard l(ChannelMutex(c));
// BusyFlag[c] = 1; ...; BusyFlag[c] = 0; }. A GUI transfer raises its request flag, waits at
// most 3000 ms for the busy flag to drop and then takes the lock, so it never interleaves with
// a poll that is still running.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "link/TWinSocket.h"

// One line of the wave-select file: an item that a wave channel can show.
struct WaveSelectEntry {
    int Number = 0;       // item number (16 bits)
    int FactorIndex = 0;  // how channels 3 and 4 of a wave are scaled
    std::string Name;
};

// ---- BEGIN types: rings and records (collect) ----
#include "link/ControllerDate.h"
#include "link/UnitStatus.h"
#include "link/ZEVNUME.h"
#include "link/ZEVWAVE.h"
// ---- END types: rings and records ----

// ---- BEGIN types: run operations (collect) ----
// ---- END types: run operations ----

// ---- BEGIN types: programs and tools (ops) ----
#include "link/LinkUi.h"
#include "link/MotorParameterBlock.h"
#include "link/ProgramImage.h"
#include "link/ProgramList.h"
#include "link/ToolProofreadRecord.h"
#include "link/ToolRecord.h"
#include "link/TorqueAdjustTable.h"

// Waits of the typed operations, in ms. The defaults are the controller's; tests against a
// prompt simulated unit may shorten them.
struct TOperationTiming {
    int CommandFirstWait = 400;  // after a code was written to the command register
    int CommandPoll = 100;       // between reads of the command register
    int CommandPolls = 60;       // reads of the command register at most
    int CheckCommandWait = 200;  // before the single read after code 15
    int MailboxWait = 30;        // before the status read of the page mailbox
    int AmpLatchWait = 10;       // after latching the amplifier monitor block
    int PortApplyWait = 5;       // after applying one serial port
    int AnybusPoll = 100;        // between reads of the fieldbus handshake word
    int AnybusPolls = 30;
    int VoltageWavePoll = 100;  // between reads of the voltage-wave start word
    int VoltageWaveLimit = 61000;
};
// ---- END types: programs and tools ----

// ---- BEGIN types: maintenance (ops) ----
#include "link/AlarmHistoryRecord.h"
#include "link/AmpCalibrationRecord.h"
#include "link/AnybusItemsRecord.h"
#include "link/AnybusMonitorRecord.h"
#include "link/AnybusSettingsBlock.h"
#include "link/BackupImage.h"
#include "link/MaintenanceInfoRecord.h"
#include "link/PortSettingsBlock.h"
#include "link/WorkSettingRecord.h"
// ---- END types: maintenance ----

// ---- BEGIN types: monitors (ops) ----
#include "link/MonitorValueBlock.h"
#include "link/MotorMonitorRecord.h"
#include "link/VoltageWaveRecord.h"
// ---- END types: monitors ----

// ---- BEGIN types: history readers (ops) ----
#include "link/ZEVNUME.h"
#include "link/ZEVWAVE.h"
// ---- END types: history readers ----

class TWinComms {
public:
    static constexpr int kChannels = 4;
    static constexpr int kUnits = 32;
    static constexpr int kAllUnits = 255;
    static constexpr int kDefaultPorts[kChannels] = {5000, 5001, 5002, 5003};
    static constexpr int kDefaultThirdOctet = 35;
    static constexpr int kChannelWaitMs = 3000;

    // Reads [PortArray] and [TWinComms] of Ostelin.zin (writing the [TWinComms] keys back),
    // creates the four closed channels and fills the wave-select list.
    TWinComms();
    ~TWinComms();
    TWinComms(const TWinComms&) = delete;
    TWinComms& operator=(const TWinComms&) = delete;

    // Binds the socket of every channel that at least one of the 32 units uses to the
    // channel's port, and gives every channel the units' network (LAN_IPAddress). False when
    // any bind failed (the other channels are still opened). Channels without units stay closed.
    bool OpenSockets();
    void CloseSockets();
    // Binds one channel's socket to its port (on 127.0.0.1 when the units are on loopback);
    // false when the bind fails or the units' network would include 127.0.0.1.
    bool OpenChannel(int channel);
    // The local address the channel sockets bind: "" (every address) for real units; for units
    // on 127/8 "127.0.0.1". False when the units' addresses (ip1.ip2.octet3.1..32) would
    // include 127.0.0.1 itself. The second form reads LAN_IPAddress and the group index.
    static bool LocalBindAddress(int ip1, int ip2, int octet3, std::string& out);
    static bool LocalBindAddress(std::string& out);

    // Word-block primitives (units 1..32, or 255 = all units: write only, broadcast on
    // channel 0, no answer). Block n (1-based) of count words starts count x (n - 1) words
    // after the address text ("R047210"). True when every frame was done.
    bool WriteWords(int unit, int block, const short* data, const char* address, int count);
    bool ReadWords(int unit, int block, short* buffer, const char* address, int count);

    // The unit's channel (0 for unit 255) and, through group when not null, the group index.
    // -1 for a unit other than 1..32 and 255, or a table entry naming no channel 0..3.
    int ChannelOfUnit(int unit, int* group) const;
    // Waits until the channel's busy flag is 0, at most 3000 ms; true when it was seen 0. With
    // keepAlive the window thread's events are processed every 5 ms meanwhile.
    bool WaitChannelFree(int channel, TLinkUi* keepAlive = nullptr);

    // [Communication] LAN_IPAddress ("ip1.ip2.ip3.fourth"; default 192.168.35.*): the fourth
    // part is 999 when it begins with "*". False when the text is not four dotted parts with
    // octets 0..255; the outputs are then those of the default network.
    static bool ReadLanAddress(int& ip1, int& ip2, int& ip3, int* fourth);
    // The same for a given text; false (outputs set as far as read) when it is malformed.
    static bool ParseLanAddress(const std::string& text, int& ip1, int& ip2, int& ip3, int* fourth);
    // The IPv4 address frames to the unit (1..32) go to: ip1.ip2.(ip3 + group index).unit of
    // LAN_IPAddress and the data store's group index. False when there is none.
    static bool UnitAddressText(int unit, std::string& out);
    static bool UnitAddressText(int unit, int group, std::string& out);

    // false: reads [PortArray] "1".."4" into the current ports; true: writes them.
    void LoadSavePortArray(bool save);
    int Port(int channel) const;
    void SetPort(int channel, int port);

    // The first wave-select entry with that item number; false when there is none.
    bool FindWaveSelect(int number, int* factorIndex, std::string* name) const;
    // Reads the wave-select file again (WaveSelect.zls in debug mode, else WaveSelect_s.zls).
    void LoadWaveSelect();

    // Channel access for the receive threads. Hold ChannelMutex(c) around any use of Channel(c).
    TWinSocket* Channel(int channel);
    std::mutex& ChannelMutex(int channel);
    // Gives the channel the units' network from LAN_IPAddress and the data store's group index.
    void PrepareChannelAddress(int channel);
    // The result code of the last transfer made through ReadWords / WriteWords on a channel.
    int LastCode(int channel) const;

    // Value codecs. dir 0: controller words to value; 1: value to controller words; any other
    // does nothing. Each returns the position of the word after the ones it covers.
    static short* ConvertWord(short* value, short* words, int dir);
    static short* ConvertScaled(float* value, short* words, int divisor, int dir);
    static short* ConvertQ16(float* value, short* words, int dir);
    static short* ConvertFloatBits(float* value, short* words, int dir);
    static short* ConvertText(char* bytes, short* words, int count, int dir);
    // Swaps the two bytes of every byte pair in the first length bytes.
    static void SwapBytes(char* text, int length);

    std::atomic<int> RequestFlag[kChannels];
    std::atomic<int> BusyFlag[kChannels];

    int RetryCount = 3;
    int Timeout = 50;
    // Ring sizes by ring layout (0, 1): numerical and wave rings.
    static constexpr int kMaxRingSize = 65535;  // larger sizes in Ostelin.zin give the default
    int ZEVNumeCount[2] = {2700, 4000};
    int ZEVWaveCount[2] = {25, 25};
    // Counters of the tool-microcontroller tunnel.
    int ToolMcuCounter[6] = {};
    // Controller class per unit (index unit - 1), 0 = not known yet.
    int ControllerClass[kUnits] = {};
    std::vector<WaveSelectEntry> WaveSelect;
    // Settings of Ostelin.zin read at construction (and [PortArray] whenever loaded) that were
    // malformed or out of range, each naming file, section, key, value and the default used.
    std::vector<std::string> SettingProblems;
    // Adds a problem to SettingProblems unless it is there already.
    void noteProblem(const std::string& problem);

    // ---- BEGIN rings and records (TWinCommsRings.cpp, TWinCommsRecords.cpp; collect) ----
    // Ring layout of each enabled unit (unit 0: units 1..32) from its software version
    // "R000010": layout 0 when (version mod 10000) / 100 is 2, else 1. A failed read leaves the
    // unit's layout as it was.
    void CheckRingLayout(int unit);
    // Moves the read indices of each enabled unit (unit 0: units 1..32) next to the write
    // indices, so that only the newest entry of each ring waits (also a read index outside its
    // ring). False when any read or write failed or a unit gave a write index outside its ring
    // (the other units are still done).
    //
    // A unit for which resume(unit) is true (the program was collecting from it when it was
    // interrupted) keeps its read indices where they are, as long as they lie inside their
    // rings: collection goes on with the first result it has not taken yet. passed (when
    // given) gets, per unit whose entries were passed over, the number of numerical entries
    // passed over (-1: unknown, its read index lay outside the ring).
    bool SyncRingIndices(int unit, const std::function<bool(int unit)>& resume = {},
                         std::vector<std::pair<int, int>>* passed = nullptr);
    // History decoders: a raw layout-0 numerical record (80 words) or layout-1 record (54
    // words); false (out cleared) when the unit is not 1..32 or the program not 1..31.
    bool DecodeNumerical(ZEVNUME* out, const short* raw) const;
    bool DecodeNumerical54(ZEVNUME* out, const short* raw) const;
    // A raw layout-0 (8140 words) or layout-1 (8130 words) wave record; channels 3 and 4 are
    // scaled by their wave-select items (left at 0 when the item is not in the list).
    bool DecodeWave(ZEVWAVE* out, const short* raw) const;
    bool DecodeWave54(ZEVWAVE* out, const short* raw) const;
    // ---- END rings and records ----

    // ---- BEGIN run operations (TWinCommsRun.cpp; collect) ----
    // Clock ("C000013" read; "C000010" written, then 1 to the latch "C000009"). dir 0 read, 1
    // write. A read of a clock that is no valid date still succeeds with 2000-01-01 00:00:00.
    bool TransferClock(int unit, double& value, int dir);
    // Input ("C000118") and output ("C000166") bits, 32 each, high word first. kind 0 both
    // (inputs to bits[0], outputs to bits[1]), 1 inputs, 2 outputs (to bits[0]).
    bool TransferIoBits(int unit, int bits[2], int dir, int kind);
    // PC I/O mode "D000000".
    bool TransferPcIoMode(int unit, int& mode, int dir);
    // Status kind from the 12 words at "D000001" (value = D000010): 3 read failed,
    // (error << 16) + 2 alarm, 1 running, 5 battery, 0 standby, 4 otherwise.
    int ReadUnitStatus(int unit, int& value);
    // 3 read failed, (error << 16) + 2 alarm, 1 running, else 0 with judgement = D000008.
    int ReadRunStatus(int unit, int& judgement);
    // 2 no answer, 1 running, else 0.
    int CheckUnitBusy(int unit);
    // Starts program 1..31 on one unit through the PC-operated inputs; 0 done, 2 failed.
    int StartProgram(int unit, int program);
    int EmergencyStop(int unit);
    // Starts the units whose programs[unit - 1] is not 0 with one broadcast run block. False
    // when a broadcast could not be sent, and with wait when none of them reports running.
    bool StartPrograms(const int programs[32], bool wait);
    // Emergency stop of the units whose selected[unit - 1] is not 0, by broadcast; false when
    // a broadcast could not be sent.
    bool StopPrograms(const int selected[32]);
    // Reset code ("C000017": 1 battery, 2 error) to all units by broadcast, three times; true
    // when every one was sent.
    bool ResetErrors(int unit, int code);
    // Reset code to one unit, or (255) to every enabled unit one after the other.
    bool WriteResetCommand(int unit, int code);
    // The controller's date format "R000008" (0 yymmdd, 1 ddmmyy, 2 mmddyy).
    bool TransferDateFormat(int unit, int& format, int dir);
    // Sensor command "D000006": kind 1 CAL, 2 release, 0 CAL then release, 3 ZERO.
    bool WriteSensorCommand(int unit, int kind);
    // Software version "R000010" and FPGA version "C000007".
    bool ReadVersions(int unit, int& fpgaVersion, int& softwareVersion);
    // ---- END run operations ----

    // ---- BEGIN programs and tools (TWinCommsPrograms.cpp; ops) ----
    // Programs 1..31 of a unit. Results of TransferProgram: 0 done, 1 no such program
    // (receive), 2 no answer, 3 the unit's software is too old for the program (nothing sent).
    // A transmit clears the program's "exists" flag first and sets it last: after result 2 the
    // program reads as absent (or, when the unit heard nothing, as it was), never half new.
    bool ReadProgramList(int unit, ProgramList& list);
    bool TransferProgramDate(int unit, int program, double& date, int dir);
    int TransferProgram(int unit, int program, ProgramImage& image, int kind);
    // dir 0: words to image, 1: image to words (the first 2904 bytes; words may alias image).
    static void ConvertProgramImage(ProgramImage& image, short* words, int dir);
    bool ClearPrograms(int unit);
    // Tool record: 0 stored, 1 no tool (receive), 2 no answer or command time-out, 3 another
    // command code answered, 4 stored with a changed tool type or word 12, 5 stored with a
    // changed tool type while the torque-adjust table is in use (also when word 12 changed).
    int TransferTool(int unit, int block, ToolRecord& record, int dir);
    // dir 0: 160 words (140 from "R000200", 20 from "R000660") to record; 1: record to words.
    static void ConvertToolRecord(ToolRecord& record, short* words, int dir);
    int CompareToolType(int unit, int block, const char name[16]);  // 0 same, 1 other, 2 none
    // The command register "C000324": 0 done, 1 no answer or time-out, 2 another code shown.
    int SendCommand(int unit, short code);
    bool WriteMotorParameters(int unit, const MotorParameterBlock& block);
    bool SwitchCalSignal(int unit, const int& on, int dir);
    bool TransferToolProofread(int unit, ToolProofreadRecord& record, int mode, bool keepScale);
    bool TransferToolCalWords(int unit, short values[4], int dir);
    bool WriteToolSwitch(int unit, int value, bool switchMode);
    // kind 0 receive, 1 transmit, 2 clear (table may be null for a clear).
    bool TransferTorqueAdjustTable(int unit, TorqueAdjustTable* table, int kind);
    bool SetToolLinkFlag(int unit, short value);
    bool SetToolLinkMode(int unit, short value);
    bool ExchangeToolMcuFrame(int unit, const char request[12], short option, short reply[6]);
    // Indexes into ToolMcuCounter.
    enum {
        McuRequests,
        McuWriteErrors,
        McuReplyReadErrors,
        McuMismatches,
        McuLateSuccess,
        McuNotReady
    };
    TOperationTiming Timing;
    // ---- END programs and tools ----

    // ---- BEGIN maintenance (TWinCommsMaintenance.cpp; ops) ----
    // Backup: mode 0 receives one unit's image, 1 restores it to every unit whose targets
    // entry is not 0. 0 done, 1 cancelled, 2 a transfer failed. owner: the calling window.
    // restored (mode 1, when given): how many target units were restored whole.
    int TransferBackup(int unit, const int targets[32], void* owner, int mode, BackupImage& image,
                       int* restored = nullptr);
    // The ranges of BackupException.zls: save (restore false) clears buffer (64576 words)
    // and reads them; restore writes them back.
    bool TransferBackupExceptions(int unit, short* buffer, bool restore);
    bool TransferMaintenanceInfo(int unit, MaintenanceInfoRecord& record, int dir);
    // One 16-byte page through the mailbox "C000214" (dir 0 read, 1 write).
    bool TransferMailbox(int unit, int page, unsigned char data[16], int dir);
    bool TransferMailboxRaw(int unit, int page, unsigned char data[16], int dir);
    bool TransferMemo(int unit, std::string& text, int dir);
    bool TransferAmpProofreading(int unit, AmpCalibrationRecord& record, int mode, int b);
    int ReadVersionClass(int unit);  // 0 no answer, 1 or 2
    bool CheckUnitType(int unit);    // unit 0 clears the class cache
    bool ReadConnectedTool(int unit, std::string& toolType, int& softwareVersion);
    bool TransferAnybusSettings(int unit, AnybusSettingsBlock& block, int dir);
    int TransferAnybusItems(int unit, AnybusItemsRecord& record, bool transmit);
    bool ReadAnybusMonitor(int unit, AnybusMonitorRecord& record);
    bool TransferPortSettings(int unit, PortSettingsBlock& block, int dir);
    bool TransferOtherSettings(int unit, short values[5], int dir);
    bool TransferIndex(int unit, int& index, int dir);
    bool TransferAlarmHistory(int unit, AlarmHistoryRecord& record, int dir);
    // True when every enabled unit answered. written/toWrite (dir 1, when given): how many
    // enabled units took their flags, of how many.
    bool TransferCollectFlags(int flags[32], int dir, void* window, int* written = nullptr,
                              int* toWrite = nullptr);
    bool TransferWorkSetting(int unit, WorkSettingRecord& record, bool transmit);
    // ---- END maintenance ----

    // ---- BEGIN monitors (TWinCommsMonitor.cpp; ops) ----
    int ReadVoltageWave(int unit, VoltageWaveRecord& record);  // 0, 1 failed, 2 too many, 3 none
    int StartVoltageWave(int unit);  // 0 done, 1 a transfer failed, 2 the unit did not finish
    bool TransferVoltageWaveSetting(int unit, int& value, int dir);
    // dir 1 refuses exp1 outside kMinWaveChannels1 to kMaxWaveChannels1 (false, nothing written).
    bool TransferWaveChannels(int unit, int& exp1, int dir, int& exp2);
    static constexpr int kMinWaveChannels1 = -8388608, kMaxWaveChannels1 = 8388607;
    bool TransferWaveParameters(int unit, short words[4], int dir);
    bool ReadMonitorValues(int unit, MonitorValueBlock& block);
    bool ReadMotorMonitor(int unit, MotorMonitorRecord& record, bool toolRead);
    // value points at two words (kind 2 fills both).
    bool TransferCommTest(int unit, short* value, int kind);
    bool ReadRotarySwitch(int unit, int out[3]);
    bool ReadTrace(int unit, short block[128]);
    bool TransferLedTest(int unit, int& value, int kind);
    bool ReadVoltage(int unit, double& volts);
    // Line monitors; text must hold the ring (256 or 16384 bytes) and a NUL.
    int ReadSerialMonitor(int unit, int mode, char* text, unsigned& position, int from);
    int ReadLanMonitor(int unit, int mode, char* text);
    unsigned LanMonitorPosition = 0;  // the program-wide read position of the LAN ring
    // ---- END monitors ----

    // ---- BEGIN history readers (TWinCommsHistory.cpp; ops) ----
    // Results still held in a unit's rings. capacity: records out can hold; nothing is
    // written past it. See the .cpp for the results.
    int ReadNumericalHistory(int unit, ZEVNUME* out, void* owner, int count, int capacity);
    // The same read handing each decoded entry (ring index, record) to sink instead of out,
    // so that a caller keeps only what it needs (no record per ring entry up front).
    bool ReadWaveHistory(int unit, int ring, const bool* selection, void* owner, int capacity,
                         const std::function<void(int, const ZEVWAVE&)>& sink);
    bool ReadWaveHistory(int unit, ZEVWAVE* out, int ring, const bool* selection, void* owner,
                         int capacity);
    int ReadRevivalWaves(int unit, ZEVWAVE* out, int n);
    // ---- END history readers ----

private:
    template <typename Exchange>
    bool Transfer(int unit, Exchange exchange);
    template <typename Exchange>
    int Broadcast(Exchange exchange, bool loopbackOk, const std::string& local);

    TWinSocket* channels_[kChannels] = {};
    std::mutex channelMutex_[kChannels];
    std::atomic<int> lastCode_[kChannels];
    int ports_[kChannels] = {5000, 5001, 5002, 5003};
};

extern TWinComms* WinComms;
