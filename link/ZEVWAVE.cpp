/*
 * Converts a result with its four waveform channels to and from the 16300-byte record, leaving the
 * first 188 bytes to ZEVNUME. All 1000 samples of each channel are copied whatever the sample
 * count says, so the record size stays fixed.
 */
#include "link/ZEVWAVE.h"

#include <cstring>

#include "platform/Endian.h"

void ZEVWAVE::toBytes(uint8_t* out) const {
    using namespace endian;
    Nume.toBytes(out + Offset::Nume);
    for (int i = 0; i < 8; ++i) putF32LE(out + Offset::HeaderValues + 4 * i, HeaderValues[i]);
    std::memcpy(out + Offset::Reserved, Reserved, sizeof Reserved);
    for (int i = 0; i < 8; ++i)
        putU16LE(out + Offset::HeaderWords + 2 * i, uint16_t(HeaderWords[i]));
    for (int c = 0; c < 4; ++c) {
        // Channels follow one another in blocks of 4000 bytes: channel 3 starts at 300 + 12000 =
        // 12300.
        uint8_t* p = out + Offset::Ch + size_t(4 * MaxSamples) * c;
        for (int i = 0; i < MaxSamples; ++i) putF32LE(p + 4 * i, Ch[c][i]);
    }
}

// Every field of r is overwritten, so a record can be reused without clearing it.
void ZEVWAVE::fromBytes(const uint8_t* in, ZEVWAVE& r) {
    using namespace endian;
    r.Nume = ZEVNUME::fromBytes(in + Offset::Nume);
    for (int i = 0; i < 8; ++i) r.HeaderValues[i] = getF32LE(in + Offset::HeaderValues + 4 * i);
    std::memcpy(r.Reserved, in + Offset::Reserved, sizeof r.Reserved);
    for (int i = 0; i < 8; ++i) r.HeaderWords[i] = getI16LE(in + Offset::HeaderWords + 2 * i);
    for (int c = 0; c < 4; ++c) {
        const uint8_t* p = in + Offset::Ch + size_t(4 * MaxSamples) * c;
        for (int i = 0; i < MaxSamples; ++i) r.Ch[c][i] = getF32LE(p + 4 * i);
    }
}

ZEVWAVE ZEVWAVE::fromBytes(const uint8_t* in) {
    ZEVWAVE r;
    fromBytes(in, r);
    return r;
}
