/*
 * Converts between a condition text of three letters and a number and its packed form of two
 * words, the direction being chosen by mode. Both directions share the letter tables, where a
 * letter's position is its 3-bit index, so the order within a table is part of the packed format.
 */
#include "shell/ConvertConditionCode.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
const char* const kTables[3] = {"NHLEPRNN", "NECPBLAR", "NAISERVN"};
constexpr int kShift[3] = {8, 4, 0};
}  // namespace

std::string ConvertConditionCode(const std::string& text, uint16_t code[2], int mode) {
    if (mode == 0) {
        std::string out;
        int index[3];
        for (int t = 0; t < 3; ++t) {
            // For "HAN05" the indexes are 1, 6 and 0, which pack to 0x160 in word 1, with 5 in
            // word 0.
            index[t] = (code[1] >> kShift[t]) & 7;
            out += kTables[t][index[t]];
        }
        if (index[1] == 6 || index[1] == 7) {
            const int value = int16_t(code[0]);
            char number[16];
            std::snprintf(number, sizeof number, value >= 0 ? "%2.2d" : "%d", value);
            out += number;
        } else {
            out += "00";
        }
        return out;
    }
    if (mode == 1) {
        int word1 = 0;
        for (int t = 0; t < 3; ++t) {
            int index = 0;
            if (size_t(t) < text.size()) {
                // The search stops at the first match, so the repeated N of the first and last
                // table packs as 0. An unknown letter also gives 0.
                const char* hit = std::strchr(kTables[t], text[size_t(t)]);
                // strchr finds the terminator when asked for a zero character, which would give
                // index 8 and spill into the neighbouring bits.
                if (hit && text[size_t(t)] != 0) index = int(hit - kTables[t]);
            }
            word1 |= index << kShift[t];
        }
        int word0 = 0;
        if (text.size() > 3) {
            // The two characters at positions 4 and 5 (1-based) read as a decimal number.
            const std::string digits = text.substr(3, 2);
            char* end = nullptr;
            long v = std::strtol(digits.c_str(), &end, 10);
            if (end != digits.c_str() && *end == 0) word0 = int(v);
        }
        code[0] = uint16_t(int16_t(word0));
        code[1] = uint16_t(word1);
    }
    return std::string();
}
