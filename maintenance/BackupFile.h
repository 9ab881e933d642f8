// Backup files (extension "zbk"): exactly 129,180 bytes, little-endian: the text
// "ZEV_GX_BACKUP" with zero bytes up to byte 23, the int32 format version 100 at byte 24, then
// the 129,152 bytes of a unit's BackupImage, word 0 first, each word low byte first. The file
// carries no unit, date or checksum; the name is the only place they appear.
//
// Also the slices of an image that the backup views decode: the tool and motor blocks as a
// ToolRecord, and program n as a ProgramImage.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "link/BackupImage.h"
#include "link/ProgramImage.h"
#include "link/ToolRecord.h"

class BackupFile {
public:
    static constexpr size_t HeaderSize = 28;
    static constexpr size_t FileSize = HeaderSize + sizeof(BackupImage);
    static constexpr int Version = 100;
    static constexpr const char* Header = "ZEV_GX_BACKUP";
    static constexpr const char* Extension = "zbk";

    // Results of reading: the message a refusal shows.
    static constexpr int Done = 0;
    static constexpr int Refused = 150;       // size, header text or a read error
    static constexpr int WrongVersion = 149;  // a version other than 100
    static constexpr int NotOpened = -1;      // the file cannot be opened for reading

    // The file's bytes for an image.
    static std::string Encode(const BackupImage& image);
    // Checks the bytes in the order size, header text, version; only Done fills image (a
    // refused file leaves it as it was).
    static int Decode(std::string_view bytes, BackupImage& image);

    // Reads and checks a file (Decode's results, NotOpened when it cannot be opened).
    static int Read(const std::filesystem::path& path, BackupImage& image);
    // Writes the file as a whole-file replace: a failed write leaves an older file whole.
    // False (err saying why) when it could not be written.
    static bool Write(const std::filesystem::path& path, const BackupImage& image,
                      std::string* err = nullptr);

    // The default name (no extension) of a backup of unit taken at the local date-time now
    // (days since 1899-12-30): "ZEV_03_config_2016_05_31".
    static std::string DefaultName(int unit, double now);

    // The tool block (image words 200-339) and the motor block (660-679) decoded into a record.
    static ToolRecord ToolSlice(const BackupImage& image);
    // Program n (1 to 31; image words 700 + 1452 (n - 1) on) decoded into a ProgramImage whose
    // last 40 bytes are zero; a number outside 1 to 31 gives a zeroed image.
    static ProgramImage ProgramSlice(const BackupImage& image, int program);
};
