// Controller behaviours a simulated unit needs for the typed controller operations, attached to
// a SimUnit through its hooks:
//   - command register "C000324": a code written there is logged and set back to 0 (at once,
//     or after a number of reads); it can be made to hang (keep the code) or fail (show
//     another code);
//   - page mailbox "C000214": request 1 reads, 2 writes a 16-byte page of the unit's page
//     store into/from words C000216..223, then word 0 goes back to 0 (or stays, when failing);
//     page 3 (the unit's network settings) starts with the unit's own address parts 1..3,
//     master 1 and the ports 5000..5003 (or those given to setNetworkPorts) and keeps what is
//     written; the unit keeps serving at its address (our choice: a real unit takes new
//     settings only after it is switched off and on);
//   - tool-microcontroller tunnel: a 15-word request at "C000410" is answered in the 8-word
//     block "C000417" (word 7 = "C000424" is 0 when ready); replies can be scripted to be not
//     ready or out of step for some reads, or left unanswered by the responder; 2 written to
//     "C000424" is counted as a resync;
//   - serial ports: every channel number written to "D000149" (which applies that channel's
//     settings) is logged;
//   - voltage wave: 1 written to "D008594" finishes after a number of ticks (the word goes
//     back to 0) and leaves the stored recording at "R536000"; it can be made to hang. From
//     the start the unit holds a default recording (flat, then a capacitor discharge).
// Everything else the operations touch (programs, tools, rings, settings) is plain memory.
// The object may be destroyed before the unit: the hooks keep their own state.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "sim/SimUnit.h"

class SimCommands {
public:
    enum class CommandMode { Prompt, Hang, Fail };
    // Builds the 12 reply bytes of the tool microcontroller from the 12 request bytes. A reply
    // whose first two bytes are 0 is no reply: the block stays not ready until the next request.
    using McuResponder = std::function<void(const uint8_t request[12], uint8_t reply[12])>;

    explicit SimCommands(SimUnit& unit);

    // Command register.
    void setCommandMode(CommandMode mode, uint16_t failCode = 99);
    void setCommandBusyReads(int reads);     // the code stays for this many reads, then 0
    std::vector<uint16_t> commands() const;  // codes written, oldest first
    void clearCommands();

    // Page mailbox.
    void setPage(int page, const uint8_t data[16]);
    std::array<uint8_t, 16> page(int page) const;
    void setMailboxFail(bool fail);
    // The ports page 3 shows (the address parts stay as they are).
    void setNetworkPorts(const std::array<int, 4>& ports);
    int mailboxRequests() const;

    // Tool-microcontroller tunnel.
    void setMcuResponder(McuResponder responder);  // default: echo the request
    void setMcuNotReadyReads(int reads);
    void setMcuMismatchReads(int reads);
    int mcuRequests() const;
    int mcuResyncs() const;

    // Channel numbers written to "D000149", oldest first.
    std::vector<uint16_t> portApplies() const;

    // Voltage wave.
    void setVoltageWave(const std::vector<uint16_t>& header8, const std::vector<int32_t>& q16);
    void setVoltageWaveTicks(int ticks);  // ticks until a started recording ends (< 0: never)

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Memory helpers for tests and tools: texts stored with the first character of each pair in
// the word's high byte, as the unit keeps them.
void SimPutSwappedText(SimUnit& unit, char area, uint32_t word, const uint8_t* bytes, int count);
