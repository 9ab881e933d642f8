/*
 * Picks fixed words out of a backup image and turns them into the numbers and texts of a settings
 * view. From fills a fresh record in one pass, with small helpers that join word pairs, split
 * addresses into bytes and name codes. StaticCode is separate and looks up a single item code on
 * demand.
 */
#include "maintenance/BackupOthers.h"

namespace {

int32_t Pair(const BackupImage& image, int w) {
    // The casts to uint16_t keep a negative low word from spreading its sign over the high half:
    // words 0 and -1 give 65535, words 1 and 7 give 0x10007.
    return int32_t((uint32_t(uint16_t(image.words[w])) << 16) | uint16_t(image.words[w + 1]));
}

void Octets(const BackupImage& image, int w, int out[4]) {
    // The high byte comes first, so words 0xC0A8 and 0x0105 give 192, 168, 1, 5.
    const uint16_t a = uint16_t(image.words[w]), b = uint16_t(image.words[w + 1]);
    out[0] = a >> 8;
    out[1] = a & 0xFF;
    out[2] = b >> 8;
    out[3] = b & 0xFF;
}

std::string NoYes(int v) {
    return v == 0 ? "No" : v == 1 ? "Yes" : "";
}

}  // namespace

std::string BackupOthers::DeviceText(int32_t device) {
    switch (device) {
        case 0:
            return "PC App";
        case 0x10007:
            return "PC App(ASCII)";
        case 0x20001:
            return "ZEV";
        case 0x20005:
            return "Printer";
        case 0x2000B:
            return "LED DISPLAY";
        default:
            return "";
    }
}

int BackupOthers::StaticCode(const BackupImage& image, int direction, int bank, int data) {
    if (direction < 0 || direction > 1 || bank < 0 || bank > 7 || data < 0 || data > 15) return 254;
    // Each bank takes 16 words: direction 1, bank 7, data 15 reads word 530 + 112 + 15 = 657.
    return uint16_t(image.words[(direction == 0 ? 400 : 530) + 16 * bank + data]);
}

BackupOthers BackupOthers::From(const BackupImage& image) {
    BackupOthers o;
    for (int p = 0; p < 3; ++p) {
        // A port takes four words, the baud pair and then the device pair, so port index 2 reads
        // 108-109 and 110-111.
        o.ports[p].baud = Pair(image, 100 + 4 * p);
        o.ports[p].device = Pair(image, 102 + 4 * p);
        o.ports[p].deviceText = DeviceText(o.ports[p].device);
    }
    o.trigger1 = image.words[685];
    o.trigger2 = image.words[686];
    o.typeSelection = image.words[15];
    o.extension = image.words[22];
    o.stopSignal = image.words[14];
    static const char* const kDevices[] = {"None", "CC-Link", "DeviceNet", "Profibus DP"};
    const int device = image.words[13];
    o.deviceType = device >= 0 && device <= 3 ? kDevices[device] : "";
    Octets(image, 16, o.address);
    Octets(image, 18, o.mask);
    Octets(image, 20, o.gateway);
    // Zero means "Yes" here, the reverse of NoYes.
    o.checkCommunication = image.words[23] == 0 ? "Yes" : "No";
    o.useStationName = image.words[29] != 0;
    for (int k = 0; k < 8; ++k) {
        // Each word holds two characters, high byte first. The first zero byte ends the name, even
        // in the middle of a word; without one the name has 16 characters.
        const uint16_t w = uint16_t(image.words[30 + k]);
        const char pair[2] = {char(w >> 8), char(w & 0xFF)};
        bool end = false;
        for (char c : pair) {
            if (c == 0) {
                end = true;
                break;
            }
            o.stationName += c;
        }
        if (end) break;
    }
    o.samplingInterval = std::to_string(image.words[47246]);
    o.operationData = std::to_string(image.words[47244]);
    o.integrationReset = NoYes(image.words[688]);
    o.operationHistory = NoYes(image.words[694]);
    const int filter = image.words[24];
    // A value other than 0 and 1, negative ones included, shows as "slow".
    o.torqueFilter = filter == 0 ? "quick" : filter == 1 ? "middle" : "slow";
    return o;
}
