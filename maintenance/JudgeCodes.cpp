/*
 * Merges two words of judge bits into one value per row and supplies the texts for rows and
 * values. The index into Decode's result is the bit number that ItemName and GroupName take, and
 * the value found there goes to ValueText.
 */
#include "maintenance/JudgeCodes.h"

#include <cstddef>

namespace judgecodes {

std::array<int, Items> Decode(uint16_t plusBits, uint16_t minusBits) {
    std::array<int, Items> v{};
    // With plus bits 0x0005 and minus bits 0x0004, row 0 gives 1, row 1 gives 0 and row 2 gives 1
    // + 2 = 3.
    for (int b = 0; b < Items; ++b)
        v[std::size_t(b)] = ((plusBits >> b) & 1) | (((minusBits >> b) & 1) << 1);
    return v;
}

const char* ItemName(int bit) {
    static const char* const final[7] = {"Torque",    "Time",       "Angle",   "TR(Standard)",
                                         "TR(Final)", "TR(Final)%", "I.Torque"};
    static const char* const judge[3] = {"Torque", "Time", "Angle"};
    if (bit < 0 || bit >= Items) return "";
    if (bit < 7) return final[bit];
    // Bit 11 gives (11 - 7) % 3 = 1, "Time"; GroupName divides instead and gets 1, "Judge 2".
    return judge[(bit - 7) % 3];
}

const char* GroupName(int bit) {
    if (bit < 0 || bit >= Items) return "";
    if (bit < 7) return "Final";
    static const char* const groups[3] = {"Judge 1", "Judge 2", "Judge 3"};
    return groups[(bit - 7) / 3];
}

const char* ValueText(int value) {
    switch (value) {
        case 0:
            return "OK ";
        case 1:
            return "+NG";
        case 2:
            return "-NG";
        case 3:
            return "\xC2\xB1NG";
        case 4:
            return "error";
        default:
            return "";
    }
}

}  // namespace judgecodes
