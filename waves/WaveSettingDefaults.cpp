#include "waves/WaveSettingDefaults.h"

#include <fstream>

#include "platform/Endian.h"

namespace {

// Slot colours 0 to 29 (waves), 30 (Ref1) and 31 (Ref2).
constexpr uint32_t kSlotColours[32] = {
    WaveSettingDefaults::Rgb(255, 128, 128), WaveSettingDefaults::Rgb(255, 255, 128),
    WaveSettingDefaults::Rgb(128, 255, 128), WaveSettingDefaults::Rgb(0, 255, 128),
    WaveSettingDefaults::Rgb(128, 255, 255), WaveSettingDefaults::Rgb(0, 128, 255),
    WaveSettingDefaults::Rgb(255, 128, 192), WaveSettingDefaults::Rgb(255, 128, 255),
    WaveSettingDefaults::Rgb(255, 0, 0),     WaveSettingDefaults::Rgb(255, 255, 0),
    WaveSettingDefaults::Rgb(128, 255, 0),   WaveSettingDefaults::Rgb(0, 255, 64),
    WaveSettingDefaults::Rgb(0, 255, 255),   WaveSettingDefaults::Rgb(0, 128, 192),
    WaveSettingDefaults::Rgb(128, 128, 192), WaveSettingDefaults::Rgb(255, 0, 255),
    WaveSettingDefaults::Rgb(128, 64, 64),   WaveSettingDefaults::Rgb(255, 128, 64),
    WaveSettingDefaults::Rgb(0, 255, 0),     WaveSettingDefaults::Rgb(0, 128, 128),
    WaveSettingDefaults::Rgb(0, 64, 128),    WaveSettingDefaults::Rgb(128, 128, 255),
    WaveSettingDefaults::Rgb(128, 0, 64),    WaveSettingDefaults::Rgb(255, 0, 128),
    WaveSettingDefaults::Rgb(128, 0, 0),     WaveSettingDefaults::Rgb(255, 128, 0),
    WaveSettingDefaults::Rgb(0, 128, 0),     WaveSettingDefaults::Rgb(0, 128, 64),
    WaveSettingDefaults::Rgb(0, 0, 255),     WaveSettingDefaults::Rgb(0, 0, 160),
    WaveSettingDefaults::Rgb(128, 0, 128),   WaveSettingDefaults::Rgb(128, 0, 255),
};

// Colours of the 11 post-judge items, in item order.
constexpr uint32_t kPostJudgeColours[11] = {
    WaveSettingDefaults::Rgb(0, 255, 0),     WaveSettingDefaults::Rgb(0, 255, 255),
    WaveSettingDefaults::Rgb(0, 255, 0),     WaveSettingDefaults::Rgb(255, 255, 0),
    WaveSettingDefaults::Rgb(255, 0, 255),   WaveSettingDefaults::Rgb(0, 255, 255),
    WaveSettingDefaults::Rgb(255, 128, 128), WaveSettingDefaults::Rgb(255, 255, 128),
    WaveSettingDefaults::Rgb(128, 255, 128), WaveSettingDefaults::Rgb(128, 255, 255),
    WaveSettingDefaults::Rgb(0, 128, 255),
};

static_assert(WaveSettingDefaults::WaveOffset::SlotStyles +
                  32 * WaveSettingDefaults::WaveOffset::SlotStyleSize ==
              384);
static_assert(WaveSettingDefaults::WaveOffset::Kept + 65 * 4 ==
              792);  // the zone-line colours follow
static_assert(WaveSettingDefaults::WaveOffset::PostJudgeColours + 11 * 4 ==
              WaveSettingDefaults::WaveOffset::PostJudgeUse);
static_assert(WaveSettingDefaults::WaveOffset::PostJudgeUse + 11 * 4 ==
              WaveSettingDefaults::WaveOffset::Background);
static_assert(WaveSettingDefaults::WaveOffset::Background + 8 ==
              WaveSettingDefaults::WaveSettingsSize);
static_assert(WaveSettingDefaults::MultiOffset::BlockingPointColor + 4 + 32 * 24 ==
              WaveSettingDefaults::WaveMultiSettingsSize);

// Reads the first n bytes of path; false when the file is missing or shorter.
bool readBlock(const std::filesystem::path& path, uint8_t* out, size_t n) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.read(reinterpret_cast<char*>(out), std::streamsize(n));
    return size_t(in.gcount()) == n;
}

}  // namespace

WaveSettingDefaults::WaveBlock WaveSettingDefaults::WaveSettings() {
    WaveBlock b{};
    for (size_t slot = 0; slot < 32; ++slot)
        endian::putU32LE(b.data() + WaveOffset::SlotStyles + slot * WaveOffset::SlotStyleSize + 4,
                         kSlotColours[slot]);
    endian::putU32LE(b.data() + WaveOffset::Kept, 1);
    for (size_t i = 0; i < 11; ++i) {
        endian::putU32LE(b.data() + WaveOffset::PostJudgeColours + 4 * i, kPostJudgeColours[i]);
        endian::putU32LE(b.data() + WaveOffset::PostJudgeUse + 4 * i, 1);
    }
    return b;
}

WaveSettingDefaults::MultiBlock WaveSettingDefaults::WaveMultiSettings() {
    MultiBlock b{};
    endian::putU32LE(b.data() + MultiOffset::DataLineColor, Rgb(255, 255, 0));
    endian::putU32LE(b.data() + MultiOffset::JudgeRangeColor, Rgb(0, 255, 0));
    endian::putU32LE(b.data() + MultiOffset::ZoneLineColor, Rgb(0, 255, 255));
    endian::putU32LE(b.data() + MultiOffset::BlockingPointColor, Rgb(255, 0, 255));
    return b;
}

bool WaveSettingDefaults::LoadWaveSettings(const std::filesystem::path& path, WaveBlock& out) {
    if (readBlock(path, out.data(), out.size())) return true;
    out = WaveSettings();
    return false;
}

bool WaveSettingDefaults::LoadWaveMultiSettings(const std::filesystem::path& path,
                                                MultiBlock& out) {
    if (readBlock(path, out.data(), out.size())) return true;
    out = WaveMultiSettings();
    return false;
}
