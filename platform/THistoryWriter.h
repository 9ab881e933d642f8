// Appends lines to history files (text files that keep only their newest lines) on a thread of
// its own, so that the durable replace of the file costs the callers nothing.
//
// Hand() queues the lines and returns at once. The writer thread (started on the first Hand)
// takes everything queued when it wakes and, per file, appends it to what is on the disk in one
// durable replace (temporary file flushed, renamed over the file, folder flushed): the file is
// always whole, the old one or the new one. Lines that arrive while a replace runs join the
// next one. Lines keep the order they were handed in, across threads as well.
//
// Flush() waits until everything handed in before it is on the disk (or failed); readers call
// it (or FlushAll()) first so that they see every line. The destructor flushes, so nothing handed
// in is lost at a normal exit; a crash loses only the lines not yet written.
//
// A write that fails (the file exists but cannot be read, or cannot be replaced) leaves the file
// as it was and loses the lines of that write; the failure is printed on stderr and kept for
// TakeFault(). Safe to call from any thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class THistoryWriter {
public:
    // maxLines: the newest lines a file keeps (at least 1).
    explicit THistoryWriter(size_t maxLines);
    ~THistoryWriter();
    THistoryWriter(const THistoryWriter&) = delete;
    THistoryWriter& operator=(const THistoryWriter&) = delete;

    // Queues lines (without their ends) to be appended to file. An empty list does nothing.
    void Hand(const std::filesystem::path& file, std::vector<std::string> lines);
    // Waits until every line handed in before this call has been written or has failed.
    // False when a write failed since the last TakeFault().
    bool Flush();
    // Flush() of every writer alive.
    static void FlushAll();
    // The last failure since the previous call ("" when none), and forgets it.
    std::string TakeFault();

    enum class Load { Loaded, Missing, Unreadable };
    // The lines of a text file (CR LF or LF ends).
    static Load ReadLines(const std::filesystem::path& file, std::vector<std::string>& lines);

private:
    struct Item {
        std::filesystem::path file;
        std::vector<std::string> lines;
    };
    void run();
    // Appends the lines to the file in one replace; "" or what went wrong.
    std::string write(const std::filesystem::path& file, const std::vector<std::string>& added);

    const size_t maxLines_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<Item> queue_;
    uint64_t handed_ = 0;   // items handed in so far
    uint64_t written_ = 0;  // items written (or failed) so far
    bool stopping_ = false;
    std::string fault_;
    std::thread thread_;
};
