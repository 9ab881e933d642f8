// The Easy prog stage parameter rules: turns the input part of a condition (bytes 0-135) into
// its four-stage parameter set (bytes 136-379). Pure and stateless; every product and quotient
// is worked out in double and stored as a float.
#pragma once

#include "programs/AutoCondition.h"

// course 0 applies the leave-course rules, any other value the free-course rules (the
// argument, not the record's course field, decides). A stage choice outside its list counts
// as "None" (stage kind 0). Free course, "angle is specified" with a run-down speed of 0 (tool
// maximum speed 0): the seating time is stored as 0 rather than divided by zero; the wizard
// refuses that input before it gets here.
void GenerateStageParameters(AutoCondition& rec, int course);
