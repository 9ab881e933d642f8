/*
 * Builds the default blocks of the wave windows and loads stored blocks, falling back to those
 * defaults. Both loaders go through readBlock and leave out completely filled, either from the
 * file or with defaults, never a mix of the two. The assertions tie the offsets to the block
 * sizes, so a layout that no longer adds up stops the build.
 */
#include "waves/WaveSettingDefaults.h"

#include <algorithm>
#include <fstream>

#include "platform/Endian.h"
#include "waves/WaveSettings.h"

namespace {

static_assert(WaveSettingDefaults::WaveOffset::SlotStyles +
                  32 * WaveSettingDefaults::WaveOffset::SlotStyleSize ==
              384);
static_assert(WaveSettingDefaults::WaveOffset::Kept + 65 * 4 ==
              792);  // the zone-line colours follow
// 808 + 44 = 852, and likewise 852 + 44 = 896 below: each group starts where the one before it
// ends.
static_assert(WaveSettingDefaults::WaveOffset::PostJudgeColours + 11 * 4 ==
              WaveSettingDefaults::WaveOffset::PostJudgeUse);
static_assert(WaveSettingDefaults::WaveOffset::PostJudgeUse + 11 * 4 ==
              WaveSettingDefaults::WaveOffset::Background);
static_assert(WaveSettingDefaults::WaveOffset::Background + 8 ==
              WaveSettingDefaults::WaveSettingsSize);
// The 32 zone table entries of 24 bytes follow the last colour: 1080 + 768 = 1848.
static_assert(WaveSettingDefaults::MultiOffset::BlockingPointColor + 4 + 32 * 24 ==
              WaveSettingDefaults::WaveMultiSettingsSize);

// Reads the first n bytes of path; false when the file is missing or shorter.
bool readBlock(const std::filesystem::path& path, uint8_t* out, size_t n) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.read(reinterpret_cast<char*>(out), std::streamsize(n));
    // gcount tells a short file from a full one: 1847 bytes for a block of 1848 give false, with
    // out already partly overwritten. Extra bytes in a longer file are not read.
    return size_t(in.gcount()) == n;
}

}  // namespace

// The wave windows' own settings record holds the defaults; this is its stored block.
WaveSettingDefaults::WaveBlock WaveSettingDefaults::WaveSettings() {
    // The leading :: is needed because inside this class the plain name means the member function.
    static_assert(::WaveSettings::Size == WaveSettingsSize);
    const std::string bytes = ::WaveSettings::DefaultBlock(0);
    WaveBlock b{};
    // Copies as many bytes as the string holds, so it must not be longer than the block.
    std::copy(bytes.begin(), bytes.end(), b.begin());
    return b;
}

WaveSettingDefaults::MultiBlock WaveSettingDefaults::WaveMultiSettings() {
    MultiBlock b{};
    // Rgb(255, 255, 0) is 0x0000FFFF, stored as FF FF 00 00.
    endian::putU32LE(b.data() + MultiOffset::DataLineColor, Rgb(255, 255, 0));
    endian::putU32LE(b.data() + MultiOffset::JudgeRangeColor, Rgb(0, 255, 0));
    endian::putU32LE(b.data() + MultiOffset::ZoneLineColor, Rgb(0, 255, 255));
    endian::putU32LE(b.data() + MultiOffset::BlockingPointColor, Rgb(255, 0, 255));
    return b;
}

bool WaveSettingDefaults::LoadWaveSettings(const std::filesystem::path& path, WaveBlock& out) {
    if (readBlock(path, out.data(), out.size())) return true;
    // Assigns the whole block, which also removes what a short file left in it.
    out = WaveSettings();
    return false;
}

bool WaveSettingDefaults::LoadWaveMultiSettings(const std::filesystem::path& path,
                                                MultiBlock& out) {
    if (readBlock(path, out.data(), out.size())) return true;
    out = WaveMultiSettings();
    return false;
}
