// Raw result records as the units keep them in their result rings (16-bit words as read; a
// 32-bit value is two words, the high half first), and the decoding shared by the history
// decoders of the command layer and the converter of the result queue.
//
// Numerical record, layout 0 (80 words):
//   0 high byte unit, low byte program | 1 low byte E.Step, high byte EndItem
//   2..25 the 12 values /100 | 26..31 TR(STD), TR(FNL), TR(FNL%) /100 | 32..35 judge bits
//   36 high byte IN, low byte OUT | 37 index (unsigned) | 38..40 controller date
//   41 high byte TJud | 42 CycleTime x 100 (unsigned) | 43 no-judge mask
//   44..51 ModelType | 52..59 SerialNo | 60..63 WorkPosName (two characters a word, high first)
//   64..65 StationNo | 70..71 I.Torque /100
// Numerical record, layout 1 (54 words): words 0..40 as layout 0, 45 high byte TJud,
//   53 CycleTime x 100.
// Wave record, layout 0 (8140 words): 0..79 numerical record, 80..95 eight header values /100,
//   120..127 eight header words, channels of 1000 32-bit samples at 140, 2140, 4140, 6140.
// Wave record, layout 1 (8130 words): 0..53 numerical record, 62..77 header values,
//   110..117 header words, channels at 130, 2130, 4130, 6130.
// A two-channel wave is the first 4140 (layout 0) or 4130 (layout 1) words.
//
// Collected raw result (8140 words): a layout-0 record in its own places, or a layout-1 record
// packed into the same places (numerical words 0..53 in the layout-1 arrangement; header
// values to 80..95, words 110..129 to 120..139, channels to 140..8139).
#pragma once

#include <cstdint>
#include <functional>

#include "link/ZEVNUME.h"
#include "link/ZEVWAVE.h"

namespace rawresult {

constexpr int kNumeWords0 = 80;
constexpr int kNumeWords1 = 54;
constexpr int kWaveWords0 = 8140;
constexpr int kWaveWords1 = 8130;
constexpr int kTwoChannelWords0 = 4140;
constexpr int kTwoChannelWords1 = 4130;
constexpr int kCollectedWords = 8140;

// Word positions shared by both layouts.
constexpr int kUnitProgram = 0;
constexpr int kStepItem = 1;
constexpr int kValues = 2;
constexpr int kTr = 26;
constexpr int kJudgeBits = 32;
constexpr int kInOut = 36;
constexpr int kIndex = 37;
constexpr int kDate = 38;
// Layout 0.
constexpr int kTJud0 = 41;
constexpr int kCycle0 = 42;
constexpr int kMask0 = 43;
constexpr int kModelType0 = 44;
constexpr int kSerialNo0 = 52;
constexpr int kWorkPos0 = 60;
constexpr int kStation0 = 64;
constexpr int kITorque0 = 70;
// Layout 1.
constexpr int kTJud1 = 45;
constexpr int kCycle1 = 53;
// Wave parts: header values, header words, first channel (channel c at + 2000 c).
constexpr int kHeaderValues0 = 80;
constexpr int kHeaderWords0 = 120;
constexpr int kChannels0 = 140;
constexpr int kHeaderValues1 = 62;
constexpr int kHeaderWords1 = 110;
constexpr int kChannels1 = 130;
constexpr int kChannelWords = 2000;

static_assert(kChannels0 + 4 * kChannelWords == kWaveWords0);
static_assert(kChannels1 + 4 * kChannelWords == kWaveWords1);
static_assert(kChannels0 + 2 * kChannelWords == kTwoChannelWords0);
static_assert(kChannels1 + 2 * kChannelWords == kTwoChannelWords1);

// The unit (high byte) and program (low byte) of word 0.
inline int unitOf(const short* raw) {
    return (uint16_t(raw[kUnitProgram]) >> 8) & 0xFF;
}
inline int programOf(const short* raw) {
    return uint16_t(raw[kUnitProgram]) & 0xFF;
}
// A signed 32-bit value kept in two words, high half first.
inline int32_t pair(const short* raw, int i) {
    return int32_t((uint32_t(uint16_t(raw[i])) << 16) | uint16_t(raw[i + 1]));
}
// The sample count word of a wave record of the given layout (as it lies in the unit).
inline int sampleCountOf(const short* raw, int layout) {
    return raw[(layout == 1 ? kHeaderWords1 : kHeaderWords0) + ZEVWAVE::SampleCountWord];
}

// Clears a wave record to zeros.
void clear(ZEVWAVE& out);

// Numerical decoding: clears out, tests unit (1..32) and program (1..31) and, when checkStep,
// E.Step (1..32); on failure returns false with the cleared record. layout 0 reads the 80-word
// arrangement (texts, station, I.Torque; the no-judge mask when withMask), layout 1 the 54-word
// one.
bool decodeNumerical(ZEVNUME& out, const short* raw, int layout, bool checkStep, bool withMask);

// A sample of channel 3 or 4 scaled by its factor index: 0 signed 16.16 fixed point rounded to
// two decimals (half away from zero); 1..4 divided by 1, 10, 100, 1000. Any other index is
// taken as 0.
float scaleSample(int32_t value, int factorIndex);

// Looks up the factor index of a wave-select item; false when the item is unknown (the
// channel is then left at 0).
using FactorLookup = std::function<bool(int item, int& factorIndex)>;

// Decodes the wave part (header values /100, header words, samples) from the places of the
// given layout (0: 80/120/140, 1: 62/110/130). The sample count is clamped to 0..1000, also in
// the copied header word. codeMask is applied to each byte of the channel-code word before the
// lookup. Returns the sample count used.
int decodeWavePart(ZEVWAVE& out, const short* raw, int layout, const FactorLookup& factorOf,
                   int codeMask);

}  // namespace rawresult
