// The current and voltage amplifiers of a simulated unit, as the amplifier calibration uses
// them (our assumption of a plausible model):
//   - settings: four groups of six words (range Q16, hard offset, gain word, soft offset Q16)
//     written to "C000380"; a group takes effect when its number 1 to 4 is written to
//     "C000404" (alone, or as the 25th word of a write from "C000380");
//   - monitor block: while the latch "C000365" is 1, a read from "C000366" finds the four
//     measured values (Q16: U phase, W phase and DC current in A, DC voltage in V), the three
//     soft offsets in force and the four groups in force (38 words); with the latch 0 the block
//     keeps what it last showed;
//   - a current group measures (zero point - hard offset in force) x 0.01 A, so raising the hard
//     offset lowers the current and an automatic offset converges on the zero point; a group
//     made never to cross zero measures |zero point - hard offset| x 0.01 + 0.5 A instead;
//   - the DC voltage measures 48 V + (hard offset - 2048) x 0.01.
// The hooks keep their own state: the object may be destroyed before the unit.
#pragma once

#include <memory>

#include "sim/SimUnit.h"

class SimCommands;

class SimAmplifier {
public:
    explicit SimAmplifier(SimUnit& unit);
    // Zero point of current group 0..2 (defaults 2100, 1990, 2050).
    void setZeroPoint(int group, int hardOffset);
    void setNeverCrosses(int group, bool on);
    // The hard offset in force of group 0..3.
    int hardOffset(int group) const;
    // How often a group was put in force through "C000404".
    int applies() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Demo presets of the four motor capacities (mailbox items 4 to 12 of the unit's page store):
// our own plausible ranges, hard offsets near the middle and gains.
void SimStoreAmpPresets(SimCommands& commands);
