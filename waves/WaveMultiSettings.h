// The lasting settings of the multi-spindle wave monitor: the filter of every slot of both pages,
// display flags, four colours and a zone table. Stored raw as a 1848-byte little-endian block in
// WaveMultiSetting.zdt; the reserved words are read and written back unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "waves/WaveSettingDefaults.h"

// The filter of one slot: the item indices of the slot's three combos.
struct SlotFilter {
    static constexpr size_t Size = 16;
    int32_t Unit = 0;          // 0 none ("--"), 1 to 32 the unit
    int32_t Program = 0;       // 0 all programs ("ALL"), 1 to 31 the program
    int32_t WorkPosition = 0;  // index in the list of non-empty work position names; -1 none
    int32_t Reserved = 0;      // kept as read
    bool operator==(const SlotFilter&) const = default;
};

// The table number one unit receives, with reserved bytes kept as read.
struct ZoneTableEntry {
    static constexpr size_t Size = 24;
    int32_t TableNumber = 0;  // 0 none ("--"), up to 31
    std::array<uint8_t, 20> Reserved = {};
    bool operator==(const ZoneTableEntry&) const = default;
};

struct WaveMultiSettings {
    static constexpr size_t Size = WaveSettingDefaults::WaveMultiSettingsSize;
    static constexpr int Pages = 2;
    static constexpr int SlotsPerPage = 32;
    static constexpr const char* FileName = "WaveMultiSetting.zdt";

    struct Offset {
        static constexpr size_t Filters = 0;  // page p, slot s at 512 p + 16 s
        static constexpr size_t Reserved1024 = 1024;
        static constexpr size_t PJ_JudgeFrameDisp = 1032;
        static constexpr size_t PJ_ZoneLineDisp = 1036;
        static constexpr size_t PJ_BlockingPointDisp = 1040;
        static constexpr size_t JudgeRangeDisp = 1044;
        static constexpr size_t ZoneLineDisp = 1048;
        static constexpr size_t Reserved1052 = 1052;
        static constexpr size_t DisplayRefreshing = 1056;
        static constexpr size_t Reserved1060 = 1060;
        static constexpr size_t DataLineColor = WaveSettingDefaults::MultiOffset::DataLineColor;
        static constexpr size_t JudgeRangeColor = WaveSettingDefaults::MultiOffset::JudgeRangeColor;
        static constexpr size_t ZoneLineColor = WaveSettingDefaults::MultiOffset::ZoneLineColor;
        static constexpr size_t BlockingPointColor =
            WaveSettingDefaults::MultiOffset::BlockingPointColor;
        static constexpr size_t ZoneTable = 1080;
    };

    SlotFilter Filters[Pages][SlotsPerPage];
    int32_t Reserved1024[2] = {};
    int32_t PJ_JudgeFrameDisp = 0;  // flags: written 1 or 0, set when not 0
    int32_t PJ_ZoneLineDisp = 0;
    int32_t PJ_BlockingPointDisp = 0;
    int32_t JudgeRangeDisp = 0;
    int32_t ZoneLineDisp = 0;
    int32_t Reserved1052 = 0;
    int32_t DisplayRefreshing = 0;
    int32_t Reserved1060 = 0;
    uint32_t DataLineColor = 0;  // red in the low byte, then green, then blue
    uint32_t JudgeRangeColor = 0;
    uint32_t ZoneLineColor = 0;
    uint32_t BlockingPointColor = 0;
    ZoneTableEntry ZoneTable[32];  // units 1 to 32

    bool operator==(const WaveMultiSettings&) const = default;

    using Block = WaveSettingDefaults::MultiBlock;
    Block toBytes() const;
    static WaveMultiSettings fromBytes(const Block& b);
    // All zero but for the four colours.
    static WaveMultiSettings Defaults();

    // The block of path: its first 1848 bytes, or the defaults when the file is missing,
    // unreadable or shorter. Silent; true when the file gave the block.
    bool Load(const std::filesystem::path& path);
    // Replaces path whole; a failed write keeps the old file. Silent; true when written.
    bool Save(const std::filesystem::path& path) const;
};

static_assert(WaveMultiSettings::Offset::Reserved1024 ==
              WaveMultiSettings::Pages * WaveMultiSettings::SlotsPerPage * SlotFilter::Size);
static_assert(WaveMultiSettings::Offset::DataLineColor ==
              WaveMultiSettings::Offset::Reserved1060 + 4);
static_assert(WaveMultiSettings::Offset::ZoneTable ==
              WaveMultiSettings::Offset::BlockingPointColor + 4);
static_assert(WaveMultiSettings::Offset::ZoneTable + 32 * ZoneTableEntry::Size ==
              WaveMultiSettings::Size);
