// The setting-file bundle (extension zss): the PC-side collection and wave display settings of
// a line in one binary file of exactly 13,384 bytes, little-endian, no header:
//
//   offset  size  content
//        0   512  32 work position names, 16 bytes each, NUL-terminated, at most 15 characters
//      512   904  the wave monitor block (WaveSetting.zdt)
//     1416   904  the wave viewer block (WaveSettingView.zdt)
//     2320  1848  the multi-spindle wave monitor block (WaveMultiSetting.zdt)
//     4168  9216  the receive settings: 32 SpindleReceiveSetting of 72 int32
//
// Reading takes the first 13,384 bytes of a file; a shorter file is no bundle.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/SpindleReceiveSetting.h"

struct SettingBundle {
    static constexpr size_t NamesOffset = 0;
    static constexpr size_t NameSize = 16;
    static constexpr size_t WaveOffset = 512;
    static constexpr size_t WaveSize = 904;
    static constexpr size_t WaveViewOffset = 1416;
    static constexpr size_t WaveMultiOffset = 2320;
    static constexpr size_t WaveMultiSize = 1848;
    static constexpr size_t ReceiveOffset = 4168;
    static constexpr size_t Size = 13384;

    char Names[32][NameSize] = {};  // NUL-terminated, at most 15 characters
    std::array<uint8_t, WaveSize> Wave{};
    std::array<uint8_t, WaveSize> WaveView{};
    std::array<uint8_t, WaveMultiSize> WaveMulti{};
    SpindleReceiveSetting Receive[32] = {};

    // Sets name n (0 to 31), cut to 15 characters.
    void SetName(int n, const std::string& name);
    std::string Name(int n) const;

    // The file's bytes (exactly Size).
    std::vector<uint8_t> Encode() const;
    // From the first Size bytes of data; false (nothing changed) when fewer arrive.
    bool Decode(const uint8_t* data, size_t size);
};

static_assert(SettingBundle::NamesOffset + 32 * SettingBundle::NameSize ==
              SettingBundle::WaveOffset);
static_assert(SettingBundle::WaveOffset + SettingBundle::WaveSize == SettingBundle::WaveViewOffset);
static_assert(SettingBundle::WaveViewOffset + SettingBundle::WaveSize ==
              SettingBundle::WaveMultiOffset);
static_assert(SettingBundle::WaveMultiOffset + SettingBundle::WaveMultiSize ==
              SettingBundle::ReceiveOffset);
static_assert(SettingBundle::ReceiveOffset + 32 * SpindleReceiveSetting::Size ==
              SettingBundle::Size);
