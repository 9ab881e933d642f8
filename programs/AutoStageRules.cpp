/*
 * Derives the four stage kinds from the entered choices, then computes each stage's speeds,
 * torques, times and limits from the tool data and the entered targets. GenerateStageParameters
 * stores all the kinds before it calls the stage helpers, because these take their kind from the
 * record and stage 2 also looks ahead at the kinds of stages 3 and 4.
 */
#include "programs/AutoStageRules.h"

#include <algorithm>

namespace {

using C = AutoCondition;

// A choice in 0..last, else 0 ("None").
int32_t choice(const AutoCondition& rec, size_t offset, int32_t last) {
    int32_t v = rec.I32(offset);
    return v >= 0 && v <= last ? v : 0;
}

void set(AutoCondition& rec, size_t offset, double v) {
    rec.SetF32(offset, float(v));
}

void socketMatch(AutoCondition& rec, double fullScale) {
    // First speed, first angle, second speed, second angle by kind 0-4.
    static constexpr double turns[5][4] = {
        {0, 0, 0, 0}, {20, 90, 0, 0}, {-20, -90, 0, 0}, {-20, -90, 20, 90}, {20, 90, -20, -90}};
    // The index needs no check here because choice() has already limited the kind to 0-4. In the
    // time limit the signs of speed and angle cancel: kind 2 gives -90 / (-20 / 60 * 360) = 0.75
    // s, times 1.2 = 0.9 s.
    const double* t = turns[rec.I32(C::S1Kind)];
    set(rec, C::S1Speed1, t[0]);
    set(rec, C::S1Angle1, t[1]);
    set(rec, C::S1Speed2, t[2]);
    set(rec, C::S1Angle2, t[3]);
    set(rec, C::S1TrqLimit, fullScale * 0.01);
    // The time of the first turn with 20 % margin.
    set(rec, C::S1TimeLimit, t[0] != 0 ? t[1] / (t[0] / 60.0 * 360.0) * 1.2 : 0.0);
}

void temporaryTightening(AutoCondition& rec, int course, double fullScale) {
    const int32_t kind = rec.I32(C::S2Kind);
    const double runSpeed = std::min(double(rec.F32(C::ToolMaxSpd)), 100.0);
    set(rec, C::S2RunSpeed, runSpeed);
    set(rec, C::S2RunTrq, fullScale * 0.02);
    set(rec, C::S2SeatSpeed, 20.0);
    // Kind 0 still gets the run-down and seating values above; its judges and limits stay zero.
    if (kind == 0) return;

    // Judged as the final result exactly when no later stage follows.
    const int32_t judge = course != 0 && rec.I32(C::S3Kind) == 0 && rec.I32(C::S4Kind) == 0 ? 4 : 0;
    const double factor = kind == 3 ? 0.3 : 0.2;
    double target;
    if (course == 0) {
        target = double(rec.F32(C::LeavTarTrq)) * factor;
    } else {
        // A following stage 4 makes this a fraction of its own torque: 50 gives 10 with factor 0.2
        // and 15 with 0.3. Without a stage 4 the entered temporary torque is taken whole.
        switch (rec.I32(C::S4Kind)) {
            case 1:
                target = double(rec.F32(C::FreeTrueTarTrq)) * factor;
                break;
            case 2:
            case 3:
                target = double(rec.F32(C::FreeTrueSngTrq)) * factor;
                break;
            default:
                target = rec.F32(C::FreeTempTarTrq);
                break;
        }
    }
    set(rec, C::S2TarTrq, target);

    switch (kind) {
        case 1:
            rec.SetI32(C::S2Judge, judge);
            break;
        // The entered turns become degrees, and the time is that angle at run-down speed plus one
        // second: 3 turns are 1080 degrees, 100 rpm is 600 degrees per second, so 1.8 + 1.0 = 2.8
        // s.
        case 2: {
            const double seatAngle = double(rec.F32(C::FreeTempInsAng)) * 360.0;
            set(rec, C::S2SeatAngle, seatAngle);
            set(rec, C::S2Time, runSpeed != 0 ? seatAngle / (runSpeed / 60.0 * 360.0) + 1.0 : 0.0);
            rec.SetI32(C::S2Judge, judge);
            set(rec, C::S2TrqUpp, target * 1.5);
            set(rec, C::S2TrqLow, target);
            break;
        }
        case 3:
            set(rec, C::S2Time, 5.0);
            rec.SetI32(C::S2Judge2, 1);
            set(rec, C::S2TrqUpp, target * 1.2);
            set(rec, C::S2TrqLow, target);
            rec.SetI32(C::S2Judge3, 2);
            set(rec, C::S2AngUpp, -1.0);
            set(rec, C::S2AngLow, -20.0);
            // For this kind the reversal judge carries the final mark. It is 0 while a later stage
            // follows, and the grid exchange then hides the reversal rows.
            rec.SetI32(C::S2RevJudge, judge);
            set(rec, C::S2RevUpp, target * 1.05);
            set(rec, C::S2RevLow, target);
            break;
        default:
            break;
    }
}

void synchronisation(AutoCondition& rec) {
    const int32_t kind = rec.I32(C::S3Kind);
    const double sync = rec.F32(C::FreeSyncTrq);
    set(rec, C::S3Speed, 20.0);
    set(rec, C::S3Time1, 2.0);
    set(rec, C::S3Time2, kind == 2 ? 5.0 : 3.0);
    set(rec, C::S3SyncTrq, sync);
    // Other kinds leave both stole torques at zero; the rest of the stage is filled even for kind
    // 0.
    if (kind == 3) {
        set(rec, C::S3StoleTrq1, sync);
        set(rec, C::S3StoleTrq2, sync);
    }
    set(rec, C::S3TrqLow, sync);
    rec.SetI32(C::S3Out1, rec.I32(C::FreeSyncOut1));
    rec.SetI32(C::S3Inp, rec.I32(C::FreeSyncInp));
    rec.SetI32(C::S3Out2, rec.I32(C::FreeSyncOut2));
    rec.SetI32(C::S3Judge, 0);
    set(rec, C::S3TrqUpp, sync * 1.05);
}

// The stage 4 judges are stored as floats through set(), unlike the integer judges of stages 2 and
// 3, so they must be read back as floats.
void trueTightening(AutoCondition& rec, int course) {
    set(rec, C::S4AppSpeed, 20.0);
    set(rec, C::S4Speed, 10.0);
    set(rec, C::S4Time, 2.0);
    set(rec, C::S4Angle, 0.0);
    if (course == 0) {
        const double target = rec.F32(C::LeavTarTrq);
        set(rec, C::S4AppTrq, target * 0.5);
        set(rec, C::S4TarTrq, target);
        set(rec, C::S4TrqJudge, 4.0);
        set(rec, C::S4TrqUpp, rec.F32(C::LeavUppTrq));
        set(rec, C::S4TrqLow, rec.F32(C::LeavLowTrq));
        return;
    }
    const double target = rec.F32(C::FreeTrueTarTrq);
    const double snag = rec.F32(C::FreeTrueSngTrq);
    switch (rec.I32(C::S4Kind)) {
        case 1:
            set(rec, C::S4AppTrq, target * 0.5);
            set(rec, C::S4TarTrq, target);
            set(rec, C::S4TrqJudge, 4.0);
            set(rec, C::S4TrqUpp, target * 1.05);
            set(rec, C::S4TrqLow, target);
            break;
        case 2:
            set(rec, C::S4AppTrq, snag * 0.5);
            set(rec, C::S4SnagTrq, snag);
            set(rec, C::S4TrqLimit, snag * 1.2);
            set(rec, C::S4SnagJudge, 3.0);
            set(rec, C::S4TrqUpp, snag * 1.05);
            set(rec, C::S4TrqLow, snag);
            set(rec, C::S4AngJudge, 4.0);
            set(rec, C::S4AngUpp, double(rec.F32(C::FreeTrueTarAng)) + 1.0);
            set(rec, C::S4AngLow, rec.F32(C::FreeTrueTarAng));
            break;
        // With a snag torque of 100, S4AppTrq is 50, S4YieldTrq 75 and S4TrqLimit 130; the rate
        // window runs from 64 to 80.
        case 3:
            set(rec, C::S4AppTrq, snag * 0.5);
            set(rec, C::S4YieldTrq, snag * 0.75);
            set(rec, C::S4SnagTrq, snag);
            set(rec, C::S4YieldRate, 80.0);
            set(rec, C::S4TrqLimit, snag * 1.3);
            set(rec, C::S4AngJudge, 4.0);
            set(rec, C::S4RateUpp, 80.0);
            set(rec, C::S4RateLow, 80.0 * 0.8);
            break;
        default:
            break;
    }
}

}  // namespace

void GenerateStageParameters(AutoCondition& rec, int course) {
    course = course == 0 ? 0 : 1;
    // Must come before the helpers: they write just the fields their kind uses, so values of an
    // earlier kind would otherwise survive.
    rec.Zero(C::InputSize, C::Size);
    if (course == 0) {
        rec.SetI32(C::S1Kind, choice(rec, C::LeavSock, 4));
        const int32_t temp = choice(rec, C::LeavTemp, 2);
        // The leave list offers no kind 2, so its choice 2 is stored as kind 3.
        rec.SetI32(C::S2Kind, temp == 2 ? 3 : temp);
        rec.SetI32(C::S3Kind, 0);
        rec.SetI32(C::S4Kind, 1);
    } else {
        rec.SetI32(C::S1Kind, choice(rec, C::FreeSock, 4));
        rec.SetI32(C::S2Kind, choice(rec, C::FreeTemp, 3));
        rec.SetI32(C::S3Kind, choice(rec, C::FreeSync, 3));
        rec.SetI32(C::S4Kind, choice(rec, C::FreeTrue, 3));
    }
    const double fullScale = rec.F32(C::ToolFullScale);
    socketMatch(rec, fullScale);
    temporaryTightening(rec, course, fullScale);
    if (course != 0) synchronisation(rec);
    trueTightening(rec, course);
}
