/*
 * Moves the two calibration records between memory and small binary files with fixed layouts. A
 * read fetches exactly the record's size into a byte buffer and decodes the fields at fixed
 * offsets; a write fills a zeroed buffer at the matching offsets and hands it to ReplaceFile.
 * Reader and writer of a format must therefore change together. Both readers touch the caller's
 * record after the bytes have arrived, so a failed read leaves it as it was.
 */
#include "tools/ToolCalibrationFiles.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/Endian.h"
#include "platform/FileReplace.h"

namespace toolfiles {

namespace {

// The first n bytes of the file; false when it cannot be read or is shorter.
bool ReadHead(const std::filesystem::path& path, uint8_t* out, size_t n) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    f.read(reinterpret_cast<char*>(out), std::streamsize(n));
    // Reading past the end puts the stream in a failed state but still leaves the count of bytes
    // it got, so the count is what reveals a short file.
    return size_t(f.gcount()) == n;
}

bool Replace(const std::filesystem::path& path, const uint8_t* data, size_t n) {
    return filereplace::ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(data), n));
}

float FiniteFloat(const uint8_t* p) {
    const float v = endian::getF32LE(p);
    return std::isfinite(v) ? v : 0.0f;
}

void PutFloat(uint8_t* p, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    endian::putU32LE(p, u);
}

}  // namespace

bool ReadToolMcuFile(const std::filesystem::path& path, ToolMcuFileRecord& out) {
    uint8_t b[ToolMcuFileRecord::Size];
    if (!ReadHead(path, b, sizeof b)) return false;
    out.record = ToolMcuRecord::FromBytes(b);
    out.overrideRate = endian::getI16LE(b + 76);
    // Bytes 78 and 79 are skipped: the allowances begin at 80 and end with the record at 84.
    out.zeroAllowance = endian::getI16LE(b + 80);
    out.calAllowance = endian::getI16LE(b + 82);
    return true;
}

bool WriteToolMcuFile(const std::filesystem::path& path, const ToolMcuFileRecord& in) {
    uint8_t b[ToolMcuFileRecord::Size] = {};
    in.record.ToBytes(b);
    // The casts keep the 16 bits of a negative value: -5 is stored as 0xFFFB, and getI16LE gives
    // -5 again.
    endian::putU16LE(b + 76, uint16_t(in.overrideRate));
    endian::putU16LE(b + 80, uint16_t(in.zeroAllowance));
    endian::putU16LE(b + 82, uint16_t(in.calAllowance));
    return Replace(path, b, sizeof b);
}

bool ReadProofreadFile(const std::filesystem::path& path, ToolProofreadRecord& out) {
    uint8_t b[kProofreadSize];
    if (!ReadHead(path, b, sizeof b)) return false;
    ToolProofreadRecord r;
    r.voltage = FiniteFloat(b);
    r.torque = FiniteFloat(b + 4);
    r.maxTorque = FiniteFloat(b + 8);
    r.fullScaleOut = endian::getI16LE(b + 12);
    r.calVoltage = endian::getI16LE(b + 14);
    r.calAllowance = endian::getI16LE(b + 16);
    r.zeroAllowance = endian::getI16LE(b + 18);
    r.overrideRate = endian::getI16LE(b + 20);
    r.overrideUse = endian::getI16LE(b + 22);
    r.torqueAdjustUse = endian::getI16LE(b + 24);
    out = r;
    return true;
}

bool WriteProofreadFile(const std::filesystem::path& path, const ToolProofreadRecord& in) {
    uint8_t b[kProofreadSize] = {};  // the live values and the spare stay zero
    PutFloat(b + 8, in.maxTorque);
    endian::putU16LE(b + 12, uint16_t(in.fullScaleOut));
    endian::putU16LE(b + 14, uint16_t(in.calVoltage));
    endian::putU16LE(b + 16, uint16_t(in.calAllowance));
    endian::putU16LE(b + 18, uint16_t(in.zeroAllowance));
    endian::putU16LE(b + 20, uint16_t(in.overrideRate));
    endian::putU16LE(b + 22, uint16_t(in.overrideUse));
    endian::putU16LE(b + 24, uint16_t(in.torqueAdjustUse));
    return Replace(path, b, sizeof b);
}

}  // namespace toolfiles
