/*
 * Turns a unit's parameter image into the bytes of a backup file and back, and cuts the tool,
 * motor and program parts out of an image. Write encodes the image and passes the bytes on as a
 * whole-file replace; Read loads the file and leaves the checks of its content to Decode. No state
 * is kept between calls, so the fixed offsets of header, version and words are what Encode and
 * Decode must keep in common.
 */
#include "maintenance/BackupFile.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "link/TWinComms.h"
#include "platform/DateTime.h"
#include "platform/Endian.h"
#include "platform/FileReplace.h"
#include "programs/TProgramTransfer.h"

namespace {

const int kToolBlock = 200, kToolWords = 140;
const int kMotorBlock = 660, kMotorWords = 20;

}  // namespace

std::string BackupFile::Encode(const BackupImage& image) {
    // The zero fill supplies the end of the header text and the padding up to the version, which
    // nothing below writes.
    std::string out(FileSize, '\0');
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    std::memcpy(p, Header, std::strlen(Header));
    endian::putU32LE(p + 24, uint32_t(Version));
    for (int w = 0; w < BackupImage::Words; ++w)
        endian::putU16LE(p + HeaderSize + 2 * size_t(w), uint16_t(image.words[w]));
    return out;
}

int BackupFile::Decode(std::string_view bytes, BackupImage& image) {
    // The exact size comes first because the reads at fixed offsets below rely on it.
    if (bytes.size() != FileSize) return Refused;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    // The text must end at its own terminating zero (byte 13); bytes 14 to 23 are not read.
    const size_t n = std::strlen(Header);
    if (std::memcmp(p, Header, n) != 0 || p[n] != 0) return Refused;
    if (endian::getI32LE(p + 24) != Version) return WrongVersion;
    for (int w = 0; w < BackupImage::Words; ++w)
        image.words[w] = endian::getI16LE(p + HeaderSize + 2 * size_t(w));
    return Done;
}

int BackupFile::Read(const std::filesystem::path& path, BackupImage& image) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return NotOpened;
    // Read one byte more than a backup file holds, so that a longer file is told apart
    // without reading all of it.
    std::string bytes(FileSize + 1, '\0');
    // A file shorter than the buffer sets the fail and end flags here but not bad, so it goes on
    // to Decode with the bytes that gcount reports and is refused there by its size.
    in.read(bytes.data(), std::streamsize(bytes.size()));
    if (in.bad()) return Refused;
    bytes.resize(size_t(in.gcount()));
    return Decode(bytes, image);
}

bool BackupFile::Write(const std::filesystem::path& path, const BackupImage& image,
                       std::string* err) {
    return filereplace::ReplaceFile(path, Encode(image), err);
}

std::string BackupFile::DefaultName(int unit, double now) {
    char pattern[64];
    std::snprintf(pattern, sizeof pattern, "'ZEV_%2.2d_config_'yyyy_mm_dd", unit);
    return datetime::format(pattern, now);
}

ToolRecord BackupFile::ToolSlice(const BackupImage& image) {
    // The blocks lie apart in the image but are converted as one run of 160 words: image words 200
    // to 339 land at 0 to 139, 660 to 679 at 140 to 159.
    short words[kToolWords + kMotorWords];
    std::memcpy(words, image.words + kToolBlock, sizeof(short) * kToolWords);
    std::memcpy(words + kToolWords, image.words + kMotorBlock, sizeof(short) * kMotorWords);
    ToolRecord record{};
    TWinComms::ConvertToolRecord(record, words, 0);
    return record;
}

ProgramImage BackupFile::ProgramSlice(const BackupImage& image, int program) {
    ProgramImage out{};
    programtransfer::BackupProgramImage(image.words, size_t(BackupImage::Words), program, out);
    return out;
}
