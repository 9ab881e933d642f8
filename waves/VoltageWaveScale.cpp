/*
 * Chooses the time and voltage ranges of a chart and maps values to pixels with them. Compute must
 * succeed before PixelX or PixelY is called, because they divide by the ranges it stores.
 * GridLines depends on the rectangle alone.
 */
#include "waves/VoltageWaveScale.h"

#include <algorithm>
#include <cmath>

#include "waves/VoltageWaveFile.h"

const float VoltageWaveScale::kFullScale[kFullScaleCount] = {
    0.4f,  2,     4,     8,     12,    16,    20,    24,    32,    40,    60,    80,    100,
    120,   140,   180,   200,   240,   280,   300,   400,   440,   500,   600,   700,   800,
    900,   1000,  1100,  1200,  1400,  1600,  2000,  2400,  2800,  3000,  3200,  3600,  4000,
    4400,  4800,  5000,  5600,  6000,  6400,  7000,  7200,  8000,  9000,  10000, 11000, 12000,
    14000, 16000, 20000, 24000, 28000, 30000, 36000, 40000, 50000, 60000, 80000, 400000};

namespace {
// Pixels further than this outside the drawing area are held there: drawing clips them anyway.
constexpr double kPixelLimit = 1 << 20;

int Truncate(double v) {
    // NaN fails the comparison and goes to the negative limit. The clamp keeps the conversion to
    // int in range, which would otherwise be undefined.
    if (!std::isfinite(v)) v = v > 0 ? kPixelLimit : -kPixelLimit;
    return int(std::trunc(std::clamp(v, -kPixelLimit, kPixelLimit)));
}
}  // namespace

void VoltageWaveScale::AutoScaleAxis(float& min, float& max) {
    for (float t : kFullScale) {
        if (t < max) continue;
        const float d = t * 0.25f;
        for (int j = 0; j <= 4; ++j) {
            // Tries zero at the bottom line first, then one division higher per round. For -1 to 5
            // the table gives 8 and d = 2: j = 0 leaves out -1, j = 1 gives -2 to 6.
            if (float(4 - j) * d >= max && -float(j) * d <= min) {
                min = -float(j) * d;
                max = float(4 - j) * d;
                return;
            }
        }
    }
}

bool VoltageWaveScale::Compute(const VoltageWaveRecord& record, int mode,
                               const VoltageWaveSetting& setting) {
    const int n = std::min(VoltageWaveFile::Count(record), VoltageWaveRecord::MaxPoints);
    TimeMin = 0;
    TimeMax = float(VoltageWaveFile::Interval(record) * n);
    // Reversed start values let the first sample set both ends. Without samples, Auto turns them
    // into 0 to 0.4, while Data fails below on its zero time range.
    VoltMin = 999999;
    VoltMax = -999999;
    for (int i = 0; i < n; ++i) {
        VoltMin = std::min(VoltMin, record.points[i]);
        VoltMax = std::max(VoltMax, record.points[i]);
    }
    if (mode == Auto) {
        AutoScaleAxis(VoltMin, VoltMax);
        AutoScaleAxis(TimeMin, TimeMax);
    } else if (mode != Data) {
        VoltMin = setting.VoltMin;
        VoltMax = setting.VoltMax;
        TimeMin = setting.TimeMin;
        TimeMax = setting.TimeMax;
    }
    TimeRange = TimeMax - TimeMin;
    VoltRange = VoltMax - VoltMin;
    // The ranges are already overwritten when this fails, but the ticks keep their former values.
    if (TimeRange == 0 || VoltRange == 0 || !std::isfinite(TimeRange) || !std::isfinite(VoltRange))
        return false;
    for (int k = 0; k < 5; ++k) {
        TimeTicks[k] = TimeMin + float(k) * TimeRange * 0.25f;
        VoltTicks[k] = VoltMin + float(k) * VoltRange * 0.25f;
    }
    return true;
}

int VoltageWaveScale::PixelX(const VoltageWaveRect& r, double timeMs) const {
    return Truncate(r.Left + double(r.Width) * (timeMs - TimeMin) / TimeRange);
}

int VoltageWaveScale::PixelY(const VoltageWaveRect& r, double volts) const {
    // Pixel rows grow downward, so VoltMax lands on Top and VoltMin on Top + Height.
    return Truncate(r.Top + double(r.Height) * (VoltMax - volts) / VoltRange);
}

void VoltageWaveScale::GridLines(const VoltageWaveRect& r, int ys[4], int xs[4]) {
    for (int i = 0; i < 4; ++i) {
        ys[i] = Truncate(r.Top + i * r.Height * 0.25);
        // With Left 10 and Width 400 the lines fall at 409, 309, 209 and 109.
        xs[i] = Truncate(r.Left + (4 - i) * r.Width * 0.25 - 1);
    }
}
