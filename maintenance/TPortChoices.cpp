/*
 * Translates a port settings block into list indexes for three channels and two triggers, and
 * builds a block from them again. Both directions use the same lists and layout: four words per
 * channel, the last two holding the device code, then the triggers from word 12. FromBlock leaves
 * -1 for a value it cannot place, and ToBlock indexes the lists only after Complete has ruled such
 * values out.
 */
#include "maintenance/TPortChoices.h"

namespace {

const std::vector<PortDevice> kRs232c = {{"PC App", 0},
                                         {"Printer", 0x20005},
                                         {"LED DISPLAY", 0x2000B},
                                         {"PC App(ASCII)", 0x10007},
                                         {"Analog Out", 0x20007}};
const std::vector<PortDevice> kRs485 = {
    {"PC App", 0}, {"ZEV", 0x20001}, {"PC App(ASCII)", 0x10007}};

bool ValidChannel(int n) {
    return n >= 1 && n <= TPortChoices::kChannels;
}

}  // namespace

const std::vector<int>& TPortChoices::BaudRates() {
    static const std::vector<int> rates = {19200, 38400, 76800};
    return rates;
}

const std::vector<PortDevice>& TPortChoices::Devices(int channel) {
    return channel == 2 ? kRs485 : kRs232c;
}

int TPortChoices::FixedBaud(int32_t code) {
    if (code == 0x2000B) return 19200;
    if (code == 0x20007) return 38400;
    return 0;
}

int TPortChoices::BaudIndex(int32_t baud) {
    const auto& r = BaudRates();
    for (size_t i = 0; i < r.size(); ++i)
        if (r[i] == baud) return int(i);
    return -1;
}

int TPortChoices::DeviceIndex(int channel, int32_t code) {
    // Devices gives the RS-232C list for any channel but 2, so a wrong channel has to be stopped
    // here.
    if (!ValidChannel(channel)) return -1;
    const auto& d = Devices(channel);
    for (size_t i = 0; i < d.size(); ++i)
        if (d[i].Code == code) return int(i);
    return -1;
}

int32_t TPortChoices::BaudOf(const PortSettingsBlock& block, int channel) {
    return ValidChannel(channel) ? block.portValue(channel - 1) : 0;
}

int32_t TPortChoices::DeviceOf(const PortSettingsBlock& block, int channel) {
    if (!ValidChannel(channel)) return 0;
    const int w = 4 * (channel - 1);
    // Words 0x0002 and 0x000B give 0x2000B. Shifting as uint32_t avoids signed overflow for a high
    // word of 0x8000 or more.
    return int32_t((uint32_t(block.words[w + 2]) << 16) | uint32_t(block.words[w + 3]));
}

int TPortChoices::OtherBaud() {
    return int(BaudRates().size());
}

PortChoices TPortChoices::FromBlock(const PortSettingsBlock& block) {
    PortChoices c;
    for (int n = 1; n <= kChannels; ++n) {
        const int32_t rate = BaudOf(block, n);
        c.Channel[n - 1].Baud = BaudIndex(rate);
        // A rate of 9600 is not offered, so it becomes Baud 3 with Rate 9600; zero or a negative
        // rate stays at -1.
        if (c.Channel[n - 1].Baud < 0 && rate > 0) {
            c.Channel[n - 1].Baud = OtherBaud();
            c.Channel[n - 1].Rate = rate;
        }
        c.Channel[n - 1].Device = DeviceIndex(n, DeviceOf(block, n));
    }
    for (int t = 0; t < 2; ++t) {
        const int v = int16_t(block.words[12 + t]);
        c.Trigger[t] = v >= 0 && v < kTriggers ? v : -1;
    }
    return c;
}

bool TPortChoices::Complete(const PortChoices& c) {
    for (int n = 1; n <= kChannels; ++n) {
        const PortChannelChoice& ch = c.Channel[n - 1];
        // OtherBaud() is one past the last offered index, so the range test alone would refuse it;
        // it counts as a choice only with a positive Rate.
        const bool other = ch.Baud == OtherBaud() && ch.Rate > 0;
        if (!other && (ch.Baud < 0 || ch.Baud >= int(BaudRates().size()))) return false;
        if (ch.Device < 0 || ch.Device >= int(Devices(n).size())) return false;
    }
    for (int t : c.Trigger)
        if (t < 0 || t >= kTriggers) return false;
    return true;
}

bool TPortChoices::ToBlock(const PortChoices& c, uint16_t keep687, PortSettingsBlock& out) {
    if (!Complete(c)) return false;
    PortSettingsBlock b;
    for (int n = 1; n <= kChannels; ++n) {
        const PortChannelChoice& ch = c.Channel[n - 1];
        const int32_t code = Devices(n)[size_t(ch.Device)].Code;
        // The other rate must be told apart first, since its index would read past the end of
        // BaudRates().
        b.setPortValue(n - 1, ch.Baud == OtherBaud() ? ch.Rate : BaudRates()[size_t(ch.Baud)]);
        b.words[4 * (n - 1) + 2] = uint16_t(uint32_t(code) >> 16);
        b.words[4 * (n - 1) + 3] = uint16_t(uint32_t(code));
    }
    b.words[12] = uint16_t(c.Trigger[0]);
    b.words[13] = uint16_t(c.Trigger[1]);
    b.words[14] = keep687;
    out = b;
    return true;
}
