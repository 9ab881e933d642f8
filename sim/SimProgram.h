// Tightening programs held by a simulated unit, stored in the words the controller link reads
// ("R047068" exists flags, names from "R045712", bodies from "R000700", packed dates from
// "R047000"). The demo programs are our own plausible values.
#pragma once

#include "link/ProgramImage.h"

class SimUnit;

// Stores image's body under program (1 to 31) with name (at most 16 characters) and date
// (days since 1899-12-30, 0 none) and marks it present.
void SimStoreProgram(SimUnit& unit, int program, const ProgramImage& image, const char* name,
                     double date);
// A two-step demo program: run down at speed, then tighten to torque Nm and end.
ProgramImage SimDemoProgram(float torque, float speed);
