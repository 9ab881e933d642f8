// The voltage monitor's samples: the 40 newest readings, the value shown (the reading, or the
// mean of the newest 4 x k samples with places not yet filled since the start counted as 0),
// and the lowest and highest value shown since the start or the last reset.
#pragma once

class TVoltageSampler {
public:
    static constexpr int kSamples = 40;
    static constexpr double kMinReset = 999999.0, kMaxReset = -999999.0;

    // Clears the samples and both extremes.
    void Start();
    void ResetMin() { Min = kMinReset; }
    void ResetMax() { Max = kMaxReset; }
    // Takes a reading; average 0 ("None") shows it, 1..10 the mean over that many seconds.
    // The value shown (the extremes follow it).
    double Add(double reading, int average);

    double Samples[kSamples] = {};  // newest first
    double Min = kMinReset;
    double Max = kMaxReset;
};
