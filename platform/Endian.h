// Explicit byte-order helpers: every field of a wire frame or a stored record is read and
// written through these, never by casting bytes to a structure.
#pragma once

#include <cstdint>
#include <cstring>

namespace endian {

inline uint16_t getU16BE(const uint8_t* p) {
    // The bytes promote to int before the shift, so no bits are lost: 12 34 gives 0x1234.
    return uint16_t((p[0] << 8) | p[1]);
}
inline uint16_t getU16LE(const uint8_t* p) {
    return uint16_t((p[1] << 8) | p[0]);
}
inline int16_t getI16BE(const uint8_t* p) {
    // The cast keeps the bit pattern, so FF FE reads as -2.
    return int16_t(getU16BE(p));
}
inline int16_t getI16LE(const uint8_t* p) {
    return int16_t(getU16LE(p));
}
inline uint32_t getU32BE(const uint8_t* p) {
    // Each byte is widened before its shift; as a promoted int, a top byte of 0x80 or more would
    // be shifted into the sign bit.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline uint32_t getU32LE(const uint8_t* p) {
    return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}
inline int32_t getI32BE(const uint8_t* p) {
    return int32_t(getU32BE(p));
}
inline int32_t getI32LE(const uint8_t* p) {
    return int32_t(getU32LE(p));
}
inline uint64_t getU64LE(const uint8_t* p) {
    // The low half comes first; eight bytes must be readable at p.
    return uint64_t(getU32LE(p)) | (uint64_t(getU32LE(p + 4)) << 32);
}
inline float getF32LE(const uint8_t* p) {
    uint32_t u = getU32LE(p);
    float f;
    // Copying the bits avoids the aliasing violation of a pointer cast; 00 00 80 3F gives 1.0.
    std::memcpy(&f, &u, 4);
    return f;
}
inline double getF64LE(const uint8_t* p) {
    uint64_t u = getU64LE(p);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

inline void putU16BE(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
inline void putU16LE(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void putU32BE(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
inline void putU32LE(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline void putU64LE(uint8_t* p, uint64_t v) {
    // The cast keeps the low 32 bits for the first four bytes.
    putU32LE(p, uint32_t(v));
    putU32LE(p + 4, uint32_t(v >> 32));
}
inline void putF32LE(uint8_t* p, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    putU32LE(p, u);
}
inline void putF64LE(uint8_t* p, double d) {
    uint64_t u;
    // The bits are stored unchanged, so negative zero survives a round trip through getF64LE.
    std::memcpy(&u, &d, 8);
    putU64LE(p, u);
}

}  // namespace endian
