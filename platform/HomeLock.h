// One copy of the program per home folder: a lock (flock) on the file Ostelin.lock in the home
// folder, held for the program's life. A second copy on the same home folder cannot take it and
// ends before it reads or writes anything there (the journal above all: replaying another
// running copy's results would store them twice).
#pragma once

#include <filesystem>
#include <string>

class HomeLock {
public:
    static constexpr const char* FileName = "Ostelin.lock";
    enum Outcome { Taken, HeldElsewhere, Failed };

    HomeLock() = default;
    ~HomeLock();
    HomeLock(const HomeLock&) = delete;
    HomeLock& operator=(const HomeLock&) = delete;

    // Takes the lock of the folder without waiting. HeldElsewhere when another copy holds it;
    // Failed (with the system's words in Error()) when the lock file cannot be opened, e.g. a
    // folder that cannot be written: the caller may then go on without the lock.
    Outcome Acquire(const std::filesystem::path& folder);
    void ReleaseLock();
    bool Held() const { return fd_ >= 0; }
    const std::string& Error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};
