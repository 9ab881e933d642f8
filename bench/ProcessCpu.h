// The processor time of another process over a measuring window, whole and per thread, read
// from /proc: utime + stime of the process (its ended threads included) and of each of its
// threads, told apart by their names (comm). Two snapshots, one at each end of the window, give
// the shares of a core over the wall time between them.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

struct CpuSnapshot {
    bool valid = false;
    std::chrono::steady_clock::time_point at;
    long long processTicks = 0;  // utime + stime of the whole process
    struct Thread {
        std::string name;
        long long ticks = 0;
    };
    std::map<pid_t, Thread> threads;
};

// The name and utime + stime (clock ticks) in a /proc .../stat file; false when it cannot be read.
inline bool readStatTicks(const std::filesystem::path& stat, std::string& name, long long& ticks) {
    std::ifstream f(stat);
    std::string line;
    if (!std::getline(f, line)) return false;
    // The name stands in parentheses and may itself hold spaces or parentheses.
    const size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    name = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 1));
    std::string field;
    // Fields from the third (state) on; utime and stime are the 14th and 15th.
    long long utime = -1, stime = -1;
    for (int n = 3; n <= 15 && (rest >> field); ++n) {
        if (n == 14) utime = std::atoll(field.c_str());
        if (n == 15) stime = std::atoll(field.c_str());
    }
    if (utime < 0 || stime < 0) return false;
    ticks = utime + stime;
    return true;
}

inline CpuSnapshot cpuSnapshot(pid_t pid) {
    CpuSnapshot s;
    s.at = std::chrono::steady_clock::now();
    const std::filesystem::path proc = "/proc/" + std::to_string(pid);
    std::string name;
    if (!readStatTicks(proc / "stat", name, s.processTicks)) return s;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(proc / "task", ec)) {
        CpuSnapshot::Thread t;
        const pid_t tid = pid_t(std::atol(e.path().filename().c_str()));
        if (tid > 0 && readStatTicks(e.path() / "stat", t.name, t.ticks)) s.threads[tid] = t;
    }
    s.valid = true;
    return s;
}

// Prints the process's share of one core between the two snapshots and each thread's share,
// the threads of one name summed ("receive 1" .. are named; the process's first thread is the
// window thread). Time of threads that ended within the window shows as "ended threads". The
// whole process's share in percent, -1 when a snapshot is missing.
inline double printCpuShares(pid_t pid, const CpuSnapshot& a, const CpuSnapshot& b) {
    if (!a.valid || !b.valid) {
        std::printf("CPU: the program's /proc figures could not be read\n");
        return -1;
    }
    const double wall = std::chrono::duration<double>(b.at - a.at).count();
    const double tick = double(sysconf(_SC_CLK_TCK));
    if (wall <= 0 || tick <= 0) return -1;
    auto share = [&](long long ticks) { return 100.0 * double(ticks) / tick / wall; };
    const long long whole = b.processTicks - a.processTicks;
    std::printf("CPU of the whole program over %.1f s: %.2f %% of one core\n", wall, share(whole));
    // Per name, in the order of the first thread id of that name.
    std::vector<std::pair<std::string, long long>> byName;
    long long counted = 0;
    for (const auto& [tid, t] : b.threads) {
        const auto before = a.threads.find(tid);
        const long long d = t.ticks - (before != a.threads.end() ? before->second.ticks : 0);
        counted += d;
        const std::string label = tid == pid ? "window thread" : t.name;
        auto it = std::find_if(byName.begin(), byName.end(),
                               [&](const auto& p) { return p.first == label; });
        if (it == byName.end())
            byName.emplace_back(label, d);
        else
            it->second += d;
    }
    for (const auto& [label, d] : byName)
        std::printf("  %-18s %6.2f %%\n", label.c_str(), share(d));
    std::printf("  %-18s %6.2f %%\n", "ended threads", share(std::max(0LL, whole - counted)));
    return share(whole);
}

// The load average over the last minute, -1 when it cannot be read.
inline double loadAverage() {
    std::ifstream f("/proc/loadavg");
    double one = -1;
    f >> one;
    return one;
}

}  // namespace bench
