// Runs a piece of code where file permissions bind: in a child process that has given up root
// when the tests run as root, else directly. Returns true when the code ran to its end.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

inline bool runUnprivileged(const std::filesystem::path& folder,
                            const std::function<void()>& body) {
    if (::geteuid() != 0) {
        body();
        return true;
    }
    ::chmod(folder.c_str(), 0777);  // the unprivileged child works in the folder
    pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
