// Easy prog records of the tests and benchmarks: the inputs of the wizard's course pages and
// parameter sets with chosen stage kinds, as AutoCondition records. No test framework here, so
// a benchmark may build the same records.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>

#include "programs/AutoCondition.h"

namespace testsupport {

// One field of a record: a whole number (isInt) or a single-precision value at offset.
struct ConditionField {
    size_t offset;
    double value;
    bool isInt = false;
};

constexpr ConditionField intField(size_t offset, int v) {
    return {offset, double(v), true};
}

// Writes the fields [first, last) into rec in order.
inline void setFields(AutoCondition& rec, const ConditionField* first, const ConditionField* last) {
    for (const ConditionField* f = first; f != last; ++f) {
        if (f->isInt)
            rec.SetI32(f->offset, int32_t(f->value));
        else
            rec.SetF32(f->offset, float(f->value));
    }
}

// rec with the fields written in order.
inline AutoCondition withFields(AutoCondition rec, std::initializer_list<ConditionField> fields) {
    setFields(rec, fields.begin(), fields.end());
    return rec;
}

// The tool of the course pages: full scale 50 Nm, top speed 300 rpm.
inline void setCourseTool(AutoCondition& rec) {
    rec.SetF32(AutoCondition::ToolFullScale, 50);
    rec.SetF32(AutoCondition::ToolMaxSpd, 300);
}

// The leave course (course 0): socket kind 3, temporary kind 2, target torque 10 Nm with the
// limits 10.5 and 10.
inline AutoCondition leaveCourse() {
    using C = AutoCondition;
    AutoCondition rec;
    rec.SetI32(C::LeavSock, 3);
    rec.SetI32(C::LeavTemp, 2);
    rec.SetF32(C::LeavTarTrq, 10);
    rec.SetF32(C::LeavUppTrq, 10.5f);
    rec.SetF32(C::LeavLowTrq, 10);
    setCourseTool(rec);
    return rec;
}

// The free course (course 1) with its four kinds and nothing else entered.
inline AutoCondition freeCourse(int sock, int temp, int sync, int trueKind) {
    using C = AutoCondition;
    AutoCondition rec;
    rec.SetI32(C::Course, 1);
    rec.SetI32(C::FreeSock, sock);
    rec.SetI32(C::FreeTemp, temp);
    rec.SetI32(C::FreeSync, sync);
    rec.SetI32(C::FreeTrue, trueKind);
    setCourseTool(rec);
    return rec;
}

// A parameter set with the kinds of stages 1 to 4 (0: the stage is left out).
inline AutoCondition stageKinds(int s1, int s2, int s3, int s4) {
    using C = AutoCondition;
    AutoCondition c;
    c.SetI32(C::S1Kind, s1);
    c.SetI32(C::S2Kind, s2);
    c.SetI32(C::S3Kind, s3);
    c.SetI32(C::S4Kind, s4);
    return c;
}

// Stage values of the tests' parameter sets: first those of stages 1, 2 and 4 a program
// sheet's rows show (kSheet of them), then stage 1's second angle and time limit, stage 2's
// judge and limits, stage 3's values and the tool's top torque.
namespace stagevalues {
using C = AutoCondition;
inline constexpr int kSheet = 14;
inline constexpr ConditionField kAll[] = {
    {C::S1Speed1, 20},     {C::S1Angle1, 360},     {C::S1Speed2, -20},      {C::S1TrqLimit, 1.5},
    {C::S2RunSpeed, 300},  {C::S2RunTrq, 3},       {C::S2SeatSpeed, 100},   {C::S2TarTrq, 6},
    {C::S4AppSpeed, 200},  {C::S4AppTrq, 8},       {C::S4Speed, 30},        {C::S4TarTrq, 12},
    {C::S4TrqUpp, 13},     {C::S4TrqLow, 11},  // the full set adds:
    {C::S1Angle2, 180},    {C::S1TimeLimit, 2},    intField(C::S2Judge, 2), {C::S2TrqUpp, 7},
    {C::S2TrqLow, 5},      {C::S2AngUpp, 90},      {C::S2AngLow, 10},       {C::S3Speed, 50},
    {C::S3Time1, 1},       {C::S3Time2, 3},        {C::S3SyncTrq, 4},       intField(C::S3Out1, 3),
    intField(C::S3Inp, 5), intField(C::S3Out2, 9), {C::ToolMaxTrq, 20}};
}  // namespace stagevalues

// Stage kinds with the values a program sheet's rows show; the wizard's own rules are not run.
inline AutoCondition sheetStages(int s1, int s2, int s3, int s4) {
    AutoCondition c = stageKinds(s1, s2, s3, s4);
    setFields(c, stagevalues::kAll, stagevalues::kAll + stagevalues::kSheet);
    return c;
}

// Stage kinds with every stage value.
inline AutoCondition fullStages(int s1, int s2, int s3, int s4) {
    AutoCondition c = stageKinds(s1, s2, s3, s4);
    setFields(c, std::begin(stagevalues::kAll), std::end(stagevalues::kAll));
    return c;
}

}  // namespace testsupport
