// Restart to the first stored result: the program itself (a child process, offscreen) collects
// from 32 simulated units; it is ended (SIGTERM) while collecting, each unit makes 100 results
// while it is down, and it is started again: it goes on where it stopped. Prints, over 3
// restarts, the time from the start of the process to the first result stored (its numerical
// CSV line written after the database row) and to all 3,200 waiting results stored, min /
// median / max; the baseline, measured in the same run, is the very first start's time to its
// first stored result (no resume then: the waiting results are passed over but the newest).
//
//   bench_resume   (OSTELIN_PROGRAM=path runs another build)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "link/SpindleReceiveSetting.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/TDBase.h"
#include "sim/SimResults.h"
#include "sim/UnitSimulator.h"

namespace {

constexpr int kUnits = 32;
constexpr int kWaiting = 100;  // results each unit makes while the program is down
constexpr int kRestarts = 3;

// The data lines of the numerical CSV files in dir (each file's first line is its header).
long csvLines(const std::filesystem::path& dir) {
    long lines = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        if (e.path().extension() != ".csv") continue;
        std::ifstream in(e.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        const long n = long(std::count(text.begin(), text.end(), '\n'));
        lines += std::max(0L, n - 1);
    }
    return lines;
}

pid_t startProgram(const std::filesystem::path& homeDir) {
    pid_t pid = fork();
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        unsetenv("OSTELIN_HOME");
        const char* program = std::getenv("OSTELIN_PROGRAM");
        if (!program || !*program) program = OSTELIN_PROGRAM;
        execl(program, "Ostelin", "--home", homeDir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Ends the program with SIGTERM (killed after 30 s); true when it ended cleanly.
bool stopProgram(pid_t pid) {
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
}

// Waits until the CSV files hold more than `before` lines (firstMs) and then at least `until`
// lines (allMs); false when either does not come within 60 s or the program ends.
bool waitStored(pid_t pid, const std::filesystem::path& data, long before, long until,
                bench::Clock::time_point t0, double& firstMs, double& allMs) {
    firstMs = allMs = -1;
    const auto end = t0 + std::chrono::seconds(60);
    while (bench::Clock::now() < end) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return false;
        const long n = csvLines(data);
        if (firstMs < 0 && n > before) firstMs = bench::millisSince(t0);
        if (n >= until) {
            allMs = bench::millisSince(t0);
            return firstMs >= 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(firstMs < 0 ? 2 : 20));
    }
    return false;
}

void produceWaiting(SimResults& results) {
    for (int u = 1; u <= kUnits; ++u)
        for (int i = 0; i < kWaiting; ++i) results.produceResult(u);
}

}  // namespace

int main() {
    bench::LinkHome h = bench::makeLinkHome("ostelin-resume", 150, 47000, kUnits);
    const std::filesystem::path data = h.dir / "Data";
    bench::writeCollectingHome(h, kUnits, 0);
    const std::unique_ptr<UnitSimulator> units = bench::startUnitsOnFreePorts(h, kUnits);
    if (!units) {
        bench::removeLinkHome(h);
        return 1;
    }
    UnitSimulator& sim = *units;
    SimResults results(sim);
    SimResultConfig cfg;
    cfg.layout = 1;
    cfg.logLimit = 16;
    for (int u = 1; u <= kUnits; ++u) {
        cfg.seed = uint32_t(u);
        results.attach(u, cfg);
    }
    sim.start();
    std::printf("restart to first stored: 32 units, %d results waiting in each, %d restarts\n",
                kWaiting, kRestarts);

    // The first start: nothing to resume; the units' waiting results are passed over but the
    // newest of each.
    produceWaiting(results);
    auto t0 = bench::Clock::now();
    pid_t pid = startProgram(h.dir);
    double baseFirst = 0, baseAll = 0;
    bool ok = waitStored(pid, data, 0, kUnits, t0, baseFirst, baseAll);
    if (!ok) std::printf("the first start stored no result within 60 s: no figures\n");
    std::vector<double> first, all;
    for (int run = 0; ok && run < kRestarts; ++run) {
        // Give the program a moment with nothing waiting, then end it while it collects.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const long before = csvLines(data);
        if (!stopProgram(pid)) std::printf("run %d: the program did not end cleanly\n", run + 1);
        produceWaiting(results);
        t0 = bench::Clock::now();
        pid = startProgram(h.dir);
        double f = 0, a = 0;
        ok = waitStored(pid, data, before, before + kUnits * kWaiting, t0, f, a);
        if (!ok) {
            std::printf("run %d: %ld of %d waiting results stored within 60 s: no figures\n",
                        run + 1, csvLines(data) - before, kUnits * kWaiting);
            break;
        }
        std::printf("run %d: first stored %.0f ms, all %d stored %.0f ms\n", run + 1, f,
                    kUnits * kWaiting, a);
        first.push_back(f);
        all.push_back(a);
    }
    const bool ended = stopProgram(pid);
    sim.stop();
    if (ok && first.size() == size_t(kRestarts)) {
        auto mm = [](const std::vector<double>& v) {
            return std::make_pair(*std::min_element(v.begin(), v.end()),
                                  *std::max_element(v.begin(), v.end()));
        };
        std::printf(
            "restart to first stored (resumed): min %.0f ms, median %.0f ms, max %.0f ms; "
            "baseline first start to first stored %.0f ms (ratio %.2f)\n",
            mm(first).first, bench::median(first), mm(first).second, baseFirst,
            baseFirst > 0 ? bench::median(first) / baseFirst : 0.0);
        std::printf(
            "restart to all %d waiting results stored: min %.0f ms, median %.0f ms, max %.0f ms "
            "(%.0f results/s at the median)\n",
            kUnits * kWaiting, mm(all).first, bench::median(all), mm(all).second,
            bench::median(all) > 0 ? kUnits * kWaiting * 1000.0 / bench::median(all) : 0.0);
        // Every result stored once: the newest of each unit at the first start, then every
        // waiting one at each restart.
        std::printf("stored lines %ld (expected %d); last exit %s\n", csvLines(data),
                    kUnits + kRestarts * kUnits * kWaiting, ended ? "clean" : "not clean");
    }
    bench::removeLinkHome(h);
    return ok ? 0 : 1;
}
