// The default setting blocks of the wave windows, as raw little-endian bytes:
//   WaveSetting.zdt / WaveSettingView.zdt (904 bytes each: the wave monitor and the viewer),
//   WaveMultiSetting.zdt (1848 bytes: the multi-spindle live wave monitor).
// A window loads its file whole; a file that is missing or shorter than its block gives these
// defaults, a longer one its first bytes. The setting-file bundle stores the same bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>

class WaveSettingDefaults {
public:
    static constexpr size_t WaveSettingsSize = 904;
    static constexpr size_t WaveMultiSettingsSize = 1848;
    using WaveBlock = std::array<uint8_t, WaveSettingsSize>;
    using MultiBlock = std::array<uint8_t, WaveMultiSettingsSize>;

    // Byte offsets of the fields that carry a default.
    struct WaveOffset {
        static constexpr size_t SlotStyles = 0;  // 32 x (width, colour, display flag), 12 each
        static constexpr size_t SlotStyleSize = 12;
        static constexpr size_t Kept = 532;              // 65 words kept as read; the first is 1
        static constexpr size_t PostJudgeColours = 808;  // 11 x int32
        static constexpr size_t PostJudgeUse = 852;      // 11 x int32
        static constexpr size_t Background = 896;        // int32
    };
    struct MultiOffset {
        static constexpr size_t DataLineColor = 1064;
        static constexpr size_t JudgeRangeColor = 1068;
        static constexpr size_t ZoneLineColor = 1072;
        static constexpr size_t BlockingPointColor = 1076;
    };

    // Colours as the files keep them: red in the low byte, then green, then blue.
    static constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
        return r | (g << 8) | (b << 16);
    }

    // The block of the wave monitor or viewer with every default set.
    static WaveBlock WaveSettings();
    // The block of the multi-spindle monitor: zeros but for the four colours.
    static MultiBlock WaveMultiSettings();

    // The block a window would load from path: its first bytes when the file holds the whole
    // block, else the defaults. True when the file gave the block.
    static bool LoadWaveSettings(const std::filesystem::path& path, WaveBlock& out);
    static bool LoadWaveMultiSettings(const std::filesystem::path& path, MultiBlock& out);
};
