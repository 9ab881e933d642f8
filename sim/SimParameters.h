// The settings words of a simulated unit's parameter memory that the backup views show: serial
// ports and printer trigger, fieldbus settings with the static item codes, and the "Others"
// settings. The values are our own plausible choices, not taken from a real unit.
#pragma once

class SimUnit;

// Fills the port, fieldbus, static item and "Others" words of the unit; seed varies a few
// values (station name, operation data count) between units.
void SimDemoParameters(SimUnit& unit, int seed = 0);
