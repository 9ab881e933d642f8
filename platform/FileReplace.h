// Whole-file replace: the new contents go to a temporary file in the target's own folder,
// are flushed to disk, and the temporary file is renamed over the target. A reader sees the
// old file or the new one, never half of either, and a crash leaves the old file in place.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace filereplace {

// Replaces (or creates) path with data. Missing parent folders are made. On failure the old
// file is untouched, no temporary file is left, and err (when given) says why.
bool ReplaceFile(const std::filesystem::path& path, std::string_view data,
                 std::string* err = nullptr);

// The same for a text of lines, each followed by eol.
bool ReplaceFileLines(const std::filesystem::path& path, const std::vector<std::string>& lines,
                      std::string_view eol = "\r\n", std::string* err = nullptr);

// Several files, all or none: every new file is written and flushed first; only when all of
// them are on disk are they renamed over their targets. When a write fails, no target changes.
bool ReplaceFiles(const std::vector<std::pair<std::filesystem::path, std::string>>& files,
                  std::string* err = nullptr);

}  // namespace filereplace
