/*
 * Locates the start of a discharge and its 37% point in a wave, then turns the time between them
 * into a capacitance as t / R. Find must have returned true before Capacitance means anything,
 * since the latter uses the stored indexes unchecked.
 */
#include "waves/CapacitorPoints.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "waves/VoltageWaveFile.h"

bool CapacitorPoints::Find(const VoltageWaveRecord& record) {
    *this = CapacitorPoints{};
    Interval = VoltageWaveFile::Interval(record);
    const int n = std::min(VoltageWaveFile::Count(record), VoltageWaveRecord::MaxPoints);
    const float* s = record.points;
    int start = -1;
    // Stopping 10 short keeps s[i + k] inside the samples; 10 or fewer samples find no start.
    for (int i = 0; i < n - 10 && start < 0; ++i) {
        bool falls = true;
        for (int k = 1; k <= 10 && falls; ++k) falls = s[i] > s[i + k];
        if (falls) start = i;
    }
    if (start < 0) return false;
    StartValue = s[start];
    StartIndex = start;
    // Truncated to a whole number of volts, as the controller's own tool does.
    const double threshold = std::trunc(0.37 * double(StartValue));
    // A start of 310 gives 114.7, cut to 114, so a sample of exactly 114 does not count yet.
    for (int j = start; j < n; ++j) {
        if (s[j] < threshold) {
            Value37 = s[j];
            Index37 = j;
            return true;
        }
    }
    return false;
}

std::string CapacitorPoints::Capacitance(const std::string& resistance) const {
    // Read and written with '.' whatever the locale.
    std::string_view text(resistance);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // from_chars accepts no leading plus sign.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double r = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), r);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || r == 0 ||
        !std::isfinite(r))
        return std::string();
    // Seconds: 50 samples at 2 ms are 0.1 s, which through 1000 ohms gives "100.00".
    const double t = double(Index37 - StartIndex) * double(Interval) * 0.001;
    const double c = t / r * 1000000.0 + 0.0;  // + 0.0: no "-0.00"
    if (!std::isfinite(c)) return std::string();
    char out[400];
    const auto res = std::to_chars(out, out + sizeof out, c, std::chars_format::fixed, 2);
    if (res.ec != std::errc()) return std::string();
    std::string s(out, res.ptr);
    return s == "-0.00" ? "0.00" : s;
}
