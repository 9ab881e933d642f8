/*
 * Keeps a sliding window of readings and derives from it the shown value and its extremes.
 */
#include "maintenance/TVoltageSampler.h"

#include <algorithm>

void TVoltageSampler::Start() {
    std::fill(Samples, Samples + kSamples, 0.0);
    Min = kMinReset;
    Max = kMaxReset;
}

double TVoltageSampler::Add(double reading, int average) {
    // Copied from the back because the ranges overlap; the oldest reading drops out.
    std::copy_backward(Samples, Samples + kSamples - 1, Samples + kSamples);
    Samples[0] = reading;
    double value = reading;
    if (average >= 1 && average <= 10) {
        // Four samples count as one second: average 3 takes the newest 12, average 10 all 40.
        const int n = std::min(4 * average, kSamples);
        double sum = 0;
        for (int i = 0; i < n; ++i) sum += Samples[i];
        value = sum / n;
    }
    Min = std::min(Min, value);
    Max = std::max(Max, value);
    return value;
}
