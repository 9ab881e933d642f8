// File operations of the file manager, free of any window: the listing of one file kind
// (names with the kind's extension and the hidden ones, whose extension ends in "_"), hiding
// and showing, renaming without ever replacing another file, and deleting. A result database
// file moves and goes together with its journal files (-wal, -shm).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "shell/TDBase.h"

class TFileManage {
public:
    // True when the name's last character is "_".
    static bool IsHidden(const std::string& name);
    // A name the user typed for Rename: not empty, no path separator, not "." or "..".
    static bool ValidName(const std::string& text);
    // The files of folder named *.ext or *.ext_ (no folders), sorted by name.
    static std::vector<TSearchRec> List(const std::filesystem::path& folder,
                                        const std::string& extension);
    // The sub folders of folder (names not beginning with "."), sorted.
    static std::vector<std::string> SubFolders(const std::filesystem::path& folder);
    // The path hidden (mode 2) or shown (mode 1): the extension with "_" appended or removed;
    // the same path when the file is already in that state.
    static std::string ToggledPath(const std::string& path, int mode);
    // Moves from to to (and the journal files of a result file along); never replaces an
    // existing file. False when to exists or the move failed (nothing moved then).
    static bool MoveNoReplace(const std::string& from, const std::string& to);
    // Deletes the file and, for a result file, its journal files; true when the file is gone.
    static bool Delete(const std::string& path);
    // True for a result database file, shown or hidden (".mdb", ".mdb_").
    static bool IsResultFile(const std::string& path);
    // True for a file a window is reading (an open walk of any query object) and,
    // while collecting, for today's result file and the previous day's during the first
    // minutes after the day-change hour (results may still go there).
    static bool InUse(const std::string& path, bool collecting);
    // True when both names lead to the same file (also through links or another spelling).
    static bool SameFile(const std::string& a, const std::string& b);
};
