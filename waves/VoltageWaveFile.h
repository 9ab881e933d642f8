// The voltage-wave file (extension zvd): one VoltageWaveRecord, 16,016 bytes little-endian:
// uint16 interval (ms), uint16 sample count, 6 further header words, then 4000 float32 samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "link/VoltageWaveRecord.h"

class VoltageWaveFile {
public:
    static constexpr size_t kBytes = 16016;
    static_assert(sizeof(VoltageWaveRecord) == kBytes);

    // The header words as the record keeps them.
    static int Interval(const VoltageWaveRecord& r) { return uint16_t(r.header[0]); }
    static int Count(const VoltageWaveRecord& r) { return uint16_t(r.header[1]); }

    static std::string Serialize(const VoltageWaveRecord& record);
    // Takes the first 16,016 bytes into out only when there are that many, the count is 0 to
    // 4000 and the first count samples are finite; otherwise out stays as it was.
    static bool Parse(const uint8_t* data, size_t size, VoltageWaveRecord& out);
    // Parse of a file's first 16,016 bytes; false (out unchanged) when it cannot be read.
    static bool Read(const std::filesystem::path& path, VoltageWaveRecord& out);
    // Creates or replaces the file with the record, whole or not at all.
    static bool Write(const std::filesystem::path& path, const VoltageWaveRecord& record);
};
