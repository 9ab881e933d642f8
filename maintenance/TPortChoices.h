// The choices of the port settings window, without any window: the device lists of the three
// serial channels with their codes, the baud rates offered, the devices that fix the rate, and
// the way a unit's PortSettings block maps to those choices and back.
//
// Channel numbers are those of the block: 1 RS-232C CH1, 2 RS-485, 3 RS-232C CH2.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link/PortSettingsBlock.h"

struct PortDevice {
    const char* Name;
    int32_t Code;
};

// One channel as the window shows it: indexes into the lists, -1 for no choice. A rate the
// unit holds that the list does not offer is shown as one more item after the list (Baud =
// TPortChoices::OtherBaud()), whose rate is Rate.
struct PortChannelChoice {
    int Baud = -1;
    int Device = -1;
    int32_t Rate = 0;
};

// The whole window: three channels (index n - 1) and the two printer triggers.
struct PortChoices {
    PortChannelChoice Channel[3];
    int Trigger[2] = {-1, -1};
};

class TPortChoices {
public:
    static constexpr int kChannels = 3;
    static constexpr int kTriggers = 3;  // "RS out trg", "Program end", "Communication"

    // The baud rates offered ("19200", "38400", "76800").
    static const std::vector<int>& BaudRates();
    // The devices of channel n (1..3; the RS-485 list for 2), in list order.
    static const std::vector<PortDevice>& Devices(int channel);
    // The rate a device fixes (19200 "LED DISPLAY", 38400 "Analog Out"), 0 for none.
    static int FixedBaud(int32_t code);
    // Index of a rate / of a device code in channel n's list; -1 when not offered.
    static int BaudIndex(int32_t baud);
    static int DeviceIndex(int channel, int32_t code);

    // The channel's baud rate (host order) and device code (high word first) in a block.
    static int32_t BaudOf(const PortSettingsBlock& block, int channel);
    static int32_t DeviceOf(const PortSettingsBlock& block, int channel);

    // The index of the item after the offered rates that shows a rate the unit holds.
    static int OtherBaud();
    // The choices a received block shows: a positive baud rate outside the list is kept as the
    // other rate (so that it is shown and sent back unchanged); devices outside the lists give
    // no choice; a trigger word outside 0..2 gives none.
    static PortChoices FromBlock(const PortSettingsBlock& block);
    // True when every baud, device and trigger has a choice.
    static bool Complete(const PortChoices& choices);
    // The block a transmit sends: false (out untouched) unless Complete. keep687 goes to word
    // 14 (R000687, which the window does not show); word 15 is read only and sent as 0.
    static bool ToBlock(const PortChoices& choices, uint16_t keep687, PortSettingsBlock& out);
};
