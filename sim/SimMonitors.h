// Live behaviours of a simulated unit that the monitor windows watch, attached through the
// unit's hooks (the object may be destroyed before the unit: the hooks keep their own state).
//
//   Output bits "C000166" (two words, high word first) follow the run state unless the PC drives
//   the outputs ("D000000" = 2): bit 0 ready (standby, no error), bit 1 running ("D000001" bit
//   15), bit 2 OK and bit 3 NG (the judgement "D000008" of the last run, while not running),
//   bit 4 alarm ("D000002" not 0). The other bits are 0. (Our assumption of the unit's output
//   map; the shipped IOlist.zls names them so.)
//   Motor block "C000326" (22 words), motor voltage "C000372", thermal counter "C000296" and the
//   voltage "C000294" move on their own: idle with a little noise, during a run the speed,
//   position, current, torque, temperature and thermal counter climb (our assumption of a
//   plausible motion).
//   Serial monitor: while "C001000" names a port (1..3), the unit writes a request line into its
//   IN ring and the answer line into its OUT ring every `serialLineMs` (write positions at
//   "C001001" IN and "C001002" OUT, rings of 256 bytes at "C001003" and "C001131", byte k the
//   high byte of word k / 2 for even k). A request line is 02 "Pnn REQ" 0D 0A, an answer line
//   06 "Pnn OK" 0D 0A (nn counting from 00).
//   LAN monitor: while "D017003" is 1 the bytes of every frame the unit receives and of its
//   answer go into its 16384-byte ring at "D017010" at the write position "D017000". Frames that
//   read or write the LAN monitor words themselves ("D017000" to "D025201") are left out (our
//   assumption: otherwise every fetch of the ring would fill the ring again).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sim/SimUnit.h"

struct SimMonitorConfig {
    bool motion = true;         // the motor block and the voltages move on their own
    int serialLineMs = 500;     // while recording, one request and one answer this often (0 none)
    double supplyVolts = 24.0;  // "C000294" moves a little around this value
};

class SimMonitors {
public:
    explicit SimMonitors(SimUnit& unit, SimMonitorConfig cfg = {});

    // From now on "C000294" holds exactly this voltage.
    void setVoltage(double volts);
    // Puts bytes into the serial IN (ring 0) or OUT (ring 1) ring at its write position and
    // moves the position, as the unit does with the traffic of its port.
    void putSerial(int ring, const std::vector<uint8_t>& bytes);
    // Puts bytes into the LAN ring at its write position, whatever the recording switch says.
    void putLan(const std::vector<uint8_t>& bytes);
    // Bytes the unit recorded in its LAN ring since it was attached.
    uint64_t lanBytes() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};
