// Checks of the settings files and the home folder made once at start, before anything reads
// or writes them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class TSettingsCheck {
public:
    // False when the bytes hold a NUL or another control character than tab, line feed,
    // carriage return, form feed or end-of-file (0x1A): what a settings file never holds.
    static bool LooksLikeText(const std::string& bytes);
    // A settings file that exists but is not text is renamed to "<name>.unreadable" (or
    // "<name>.unreadable-2", -3, ...) so that the defaults go into a fresh file and nothing is
    // lost; keptAs gets the new path. False when the file is missing, is text, or cannot be
    // read or renamed.
    static bool SetAsideIfNotText(const std::filesystem::path& file, std::filesystem::path* keptAs);
    // True when a file can be created (and removed again) in the folder.
    static bool FolderWritable(const std::filesystem::path& dir);

    // The start checks of the home folder: each of the ini settings files (Ostelin.zin,
    // Forms.zin, FolderSetting.zin) that is not text is set aside (setAside gets "old -> new"
    // lines); homeWritable tells whether the folder can be written.
    static void AtStart(const std::filesystem::path& home, std::vector<std::string>& setAside,
                        bool& homeWritable);
};
