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
// ---- END types: programs and tools ----

// ---- BEGIN types: maintenance (ops) ----
// ---- END types: maintenance ----

// ---- BEGIN types: monitors (ops) ----
// ---- END types: monitors ----

// ---- BEGIN types: history readers (ops) ----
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

    // Word-block primitives (units 1..32, or 255 = all units: write only, broadcast on
    // channel 0, no answer). Block n (1-based) of count words starts count x (n - 1) words
    // after the address text ("R047210"). True when every frame was done.
    bool WriteWords(int unit, int block, const short* data, const char* address, int count);
    bool ReadWords(int unit, int block, short* buffer, const char* address, int count);

    // The unit's channel (0 for unit 255) and, through group when not null, the group index.
    // -1 for a unit other than 1..32 and 255, or a table entry naming no channel 0..3.
    int ChannelOfUnit(int unit, int* group) const;
    // Waits until the channel's busy flag is 0, at most 3000 ms; true when it was seen 0.
    bool WaitChannelFree(int channel);

    // [Communication] LAN_IPAddress ("ip1.ip2.ip3.fourth"; default 192.168.35.*): the fourth
    // part is 999 when it begins with "*". False (outputs still set as far as read) when the
    // text is not four dotted parts with octets 0..255.
    static bool ReadLanAddress(int& ip1, int& ip2, int& ip3, int* fourth);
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
    int ZEVNumeCount[2] = {2700, 4000};
    int ZEVWaveCount[2] = {25, 25};
    // Counters of the tool-microcontroller tunnel.
    int ToolMcuCounter[6] = {};
    // Controller class per unit (index unit - 1), 0 = not known yet.
    int ControllerClass[kUnits] = {};
    std::vector<WaveSelectEntry> WaveSelect;

    // ---- BEGIN rings and records (TWinCommsRings.cpp, TWinCommsRecords.cpp; collect) ----
    // Ring layout of each enabled unit (unit 0: units 1..32) from its software version
    // "R000010": layout 0 when (version mod 10000) / 100 is 2, else 1. A failed read leaves the
    // unit's layout as it was.
    void CheckRingLayout(int unit);
    // Moves the read indices of each enabled unit (unit 0: units 1..32) next to the write
    // indices, so that only the newest entry of each ring waits. False when any read or write
    // failed or a unit gave indices outside its rings (the other units are still done).
    bool SyncRingIndices(int unit);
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
    // Starts the units whose programs[unit - 1] is not 0 with one broadcast run block; with
    // wait, false when none of them reports running.
    bool StartPrograms(const int programs[32], bool wait);
    // Emergency stop of the units whose selected[unit - 1] is not 0, by broadcast.
    bool StopPrograms(const int selected[32]);
    // Reset code ("C000017": 1 battery, 2 error) to all units by broadcast, three times.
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
    // ---- END programs and tools ----

    // ---- BEGIN maintenance (TWinCommsMaintenance.cpp; ops) ----
    // ---- END maintenance ----

    // ---- BEGIN monitors (TWinCommsMonitor.cpp; ops) ----
    // ---- END monitors ----

    // ---- BEGIN history readers (TWinCommsHistory.cpp; ops) ----
    // ---- END history readers ----

private:
    template <typename Exchange>
    bool Transfer(int unit, Exchange exchange);

    TWinSocket* channels_[kChannels] = {};
    std::mutex channelMutex_[kChannels];
    std::atomic<int> lastCode_[kChannels];
    int ports_[kChannels] = {5000, 5001, 5002, 5003};
};

extern TWinComms* WinComms;
