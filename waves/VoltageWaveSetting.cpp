/*
 * Stores the line colour and manual scale as five four-byte little-endian fields. Save goes
 * through ToBytes and Load through FromBytes, so the offsets in the two must stay equal or
 * existing files are misread.
 */
#include "waves/VoltageWaveSetting.h"

#include <fstream>
#include <string>

#include "platform/Endian.h"
#include "platform/FileReplace.h"

std::array<uint8_t, VoltageWaveSetting::kBytes> VoltageWaveSetting::ToBytes() const {
    std::array<uint8_t, kBytes> b{};
    endian::putU32LE(b.data(), uint32_t(Colour));
    endian::putF32LE(b.data() + 4, VoltMin);
    endian::putF32LE(b.data() + 8, VoltMax);
    endian::putF32LE(b.data() + 12, TimeMin);
    endian::putF32LE(b.data() + 16, TimeMax);
    return b;
}

VoltageWaveSetting VoltageWaveSetting::FromBytes(const uint8_t* bytes) {
    // The caller must supply kBytes readable bytes, as no length is passed. The values are taken
    // unchecked; VoltageWaveScale::Compute rejects a zero or non-finite range.
    VoltageWaveSetting s;
    s.Colour = endian::getI32LE(bytes);
    s.VoltMin = endian::getF32LE(bytes + 4);
    s.VoltMax = endian::getF32LE(bytes + 8);
    s.TimeMin = endian::getF32LE(bytes + 12);
    s.TimeMax = endian::getF32LE(bytes + 16);
    return s;
}

VoltageWaveSetting VoltageWaveSetting::Load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::array<uint8_t, kBytes> b{};
    if (in) in.read(reinterpret_cast<char*>(b.data()), std::streamsize(kBytes));
    // A partial read must not be decoded, since the rest of the buffer is still zero. The defaults
    // returned instead have empty ranges, so Manual mode has no usable scale until limits are set.
    if (!in || size_t(in.gcount()) != kBytes) return VoltageWaveSetting{};
    return FromBytes(b.data());
}

bool VoltageWaveSetting::Save(const std::filesystem::path& path,
                              const VoltageWaveSetting& setting) {
    const auto b = setting.ToBytes();
    return filereplace::ReplaceFile(path,
                                    std::string(reinterpret_cast<const char*>(b.data()), b.size()));
}
