/*
 * Reads and writes files through POSIX descriptors: whole files, text lines, fixed-size records
 * and log lines appended whole. The static-looking helpers at the top carry the work, repeating
 * interrupted or partial transfers until the count is complete, and the methods compare that count
 * with what they asked for. RecordCursor alone keeps state between calls, namely an open
 * descriptor and a record buffer, and has to be opened, stepped and closed in that order.
 */
#include "shell/TFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/FileLimits.h"

namespace {

// Reads up to n bytes at offset (or at the current position when offset < 0); returns the
// count read, or -1 on an error.
ssize_t readFully(int fd, uint8_t* p, size_t n, off_t offset) {
    size_t done = 0;
    while (done < n) {
        // A single call may deliver less than asked, so each round continues behind the bytes
        // already there; pread needs the offset moved by hand, read moves the position itself.
        ssize_t r = offset >= 0 ? ::pread(fd, p + done, n - done, offset + off_t(done))
                                : ::read(fd, p + done, n - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        // End of file is no error: the caller gets a count below n and decides whether that is
        // enough.
        if (r == 0) break;
        done += size_t(r);
    }
    return ssize_t(done);
}

// True only when all n bytes were taken. A negative offset writes at the current position, which
// WriteRecord uses for appending.
bool writeFully(int fd, const uint8_t* p, size_t n, off_t offset) {
    size_t done = 0;
    while (done < n) {
        ssize_t w = offset >= 0 ? ::pwrite(fd, p + done, n - done, offset + off_t(done))
                                : ::write(fd, p + done, n - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Without this a write that accepts nothing would repeat forever.
        if (w == 0) return false;
        done += size_t(w);
    }
    return true;
}

// The mode 0644 matters only when flags contain O_CREAT. O_CLOEXEC keeps the descriptor from
// passing to a program started with exec.
int openFile(const std::filesystem::path& path, int flags) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Opens an existing regular file for reading; -1 when it cannot be opened or is no regular
// file (a folder opens on this system, but cannot be read as text).
int openRegular(const std::filesystem::path& path, struct stat& st) {
    int fd = openFile(path, O_RDONLY);
    if (fd < 0) return -1;
    // Checks the open descriptor rather than the path, so type and size belong to the very file
    // that is read afterwards.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// Covers a cursor that was opened and not closed.
TFiles::~TFiles() {
    if (fd_ >= 0) ::close(fd_);
}

// Reads the first n bytes; a longer file also succeeds, a shorter one fails. After false the
// buffer is all zeros, never a partial content.
bool TFiles::ReadWholeFile(const std::filesystem::path& path, void* buffer, size_t n) {
    auto* p = static_cast<uint8_t*>(buffer);
    std::memset(p, 0, n);
    int fd = openFile(path, O_RDONLY);
    if (fd < 0) return false;
    ssize_t got = readFully(fd, p, n, 0);
    bool closed = ::close(fd) == 0;
    if (got != ssize_t(n) || !closed) {
        std::memset(p, 0, n);
        return false;
    }
    return true;
}

bool TFiles::ReadTextLines(const std::filesystem::path& path, std::vector<std::string>& lines,
                           uint64_t maxBytes) {
    lines.clear();
    struct stat st;
    int fd = openRegular(path, st);
    if (fd < 0) return false;
    // Refuses a file that is too large before any of it is taken into memory.
    if (uint64_t(st.st_size) > maxBytes) {
        ::close(fd);
        return false;
    }
    std::string text;
    char chunk[65536];
    for (;;) {
        // The offset -1 reads on from the current position, so the chunks follow one another.
        ssize_t got = readFully(fd, reinterpret_cast<uint8_t*>(chunk), sizeof chunk, -1);
        if (got < 0) {
            ::close(fd);
            return false;
        }
        text.append(chunk, size_t(got));
        if (text.size() > maxBytes) {  // grown while being read
            ::close(fd);
            return false;
        }
        // readFully returns less than a full chunk only at the end of the file, so no further read
        // is needed.
        if (size_t(got) < sizeof chunk) break;
    }
    ::close(fd);
    size_t start = 0;
    // "a\r\n\nb" gives the lines "a", "" and "b". A line end at the very end of the text adds no
    // empty line after it.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        size_t stop = end;
        // The comparison with start keeps an empty line from looking at a character before its own
        // beginning.
        if (stop > start && text[stop - 1] == '\r') --stop;
        lines.emplace_back(text, start, stop - start);
        start = end + 1;
    }
    return true;
}

// Succeeds only for a file of exactly size bytes; after false data is empty.
bool TFiles::ReadExactFile(const std::filesystem::path& path, size_t size,
                           std::vector<uint8_t>& data) {
    data.clear();
    struct stat st;
    int fd = openRegular(path, st);
    if (fd < 0) return false;
    bool ok = false;
    if (uint64_t(st.st_size) == size) {
        // One byte more than wanted, so that a file grown since fstat is refused as well.
        data.resize(size + 1);
        ok = readFully(fd, data.data(), size + 1, 0) == ssize_t(size);
    }
    ::close(fd);
    if (ok)
        data.resize(size);
    else
        data.clear();
    return ok;
}

// O_TRUNC drops the old content on opening, so after a failed write the file may be empty or
// short.
bool TFiles::WriteWholeFile(const std::filesystem::path& path, const void* buffer, size_t n) {
    int fd = openFile(path, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0) return false;
    bool ok = writeFully(fd, static_cast<const uint8_t*>(buffer), n, 0);
    // close stands first in the expression so that it also runs when the write has failed.
    return (::close(fd) == 0) && ok;
}

// Record 3 of size 40 starts at byte 120. The data goes through tmp, so the caller's buffer stays
// untouched unless the whole record was read.
bool TFiles::ReadRecord(const std::filesystem::path& path, void* buffer, size_t size,
                        int64_t index) {
    if (index < 0) return false;
    int fd = openFile(path, O_RDONLY);
    if (fd < 0) return false;
    std::vector<uint8_t> tmp(size);
    ssize_t got = readFully(fd, tmp.data(), size, off_t(index) * off_t(size));
    bool closed = ::close(fd) == 0;
    if (got != ssize_t(size) || !closed) return false;
    if (size) std::memcpy(buffer, tmp.data(), size);
    return true;
}

// Index -1 appends at the end of the file, other indexes overwrite in place at index * size.
bool TFiles::WriteRecord(const std::filesystem::path& path, const void* buffer, size_t size,
                         int64_t index) {
    if (index < -1) return false;
    int flags = O_WRONLY | O_CREAT | (index == -1 ? O_APPEND : 0);
    int fd = openFile(path, flags);
    if (fd < 0) return false;
    bool ok = writeFully(fd, static_cast<const uint8_t*>(buffer), size,
                         index == -1 ? off_t(-1) : off_t(index) * off_t(size));
    return (::close(fd) == 0) && ok;
}

// Opening returns nullptr even on success; the first CursorNext shows whether there is a record.
// The returned pointer leads into record_, so it is overwritten by the next step and invalid after
// closing.
uint8_t* TFiles::RecordCursor(const std::filesystem::path& path, int mode, int32_t recordSize) {
    switch (mode) {
        case CursorOpen:
            if (fd_ >= 0 || recordSize <= 0) return nullptr;
            fd_ = openFile(path, O_RDONLY);
            if (fd_ < 0) return nullptr;
            record_.assign(size_t(recordSize), 0);
            recordSize_ = recordSize;
            recordsRead_ = 0;
            return nullptr;
        case CursorNext: {
            if (fd_ < 0) return nullptr;
            ssize_t got = readFully(fd_, record_.data(), size_t(recordSize_), -1);
            // Counts each step, including the one that finds no further record.
            ++recordsRead_;
            return got == ssize_t(recordSize_) ? record_.data() : nullptr;
        }
        case CursorClose:
            if (fd_ >= 0) ::close(fd_);
            fd_ = -1;
            record_.clear();
            record_.shrink_to_fit();
            return nullptr;
        default:
            return nullptr;
    }
}

// Appends text so that the file holds complete lines: an unfinished last line is cut off first,
// and a write that fails is taken back. The header goes in only when the file is empty at that
// point.
bool TFiles::AppendWhole(const std::filesystem::path& path, std::string_view text,
                         std::string_view header, int* error) {
    auto fail = [&](int e) {
        if (error) *error = e;
        return false;
    };
    int fd = openFile(path, O_RDWR | O_CREAT);
    if (fd < 0) return fail(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int e = errno;
        ::close(fd);
        return fail(e);
    }
    off_t size = st.st_size;
    // A last line without its line end is cut off: look back for the last line end.
    if (size > 0) {
        uint8_t last = 0;
        if (readFully(fd, &last, 1, size - 1) != 1) {
            // A read that ends early without an error may leave errno at 0, so EIO stands in to
            // keep the reported code from meaning success.
            int e = errno ? errno : EIO;
            ::close(fd);
            return fail(e);
        }
        if (last != '\n') {
            uint8_t chunk[4096];
            // The last byte is known not to be a line end, so the search starts before it. When
            // the file has no line end at all, cut stays 0 and the file is emptied.
            off_t end = size - 1, cut = 0;
            while (end > 0) {
                // Walks backwards in blocks of 4096: for a size of 10000 the blocks start at 5903,
                // 1807 and 0.
                const off_t from = end > off_t(sizeof chunk) ? end - off_t(sizeof chunk) : 0;
                const ssize_t got = readFully(fd, chunk, size_t(end - from), from);
                if (got != ssize_t(end - from)) break;
                bool found = false;
                for (off_t i = end - from; i > 0; --i)
                    if (chunk[i - 1] == '\n') {
                        // The line end sits at from + i - 1, so this is the first byte behind it
                        // and the last complete line is kept.
                        cut = from + i;
                        found = true;
                        break;
                    }
                if (found) break;
                end = from;
            }
            if (::ftruncate(fd, cut) != 0) {
                int e = errno;
                ::close(fd);
                return fail(e);
            }
            size = cut;
        }
    }
    std::string data;
    // Also true when the cut above has emptied the file, so the header is written anew.
    if (size == 0) data.assign(header);
    data.append(text);
    const bool ok =
        writeFully(fd, reinterpret_cast<const uint8_t*>(data.data()), data.size(), size);
    int e = ok ? 0 : (errno ? errno : ENOSPC);
    if (!ok) {
        // Nothing of a record that did not go whole stays behind.
        while (::ftruncate(fd, size) != 0 && errno == EINTR) {
        }
    }
    if (::close(fd) != 0 && ok) return fail(errno);
    return ok ? true : fail(e);
}

// Looks for a complete line equal to the given text within the last tailBytes bytes. A file that
// cannot be read gives false, just like a line that is not there.
bool TFiles::TailHasLine(const std::filesystem::path& path, std::string_view line,
                         size_t tailBytes) {
    int fd = openFile(path, O_RDONLY);
    if (fd < 0) return false;
    struct stat st {};
    bool found = false;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        // With a size of 10000 and a window of 4096 reading starts at 5904. The text up to the
        // first line end is then not compared, even if a line happens to begin exactly there.
        const off_t from = st.st_size > off_t(tailBytes) ? st.st_size - off_t(tailBytes) : 0;
        std::string tail(size_t(st.st_size - from), '\0');
        const ssize_t got =
            readFully(fd, reinterpret_cast<uint8_t*>(tail.data()), tail.size(), from);
        if (got > 0) {
            tail.resize(size_t(got));
            size_t pos = 0;
            // The first piece may be the end of a line that began before the window.
            bool whole = from == 0;
            while (pos < tail.size()) {
                size_t nl = tail.find('\n', pos);
                if (nl == std::string::npos) break;  // a last line without its end is no line
                std::string_view l(tail.data() + pos, nl - pos);
                if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
                if (whole && l == line) {
                    found = true;
                    break;
                }
                whole = true;
                pos = nl + 1;
            }
        }
    }
    ::close(fd);
    return found;
}
