// Easy prog records of the tests and benchmarks: the inputs of the wizard's course pages and
// parameter sets with chosen stage kinds, as AutoCondition records. No test framework here, so
// a benchmark may build the same records.
#pragma once

#include <cstddef>
#include <initializer_list>

#include "programs/AutoCondition.h"

namespace testsupport {

// One field of a record: a whole number (isInt) or a single-precision value at offset.
struct ConditionField {
    size_t offset;
    double value;
    bool isInt = false;
};

inline ConditionField intField(size_t offset, int v) {
    return {offset, double(v), true};
}

// rec with the fields written in order.
inline AutoCondition withFields(AutoCondition rec, std::initializer_list<ConditionField> fields) {
    for (const ConditionField& f : fields) {
        if (f.isInt)
            rec.SetI32(f.offset, int32_t(f.value));
        else
            rec.SetF32(f.offset, float(f.value));
    }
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

// Stage kinds with a few values of stages 1, 2 and 4 (speeds, angles and torques a program
// sheet's rows show); the wizard's own rules are not run.
inline AutoCondition sheetStages(int s1, int s2, int s3, int s4) {
    using C = AutoCondition;
    return withFields(stageKinds(s1, s2, s3, s4), {{C::S1Speed1, 20},
                                                   {C::S1Angle1, 360},
                                                   {C::S1Speed2, -20},
                                                   {C::S1TrqLimit, 1.5},
                                                   {C::S2RunSpeed, 300},
                                                   {C::S2RunTrq, 3},
                                                   {C::S2SeatSpeed, 100},
                                                   {C::S2TarTrq, 6},
                                                   {C::S4AppSpeed, 200},
                                                   {C::S4AppTrq, 8},
                                                   {C::S4Speed, 30},
                                                   {C::S4TarTrq, 12},
                                                   {C::S4TrqUpp, 13},
                                                   {C::S4TrqLow, 11}});
}

}  // namespace testsupport
