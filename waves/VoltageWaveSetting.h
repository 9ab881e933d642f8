// The voltage wave window's own settings (file VWaveSetting.zdt beside the program, 20 bytes
// little-endian): line colour (a Windows RGB value, red in the low byte) and the manual scale.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>

struct VoltageWaveSetting {
    static constexpr size_t kBytes = 20;
    static constexpr int32_t kDefaultColour = 255;  // pure red

    int32_t Colour = kDefaultColour;
    float VoltMin = 0;  // V
    float VoltMax = 0;
    float TimeMin = 0;  // ms
    float TimeMax = 0;

    std::array<uint8_t, kBytes> ToBytes() const;
    static VoltageWaveSetting FromBytes(const uint8_t* bytes);
    // The file's first 20 bytes; a missing file or one of fewer bytes gives zeros with the
    // colour 255.
    static VoltageWaveSetting Load(const std::filesystem::path& path);
    // Creates or replaces the file with the 20 bytes.
    static bool Save(const std::filesystem::path& path, const VoltageWaveSetting& setting);

    bool operator==(const VoltageWaveSetting&) const = default;
};
