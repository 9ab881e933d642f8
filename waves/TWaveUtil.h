// Sample values of a wave by kind, shared by the wave windows (one instance WaveUtil, made by
// the main window at start). Also the graph kinds of the wave charts, the torque at an angle
// and the text colour that reads on a chart colour. No state.
#pragma once

#include <cstdint>

#include "link/ZEVWAVE.h"

class TWaveUtil {
public:
    // Marks a missing value (a kind without a channel, an angle outside the wave).
    static constexpr float Missing = 99999.0f;
    static constexpr int GraphKinds = 7;

    // Value kinds: 0 torque, 1 angle, 2 time, 3 Exp1, 4 Exp2.
    // X of sample i: kind 2 time (i x interval), 1 angle, others 0. 0 outside 0..count-1.
    float GetXValue(int i, const ZEVWAVE& wave, int kind) const;
    // Y of sample i: kind 0 torque, 1 angle, 3 Exp1, 4 Exp2, others 99999. 0 outside
    // 0..count-1.
    float GetYValue(int i, const ZEVWAVE& wave, int kind) const;

    // The X and Y value kinds of a graph kind 0..6 ("Torque/Time" .. "Exp2/Angle"); -1 outside.
    static int XKind(int graphKind);
    static int YKind(int graphKind);
    // True when the graph kind has angle on its X axis.
    static bool AngleOnX(int graphKind) { return XKind(graphKind) == 1; }

    // The sample count as an unsigned 16-bit word, limited to 0..1000.
    static int SampleCount(const ZEVWAVE& wave);
    // The sampling interval in ms as an unsigned 16-bit word.
    static int Interval(const ZEVWAVE& wave);
    // The high (Exp1) and low (Exp2) byte of the channel-code word.
    static int Exp1Code(const ZEVWAVE& wave);
    static int Exp2Code(const ZEVWAVE& wave);

    // Torque at an angle, linear between the samples around it; 99999 when the wave has no
    // sample there.
    static float TorqueAtAngle(const ZEVWAVE& wave, float angle);

    // True when black text reads on the colour (0x00BBGGRR): at least two of red, green and
    // blue above 190; else white.
    static bool BlackTextOn(int32_t colour);
};

extern TWaveUtil* WaveUtil;
