// The unit's own network settings: page 3 of the controller's page mailbox (16 bytes, eight
// words; byte 2k is the low byte of word k).
//   word 0   low byte address part 1, high byte address part 2
//   word 1   low byte address part 3 (high byte kept as read)
//   word 2   low byte master number 1..16 (high byte kept as read)
//   words 3..6  the unit's ports No.1..No.4, each with its two bytes swapped
//   word 7   kept as read
#pragma once

#include <cstdint>

class TWinComms;

struct UnitIpItem {
    static constexpr int Page = 3;

    int Address[3] = {};   // parts 1..3 of the unit's address
    int Master = 1;        // master number 1..16
    int Ports[4] = {};     // the unit's ports No.1..No.4
    uint8_t Raw[16] = {};  // the page as read: the bytes no field covers go back unchanged

    static UnitIpItem FromPage(const uint8_t page[16]);
    // The page to write: the read page with the fields replaced.
    void ToPage(uint8_t page[16]) const;

    // Address parts 1..254 and master 1..16.
    bool AddressValid() const;
    // Ports 1..65535.
    bool PortsValid() const;

    // Reads or writes the page of a unit (1..32) through the page mailbox.
    bool Receive(TWinComms& comms, int unit);
    bool Transmit(TWinComms& comms, int unit) const;
};
