/*
 * Builds test data files in memory and writes them out at the end. A record from NumericalRecord
 * can go into Write's numerical list or serve as a wave's Numerical header. Write adds one index
 * record and one data block per wave, in the same order, and touches the disk only when all three
 * buffers are complete.
 */
#include "sim/OldDataFiles.h"

#include <algorithm>
#include <fstream>

#include "platform/Endian.h"

namespace {
bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    // A failed open also leaves the stream false, so it is reported here together with write
    // errors.
    return bool(out);
}
}  // namespace

std::vector<uint8_t> OldDataFiles::NumericalRecord(int unit, int program, int serial, double dttm,
                                                   int index, int judgement) {
    std::vector<uint8_t> r(120, 0);
    r[0] = uint8_t(program);
    r[1] = uint8_t(unit);
    r[2] = 4;  // end step
    r[3] = 1;  // end item
    // Twelve floats fill bytes 4 to 51: i = 0 puts 1.5 at byte 4, i = 11 puts 18.0 at byte 48.
    for (int i = 0; i < 12; ++i) endian::putF32LE(&r[size_t(4 + 4 * i)], float(i + 1) * 1.5f);
    endian::putF32LE(&r[52], 0.5f);
    endian::putF32LE(&r[56], 0.25f);
    endian::putF32LE(&r[60], 12.5f);
    endian::putU16LE(&r[72], 0x0305);  // IN 3, OUT 5
    endian::putU16LE(&r[74], uint16_t(index));
    endian::putU16LE(&r[84], uint16_t(serial));
    // The judgement is the high byte of the word, so it lands at byte 91 and byte 90 stays 0.
    endian::putU16LE(&r[90], uint16_t((judgement & 0xFF) << 8));
    endian::putU16LE(&r[106], 1234);  // cycle time 12.34
    endian::putF64LE(&r[112], dttm);
    return r;
}

bool OldDataFiles::Write(const std::filesystem::path& base,
                         const std::vector<std::vector<uint8_t>>& numerical,
                         const std::vector<Wave>& waves) {
    std::vector<uint8_t> znd, zgi, zgd;
    for (const auto& r : numerical) znd.insert(znd.end(), r.begin(), r.end());
    for (const Wave& w : waves) {
        std::vector<uint8_t> idx(136, 0);
        endian::putU32LE(&idx[120], uint32_t(w.Samples));
        // zgd holds only the earlier blocks here, so its size is this block's offset. After one
        // four-channel wave of 10 samples the next offset is 260 + 4 x 10 x 4 = 420.
        endian::putU32LE(&idx[124], uint32_t(zgd.size()));
        endian::putU32LE(&idx[132], uint32_t(w.ChannelMode));
        zgi.insert(zgi.end(), idx.begin(), idx.end());

        std::vector<uint8_t> block(260, 0);
        // A shorter Numerical leaves the rest of the 120 bytes zero, a longer one is cut.
        std::copy(w.Numerical.begin(),
                  w.Numerical.begin() + std::min<size_t>(120, w.Numerical.size()), block.begin());
        for (int i = 0; i < 8; ++i) endian::putF32LE(&block[size_t(124 + 4 * i)], float(i) + 0.5f);
        for (int i = 0; i < 8; ++i)
            endian::putU16LE(&block[size_t(220 + 2 * i)], uint16_t(100 + i));
        // A HeaderCount of 0 or more makes the header differ from the samples that really follow.
        endian::putU16LE(&block[228], uint16_t(w.HeaderCount < 0 ? w.Samples : w.HeaderCount));
        const int channels = w.ChannelMode == 1 ? 2 : 4;
        block.resize(260 + size_t(channels) * size_t(w.Samples) * 4);
        // With 10 samples per channel, sample 2 of channel 1 lies at 260 + (1 x 10 + 2) x 4 = 308
        // and holds 20002.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < w.Samples; ++i)
                endian::putF32LE(&block[260 + (size_t(c) * size_t(w.Samples) + size_t(i)) * 4],
                                 Sample(c, i));
        zgd.insert(zgd.end(), block.begin(), block.end());
    }
    auto path = [&](const char* ext) { return std::filesystem::path(base).replace_extension(ext); };
    return writeFile(path("znd"), znd) && writeFile(path("zgi"), zgi) &&
           writeFile(path("zgd"), zgd);
}
