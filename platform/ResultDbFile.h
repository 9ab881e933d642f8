// The one way to replace, delete or open for reading a result database file.
//
// A result database is an SQLite file with up to two side files beside it ("-wal" and "-shm";
// "-journal" for a file in rollback mode). A side file left by a program that was killed with
// the file open belongs to the old file: moved under a new file of the same name, SQLite would
// replay it into the new file and damage it. So a whole-file replace here always
//   1. refuses while the target is in use (the day's file while collecting, a file a window
//      walks: the program registers that check with SetInUseCheck),
//   2. lets the writer that keeps the target open close it (resultfiles::Release),
//   3. removes the target's side files, and refuses when one cannot be removed,
//   4. folds the new file's own log into it, flushes it, and renames it over the target.
// Readers that only look open files with OpenReadOnly: no create, no write, not even to a
// 0-byte file. No Qt; used by the feature cores and their windows.
#pragma once

#include <functional>
#include <string>
#include <vector>

class SqliteDb;

namespace resultdb {

// True when path is a result database that must not be replaced or deleted now.
using InUseFn = std::function<bool(const std::string& path)>;
// Sets the one in-use check (an empty function removes it).
void SetInUseCheck(InUseFn fn);
// The registered check's answer; false when none is registered.
bool InUse(const std::string& path);

// The side files SQLite may keep beside a database file.
std::vector<std::string> SideFiles(const std::string& path);
// The side files of path that exist now.
std::vector<std::string> ExistingSideFiles(const std::string& path);

enum class Outcome {
    Done = 0,
    InUse,      // the target is in use: nothing changed
    SideFiles,  // a stale side file of the target could not be removed: nothing replaced
    Failed      // the source is no finished file, or the rename failed: the target unchanged
};

// Replaces target whole with source, a finished database file on which no connection is open
// (normally a temporary file in the target's folder). On success source is gone and target
// holds exactly what source held; otherwise target is unchanged and source is left to the
// caller. err (when given) says why.
Outcome ReplaceWith(const std::string& source, const std::string& target,
                    std::string* err = nullptr);

// Deletes a database file with its side files (same in-use check and release first). Done
// also when there was no file.
Outcome Remove(const std::string& path, std::string* err = nullptr);

// A temporary name beside target for building its replacement (unique in this process; its
// side files are removed with RemoveTemporary).
std::string TemporaryBeside(const std::string& target);
void RemoveTemporary(const std::string& temp);

// Opens an existing database for reading only (never creates or writes it).
bool OpenReadOnly(SqliteDb& db, const std::string& path);

}  // namespace resultdb
