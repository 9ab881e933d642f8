#include "platform/ResultDbFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

#include "platform/LockedHook.h"
#include "platform/ResultFileRelease.h"
#include "platform/SqliteDb.h"

namespace fs = std::filesystem;

namespace resultdb {

namespace {

LockedHook<InUseFn>& Check() {
    static LockedHook<InUseFn> hook;
    return hook;
}

bool Exists(const std::string& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

void SyncPath(const std::string& p, int flags) {
    const int fd = ::open(p.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void Say(std::string* err, const std::string& text) {
    if (err) *err = text;
}

// Removes the side files of path; false (err set) when one stays.
bool RemoveSideFiles(const std::string& path, std::string* err) {
    for (const std::string& side : SideFiles(path)) {
        std::error_code ec;
        fs::remove(side, ec);
        if (Exists(side)) {
            Say(err, side + ": " + (ec ? ec.message() : std::string("cannot be removed")));
            return false;
        }
    }
    return true;
}

std::atomic<unsigned> tempCounter{0};

}  // namespace

void SetInUseCheck(InUseFn fn) {
    Check().set(std::move(fn));
}

bool InUse(const std::string& path) {
    const InUseFn fn = Check().get();
    return fn && fn(path);
}

std::vector<std::string> SideFiles(const std::string& path) {
    return {path + "-wal", path + "-shm", path + "-journal"};
}

std::vector<std::string> ExistingSideFiles(const std::string& path) {
    std::vector<std::string> out;
    for (std::string& side : SideFiles(path))
        if (Exists(side)) out.push_back(std::move(side));
    return out;
}

Outcome ReplaceWith(const std::string& source, const std::string& target, std::string* err) {
    if (InUse(target)) {
        Say(err, target + " is in use");
        return Outcome::InUse;
    }
    if (!Exists(source)) {
        Say(err, source + " does not exist");
        return Outcome::Failed;
    }
    // The new file carries no log of its own: its last connection folds the log into it.
    if (!ExistingSideFiles(source).empty()) {
        SqliteDb db;
        if (db.open(source)) {
            db.execute("PRAGMA wal_checkpoint(TRUNCATE)");
            db.close();
        }
        if (!ExistingSideFiles(source).empty()) {
            Say(err, source + " is still open");
            return Outcome::Failed;
        }
    }
    SyncPath(source, O_RDONLY);
    // The writer that keeps the target open lets it go; then the old file's side files go
    // before the new file takes its name, so that none of them is ever read with it.
    resultfiles::Release(target);
    if (!RemoveSideFiles(target, err)) return Outcome::SideFiles;
    if (::rename(source.c_str(), target.c_str()) != 0) {
        Say(err, target + ": " + std::strerror(errno));
        return Outcome::Failed;
    }
    const std::string folder = fs::path(target).parent_path().string();
    SyncPath(folder.empty() ? std::string(".") : folder, O_RDONLY | O_DIRECTORY);
    return Outcome::Done;
}

Outcome Remove(const std::string& path, std::string* err) {
    if (InUse(path)) {
        Say(err, path + " is in use");
        return Outcome::InUse;
    }
    resultfiles::Release(path);
    // The side files first: a log left without its file would be read with the next file
    // made under the same name.
    if (!RemoveSideFiles(path, err)) return Outcome::SideFiles;
    std::error_code ec;
    fs::remove(path, ec);
    if (Exists(path)) {
        Say(err, path + ": " + (ec ? ec.message() : std::string("cannot be removed")));
        return Outcome::Failed;
    }
    return Outcome::Done;
}

std::string TemporaryBeside(const std::string& target) {
    const fs::path t(target);
    const fs::path name = "." + t.filename().string() + ".replace-" + std::to_string(::getpid()) +
                          "-" + std::to_string(tempCounter++);
    const std::string temp = (t.parent_path() / name).string();
    RemoveTemporary(temp);
    return temp;
}

void RemoveTemporary(const std::string& temp) {
    std::error_code ec;
    fs::remove(temp, ec);
    for (const std::string& side : SideFiles(temp)) fs::remove(side, ec);
}

bool OpenReadOnly(SqliteDb& db, const std::string& path) {
    return db.openReadOnly(path);
}

}  // namespace resultdb
