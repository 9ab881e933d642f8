/*
 * Reads a wave's header words and channel arrays as sample counts, intervals and plot values. A
 * chart turns its graph kind into an X and a Y value kind through XKind and YKind, then passes
 * those kinds with a sample index to GetXValue and GetYValue. Both check the index against
 * SampleCount, the bound that also limits the search in TorqueAtAngle. Nothing is cached, so the
 * results follow the wave passed in.
 */
#include "waves/TWaveUtil.h"

#include <algorithm>

TWaveUtil* WaveUtil = nullptr;

namespace {
// Parallel to kYKinds, with the graph kind as index: graph kind 2 gives X kind 2 and Y kind 1, so
// angle is drawn over time.
constexpr int kXKinds[TWaveUtil::GraphKinds] = {2, 1, 2, 2, 2, 1, 1};
constexpr int kYKinds[TWaveUtil::GraphKinds] = {0, 0, 1, 3, 4, 3, 4};
}  // namespace

int TWaveUtil::SampleCount(const ZEVWAVE& wave) {
    // The unsigned cast must come before the limit: a stored -1 reads as 65535 and becomes 1000,
    // where a signed reading would give a negative count.
    return std::min<int>(uint16_t(wave.HeaderWords[ZEVWAVE::SampleCountWord]), ZEVWAVE::MaxSamples);
}

int TWaveUtil::Interval(const ZEVWAVE& wave) {
    return uint16_t(wave.HeaderWords[ZEVWAVE::IntervalWord]);
}

int TWaveUtil::Exp1Code(const ZEVWAVE& wave) {
    return (uint16_t(wave.HeaderWords[ZEVWAVE::ChannelCodesWord]) >> 8) & 0xFF;
}

int TWaveUtil::Exp2Code(const ZEVWAVE& wave) {
    return uint16_t(wave.HeaderWords[ZEVWAVE::ChannelCodesWord]) & 0xFF;
}

float TWaveUtil::GetXValue(int i, const ZEVWAVE& wave, int kind) const {
    if (i < 0 || i >= SampleCount(wave)) return 0;
    switch (kind) {
        case 2:
            return float(i * Interval(wave));
        case 1:
            return wave.Ch[ZEVWAVE::Angle][i];
        default:
            return 0;
    }
}

float TWaveUtil::GetYValue(int i, const ZEVWAVE& wave, int kind) const {
    if (i < 0 || i >= SampleCount(wave)) return 0;
    switch (kind) {
        case 0:
            return wave.Ch[ZEVWAVE::Torque][i];
        case 1:
            return wave.Ch[ZEVWAVE::Angle][i];
        case 3:
            return wave.Ch[ZEVWAVE::Channel3][i];
        case 4:
            return wave.Ch[ZEVWAVE::Channel4][i];
        default:
            return Missing;
    }
}

int TWaveUtil::XKind(int graphKind) {
    return graphKind >= 0 && graphKind < GraphKinds ? kXKinds[graphKind] : -1;
}

int TWaveUtil::YKind(int graphKind) {
    return graphKind >= 0 && graphKind < GraphKinds ? kYKinds[graphKind] : -1;
}

float TWaveUtil::TorqueAtAngle(const ZEVWAVE& wave, float a) {
    const int n = SampleCount(wave);
    if (n == 0) return Missing;
    const float* ang = wave.Ch[ZEVWAVE::Angle];
    const float* trq = wave.Ch[ZEVWAVE::Torque];
    if (a < ang[0] && ang[0] < ang[n - 1]) return Missing;
    for (int i = 1; i < n; ++i) {
        if (ang[i - 1] <= a && a <= ang[i]) {
            const float d = ang[i] - ang[i - 1];
            // Two samples at the same angle would divide by zero, so the later one's torque is
            // taken. Otherwise angles 10 and 20 with torques 1 and 3 give 1 + 2 x 5 / 10 = 2 at
            // angle 15.
            if (d == 0) return trq[i];
            return trq[i - 1] + (trq[i] - trq[i - 1]) * (a - ang[i - 1]) / d;
        }
        // Handles a falling angle, with the lower end at i + 1. The first matching pair in sample
        // order wins, so an angle passed more than once gives its earliest match.
        if (i + 1 < n && ang[i + 1] <= a && a <= ang[i]) {
            const float d = ang[i] - ang[i + 1];
            if (d == 0) return trq[i];
            return trq[i + 1] + (trq[i] - trq[i + 1]) * (a - ang[i + 1]) / d;
        }
    }
    return Missing;
}

bool TWaveUtil::BlackTextOn(int32_t colour) {
    const uint32_t c = uint32_t(colour);
    const int bright =
        int((c & 0xFF) > 190) + int(((c >> 8) & 0xFF) > 190) + int(((c >> 16) & 0xFF) > 190);
    // 0x0000FFFF has red and green at 255 and blue at 0, so two parts count as bright and the text
    // is black.
    return bright >= 2;
}
