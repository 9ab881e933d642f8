/*
 * Moves settings files that hold binary bytes out of the way and tests whether the home folder
 * takes new files. AtStart applies both to the home folder and reports through its two output
 * parameters.
 */
#include "shell/TSettingsCheck.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

bool TSettingsCheck::LooksLikeText(const std::string& bytes) {
    for (unsigned char c : bytes) {
        // Bytes from 0x80 up pass as well, so UTF-8 counts as text. This relies on c being
        // unsigned. An empty file also passes.
        if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0x1A) continue;
        return false;
    }
    return true;
}

bool TSettingsCheck::SetAsideIfNotText(const fs::path& file, fs::path* keptAs) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    if (LooksLikeText(bytes)) return false;
    fs::path target = file;
    target += ".unreadable";
    // On POSIX a rename replaces an existing target, so a free name is looked for to keep earlier
    // copies.
    for (int n = 2; fs::exists(target, ec) && n < 1000; ++n) {
        target = file;
        target += ".unreadable-" + std::to_string(n);
    }
    fs::rename(file, target, ec);
    if (ec) return false;
    if (keptAs) *keptAs = target;
    return true;
}

bool TSettingsCheck::FolderWritable(const fs::path& dir) {
    const fs::path probe = dir / ".ostelin-write-check";
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        // The flush brings a write error, such as a full disk, to light here. The block closes the
        // file before it is removed.
        if (!out || !(out << "x") || !out.flush()) return false;
    }
    std::error_code ec;
    fs::remove(probe, ec);
    return true;
}

void TSettingsCheck::AtStart(const fs::path& home, std::vector<std::string>& setAside,
                             bool& homeWritable) {
    homeWritable = FolderWritable(home);
    for (const char* name : {"Ostelin.zin", "Forms.zin", "FolderSetting.zin"}) {
        fs::path kept;
        if (SetAsideIfNotText(home / name, &kept))
            setAside.push_back((home / name).string() + " -> " + kept.string());
    }
}
