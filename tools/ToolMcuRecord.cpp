/*
 * Lays the record out as 76 little-endian bytes, field by field, at offsets that the header's
 * static_asserts tie to the struct, so the byte order of the host plays no part.
 */
#include "tools/ToolMcuRecord.h"

#include <cstring>

#include "platform/Endian.h"

void ToolMcuRecord::ToBytes(uint8_t out[Size]) const {
    // Needed for bytes 70 and 71, which none of the stores below covers.
    std::memset(out, 0, Size);
    // The text fields are copied at full width, including whatever stands behind their NUL.
    std::memcpy(out + 0, toolId, sizeof toolId);
    std::memcpy(out + 24, toolType, sizeof toolType);
    endian::putU32LE(out + 48, uint32_t(fullScale));
    endian::putU16LE(out + 52, uint16_t(fullScaleOut));
    endian::putU16LE(out + 54, uint16_t(calVoltage));
    std::memcpy(out + 56, date, sizeof date);
    endian::putU16LE(out + 68, torqueCoefficient);
    endian::putU32LE(out + 72, uint32_t(totalOperations));
}

ToolMcuRecord ToolMcuRecord::FromBytes(const uint8_t in[Size]) {
    ToolMcuRecord r;
    std::memcpy(r.toolId, in + 0, sizeof r.toolId);
    r.toolId[sizeof r.toolId - 1] = '\0';
    std::memcpy(r.toolType, in + 24, sizeof r.toolType);
    r.toolType[sizeof r.toolType - 1] = '\0';
    r.fullScale = endian::getI32LE(in + 48);
    r.fullScaleOut = endian::getI16LE(in + 52);
    r.calVoltage = endian::getI16LE(in + 54);
    std::memcpy(r.date, in + 56, sizeof r.date);
    r.date[sizeof r.date - 1] = '\0';
    r.torqueCoefficient = endian::getU16LE(in + 68);
    r.totalOperations = endian::getI32LE(in + 72);
    return r;
}
