// Collection rate: 32 simulated units (in a child process, so that the figures are the
// program's own) produce results while the four receive threads collect them into the result
// queue and a consumer empties it. Prints results collected per second and the program's CPU
// time per collected result (getrusage), for units producing as fast as they can and for 32
// units making one tightening per second each with four-channel waves of 1000 samples.
#include <signal.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "bench/CollectRig.h"

namespace {

using Clock = std::chrono::steady_clock;

void runScenario(const bench::CollectScenario& s, int round) {
    bench::CollectRig rig(s, round, std::filesystem::temp_directory_path(), "ostelin-bench-", 30000,
                          1 + (s.waves ? 1 : 0));
    if (!rig.Ok()) return;
    rig.StartCollecting();

    auto w = std::make_unique<ZEVWAVE>();
    long long collected = 0;
    const double cpu0 = bench::cpuSeconds();
    const auto t0 = Clock::now();
    if (!rig.Go()) return;
    // The consumer empties the queue every 5 ms until the units report their totals.
    bench::UnitTotals totals;
    auto lastResult = Clock::now();
    for (;;) {
        while (DataManager->PopResult(w.get())) {
            ++collected;
            lastResult = Clock::now();
        }
        if (rig.WaitReport(5000, totals)) break;
    }
    const double cpu = bench::cpuSeconds() - cpu0;
    // Producing without end: the window is the production time; else up to the last result.
    const double wall =
        std::chrono::duration<double>(s.drain ? lastResult - t0 : Clock::now() - t0).count();
    rig.StopThreads();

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
    const bench::CollectScenario scenarios[] = {
        {"32 units as fast as they can, numerical only", 100000, 0, 0, 5, false},
        {"32 units as fast as they can, 4-channel waves of 1000", 100000, 2, 1000, 5, false},
        {"32 units at 1 per second, 4-channel waves of 1000", 1, 2, 1000, 10, true},
    };
    int round = 0;
    for (const bench::CollectScenario& s : scenarios) runScenario(s, round++);
    return 0;
}
