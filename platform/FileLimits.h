// Size limits of the files the program reads, in bytes. Each is well above the largest valid
// file of its kind, so that no valid file is refused, while a file that is far too large (a
// wrong file chosen, a damaged or hostile one) is refused before a byte of it is read instead
// of freezing a window or filling the memory.
#pragma once

#include <cstdint>
#include <filesystem>

namespace filelimits {

constexpr uint64_t KiB = 1024;
constexpr uint64_t MiB = 1024 * KiB;

// A program text file (.zpg): 43 short lines, a few KB.
constexpr uint64_t ProgramFile = 1 * MiB;
// A tool table file or tool parameter text: a few lines.
constexpr uint64_t ToolTableFile = 1 * MiB;
// A torque-adjust curve (.zte) and other small tool files.
constexpr uint64_t ToolFile = 1 * MiB;
// Check lists, item lists and other short text tables.
constexpr uint64_t ListFile = 4 * MiB;
// Settings (ini) files and the program's text tables (messages, window texts).
constexpr uint64_t SettingsFile = 16 * MiB;
// A file manager memo table: one line for each file of a kind.
constexpr uint64_t MemoTable = 64 * MiB;
// A statistics import file (a result CSV file of up to the import's row limit).
constexpr uint64_t StatisticsImport = 256 * MiB;

// True when path is a file larger than limit (a missing or unreadable file is not).
inline bool Larger(const std::filesystem::path& path, uint64_t limit) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return !ec && uint64_t(size) > limit;
}

}  // namespace filelimits
