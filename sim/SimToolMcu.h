// A tool's own microcontroller behind a simulated unit's tool-microcontroller tunnel (a
// SimCommands responder). It keeps the items A to K as the texts the tool holds and answers
//   'G' item      with the item's text,       'D' item data  by storing the data,
//   'E'           (store) by counting it,     'H' C / D      by switching its CAL signal,
//   'A'           with its A/D value as three nibble characters,
// every reply with a correct checksum, and only while the unit is in the tool-link mode
// (C000425 = 2 and D008616 = 1); otherwise, and for an unknown item, it stays silent.
// Scripted items stay silent or answer with a wrong checksum.
//
// Live values (our assumption of how a unit shows them): the tool's raw A/D value is
// 2048 + the signal, the signal swinging around its base with the ticks when a swing is set;
// the unit shows the signal corrected by its zero offset in C000462 (signal - C000466) and the
// torque signal / 2048 x full scale ("R000200", x100) as its current torque in C000336.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class SimCommands;
class SimUnit;

class SimToolMcu {
public:
    struct Request {
        std::string frame;  // the request characters, LF included
        int mode = 0;       // the mode word "C000424" it came with
    };

    // Attaches to the unit and replaces the tunnel's responder of commands.
    SimToolMcu(SimUnit& unit, SimCommands& commands);

    // Item texts as the tool keeps them (D and E: three nibble characters).
    void setItem(char item, const std::string& text);
    std::string item(char item) const;
    void setSilentItem(char item, bool silent);
    void setBadChecksumItem(char item, bool bad);
    // The A/D signal (raw value - 2048) and how far it swings with the ticks (0: steady).
    void setSignal(int signal, int swing = 0);

    bool calOn() const;
    int stores() const;
    std::vector<Request> requests() const;
    void clearRequests();

    // "@" + command + item + data + checksum + LF.
    static std::string Frame(const std::string& body);

private:
    struct State;
    std::shared_ptr<State> state_;
};
