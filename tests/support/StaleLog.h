// A result database as a program killed with the file open leaves it: the file, and beside it
// "-wal" and "-shm" files with transactions never folded into it.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>

namespace testsupport {

// Runs write (which stores through its own connections) while a connection without automatic
// checkpoints holds path open, then leaves the file and its side files exactly as they were at
// that moment. false when the file had no log to leave.
inline bool LeaveStaleLog(const std::string& path, const std::function<void()>& write) {
    namespace fs = std::filesystem;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    write();
    bool ok = true;
    for (const char* tail : {"", "-wal", "-shm"}) {
        std::error_code ec;
        fs::copy_file(path + tail, path + tail + ".keep", fs::copy_options::overwrite_existing, ec);
        if (ec) ok = false;
    }
    sqlite3_close(db);
    for (const char* tail : {"", "-wal", "-shm"}) {
        std::error_code ec;
        fs::rename(path + tail + ".keep", path + tail, ec);
        if (ec) ok = false;
    }
    return ok && fs::file_size(path + "-wal") > 0;
}

}  // namespace testsupport
