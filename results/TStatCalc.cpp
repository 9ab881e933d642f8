/*
 * Gathers statistics of one result item: extremes, mean, sigma, a histogram, and the means and
 * ranges of sample groups. The constructor clears the caller's FSTATDATA, Add takes in one value
 * at a time, and Finish turns the sums into average and sigma; Walk does both over a database
 * query. The static functions then work out capability figures, text cells and chart points from
 * the filled data.
 */
#include "results/TStatCalc.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "results/TDBModule.h"

namespace {
struct ItemInfo {
    const char* text;
    const char* unit;
};
// The order must match ItemValue: 0 to 11 come from Values, 12 to 14 from TR, 15 is CycleTime.
// Item 13, for example, is TR[1].
const ItemInfo kItems[FSTATDATA::Items] = {
    {"Final Torque", "Nm"},  {"Final Time", "sec"},  {"Final Angle", "deg"},
    {"Judge1 Torque", "Nm"}, {"Judge1 Time", "sec"}, {"Judge1 Angle", "deg"},
    {"Judge2 Torque", "Nm"}, {"Judge2 Time", "sec"}, {"Judge2 Angle", "deg"},
    {"Judge3 Torque", "Nm"}, {"Judge3 Time", "sec"}, {"Judge3 Angle", "deg"},
    {"TR(STD)", "Nm/deg"},   {"TR(FNL)", "Nm/deg"},  {"TR(FNL)", "%"},
    {"CycleTime", "sec"}};
}  // namespace

const char* TStatCalc::ItemText(int item) {
    return item >= 0 && item < FSTATDATA::Items ? kItems[item].text : "";
}

const char* TStatCalc::UnitText(int item) {
    return item >= 0 && item < FSTATDATA::Items ? kItems[item].unit : "";
}

float TStatCalc::ItemValue(const ZEVNUME& rec, int item) {
    if (item >= 0 && item < 12) return rec.Values[item];
    if (item >= 12 && item < 15) return rec.TR[item - 12];
    if (item == 15) return rec.CycleTime;
    return 0;
}

double TStatCalc::BinCount(float refMin, float refMax, float width) {
    // The added 1 gives the upper limit its own bin: 10 to 20 with width 2 makes 6 bins, and a
    // value of 20 falls into index 5.
    return std::trunc((double(refMax) - double(refMin)) / double(width) + 1.0);
}

TStatCalc::Refusal TStatCalc::Check(float refMin, float refMax, float width) {
    // Written as negated comparisons so that a NaN limit or width is refused too.
    if (!(refMin <= refMax)) return Refusal::Range;
    if (!(width > 0) || !(BinCount(refMin, refMax, width) <= FSTATDATA::MaxBins))
        return Refusal::Bins;
    return Refusal::None;
}

TStatCalc::TStatCalc(FSTATDATA& data, float refMin, float refMax, int item, const FSTATSETTING& s)
    : d_(data), width_(s.Histogram_Width), interval_(s.Interval), count_(s.Count) {
    d_ = FSTATDATA{};
    d_.RefMin = refMin;
    d_.RefMax = refMax;
    d_.Item = item;
    d_.Min = 99999.0f;
    d_.Max = -99999.0f;
    const double bins = width_ > 0 ? BinCount(refMin, refMax, width_) : 0;
    // Clamped while still a double, since converting one that does not fit int32_t is undefined.
    d_.Bins = int32_t(std::clamp(bins, 0.0, double(FSTATDATA::MaxBins)));
    resetGroup();
}

void TStatCalc::resetGroup() {
    groupSum_ = 0;
    groupMin_ = 99999.99f;
    groupMax_ = -99999.9f;
    g_ = 0;
    p_ = 0;
}

void TStatCalc::Add(float x) {
    d_.Sum += double(x);
    d_.SumSquares += double(x) * double(x);
    d_.Min = std::min(d_.Min, x);
    d_.Max = std::max(d_.Max, x);
    ++d_.N;
    // Values outside the limits count in the sums, extremes and N, but not in the histogram.
    if (d_.RefMin <= x && x <= d_.RefMax && width_ > 0) {
        const double b = std::trunc((double(x) - double(d_.RefMin)) / double(width_));
        if (b >= 0 && b < FSTATDATA::MaxBins) {
            uint16_t& bin = d_.Histogram[int(b)];
            // Stops at 65535, where one more would wrap the bin to 0.
            if (bin < 0xFFFF) ++bin;
            d_.LargestBin = std::max(d_.LargestBin, bin);
        }
    }
    groupSum_ += x;
    groupMin_ = std::min(groupMin_, x);
    groupMax_ = std::max(groupMax_, x);
    ++g_;
    ++p_;
    // A group is the first count_ values of each interval_: with 5 and 20, values 1 to 5 form one
    // and 6 to 20 are left out.
    if (g_ == count_) {
        if (d_.Groups < FSTATDATA::MaxGroups) {
            d_.XBar[d_.Groups] = groupSum_ / float(g_);
            d_.R[d_.Groups] = groupMax_ - groupMin_;
            ++d_.Groups;
        } else {
            groupsDropped_ = true;
        }
    }
    if (p_ >= interval_) resetGroup();
}

void TStatCalc::Finish() {
    if (d_.N <= 1) return;
    const double n = d_.N;
    d_.Average = float(d_.Sum / n);
    const double variance = (d_.SumSquares - d_.Sum * d_.Sum / n) / (n - 1);
    // For 2, 4, 6 the variance is (56 - 144 / 3) / 2 = 4 and sigma 2. Rounding can push the
    // variance of equal values just below 0, where sqrt would give NaN.
    d_.Sigma = float(variance > 0 ? std::sqrt(variance) : 0.0);
}

int TStatCalc::Walk(TDBModule& db, const std::string& file, const SqlStatement& condition,
                    int target) {
    MDBFIND query;
    SqlStatement ordered = condition;
    // Oldest first, so that groups are made of results that followed each other in time.
    ordered.Text += ordered.Text.empty() ? "order by Dttm" : " order by Dttm";
    // Only the numerical parts are walked: the waves are neither read nor sorted.
    if (target > 0 && db.OpenListQuery(file, ordered, query)) {
        ZEVNUME rec;
        do {
            if (!db.DecodeNumericalField(rec, query)) break;
            Add(ItemValue(rec, d_.Item));
        } while (d_.N < target && db.FindNext(query));
    }
    db.CloseFind(query);
    Finish();
    return d_.N;
}

TStatCalc::Figures TStatCalc::Results(const FSTATDATA& d, int k) {
    Figures f;
    const float s = float(k) * d.Sigma;
    // With limits 10 and 20, average 14, sigma 1 and k 6, Cp is 10 / 6 = 1.667 and Cpk the smaller
    // of 6 / 3 and 4 / 3, 1.333. A zero spread skips the division.
    if (d.N > 1 && s != 0) {
        f.Cp = (d.RefMax - d.RefMin) / s;
        f.Cpk = std::min((d.RefMax - d.Average) / (s * 0.5f), (d.Average - d.RefMin) / (s * 0.5f));
    }
    if (d.N > 1 && d.Average != 0) f.KSigmaAverage = s / d.Average;
    return f;
}

std::string TStatCalc::Fixed(double v, int decimals) {
    char buf[64];
    // std::to_chars ignores the locale, so the decimal sign is always a point.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return "0";
    std::string s(buf, r.ptr);
    // "-0.00" reads as 0.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

std::vector<std::string> TStatCalc::ResultCells(const FSTATDATA& d, int k) {
    const Figures f = Results(d, k);
    return {Fixed(d.Min, 2), Fixed(d.Max, 2), Fixed(d.Average, 2),       Fixed(d.Sigma, 3),
            Fixed(f.Cp, 3),  Fixed(f.Cpk, 3), Fixed(f.KSigmaAverage, 3), std::to_string(d.N)};
}

std::vector<TStatCalc::Point> TStatCalc::HistogramPoints(const FSTATDATA& d, float width,
                                                         double axisMin, double axisMax) {
    std::vector<Point> pts;
    // Clamped again because the data comes from the caller and the count indexes a fixed array.
    const int bins = std::clamp(int(d.Bins), 0, FSTATDATA::MaxBins);
    if (bins == 0) pts.push_back({axisMin, 0});
    for (int i = 0; i < bins; ++i)
        pts.push_back({i * double(width) + axisMin, double(d.Histogram[i])});
    // Brings the outline back to 0 at the axis end; without bins the two points form a flat line.
    pts.push_back({axisMax, 0});
    return pts;
}

double TStatCalc::MeanRange(const FSTATDATA& d) {
    const int n = std::clamp(int(d.Groups), 0, FSTATDATA::MaxGroups);
    if (n == 0) return 0;
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += d.R[i];
    return sum / n;
}
