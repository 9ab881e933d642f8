// A simulated unit's parameter memory: a pattern over all of it (backup tests), and the settings
// words that the backup views show: serial ports and printer trigger, fieldbus settings with the
// static item codes, and the "Others" settings. The values are our own plausible choices, not
// taken from a real unit.
#pragma once

#include <cstdint>

class SimUnit;

// The word a pattern fill puts at controller word "R" word: differs from word to word and from
// seed to seed, never 0.
uint16_t SimPatternWord(uint32_t word, int seed);
// Fills the whole parameter memory (R000000 to R047999 and R503000 to R519575) with
// SimPatternWord of seed.
void SimFillPattern(SimUnit& unit, int seed);

// Fills the port, fieldbus, static item and "Others" words of the unit; seed varies a few
// values (station name, operation data count) between units.
void SimDemoParameters(SimUnit& unit, int seed = 0);
