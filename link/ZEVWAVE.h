// A result with its waveform: a fixed 16300-byte little-endian record whose first 188 bytes
// are the numerical record. In memory a plain structure; toBytes/fromBytes convert it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "link/ZEVNUME.h"

struct ZEVWAVE {
    static constexpr size_t Size = 16300;
    static constexpr int MaxSamples = 1000;

    struct Offset {
        static constexpr size_t Nume = 0;
        static constexpr size_t HeaderValues = 188;
        static constexpr size_t Reserved = 220;
        static constexpr size_t HeaderWords = 284;
        static constexpr size_t Ch = 300;  // channel c starts at Ch + 4000 * c
        static constexpr size_t SampleCount = HeaderWords + 2 * 4;  // 292
    };

    // Meaning of the header words that the program interprets (the others are carried along).
    enum HeaderWord {
        IntervalWord = 1,      // sampling interval in ms: sample i lies at i x interval
        SampleCountWord = 4,   // number of samples n, 0 to 1000
        ChannelCodesWord = 7,  // high byte: wave-select item of channel 3, low byte: of channel 4
    };
    enum Channel { Torque = 0, Angle = 1, Channel3 = 2, Channel4 = 3 };

    ZEVNUME Nume;
    float HeaderValues[8] = {};    // carried along and stored, not interpreted
    uint8_t Reserved[64] = {};     // 0 from every decoder
    int16_t HeaderWords[8] = {};   // see HeaderWord
    float Ch[4][MaxSamples] = {};  // samples n to 999 of every channel are 0

    // Both words are unsigned, as the wave charts read them.
    int sampleCount() const { return uint16_t(HeaderWords[SampleCountWord]); }
    int intervalMs() const { return uint16_t(HeaderWords[IntervalWord]); }

    // Writes the 16300-byte record.
    void toBytes(uint8_t* out) const;
    // Reads a 16300-byte record.
    static ZEVWAVE fromBytes(const uint8_t* in);
    // The same into an existing record (no large temporary on the stack).
    static void fromBytes(const uint8_t* in, ZEVWAVE& out);

    bool operator==(const ZEVWAVE&) const = default;
};

static_assert(ZEVWAVE::Offset::HeaderValues == ZEVWAVE::Offset::Nume + ZEVNUME::Size);
static_assert(ZEVWAVE::Offset::Reserved == ZEVWAVE::Offset::HeaderValues + 8 * 4);
static_assert(ZEVWAVE::Offset::HeaderWords == ZEVWAVE::Offset::Reserved + 64);
static_assert(ZEVWAVE::Offset::Ch == ZEVWAVE::Offset::HeaderWords + 8 * 2);
static_assert(ZEVWAVE::Offset::SampleCount == 292);
static_assert(ZEVWAVE::Size == ZEVWAVE::Offset::Ch + 4 * ZEVWAVE::MaxSamples * 4);
static_assert(ZEVWAVE::Size == 16300);
