/*
 * Queues lines per file and lets one background thread merge them into the files, so callers do
 * not wait for the disk. Hand puts an item in queue_ and counts it in handed_; run swaps the whole
 * queue out, writes it without the lock and adds the items to written_. Flush compares those two
 * counters, so both change under mutex_. A second lock, registryMutex, guards the list of live
 * writers that FlushAll walks.
 */
#include "platform/THistoryWriter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/FileReplace.h"

namespace {

// The writers alive, for FlushAll.
std::mutex registryMutex;
std::vector<THistoryWriter*> registry;

}  // namespace

THistoryWriter::THistoryWriter(size_t maxLines) : maxLines_(std::max<size_t>(maxLines, 1)) {
    std::lock_guard<std::mutex> lock(registryMutex);
    registry.push_back(this);
}

// The order matters. Leaving the registry first waits for a running FlushAll, so that it cannot
// call Flush on a dying object. stopping_ is set under mutex_, because the thread could otherwise
// test its condition just before the change and sleep through the notify.
THistoryWriter::~THistoryWriter() {
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        registry.erase(std::remove(registry.begin(), registry.end(), this), registry.end());
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;  // the thread writes what is queued before it ends
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void THistoryWriter::Hand(const std::filesystem::path& file, std::vector<std::string> lines) {
    if (lines.empty()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(Item{file, std::move(lines)});
        ++handed_;
        // Started under mutex_, so two first callers cannot both start a thread. The new thread
        // waits for mutex_ until this block ends.
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

bool THistoryWriter::Flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    const uint64_t target = handed_;
    // Waits for a count, not for an empty queue: the queue is already empty while its batch is
    // still being written. With 5 items handed and 3 written, it returns once written_ reaches 5,
    // even if a sixth arrives meanwhile.
    done_.wait(lock, [&] { return written_ >= target; });
    return fault_.empty();
}

void THistoryWriter::FlushAll() {
    // Writers cannot go away meanwhile: a destructor first takes itself off the list.
    std::lock_guard<std::mutex> lock(registryMutex);
    for (THistoryWriter* w : registry) w->Flush();
}

std::string THistoryWriter::TakeFault() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string fault;
    fault.swap(fault_);
    return fault;
}

THistoryWriter::Load THistoryWriter::ReadLines(const std::filesystem::path& file,
                                               std::vector<std::string>& lines) {
    lines.clear();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        struct stat st;
        // Only ENOENT counts as Missing, which lets write() create the file. Any other failure,
        // such as a denied permission, must not be taken for an empty file, or the replace would
        // drop its old lines.
        return (::stat(file.c_str(), &st) != 0 && errno == ENOENT) ? Load::Missing
                                                                   : Load::Unreadable;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    if (in.bad()) return Load::Unreadable;
    return Load::Loaded;
}

void THistoryWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and everything is written
        std::vector<Item> batch;
        batch.swap(queue_);
        // Hand can go on queueing during the slow disk work; batch belongs to this thread alone.
        lock.unlock();
        // One replace per file for everything taken, the lines in the order handed in.
        std::string fault;
        std::vector<bool> taken(batch.size(), false);
        for (size_t i = 0; i < batch.size(); ++i) {
            if (taken[i]) continue;
            std::vector<std::string> lines;
            for (size_t j = i; j < batch.size(); ++j) {
                // For items A, B, A the first pass joins items 0 and 2, the second writes B, and
                // the third is skipped as taken.
                if (taken[j] || batch[j].file != batch[i].file) continue;
                taken[j] = true;
                std::move(batch[j].lines.begin(), batch[j].lines.end(), std::back_inserter(lines));
            }
            std::string err = write(batch[i].file, lines);
            if (!err.empty()) {
                std::fprintf(stderr, "Ostelin: %s\n", err.c_str());
                fault = std::move(err);
            }
        }
        lock.lock();
        // Failed items count too, otherwise Flush would wait for them forever.
        written_ += batch.size();
        if (!fault.empty()) fault_ = std::move(fault);
        done_.notify_all();
    }
}

std::string THistoryWriter::write(const std::filesystem::path& file,
                                  const std::vector<std::string>& added) {
    std::vector<std::string> lines;
    // A file that exists but cannot be read is kept as it is: these lines are lost instead.
    if (ReadLines(file, lines) == Load::Unreadable)
        return file.string() + ": cannot be read; " + std::to_string(added.size()) +
               " line(s) not written";
    // The newest lines stay: the new ones last, at most maxLines_ in all.
    const size_t keepNew = std::min(added.size(), maxLines_);
    // With maxLines_ 100, 98 old and 5 new lines, keepNew is 5 and keepOld 95, so the 3 oldest go.
    // With 150 new lines, keepNew is 100 and no old line stays.
    const size_t keepOld = std::min(lines.size(), maxLines_ - keepNew);
    lines.erase(lines.begin(), lines.end() - long(keepOld));
    lines.insert(lines.end(), added.end() - long(keepNew), added.end());
    std::string err;
    if (!filereplace::ReplaceFileLines(file, lines, "\r\n", &err))
        return err + "; " + std::to_string(added.size()) + " line(s) not written";
    return "";
}
