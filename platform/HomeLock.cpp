#include "platform/HomeLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

HomeLock::~HomeLock() {
    ReleaseLock();
}

HomeLock::Outcome HomeLock::Acquire(const std::filesystem::path& folder) {
    ReleaseLock();
    const std::string file = (folder / FileName).string();
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error_ = file + ": " + std::strerror(errno);
        return Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        error_ = file + ": " + std::strerror(err);
        return err == EWOULDBLOCK ? HeldElsewhere : Failed;
    }
    // The holder's process id, for a person looking at the folder; the lock is what counts.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0 && ::write(fd, pid.data(), pid.size()) < 0) {
        // Only a note: the lock stands without it.
    }
    fd_ = fd;
    error_.clear();
    return Taken;
}

void HomeLock::ReleaseLock() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}
