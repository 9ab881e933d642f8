/*
 * Converts a layout between its in-memory form and a fixed little-endian image, and moves that
 * image to and from disk. Load reads the image and lets FromBytes decode it; Save fills it with
 * ToBytes, adds the tail of an existing file and hands the whole to ReplaceFile. Fields are placed
 * one by one at explicit offsets, so struct padding and the host's byte order play no part.
 */
#include "maintenance/WorkLayout.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/Endian.h"
#include "platform/FileReplace.h"

// 264 + 32 x 40 = 1544: changing the marker count or entry size alone stops the build instead of
// shifting the format.
static_assert(WorkLayout::MarkersAt + WorkLayout::MarkerCount * WorkLayoutMarker::Size ==
                  WorkLayout::Size,
              "the layout file is 1544 bytes");
static_assert(sizeof(WorkLayoutMarker::WorkPosition) == 16, "name field of a marker entry");

bool WorkLayout::FromBytes(const uint8_t* p, size_t n, WorkLayout& out) {
    if (!p || n < Size) return false;
    WorkLayout l;
    std::memcpy(l.PicturePath, p, PathField);
    l.Stretch = endian::getI32LE(p + 256);
    l.DisplayType = endian::getI32LE(p + 260);
    for (size_t i = 0; i < MarkerCount; ++i) {
        // Entry i starts at 264 + 40 x i: slot 2 lies at 344 and its Left at 368.
        const uint8_t* e = p + MarkersAt + i * WorkLayoutMarker::Size;
        WorkLayoutMarker& m = l.Markers[i];
        m.Spindle = endian::getI32LE(e + 0);
        m.Program = endian::getI32LE(e + 4);
        std::memcpy(m.WorkPosition, e + 8, sizeof m.WorkPosition);
        m.Left = endian::getI32LE(e + 24);
        m.Top = endian::getI32LE(e + 28);
        m.Used = endian::getI32LE(e + 32);
    }
    out = l;
    return true;
}

void WorkLayout::ToBytes(uint8_t out[Size]) const {
    // No field writes the last four bytes of an entry, so this clearing is what makes them zero.
    std::memset(out, 0, Size);
    std::memcpy(out, PicturePath, PathField);
    endian::putU32LE(out + 256, uint32_t(Stretch));
    endian::putU32LE(out + 260, uint32_t(DisplayType));
    for (size_t i = 0; i < MarkerCount; ++i) {
        uint8_t* e = out + MarkersAt + i * WorkLayoutMarker::Size;
        const WorkLayoutMarker& m = Markers[i];
        endian::putU32LE(e + 0, uint32_t(m.Spindle));
        endian::putU32LE(e + 4, uint32_t(m.Program));
        std::memcpy(e + 8, m.WorkPosition, sizeof m.WorkPosition);
        endian::putU32LE(e + 24, uint32_t(m.Left));
        endian::putU32LE(e + 28, uint32_t(m.Top));
        endian::putU32LE(e + 32, uint32_t(m.Used));
    }
}

std::string WorkLayout::Picture() const {
    // The length is bounded because a field decoded from a file may hold no NUL.
    return std::string(PicturePath, strnlen(PicturePath, PathField));
}

bool WorkLayout::SetPicture(const std::string& utf8) {
    // 255 bytes leave room for the NUL; an embedded NUL is refused because Picture() would end the
    // path there.
    if (utf8.size() >= PathField || utf8.find('\0') != std::string::npos) return false;
    // Without the clearing, the end of a longer old path would stay behind the new one.
    std::memset(PicturePath, 0, PathField);
    std::memcpy(PicturePath, utf8.data(), utf8.size());
    return true;
}

namespace worklayout {

bool Load(const std::filesystem::path& path, WorkLayout& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    uint8_t bytes[WorkLayout::Size];
    f.read(reinterpret_cast<char*>(bytes), WorkLayout::Size);
    if (size_t(f.gcount()) != WorkLayout::Size) return false;
    return WorkLayout::FromBytes(bytes, WorkLayout::Size, out);
}

bool Save(const std::filesystem::path& path, const WorkLayout& layout, std::string* err) {
    std::string data(WorkLayout::Size, '\0');
    layout.ToBytes(reinterpret_cast<uint8_t*>(data.data()));
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
        // A longer file keeps what lies past the layout.
        std::ifstream f(path, std::ios::binary);
        // An existing file that cannot be opened stops the save, since its tail would otherwise be
        // lost.
        if (!f) {
            if (err) *err = "cannot read " + path.string();
            return false;
        }
        f.seekg(std::streamoff(WorkLayout::Size));
        if (f) data.append(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    return filereplace::ReplaceFile(path, data, err);
}

}  // namespace worklayout
