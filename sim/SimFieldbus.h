// Fieldbus and debug-panel behaviours of a simulated unit, attached through its hooks (made by
// SimCommands, reached through SimCommands::fieldbus()):
//   - PROFINET refresh: 1 written to "C000114" goes back to 0 after a few reads (or never, as a
//     scripted fault); "C000800", "C000802" and "C000804" hold the module's own IP address,
//     subnet mask and gateway (two words each, first octet in the high byte);
//   - fieldbus areas "C000026" (input) and "C000070" (output): when changes are switched on,
//     the data words 4 and 8 of both areas take a new value every given number of ticks (our
//     assumption of a module that carries live data);
//   - serial loop test: "C000483" = 1 to 4 starts it (the loop count "C000484" counts up on the
//     ticks, every tenth loop also the error count "C000485"), 21 to 24 stops it; every code
//     written is logged;
//   - ID rotary switches: the second word of "C000018" carries the unit number as two decimal
//     digits (ID SWITCH1 the tens in bits 4-7, ID SWITCH2 the ones in bits 0-3).
// Everything else the debug windows touch (memory control, the LED word) is plain memory.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class SimUnit;

class SimFieldbus {
public:
    explicit SimFieldbus(SimUnit& unit);

    // Reads of "C000114" that still show 1 after a refresh request (default 2).
    void setRefreshReads(int reads);
    // The module never finishes a refresh.
    void setRefreshSilent(bool silent);
    int refreshRequests() const;
    // Module addresses (octets in written order) into C000800 to C000805.
    void setModuleAddresses(const uint8_t ip[4], const uint8_t mask[4], const uint8_t gateway[4]);
    // Ticks between data-part changes; 0 (the default) switches them off.
    void setAreaChanges(int ticks);
    // Ticks per loop of the serial loop test (default 20, about 100 ms).
    void setCommLoopTicks(int ticks);
    // Codes written to "C000483", oldest first.
    std::vector<uint16_t> commCodes() const;

private:
    struct State;
    std::shared_ptr<State> state_;
    SimUnit& unit_;
};
