// I/V amplifier calibration values: 20 values of 32 bits. e[0] to e[6] monitor values (Q16);
// four channel groups g = 0 to 3 (U phase, W phase, DC current, DC voltage) of e[7 + 3g] (Q16),
// e[8 + 3g] (two 16-bit words: the first in the low half) and e[9 + 3g] (Q16); e[19] carries a
// group number in its low half on transmit. Q16 values are held as floats, word pairs as they
// lie; the accessors keep the bits apart.
#pragma once

#include <cstdint>
#include <cstring>

struct AmpCalibrationRecord {
    uint32_t e[20] = {};

    float value(int i) const {
        float f;
        std::memcpy(&f, &e[i], 4);
        return f;
    }
    void setValue(int i, float f) { std::memcpy(&e[i], &f, 4); }
    uint16_t firstWord(int i) const { return uint16_t(e[i]); }
    uint16_t secondWord(int i) const { return uint16_t(e[i] >> 16); }
    void setWords(int i, uint16_t first, uint16_t second) {
        e[i] = uint32_t(first) | (uint32_t(second) << 16);
    }
};
static_assert(sizeof(AmpCalibrationRecord) == 80);
using AmpProofreadingData = AmpCalibrationRecord;
