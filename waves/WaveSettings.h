// The display settings of a wave window: curve style per wave slot, the manual scale of each
// of the seven charts, the chart colour and fields the window keeps for its dialogs. Stored raw
// as a 904-byte little-endian block (WaveSetting.zdt for the monitor, WaveSettingView.zdt for
// the viewer); the bytes whose meaning is open are read and written back unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// Curve style of one slot. Colours are 0x00BBGGRR values (red in the low byte).
struct SlotStyle {
    static constexpr size_t Size = 12;
    int32_t LineWidth = 0;  // 1 to 5 as chosen; 0 draws the thinnest pen
    int32_t Colour = 0;
    int32_t Display = 0;  // 0 or 1
    bool operator==(const SlotStyle&) const = default;
};

// The manual scale of one chart.
struct ChartScale {
    static constexpr size_t Size = 20;
    float YMin = 0, YMax = 0, XMin = 0, XMax = 0;
    int16_t XMode = 0;  // 0 Manual, 1 Auto, 2 Data (as chosen in the manual scale dialog)
    int16_t XAll = 0;   // 0 or 1: the X range goes to every chart
    bool operator==(const ChartScale&) const = default;
};

struct WaveSettings {
    static constexpr size_t Size = 904;
    static constexpr int Slots = 32;  // 0..29 waves, 30 Ref1, 31 Ref2
    static constexpr int Charts = 7;
    static constexpr int PostJudgeItems = 11;

    struct Offset {
        static constexpr size_t Slots = 0;
        static constexpr size_t Scales = 384;
        static constexpr size_t ZoneLineDisplay = 524;
        static constexpr size_t Reserved528 = 528;
        static constexpr size_t ZoneLineWidth = 530;
        static constexpr size_t Reserved532 = 532;
        static constexpr size_t ZoneLineColour = 792;
        static constexpr size_t JudgeDisplay = 800;
        static constexpr size_t PostJudgeDisplay = 804;
        static constexpr size_t PostJudgeColour = 808;
        static constexpr size_t PostJudgeUse = 852;
        static constexpr size_t BackColour = 896;
        static constexpr size_t Reserved900 = 900;
    };

    SlotStyle Slot[Slots];
    ChartScale Scale[Charts];
    int16_t ZoneLineDisplay[2] = {};
    std::array<uint8_t, 2> Reserved528 = {};
    uint8_t ZoneLineWidth[2] = {};
    std::array<uint8_t, 260> Reserved532 = {};
    int32_t ZoneLineColour[2] = {};
    int32_t JudgeDisplay = 0;
    int32_t PostJudgeDisplay = 0;
    int32_t PostJudgeColour[PostJudgeItems] = {};
    int32_t PostJudgeUse[PostJudgeItems] = {};
    int32_t BackColour = 0;
    std::array<uint8_t, 4> Reserved900 = {};

    // The built-in defaults of a window (mode 0 monitor, 1 viewer: both alike).
    static WaveSettings Defaults(int mode);
    // The default block as stored.
    static std::string DefaultBlock(int mode);

    // The block as stored.
    std::string toBytes() const;
    // A stored block: shorter than 904 bytes gives the defaults, a longer one its first 904.
    static WaveSettings fromBytes(const uint8_t* data, size_t size, int mode);

    // "WaveSetting.zdt" (mode 0) or "WaveSettingView.zdt" (mode 1).
    static const char* FileName(int mode);
    // Reads a settings file; a missing, unreadable or short one gives the defaults.
    static WaveSettings Load(const std::filesystem::path& file, int mode);
    // Replaces the file as a whole (temporary file, renamed over it); on failure the old file
    // stays and false is returned.
    bool Save(const std::filesystem::path& file, std::string* err = nullptr) const;

    bool operator==(const WaveSettings&) const = default;
};

static_assert(WaveSettings::Offset::Scales == WaveSettings::Slots * SlotStyle::Size);
static_assert(WaveSettings::Offset::ZoneLineDisplay ==
              WaveSettings::Offset::Scales + WaveSettings::Charts * ChartScale::Size);
static_assert(WaveSettings::Offset::ZoneLineColour == WaveSettings::Offset::Reserved532 + 260);
static_assert(WaveSettings::Offset::PostJudgeUse ==
              WaveSettings::Offset::PostJudgeColour + 4 * WaveSettings::PostJudgeItems);
static_assert(WaveSettings::Offset::Reserved900 + 4 == WaveSettings::Size);
