// Collection rate: 32 simulated units (in a child process, so that the figures are the
// program's own) produce results while the four receive threads collect them into the result
// queue and a consumer empties it. Prints results collected per second and the program's CPU
// time per collected result (getrusage), for units producing as fast as they can and for 32
// units making one tightening per second each with four-channel waves of 1000 samples.
#include <signal.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "bench/BenchSupport.h"
#include "link/TDataManager.h"
#include "link/TReceiveThread.h"
#include "link/TWinComms.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/SpindleReceiveSetting.h"
#include "shell/TDBase.h"
#include "sim/SimResults.h"
#include "sim/UnitSimulator.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Scenario {
    const char* name;
    double rate;  // results per second per unit (large: as fast as the unit can)
    int waves;    // receive setting: 0 none, 1 two channels, 2 four channels
    int samples;  // wave samples per result
    int seconds;  // production time
    bool drain;   // wait until the program has read everything (else stop at once)
};

void runScenario(const Scenario& s, int round) {
    const int pid = int(getpid());
    const int o2 = 100 + (pid + round) % 100, o3 = (pid / 100 + round * 7) % 200;
    const std::string base = "127." + std::to_string(o2) + "." + std::to_string(o3);
    const int port0 = 30000 + ((pid * 4 + round * 4) % 8000);
    const std::array<int, 4> ports{port0, port0 + 1, port0 + 2, port0 + 3};

    int go[2], report[2];
    if (pipe(go) != 0 || pipe(report) != 0) return;
    const pid_t child = fork();
    if (child == 0) {
        close(go[1]);
        close(report[0]);
        bench::runUnits(base, ports, s.rate, s.waves != 0, s.samples, s.seconds, s.drain, go[0],
                        report[1]);
    }
    close(go[0]);
    close(report[1]);

    // The program's side, in a home folder of its own.
    const auto home = std::filesystem::temp_directory_path() /
                      ("ostelin-bench-" + std::to_string(pid) + "-" + std::to_string(round));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    home::set(home);
    {
        IniFile ini(home::file("Ostelin.zin"));
        ini.writeString("Communication", "LAN_IPAddress", base + ".*");
        for (int c = 0; c < 4; ++c)
            ini.writeInteger("PortArray", std::to_string(c + 1), ports[size_t(c)]);
    }
    DBase = new TDBase();
    for (int u = 1; u <= 32; ++u) {
        DBase->UnitComm[u - 1].Channel = (u - 1) % 4;
        DBase->SetReceiveValue(u, SpindleReceiveSetting::Numerical, 1);
        DBase->SetReceiveValue(u, SpindleReceiveSetting::Wave, s.waves);
        DBase->SetReceiveValue(u, SpindleReceiveSetting::Enabled, 1 + (s.waves ? 1 : 0));
    }
    WinComms = new TWinComms();
    DataManager = new TDataManager();
    WinComms->OpenSockets();
    // Wait until every simulated unit answers.
    for (int u = 1; u <= 32; ++u) {
        int fpga = 0, sw = 0;
        auto end = Clock::now() + std::chrono::seconds(10);
        while (!WinComms->ReadVersions(u, fpga, sw) && Clock::now() < end) {
        }
    }
    WinComms->CheckRingLayout(0);
    WinComms->SyncRingIndices(0);
    for (int c = 0; c < 4; ++c) {
        ReceiveThread[c] = new TReceiveThread(c);
        ReceiveThread[c]->Prepare(true);
    }

    auto w = std::make_unique<ZEVWAVE>();
    long long collected = 0;
    const double cpu0 = bench::cpuSeconds();
    const auto t0 = Clock::now();
    char byte = 1;
    if (::write(go[1], &byte, 1) != 1) return;
    // The consumer empties the queue every 5 ms until the units report their totals.
    bench::UnitTotals totals;
    bool reported = false;
    auto lastResult = Clock::now();
    while (!reported) {
        while (DataManager->PopResult(w.get())) {
            ++collected;
            lastResult = Clock::now();
        }
        fd_set set;
        FD_ZERO(&set);
        FD_SET(report[0], &set);
        timeval tv{0, 5000};
        if (select(report[0] + 1, &set, nullptr, nullptr, &tv) > 0) {
            bench::readAll(report[0], &totals, sizeof totals);
            reported = true;
        }
    }
    const double cpu = bench::cpuSeconds() - cpu0;
    // Producing without end: the window is the production time; else up to the last result.
    const double wall =
        std::chrono::duration<double>(s.drain ? lastResult - t0 : Clock::now() - t0).count();

    for (int c = 0; c < 4; ++c) ReceiveThread[c]->Stop();
    for (auto*& t : ReceiveThread) {
        delete t;
        t = nullptr;
    }
    delete DataManager;
    DataManager = nullptr;
    WinComms->CloseSockets();
    delete WinComms;
    WinComms = nullptr;
    delete DBase;
    DBase = nullptr;
    int status = 0;
    waitpid(child, &status, 0);
    close(go[1]);
    close(report[0]);
    std::filesystem::remove_all(home);

    const char* verdict = !s.drain                                               ? ""
                          : collected == totals.produced && totals.overruns == 0 ? " (kept up)"
                                                                                 : " (fell behind)";
    std::printf("%s\n    produced %lld, collected %lld, results the units could not store %lld%s\n",
                s.name, totals.produced, collected, totals.overruns, verdict);
    std::printf(
        "    %.1f results/s collected over %.2f s; CPU %.3f s = %.1f%% of one core; "
        "%.0f us CPU per result\n",
        wall > 0 ? collected / wall : 0.0, wall, cpu, wall > 0 ? 100.0 * cpu / wall : 0.0,
        collected > 0 ? 1e6 * cpu / double(collected) : 0.0);
}

}  // namespace

int main() {
    signal(SIGPIPE, SIG_IGN);
    const Scenario scenarios[] = {
        {"32 units as fast as they can, numerical only", 100000, 0, 0, 5, false},
        {"32 units as fast as they can, 4-channel waves of 1000", 100000, 2, 1000, 5, false},
        {"32 units at 1 per second, 4-channel waves of 1000", 1, 2, 1000, 10, true},
    };
    int round = 0;
    for (const Scenario& s : scenarios) runScenario(s, round++);
    return 0;
}
