/*
 * Converts a voltage wave record to and from its fixed-size little-endian image and moves that
 * image to and from disk. Write serializes the record and hands the bytes over for whole-file
 * replacement; Read loads one image and leaves the checks to Parse.
 */
#include "waves/VoltageWaveFile.h"

#include <cmath>
#include <fstream>
#include <vector>

#include "platform/Endian.h"
#include "platform/FileReplace.h"

std::string VoltageWaveFile::Serialize(const VoltageWaveRecord& record) {
    std::string out(kBytes, '\0');
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    for (int i = 0; i < 8; ++i) endian::putU16LE(p + 2 * i, uint16_t(record.header[i]));
    // The samples follow eight two-byte header words, so they start at byte 16 and the last one
    // ends at 16 + 4 x 4000 = 16016.
    for (int i = 0; i < VoltageWaveRecord::MaxPoints; ++i)
        endian::putF32LE(p + 16 + 4 * size_t(i), record.points[i]);
    return out;
}

bool VoltageWaveFile::Parse(const uint8_t* data, size_t size, VoltageWaveRecord& out) {
    if (!data || size < kBytes) return false;
    VoltageWaveRecord r;
    for (int i = 0; i < 8; ++i) r.header[i] = endian::getI16LE(data + 2 * i);
    const int n = Count(r);
    if (n > VoltageWaveRecord::MaxPoints) return false;
    for (int i = 0; i < VoltageWaveRecord::MaxPoints; ++i) {
        r.points[i] = endian::getF32LE(data + 16 + 4 * size_t(i));
        // Only counted samples must be finite; the unused tail is copied unchecked.
        if (i < n && !std::isfinite(r.points[i])) return false;
    }
    out = r;
    return true;
}

bool VoltageWaveFile::Read(const std::filesystem::path& path, VoltageWaveRecord& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<uint8_t> bytes(kBytes);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(kBytes));
    // A shorter file fails here, while bytes beyond the image are ignored.
    if (size_t(in.gcount()) != kBytes) return false;
    return Parse(bytes.data(), bytes.size(), out);
}

bool VoltageWaveFile::Write(const std::filesystem::path& path, const VoltageWaveRecord& record) {
    return filereplace::ReplaceFile(path, Serialize(record));
}
