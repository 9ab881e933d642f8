// Tool records held by a simulated unit: the 140 tool words from "R000200", the 20 motor words
// from "R000660" and the tool-present flag "R000680" = 1, coded as the controller link codes
// them. The demo records are our own plausible values for three tool kinds.
#pragma once

#include "link/ToolRecord.h"

class SimUnit;

// Stores the record in the unit (block 1) and marks a tool as present.
void SimStoreToolRecord(SimUnit& unit, const ToolRecord& record);
// A plausible record of the tool kind (TDKind 0 microcontroller tool, 1 older family, 2 current
// tool); seed varies the serial-like values between units.
ToolRecord SimDemoToolRecord(int kind, int seed = 0);
