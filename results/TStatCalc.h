// The statistics of one result item over stored results, free of any window: Min, Max,
// Average, Sigma, the histogram against the item's reference values, and the X-bar and R values
// of groups of consecutive results; the result figures (Cp, Cpk, k Sigma / Average) and the
// points the charts draw.
//
// One calculation fills one FSTATDATA. Bin counts stop at 65535; groups past 500 are not
// recorded (the statistics still cover every value); a negative variance counts as 0.
#pragma once

#include <string>
#include <vector>

#include "link/ZEVNUME.h"
#include "platform/SqliteDb.h"
#include "results/FSTATDATA.h"
#include "results/FSTATSETTING.h"

class TDBModule;

class TStatCalc {
public:
    static constexpr int TargetAll = 99999;  // the target count of "ALL"

    // The 16 result items: text, unit text and value of a result.
    static const char* ItemText(int item);
    static const char* UnitText(int item);
    static float ItemValue(const ZEVNUME& rec, int item);

    // Why a calculation is refused before it starts.
    enum class Refusal { None, Bins, Range };
    // Bins: a width of 0 or below, or more than 1000 bins; Range: RefMin above RefMax.
    static Refusal Check(float refMin, float refMax, float width);
    // trunc((RefMax - RefMin) / width + 1).
    static double BinCount(float refMin, float refMax, float width);

    // Starts a calculation into data (cleared first). Check must have passed.
    TStatCalc(FSTATDATA& data, float refMin, float refMax, int item, const FSTATSETTING& s);
    void Add(float x);
    // Average and Sigma when more than one value was added.
    void Finish();
    bool GroupsDropped() const { return groupsDropped_; }

    // Adds the item of every row of the file that satisfies the condition, in date order, at
    // most target values, on a query of its own; then Finish. The number of values added.
    int Walk(TDBModule& db, const std::string& file, const SqlStatement& condition, int target);

    // The figures of the results grid for k = 3 or 6.
    struct Figures {
        float Cp = 0, Cpk = 0, KSigmaAverage = 0;
    };
    static Figures Results(const FSTATDATA& d, int k);
    // The eight cells of the results row: Min, Max, Average ("%1.2f"), Sigma, Cp, Cpk,
    // k Sigma / Average ("%1.3f"), Count.
    static std::vector<std::string> ResultCells(const FSTATDATA& d, int k);
    static std::string Fixed(double v, int decimals);

    struct Point {
        double X = 0, Y = 0;
    };
    // The histogram's stair points for a bottom axis from axisMin to axisMax.
    static std::vector<Point> HistogramPoints(const FSTATDATA& d, float width, double axisMin,
                                              double axisMax);
    // Mean of the recorded R values (0 without a group).
    static double MeanRange(const FSTATDATA& d);

private:
    void resetGroup();

    FSTATDATA& d_;
    float width_;
    int interval_, count_;
    float groupSum_ = 0, groupMin_ = 0, groupMax_ = 0;
    int g_ = 0, p_ = 0;
    bool groupsDropped_ = false;
};
