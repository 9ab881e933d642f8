// The record a tool's own microcontroller keeps (76 bytes, little-endian). The same bytes open
// the tool-microcontroller calibration file. The numbers are moved as they stand; their units
// are those of the window that fills the record.
#pragma once

#include <cstddef>
#include <cstdint>

struct ToolMcuRecord {
    static constexpr size_t Size = 76;

    char toolId[24] = {};            // item A, NUL-terminated (the tool keeps 6 characters)
    char toolType[24] = {};          // items B, H, I (18 characters kept, 16 read back)
    int32_t fullScale = 0;           // item C
    int16_t fullScaleOut = 0;        // item D, 12-bit count of 0 to 2.5 V
    int16_t calVoltage = 0;          // item E, 12-bit count of 0 to 2.5 V
    char date[12] = {};              // item F, "yymmdd"
    uint16_t torqueCoefficient = 0;  // item G
    uint8_t reserved[2] = {};        // written as zero
    int32_t totalOperations = 0;     // items J (first six digits) and K (last six)

    // The 76 stored bytes; the reserved bytes are written as zero.
    void ToBytes(uint8_t out[Size]) const;
    // A record from 76 stored bytes; each text is cut at its last byte so it always ends.
    static ToolMcuRecord FromBytes(const uint8_t in[Size]);
};
static_assert(sizeof(ToolMcuRecord) == ToolMcuRecord::Size);
static_assert(offsetof(ToolMcuRecord, toolType) == 24);
static_assert(offsetof(ToolMcuRecord, fullScale) == 48);
static_assert(offsetof(ToolMcuRecord, fullScaleOut) == 52);
static_assert(offsetof(ToolMcuRecord, calVoltage) == 54);
static_assert(offsetof(ToolMcuRecord, date) == 56);
static_assert(offsetof(ToolMcuRecord, torqueCoefficient) == 68);
static_assert(offsetof(ToolMcuRecord, totalOperations) == 72);
