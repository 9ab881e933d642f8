// Rings of a simulated unit that the monitor, alarm and history operations read, and ways to
// fill them as a unit would:
//   - serial line monitor: 256-byte rings of channel 1 ("C001003") and 2 ("C001131"), write
//     positions in "C001001" / "C001002"; bytes are kept with ring byte k in the high byte of
//     word k / 2 for even k;
//   - LAN monitor: the 16384-byte ring at "D017010", write position "D017000"; the unit records
//     only while the switch "D017003" is 1;
//   - alarm history: 100 entries of 6 words at "R500000", "R047233" the next entry written;
//   - history index registers: units that report their ring positions elsewhere (layout 0 in
//     the index block "D000130") can have them mirrored into "R047210" (numerical) and
//     "R047213" (wave) as write index, 0, wrap flag, the flag set once the index has wrapped.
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
    // Keeps "R047210" and "R047213" (write index, 0, wrap flag) in step with the write indices
    // of the layout-0 index block ("D000133" numerical, "D000134" wave), refreshed whenever the
    // program reads them. For units whose software version selects layout 0.
    static void MirrorHistoryIndex(SimUnit& unit);
};
