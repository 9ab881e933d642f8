/*
 * Tests the torque settings of a record against screw and tool limits and supplies matching input
 * ranges. LeaveCourse and FreeCourse return the number of the first test that fails, or 0, so the
 * order of the tests decides which warning appears. PadRange builds the range for one input field
 * from a row of PadRows, replacing limits that depend on the tool or screw. Factors such as 0.7,
 * 0.8 and 0.9 occur both in FreeCourse and in the bounds functions and must be changed together.
 */
#include "programs/AutoChecks.h"

#include <algorithm>

namespace autochecks {

namespace {

using C = AutoCondition;

double f(const AutoCondition& rec, size_t offset) {
    return rec.F32(offset);
}

// A choice that is not set counts as "None".
int choice(const AutoCondition& rec, size_t offset) {
    return std::max(0, int(rec.I32(offset)));
}

}  // namespace

int LeaveCourse(const AutoCondition& rec) {
    // The upper tool limit has a 5 % margin, the lower one has none: a ToolMaxTrq of 100 allows
    // values up to 105.
    const double T = f(rec, C::ToolMaxTrq) * 1.05, m = f(rec, C::ToolMinTrq);
    const double t = f(rec, C::LeavTarTrq), u = f(rec, C::LeavUppTrq), l = f(rec, C::LeavLowTrq);
    const struct {
        bool fails;
        int warning;
    } tests[] = {{t < m, 106}, {t > T, 107}, {u < l, 108}, {u < t, 109}, {u < m, 110},
                 {u > T, 111}, {l > t, 112}, {l < m, 113}, {l > T, 114}};
    // Table order is priority. With m 10, t 5 and u 4, both 106 and 109 fail, and 106 is returned.
    for (const auto& test : tests)
        if (test.fails) return test.warning;
    return 0;
}

int FreeCourse(const AutoCondition& rec) {
    const double S = f(rec, C::ScrewMaxTrq), T = f(rec, C::ToolMaxTrq), m = f(rec, C::ToolMinTrq);
    const int temp = choice(rec, C::FreeTemp), sync = choice(rec, C::FreeSync);
    const int tru = choice(rec, C::FreeTrue);
    const double trueTarget = f(rec, C::FreeTrueTarTrq), snag = f(rec, C::FreeTrueSngTrq);

    if (temp != 0) {
        const double target = f(rec, C::FreeTempTarTrq);
        if (target > S * 0.3) return 117;
        if (target > T * 0.3) return 107;
        // Choice 3 needs a higher floor: with m 10 the target must reach 2.0, for the other
        // choices 0.5.
        if (target < m * (temp == 3 ? 0.2 : 0.05)) return 106;
        if (temp == 2) {
            if (f(rec, C::FreeTempInsAng) < 3.0) return 118;
            // The seating time divides by the run-down speed.
            if (f(rec, C::ToolMaxSpd) <= 0) return AngleNeedsToolSpeed;
        }
    }
    if (sync != 0) {
        const double st = f(rec, C::FreeSyncTrq);
        if (st < m * 0.05) return 119;
        if (st > T * (sync == 2 ? 0.7 : 0.5)) return 120;
        if (tru != 0) {
            // The limit follows the value that tru selects: the target for 1, the snag torque
            // otherwise. With K 50, st may reach 40 when sync is 2, else 35.
            const double K = tru == 1 ? trueTarget : snag;
            if (st > K * (sync == 2 ? 0.8 : 0.7)) return 121;
        }
        const int32_t out1 = rec.I32(C::FreeSyncOut1), inp = rec.I32(C::FreeSyncInp);
        const int32_t out2 = rec.I32(C::FreeSyncOut2);
        if (out1 == 0) return 122;
        if (inp == 0) return 123;
        if (out2 == 0) return 124;
        // Only the two outputs must differ; inp is not compared with either.
        if (out1 == out2) return 125;
    }
    switch (tru) {
        case 1:
            if (trueTarget > S) return 117;
            // T is the plain tool maximum here, without the 5 % margin of LeaveCourse.
            if (trueTarget > T) return 107;
            if (trueTarget < m) return 106;
            break;
        case 2:
            if (snag > S * 0.8) return 126;
            if (snag > T * 0.8) return 127;
            if (snag < m) return 128;
            break;
        case 3:
            // The snag torque needs a band, not just a ceiling: with S 100 it must lie from 70 to
            // 90, and also within m and 0.7 of T.
            if (snag < S * 0.7) return 129;
            if (snag > S * 0.9) return 126;
            if (snag > T * 0.7) return 127;
            if (snag < m) return 128;
            break;
        default:
            break;
    }
    return 0;
}

// Same limits as case 3 of FreeCourse. For screwMax 100, toolMin 10 and toolMax 120 the result is
// 70 to 84. With toolMax 80 the upper bound is 56, below the lower one: no value fits, and the
// caller gets the bounds in that order.
Bounds YieldSnagBounds(double screwMax, double toolMin, double toolMax) {
    return {std::max(screwMax * 0.7, toolMin), std::min(screwMax * 0.9, toolMax * 0.7)};
}

// Any choice other than 2, including 0 and 1, gets the yield bounds.
Bounds SnagPadBounds(int trueChoice, double screwMax, double toolMin, double toolMax) {
    if (trueChoice == 2) return {toolMin, std::min(screwMax * 0.8, toolMax * 0.8)};
    return YieldSnagBounds(screwMax, toolMin, toolMax);
}

// On false, value is left untouched. A base of 50 gives 15 for tempChoice 3 and 10 for the others.
// The factor stays within the 0.3 ceilings of FreeCourse as long as the base itself is within the
// screw and tool maximum.
bool TemporaryTargetDefault(int tempChoice, int trueChoice, double trueTarget, double snag,
                            double& value) {
    if (tempChoice <= 0 || trueChoice <= 0) return false;
    const double base = trueChoice == 1 ? trueTarget : snag;
    value = base * (tempChoice == 3 ? 0.3 : 0.2);
    return true;
}

// The row index is the tag, so rows must keep their places; the label numbers do not follow that
// order. Rows with 0 for both limits are the ones whose maximum PadRange fills in.
const PadRow PadRows[PadRangeCount] = {
    {0, 999.99, 2, "Label3", "Nm"},    {0, 999.99, 2, "Label6", "Nm"},
    {0, 999.99, 2, "Label8", "Nm"},    {0, 9999, 0, "Label10", "rpm"},
    {0, 0, 2, "Label15", "Nm"},        {0, 0, 2, "Label16", "Nm"},
    {0, 0, 2, "Label17", "Nm"},        {0, 0, 2, "Label21", "Nm"},
    {3, 99, 2, "Label23", "Rotation"}, {0, 0, 2, "Label25", "Nm"},
    {1, 7, 0, "Label27", ""},          {1, 15, 0, "Label26", ""},
    {1, 7, 0, "Label28", ""},          {0, 0, 2, "Label33", "Nm"},
    {0, 0, 2, "Label35", "Nm"},        {0, 90, 1, "Label37", "deg"},
    {0.1, 5.0, 1, "Label39", "deg"},
};

ProgramKeyRange PadRange(int tag, int trueChoice, double screwMax, double toolMin, double toolMax) {
    ProgramKeyRange r;
    // An unknown tag returns the range as default-constructed.
    if (tag < 0 || tag >= PadRangeCount) return r;
    const PadRow& row = PadRows[tag];
    r.Min = row.Min;
    r.Max = row.Max;
    r.Decimals = row.Decimals;
    r.Title = row.Label;
    r.Unit = row.Unit;
    switch (tag) {
        case 4:
        case 7:
        case 9:
        case 13:
            r.Max = toolMax;
            break;
        case 5:
        case 6:
            // Same 5 % margin as T in LeaveCourse, so the pad accepts what that check accepts at
            // the top.
            r.Max = toolMax * 1.05;
            break;
        case 14: {
            // The one field whose minimum is computed as well, as it depends on the choice and the
            // screw.
            const Bounds b = SnagPadBounds(trueChoice, screwMax, toolMin, toolMax);
            r.Min = b.Lower;
            r.Max = b.Upper;
            break;
        }
        default:
            break;
    }
    return r;
}

}  // namespace autochecks
