// The keys of tool tables and motor type files: where each value lands in the 320-byte
// ToolRecord (little-endian) and how it is converted.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

enum class ToolTableConversion {
    Float,       // decimal number (with '.') as a 32-bit float; not a number leaves zero
    Whole,       // whole number (0 when it is none), low bits kept in the field's width
    Hundredths,  // decimal number v as trunc((v +/- 0.0001) x 100) in 16 bits
    Name,        // first 16 bytes (cut on a character boundary), zero-filled
};

struct ToolTableKey {
    std::string_view key;
    uint16_t offset;  // first byte in the record
    uint8_t width;    // bytes: 2, 4 or 16
    ToolTableConversion conversion;
};

// The keys of a tool table (the motor type file's name is read apart: ToolTableMotorFileKey).
std::span<const ToolTableKey> ToolTableKeys();
// The keys of a motor type file: the motor block (bytes 280-319) and the EEPROM position.
std::span<const ToolTableKey> MotorTypeKeys();
inline constexpr std::string_view ToolTableMotorFileKey = "Motor_type_file";
