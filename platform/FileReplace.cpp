#include "platform/FileReplace.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace filereplace {
namespace {

void setError(std::string* err, const std::filesystem::path& path, const char* what, int code) {
    if (err) *err = path.string() + ": " + what + ": " + std::strerror(code);
}

// Makes the folder's entry for a renamed file durable as well.
void syncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Writes data to a new, uniquely named file beside path and flushes it. Gives the name of
// the written file, or an empty path on failure (nothing left behind).
std::filesystem::path writeTemporary(const std::filesystem::path& path, std::string_view data,
                                     std::string* err) {
    std::error_code ec;
    std::filesystem::path folder = path.parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    // A fresh name beside the target, created exclusively; the process's umask applies to it
    // as to any new file.
    static std::atomic<unsigned> serial{0};
    int fd = -1;
    std::filesystem::path tmp;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".%d.%u.tmp", int(::getpid()), serial++);
        tmp = path;
        tmp += suffix;
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        setError(err, path, "cannot create a temporary file", errno);
        return {};
    }
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            setError(err, path, "cannot write", n < 0 ? errno : ENOSPC);
            ::close(fd);
            std::filesystem::remove(tmp, ec);
            return {};
        }
        p += n;
        left -= size_t(n);
    }
    if (::fsync(fd) != 0) {
        setError(err, path, "cannot flush", errno);
        ::close(fd);
        std::filesystem::remove(tmp, ec);
        return {};
    }
    if (::close(fd) != 0) {
        setError(err, path, "cannot close", errno);
        std::filesystem::remove(tmp, ec);
        return {};
    }
    return tmp;
}

}  // namespace

bool ReplaceFile(const std::filesystem::path& path, std::string_view data, std::string* err) {
    return ReplaceFiles({{path, std::string(data)}}, err);
}

bool ReplaceFileLines(const std::filesystem::path& path, const std::vector<std::string>& lines,
                      std::string_view eol, std::string* err) {
    std::string text;
    for (const auto& l : lines) {
        text += l;
        text += eol;
    }
    return ReplaceFiles({{path, std::move(text)}}, err);
}

bool ReplaceFiles(const std::vector<std::pair<std::filesystem::path, std::string>>& files,
                  std::string* err) {
    std::vector<std::filesystem::path> temps;
    std::error_code ec;
    auto dropTemps = [&] {
        for (const auto& t : temps) std::filesystem::remove(t, ec);
    };
    for (const auto& [path, data] : files) {
        std::filesystem::path tmp = writeTemporary(path, data, err);
        if (tmp.empty()) {
            dropTemps();
            return false;
        }
        temps.push_back(tmp);
    }
    // A folder standing where a file should go would fail its rename after others were done.
    for (const auto& [path, data] : files) {
        if (std::filesystem::is_directory(path, ec)) {
            setError(err, path, "cannot replace", EISDIR);
            dropTemps();
            return false;
        }
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (::rename(temps[i].c_str(), files[i].first.c_str()) != 0) {
            // Each temporary file lies in its target's folder, so a rename does not fail for
            // want of space or permission; this is a last resort for the unforeseen.
            setError(err, files[i].first, "cannot replace", errno);
            for (size_t j = i; j < temps.size(); ++j) std::filesystem::remove(temps[j], ec);
            return false;
        }
        syncFolder(files[i].first.parent_path());
    }
    return true;
}

}  // namespace filereplace
