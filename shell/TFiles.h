// Whole-file and fixed-record file helpers. Every operation takes a path, never throws and
// reports failure by its result. Files are opened without any lock, so other programs may read
// and write them at the same time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileLimits.h"

class TFiles {
public:
    TFiles() = default;
    ~TFiles();
    TFiles(const TFiles&) = delete;
    TFiles& operator=(const TFiles&) = delete;

    // Reads the first n bytes of an existing file. True only when n bytes were read (a longer
    // file gives its first n bytes); on any failure the buffer holds n zero bytes.
    static bool ReadWholeFile(const std::filesystem::path& path, void* buffer, size_t n);
    // The text lines of an existing regular file (ends CR LF, LF or none; the CR is dropped).
    // False, with no lines, when it cannot be opened or read, or when it is larger than
    // maxBytes (refused before it is read).
    static bool ReadTextLines(const std::filesystem::path& path, std::vector<std::string>& lines,
                              uint64_t maxBytes = filelimits::SettingsFile);
    // The whole content of an existing regular file of exactly size bytes; false (data empty)
    // for any other size or when it cannot be read.
    static bool ReadExactFile(const std::filesystem::path& path, size_t size,
                              std::vector<uint8_t>& data);
    // Creates or replaces the file with n bytes; true when all were written and the file closed.
    static bool WriteWholeFile(const std::filesystem::path& path, const void* buffer, size_t n);
    // Reads record index (size bytes at index * size) of an existing file. The buffer stays as
    // it was on failure.
    static bool ReadRecord(const std::filesystem::path& path, void* buffer, size_t size,
                           int64_t index);
    // Writes record index (at index * size), or appends when index is -1. A missing file is
    // created; existing content stays.
    static bool WriteRecord(const std::filesystem::path& path, const void* buffer, size_t size,
                            int64_t index);

    // Appends text to a text file as a whole or not at all. A file that does not end with a
    // line end (a line cut short by an earlier failure) is first cut back to its last line
    // end, so a record never continues a broken one; header goes first when the file is then
    // empty. A write that fails or stops short is undone (the file cut back to its length
    // before). A missing file is created. On failure *error (when given) holds the errno.
    static bool AppendWhole(const std::filesystem::path& path, std::string_view text,
                            std::string_view header = {}, int* error = nullptr);
    // Whether one of the file's lines within its last tailBytes bytes equals line (given
    // without its line end). False for a missing or unreadable file.
    static bool TailHasLine(const std::filesystem::path& path, std::string_view line,
                            size_t tailBytes = 256 * 1024);

    // Sequential reading of a file of fixed-size records.
    //   mode 0: open path (only when no file is open), record size recordSize; returns null.
    //   mode 4: the next whole record, or null at the end / on a short read.
    //   mode 7: close the file and free the buffer; returns null.
    // Every mode returns null while no file is open.
    enum { CursorOpen = 0, CursorNext = 4, CursorClose = 7 };
    uint8_t* RecordCursor(const std::filesystem::path& path, int mode, int32_t recordSize);

    bool CursorIsOpen() const { return fd_ >= 0; }
    int32_t RecordsRead() const { return recordsRead_; }

private:
    int fd_ = -1;                  // the file of the record cursor, -1 for none
    std::vector<uint8_t> record_;  // the cursor's record buffer
    int32_t recordSize_ = 0;
    int32_t recordsRead_ = 0;
};
