/*
 * Turns raw result words into numerical and wave records. decodeNumerical clears its record and
 * checks the identifying bytes before it fills anything. decodeWavePart fills only the wave part
 * and does not clear first, so a reused record needs clear beforehand, or samples beyond the new
 * count stay from the previous wave. The layout number selects the word positions, and any value
 * other than 1 is taken as layout 0.
 */
#include "link/RawResult.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "link/ControllerDate.h"

namespace rawresult {

namespace {

// Copies up to maxChars characters, two from each word with the high byte first, stopping at
// the first zero byte. The field was cleared before.
void getText(char* out, const short* raw, int firstWord, int maxChars) {
    for (int i = 0; i < maxChars; ++i) {
        uint16_t w = uint16_t(raw[firstWord + i / 2]);
        char c = char(i % 2 == 0 ? (w >> 8) & 0xFF : w & 0xFF);
        if (c == 0) break;
        out[i] = c;
    }
}

float hundredth(int32_t v) {
    return float(double(v) / 100.0);
}

}  // namespace

void clear(ZEVWAVE& out) {
    out.Nume = ZEVNUME{};
    std::fill(std::begin(out.HeaderValues), std::end(out.HeaderValues), 0.0f);
    std::fill(std::begin(out.Reserved), std::end(out.Reserved), uint8_t(0));
    std::fill(std::begin(out.HeaderWords), std::end(out.HeaderWords), int16_t(0));
    // The four channels are contiguous, so one fill covers them as a single run of floats.
    std::fill(&out.Ch[0][0], &out.Ch[0][0] + 4 * ZEVWAVE::MaxSamples, 0.0f);
}

bool decodeNumerical(ZEVNUME& out, const short* raw, int layout, bool checkStep, bool withMask) {
    out = ZEVNUME{};
    int unit = unitOf(raw), program = programOf(raw);
    int step = uint16_t(raw[kStepItem]) & 0xFF;
    if (unit < 1 || unit > 32 || program < 1 || program > 31) return false;
    if (checkStep && (step < 1 || step > 32)) return false;

    out.SpNo = int16_t(unit);
    out.PrNo = int16_t(program);
    out.EStep = step;
    out.EndItem = (uint16_t(raw[kStepItem]) >> 8) & 0xFF;
    // Each value takes two words: 0x0001 and 0x86A0 join to 100000, which gives 1000.00.
    for (int i = 0; i < 12; ++i) out.Values[i] = hundredth(pair(raw, kValues + 2 * i));
    for (int i = 0; i < 3; ++i) out.TR[i] = hundredth(pair(raw, kTr + 2 * i));
    for (int i = 0; i < 4; ++i) out.JudgeBits[i] = uint16_t(raw[kJudgeBits + i]);
    out.IN = (uint16_t(raw[kInOut]) >> 8) & 0xFF;
    out.OUT = uint16_t(raw[kInOut]) & 0xFF;
    out.Indx = uint16_t(raw[kIndex]);
    // Layout 1 carries no texts, station, I.Torque or mask here, so those fields keep their
    // cleared values.
    if (layout == 1) {
        out.TJud = int16_t((uint16_t(raw[kTJud1]) >> 8) & 0xFF);
        // The unsigned cast keeps long times positive: a word of 40000 gives 400.00.
        out.CycleTime = float(uint16_t(raw[kCycle1]) * 0.01);
    } else {
        out.TJud = int16_t((uint16_t(raw[kTJud0]) >> 8) & 0xFF);
        out.CycleTime = float(uint16_t(raw[kCycle0]) * 0.01);
        out.ITorque = hundredth(pair(raw, kITorque0));
        getText(out.ModelType, raw, kModelType0, 16);
        getText(out.SerialNo, raw, kSerialNo0, 16);
        getText(out.WorkPosName, raw, kWorkPos0, 8);
        out.StationNo = pair(raw, kStation0);
        if (withMask) out.NoJudgeMask = uint16_t(raw[kMask0]);
    }
    double dt = 0;
    // The result is ignored on purpose of the flow: a bad date does not reject the record.
    ControllerDateToDateTime(raw + kDate, dt);  // an invalid date gives its fallback value
    out.Dttm = dt;
    return true;
}

float scaleSample(int32_t value, int factorIndex) {
    switch (factorIndex) {
        case 1:
            return float(value);
        case 2:
            return float(double(value) / 10.0);
        case 3:
            return float(double(value) / 100.0);
        case 4:
            return float(double(value) / 1000.0);
        default:
            // value * 100 / 65536 is exact in double, so the rounding decision is exact too.
            return float(std::round(double(value) * 100.0 / 65536.0) / 100.0);
    }
}

int decodeWavePart(ZEVWAVE& out, const short* raw, int layout, const FactorLookup& factorOf,
                   int codeMask) {
    const int hv = layout == 1 ? kHeaderValues1 : kHeaderValues0;
    const int hw = layout == 1 ? kHeaderWords1 : kHeaderWords0;
    const int ch = layout == 1 ? kChannels1 : kChannels0;
    for (int i = 0; i < 8; ++i) out.HeaderValues[i] = hundredth(pair(raw, hv + 2 * i));
    for (int i = 0; i < 8; ++i) out.HeaderWords[i] = raw[hw + i];
    // The count comes from the unit and bounds every sample loop below, so it is clamped first;
    // 1000 samples fill exactly the 2000 words of a channel.
    int n = std::clamp<int>(raw[hw + ZEVWAVE::SampleCountWord], 0, ZEVWAVE::MaxSamples);
    // Must follow the copy loop, which would otherwise put the unclamped count back.
    out.HeaderWords[ZEVWAVE::SampleCountWord] = int16_t(n);

    for (int c = 0; c < 2; ++c) {
        const short* p = raw + ch + c * kChannelWords;
        for (int i = 0; i < n; ++i) out.Ch[c][i] = hundredth(pair(p, 2 * i));
    }
    uint16_t codes = uint16_t(out.HeaderWords[ZEVWAVE::ChannelCodesWord]);
    // The high byte names the item of Ch[2], the low byte that of Ch[3]; 0x0503 with mask 0xFF
    // gives items 5 and 3.
    const int items[2] = {((codes >> 8) & 0xFF) & codeMask, (codes & 0xFF) & codeMask};
    for (int c = 2; c < 4; ++c) {
        int factor = 0;
        // An unknown item leaves the channel untouched. When the lookup succeeds and n is above 0,
        // raw must reach into the third and fourth channels, which a two-channel record does not
        // contain.
        if (!factorOf(items[c - 2], factor)) continue;
        const short* p = raw + ch + c * kChannelWords;
        for (int i = 0; i < n; ++i) out.Ch[c][i] = scaleSample(pair(p, 2 * i), factor);
    }
    return n;
}

}  // namespace rawresult
