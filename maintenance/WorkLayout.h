// The work layout file (extension "zws", folder "WorkPositionMonitor"): the picture of the
// workpiece, whether it is stretched, the display type of the markers and up to 32 marker
// slots. 1544 bytes, little-endian, no signature:
//
//   0    char[256]  PicturePath  UTF-8 bytes, NUL-terminated; empty: no picture
//   256  int32      Stretch      1 the picture fills the panel; 0 kept at its size, centred
//   260  int32      DisplayType  0 spindle markers; 1 work position markers
//   264  32 x 40    Markers      slot order; a free slot is all zero
//
// A marker entry: int32 Spindle, int32 Program, char[16] WorkPosition, int32 Left, int32 Top
// (panel pixels, may be negative or past the panel), int32 Used, 4 reserved bytes (0).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

struct WorkLayoutMarker {
    static constexpr size_t Size = 40;
    int32_t Spindle = 0;
    int32_t Program = 0;
    char WorkPosition[16] = {};
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Used = 0;
};

struct WorkLayout {
    static constexpr size_t Size = 1544;
    static constexpr size_t PathField = 256;
    static constexpr size_t MarkerCount = 32;
    static constexpr size_t MarkersAt = 264;

    char PicturePath[PathField] = {};
    int32_t Stretch = 0;
    int32_t DisplayType = 0;
    std::array<WorkLayoutMarker, MarkerCount> Markers{};

    // Decodes the first Size bytes; false (out untouched) when fewer are given.
    static bool FromBytes(const uint8_t* data, size_t n, WorkLayout& out);
    void ToBytes(uint8_t out[Size]) const;

    // The picture path's bytes up to the first NUL (the whole field when it holds none).
    std::string Picture() const;
    // Sets the picture path; false (and nothing changed) when it is longer than 255 bytes, so
    // a long path is never cut into another file's name.
    bool SetPicture(const std::string& utf8);
};

namespace worklayout {
// The folder of the layout files beside the program.
constexpr const char* Folder = "WorkPositionMonitor";
constexpr const char* Extension = "zws";

// Reads the first 1544 bytes of the file; false when it is missing, unreadable or shorter
// (out then untouched).
bool Load(const std::filesystem::path& path, WorkLayout& out);
// Writes the layout as the file's first 1544 bytes, as a whole or not at all. Bytes past 1544
// of a longer existing file are kept. err (when given) says why on failure.
bool Save(const std::filesystem::path& path, const WorkLayout& layout, std::string* err = nullptr);
}  // namespace worklayout
