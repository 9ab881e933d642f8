/*
 * Pins the values that GenerateStageParameters derives from the user's choices for the four stages
 * of a tightening. Each test builds a record for the leave course or the free course, sets the
 * torques and angles it needs, generates, and compares fields by byte offset. Generating again on
 * the same record must replace the earlier results, so several tests change one input and run it a
 * second time.
 */
#include "programs/AutoStageRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/EasyProgInputs.h"

namespace {

using C = AutoCondition;
using Field = testsupport::ConditionField;
using testsupport::freeCourse;

// Compares a list of fields with the record. The flag in each entry picks the reading, because the
// bits of a whole number mean something else as a float. Floats are narrowed first and compared
// with a small tolerance, as 0.9 has no exact float. The offset is printed because the entries
// carry no names.
void expectFields(const AutoCondition& rec, const std::vector<Field>& fields) {
    for (const Field& f : fields) {
        if (f.isInt)
            EXPECT_EQ(rec.I32(f.offset), int32_t(f.value)) << "offset " << f.offset;
        else
            EXPECT_FLOAT_EQ(rec.F32(f.offset), float(f.value)) << "offset " << f.offset;
    }
}

// A whole-number field.
constexpr auto I = &testsupport::intField;

TEST(AutoStageRules, LeaveCourseMinusPlusReversalBurning) {
    AutoCondition rec = testsupport::leaveCourse();
    // Stale values in the parameter set must go.
    rec.SetF32(C::S3Speed, 99);
    rec.SetF32(C::S4YieldRate, 99);
    GenerateStageParameters(rec, 0);
    // Several values are shares of others. The torque at 180 is 3.0, and from it come 3.6 at 200
    // (x 1.2) and 3.15 at 232 (x 1.05). The target of 10 at 304 gives 10.5 at 344.
    expectFields(
        rec,
        {I(C::S1Kind, 3), I(C::S2Kind, 3), I(C::S3Kind, 0), I(C::S4Kind, 1), {140, -20}, {144, -90},
         {148, 20},       {152, 90},       {156, 0.5},      {160, 0.9},      {168, 100}, {172, 1.0},
         {176, 20},       {180, 3.0},      {184, 5.0},      {188, 0},        I(192, 0),  I(196, 1),
         {200, 3.6},      {204, 3.0},      I(208, 2),       {212, -1},       {216, -20}, {220, 0},
         {224, 0},        I(228, 0),       {232, 3.15},     {236, 3.0},      {244, 0},   {260, 0},
         {284, 0},        {296, 20},       {300, 5},        {304, 10},       {308, 10},  {320, 0},
         {324, 2},        {328, 0},        {336, 4},        {344, 10.5},     {348, 10},  {352, 0}});
}

TEST(AutoStageRules, FreeTorqueOnlyAloneIsJudgedFinal) {
    AutoCondition rec = freeCourse(0, 1, 0, 0);
    rec.SetF32(C::FreeTempTarTrq, 7.25f);
    GenerateStageParameters(rec, 1);
    // Without a true tightening the temporary stage is the last one, so its judge at 192 is 4, the
    // final judgement. In the yield test below stage 4 follows, and the same field is 0.
    expectFields(rec, {I(C::S2Kind, 1),
                       I(192, 4),
                       {180, 7.25},
                       {168, 100},
                       {140, 0},
                       {160, 0},
                       {156, 0.5},
                       I(C::S4Kind, 0),
                       {296, 20},
                       {304, 10},
                       {324, 2},
                       {336, 0}});
    // The course argument, not the record's field, selects the rules.
    GenerateStageParameters(rec, 0);
    // Stage 4 now has a kind although the record was built for the free course, and the free
    // temporary choice no longer counts for stage 2.
    EXPECT_EQ(rec.I32(C::S4Kind), 1);
    EXPECT_EQ(rec.I32(C::S2Kind), 0);
}

TEST(AutoStageRules, AngleSpecifiedSeating) {
    AutoCondition rec = freeCourse(1, 2, 0, 0);
    rec.SetF32(C::FreeTempInsAng, 5);
    rec.SetF32(C::ToolMaxSpd, 60);
    rec.SetF32(C::FreeTempTarTrq, 2);
    GenerateStageParameters(rec, 1);
    // The inserted angle counts rotations: 5 x 360 = 1800 degrees at 188. At 60 rpm they take 5 s,
    // and the time stored at 184 is 6.
    expectFields(rec, {{188, 1800},
                       {168, 60},
                       {184, 6},
                       {180, 2},
                       {200, 3},
                       {204, 2},
                       I(192, 4),
                       {140, 20},
                       {144, 90},
                       {160, 0.9}});
    // A tool maximum speed of 0 stores a time of 0 instead of dividing by zero.
    rec.SetF32(C::ToolMaxSpd, 0);
    GenerateStageParameters(rec, 1);
    EXPECT_EQ(rec.F32(184), 0.0f);
    // Only the time depends on the speed, so the angle keeps its value.
    EXPECT_FLOAT_EQ(rec.F32(188), 1800);
}

TEST(AutoStageRules, YieldWithoutSync) {
    AutoCondition rec = freeCourse(0, 1, 0, 3);
    rec.SetF32(C::FreeTrueSngTrq, 20);
    GenerateStageParameters(rec, 1);
    // The snug torque of 20 is stored at 316 and gives 4 at 180 (x 0.2) and 15 at 312 (x 0.75).
    // The lower rate at 376 is 80 x 0.8 = 64.
    expectFields(rec, {{300, 10},
                       {308, 0},
                       {312, 15},
                       {316, 20},
                       {320, 80},
                       {332, 26},
                       {336, 0},
                       {340, 0},
                       {344, 0},
                       {348, 0},
                       {352, 4},
                       {372, 80},
                       {376, 64},
                       {180, 4},
                       I(192, 0)});
    // Sync "None" still writes the stage 3 constants and the (zero) sync torque.
    expectFields(rec, {I(C::S3Kind, 0), {244, 20}, {248, 2}, {252, 3}, {288, 0}, {284, 0}});
}

TEST(AutoStageRules, AngleTrueAndStoleSync) {
    AutoCondition rec = freeCourse(4, 3, 3, 2);
    rec.SetF32(C::FreeTrueSngTrq, 10);
    rec.SetF32(C::FreeTrueTarAng, 30);
    rec.SetF32(C::FreeSyncTrq, 2);
    // Three different codes, so that a mix-up between the fields at 268, 272 and 276 would show.
    rec.SetI32(C::FreeSyncOut1, 1);
    rec.SetI32(C::FreeSyncInp, 9);
    rec.SetI32(C::FreeSyncOut2, 2);
    GenerateStageParameters(rec, 1);
    // The sync torque of 2 is the lower limit at 288, and x 1.05 it is the upper limit of 2.1 at
    // 284.
    expectFields(rec,
                 {{140, 20}, {152, -90}, {180, 3},   I(228, 0), {232, 3.15}, {252, 3},    {256, 2},
                  {260, 2},  {264, 2},   {284, 2.1}, {288, 2},  I(268, 1),   I(272, 9),   I(276, 2),
                  I(280, 0), {300, 5},   {316, 10},  {332, 12}, {340, 3},    {344, 10.5}, {348, 10},
                  {352, 4},  {356, 31},  {360, 30},  {312, 0}});
    // "Torque off" waits longer; only the lower limit takes the sync torque.
    rec.SetI32(C::FreeSync, 2);
    GenerateStageParameters(rec, 1);
    // The 2 left at 256 and 264 by the first run has to be overwritten with 0.
    expectFields(rec, {{252, 5}, {256, 0}, {264, 0}, {288, 2}});
}

TEST(AutoStageRules, ChoicesOutsideTheirListsCountAsNone) {
    // Covers values above the list and a negative one. The sync choice of 4 is just one past the
    // last valid choice, 3.
    AutoCondition rec = freeCourse(9, -1, 4, 77);
    GenerateStageParameters(rec, 1);
    for (size_t k : C::StageKind) EXPECT_EQ(rec.I32(k), 0) << k;
    // The stage values stay 0 as well. With a valid first choice this field was 20 or -20 in the
    // tests above.
    EXPECT_EQ(rec.F32(140), 0.0f);
}

}  // namespace
