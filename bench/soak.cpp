// Memory of the program over a long run: the program itself (a child process, offscreen)
// collects from 32 simulated units making a result with a four-channel wave every second each
// (32 results/s), storing into the database and the numerical CSV file. Samples its resident
// memory every 10 s (printed every minute) and fits the growth over the window it is given:
// after a warm-up of a tenth of the window (at least one minute when the window is longer),
// the least-squares slope of the samples, in MB per hour, with the memory at the start of the
// fitted part as the baseline and the memory at its end against it. Stops with a message when
// the program ends early or collects nothing in its first two minutes. Over the same fitted
// window it measures the program's processor time (the whole process and each of its threads,
// utime + stime from /proc) as a share of one core, with the machine's load average.
//
//   bench_soak [--minutes N] [--monitors]   (default 60; OSTELIN_PROGRAM=path runs another
//   build; --monitors opens the numerical, wave, multi-wave and work monitors at the start)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/ProcessCpu.h"
#include "link/SpindleReceiveSetting.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "results/TDBModule.h"
#include "shell/TDBase.h"
#include "sim/SimResults.h"
#include "sim/UnitSimulator.h"

namespace {

long residentKb(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    int minutes = 60;
    bool monitors = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--minutes") == 0 && i + 1 < argc)
            minutes = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--monitors") == 0) monitors = true;
    }
    constexpr int kUnits = 32;
    bench::LinkHome h = bench::makeLinkHome("ostelin-soak", 60, 42000, kUnits);
    bench::writeCollectingHome(h, kUnits, 2);
    if (monitors) {
        IniFile forms(home::file("Forms.zin"));
        for (const char* key : {"Numerical", "Wave", "MultiWave", "WorkMonitor"})
            forms.writeBool("StartDisplay", key, true);
    }
    const std::unique_ptr<UnitSimulator> units = bench::startUnitsOnFreePorts(h, kUnits);
    if (!units) {
        bench::removeLinkHome(h);
        return 1;
    }
    UnitSimulator& sim = *units;
    SimResults results(sim);
    SimResultConfig cfg;
    cfg.layout = 1;
    cfg.waves = true;
    cfg.ratePerSecond = 1;
    cfg.logLimit = 16;
    for (int u = 1; u <= kUnits; ++u) {
        cfg.seed = uint32_t(u);
        results.attach(u, cfg);
    }
    sim.start();

    pid_t pid = fork();
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // OSTELIN_PROGRAM in the environment runs another build of the program.
        const char* program = std::getenv("OSTELIN_PROGRAM");
        if (!program || !*program) program = OSTELIN_PROGRAM;
        execl(program, "Ostelin", "--home", h.dir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::printf(
        "soak: the program collecting 32 units x 1 result/s with 4-channel waves, "
        "%d minutes%s\n",
        minutes, monitors ? ", the live monitors open" : "");
    std::printf("%8s %12s %12s %10s\n", "minute", "RSS (KB)", "produced", "unread");
    // The samples (seconds since the start, KB) after the warm-up.
    const int warmupSeconds = minutes * 60 / 10 >= 60 || minutes <= 1 ? minutes * 6 : 60;
    std::vector<std::pair<double, double>> fitted;
    long rssFirst = -1, rssLast = -1;
    bool ended = false, idle = false;
    bench::CpuSnapshot cpuFirst, cpuLast;
    double loadFirst = -1;
    auto t0 = std::chrono::steady_clock::now();
    for (int tick = 0; tick <= minutes * 6; ++tick) {
        std::this_thread::sleep_until(t0 + std::chrono::seconds(10 * tick));
        size_t produced = 0;
        int unread = 0;
        for (int u = 1; u <= kUnits; ++u) {
            produced += results.produced(u);
            unread += results.unread(u);
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::printf("the program ended after %d s (exit %d): no figures\n", 10 * tick,
                        WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            ended = true;
            break;
        }
        // Nothing collected after two minutes: the program is not collecting (held behind a
        // box, or its ports taken).
        if (tick == 12 && produced > 0 && size_t(unread) >= std::min<size_t>(produced, 32 * 16)) {
            std::printf("the program collected nothing in two minutes: no figures\n");
            idle = true;
            break;
        }
        rssLast = residentKb(pid);
        if (10 * tick >= warmupSeconds) {
            if (rssFirst < 0) {
                rssFirst = rssLast;
                cpuFirst = bench::cpuSnapshot(pid);
                loadFirst = bench::loadAverage();
            } else {
                cpuLast = bench::cpuSnapshot(pid);
            }
            fitted.emplace_back(10.0 * tick, double(rssLast));
        }
        if (tick % 6 == 0) {
            std::printf("%8d %12ld %12zu %10d\n", tick / 6, rssLast, produced, unread);
            std::fflush(stdout);
        }
    }
    const double loadLast = bench::loadAverage();
    int status = 0;
    if (!ended) {
        kill(pid, SIGTERM);
        // The program ends within a minute or is killed: the soak never hangs on it.
        bool gone = false;
        for (int i = 0; i < 600 && !gone; ++i) {
            gone = waitpid(pid, &status, WNOHANG) == pid;
            if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!gone) {
            std::printf("the program did not end within 60 s of SIGTERM; killed\n");
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    sim.stop();
    if (ended || idle) {
        bench::removeLinkHome(h);
        return 1;
    }
    // Least-squares slope of the fitted samples.
    double slopeKbPerHour = 0;
    if (fitted.size() >= 2) {
        double mt = 0, mk = 0;
        for (const auto& [t, k] : fitted) {
            mt += t;
            mk += k;
        }
        mt /= double(fitted.size());
        mk /= double(fitted.size());
        double num = 0, den = 0;
        for (const auto& [t, k] : fitted) {
            num += (t - mt) * (k - mk);
            den += (t - mt) * (t - mt);
        }
        if (den > 0) slopeKbPerHour = num / den * 3600.0;
    }
    const double span = fitted.size() >= 2 ? fitted.back().first - fitted.front().first : 0;
    int rows = 0;
    TDBModule db;
    for (const auto& e : std::filesystem::directory_iterator(h.dir / "Data"))
        if (e.path().extension() == ".mdb")
            rows += std::max(0, db.CountRows(e.path().string(), {}));
    std::printf(
        "fitted from second %d to %.0f (%zu samples): slope %.2f MB/h (goal: under 5 MB/h), "
        "%.0f KB over the fitted span\n",
        warmupSeconds, span + warmupSeconds, fitted.size(), slopeKbPerHour / 1024.0,
        slopeKbPerHour * span / 3600.0);
    std::printf(
        "baseline: RSS %ld KB at the start of the fitted span; at its end %ld KB "
        "(ratio %.3f)\n",
        rssFirst, rssLast, rssFirst > 0 ? double(rssLast) / double(rssFirst) : 0.0);
    // The machine is shared: the load average tells how busy it was meanwhile.
    bench::printCpuShares(pid, cpuFirst, cpuLast);
    std::printf("load average (1 min) %.2f at the start of the fitted span, %.2f at its end\n",
                loadFirst, loadLast);
    std::printf("rows stored %d; exit %s\n", rows,
                WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "clean" : "not clean");
    bench::removeLinkHome(h);
    return 0;
}
