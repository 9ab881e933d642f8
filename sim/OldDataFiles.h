// Older-format data files as a line's previous program left them, built from their layouts
// for the tests and benchmarks: the numerical file (znd: 120-byte records) and the wave pair
// (zgi: 136-byte index records; zgd: per wave a 260-byte header, the first 120 bytes a
// numerical record, then the samples of each channel in turn as little-endian floats).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

class OldDataFiles {
public:
    // One numerical record: unit, program, serial number, running index and date-time;
    // judgement 1 OK, 2 NG. Values i + 1 times 1.5, end step 4, end item 1, IN 3, OUT 5,
    // cycle time 12.34.
    static std::vector<uint8_t> NumericalRecord(int unit, int program, int serial, double dttm,
                                                int index = 4711, int judgement = 1);

    struct Wave {
        std::vector<uint8_t> Numerical;  // 120 bytes
        int Samples = 0;                 // samples of each channel in the file
        int ChannelMode = 2;             // 1 two channels, else four
        int HeaderCount = -1;            // the header's sample count word; -1: Samples
    };
    // Sample i of channel c (0 to 3) as written: (c + 1) x 10000 + i.
    static float Sample(int channel, int i) { return float((channel + 1) * 10000 + i); }

    // Writes base.znd with the numerical records and base.zgi / base.zgd with the waves (the
    // blocks one after another, each index record giving its block's offset); true when all
    // three were written.
    static bool Write(const std::filesystem::path& base,
                      const std::vector<std::vector<uint8_t>>& numerical,
                      const std::vector<Wave>& waves);
};
