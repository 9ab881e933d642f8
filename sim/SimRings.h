// Rings of a simulated unit that the monitor, alarm and history operations read, and ways to
// fill them as a unit would:
//   - serial line monitor: 256-byte rings of channel 1 ("C001003") and 2 ("C001131"), write
//     positions in "C001001" / "C001002"; bytes are kept with ring byte k in the high byte of
//     word k / 2 for even k;
//   - LAN monitor: the 16384-byte ring at "D017010", write position "D017000"; the unit records
//     only while the switch "D017003" is 1;
//   - alarm history: 100 entries of 6 words at "R500000", "R047233" the next entry written;
//   - history index registers "R047210" (numerical) and "R047213" (wave): write index, 0, wrap
//     flag. Units that report their ring positions in the layout-0 index block ("D000130") can
//     have them mirrored there; in both layouts the wrap flag is set once the index wrapped.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/SimUnit.h"

class SimRings {
public:
    // Appends bytes to serial monitor channel 1 or 2, advancing its write position (wraps).
    static void AppendSerial(SimUnit& unit, int channel, const std::vector<uint8_t>& bytes);
    // Appends bytes to the LAN monitor ring when recording is switched on; false when off.
    static bool AppendLan(SimUnit& unit, const std::vector<uint8_t>& bytes);
    // Writes one alarm entry at the next position and advances "R047233" (0 to 99).
    static void AppendAlarm(SimUnit& unit, uint16_t code, const uint16_t date[3], int32_t value);
    // Keeps "R047210" and "R047213" (write index, 0, wrap flag) up to date whenever the program
    // reads them: a unit whose software version selects layout 0 takes the write indices from
    // its index block ("D000133" numerical, "D000134" wave); in either layout the wrap flag is
    // set once a write index was seen to go back (the ring wrapped).
    static void MirrorHistoryIndex(SimUnit& unit);
};
