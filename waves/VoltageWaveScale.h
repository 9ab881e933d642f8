// The display scale of one voltage wave drawing and the pixel geometry of the chart: time and
// voltage ranges, five ticks per axis, grid lines and sample positions inside a rectangle.
// Rectangles end exclusive: a drawing area is its left, top, width and height.
#pragma once

#include "link/VoltageWaveRecord.h"
#include "waves/VoltageWaveSetting.h"

struct VoltageWaveRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

struct VoltageWaveScale {
    enum Mode { Auto = 0, Data = 1, Manual = 2 };
    static constexpr int kFullScaleCount = 64;
    static const float kFullScale[kFullScaleCount];

    float TimeMin = 0, TimeMax = 0;  // ms
    float VoltMin = 0, VoltMax = 0;  // V
    float TimeRange = 0, VoltRange = 0;
    float TimeTicks[5] = {};  // left to right
    float VoltTicks[5] = {};  // bottom to top

    // Time runs from 0 to interval x count; the voltage over the samples. mode Auto fits both
    // axes to the full-scale table, Data keeps them, Manual (and any other mode) takes the
    // setting's manual scale. True when the scale is usable (both ranges non-zero); the ticks
    // are set only then.
    bool Compute(const VoltageWaveRecord& record, int mode, const VoltageWaveSetting& setting);

    // Fits one axis to four divisions of the smallest table value not below the maximum with
    // zero on one of the five grid lines; an axis no table value fits keeps its values.
    static void AutoScaleAxis(float& min, float& max);

    // The pixel of a time (ms) and a voltage inside the rectangle, truncated toward zero;
    // computed in double and held within a bounded range, so any sample gives a pixel.
    int PixelX(const VoltageWaveRect& r, double timeMs) const;
    int PixelY(const VoltageWaveRect& r, double volts) const;

    // The grid's four horizontal (y, top first) and four vertical (x, right first) lines: the
    // top edge and the inner lines, the right one one pixel inside the right edge.
    static void GridLines(const VoltageWaveRect& r, int ys[4], int xs[4]);
};
