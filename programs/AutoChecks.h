// The Easy prog wizard's input checks and derived bounds, without a window. The checks read
// the input part of a condition (as the wizard builds it from its fields) and give the number
// of the first failing test's warning, or 0 when every test passes.
#pragma once

#include "programs/AutoCondition.h"
#include "programs/TProgramEditor.h"

namespace autochecks {

// Warning numbers beyond the check tables.
inline constexpr int YieldBoundsEmpty = 159;     // Next on the free-course choices page
inline constexpr int AngleNeedsToolSpeed = 221;  // "angle is specified" with a tool speed of 0

// Leave course (Next on the target torque page): 106 to 114 in the table's order.
int LeaveCourse(const AutoCondition& rec);
// Free course (Next on the indispensable items page): 117, 107, 106, 118, 221, 119 to 125,
// then the true-tightening tests (117, 107, 106, 126 to 129).
int FreeCourse(const AutoCondition& rec);

// Yield snag bounds: lower = max(screw maximum x 0.7, tool minimum), upper = min(screw maximum
// x 0.9, tool maximum x 0.7). Empty when lower > upper.
struct Bounds {
    double Lower = 0, Upper = 0;
    bool Empty() const { return Lower > Upper; }
};
Bounds YieldSnagBounds(double screwMax, double toolMin, double toolMax);
// The snag torque pad's bounds: for "Angle" (true choice 2) from the tool minimum to the smaller
// of screw maximum x 0.8 and tool maximum x 0.8; otherwise the yield snag bounds.
Bounds SnagPadBounds(int trueChoice, double screwMax, double toolMin, double toolMax);

// The temporary target default: base x factor when both the temporary and the true choice are
// set (base: true target for "Torque", snag torque for "Angle" and "Yield"; factor 0.3 for
// "Reversal burning", else 0.2). False when the field is to be left alone.
bool TemporaryTargetDefault(int tempChoice, int trueChoice, double trueTarget, double snag,
                            double& value);

// The 17 pad ranges of the wizard's numeric fields by Tag (title = the label's object name;
// the window puts the label's caption there). Run-time bounds are applied by PadRange.
inline constexpr int PadRangeCount = 17;
struct PadRow {
    double Min, Max;
    int Decimals;
    const char* Label;
    const char* Unit;
};
extern const PadRow PadRows[PadRangeCount];
// The range of a Tag with its run-time bounds (tool maximum torque for Tags 4, 7, 9, 13; x 1.05
// for 5 and 6; Tag 14 by the true choice). Tag outside 0-16 gives an empty range.
ProgramKeyRange PadRange(int tag, int trueChoice, double screwMax, double toolMin, double toolMax);

}  // namespace autochecks
