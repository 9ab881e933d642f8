// The test runs against 31 simulated units on loopback (collection off):
//   Broadcast start: StartPrograms with a program for units 1 to 31, no wait; the spread from
//     the first unit to the last to report running, by the simulator's own run-start times.
//     Goal: all within 10 ms.
//   One tick of the "Execute" run (TMopeRun::Tick: the status read of one unit and the
//     decision), beside a bare read of the same nine words (baseline). Goal: under 1 ms.
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "link/TWinComms.h"
#include "programs/TMopeRun.h"
#include "shell/TDBase.h"
#include "sim/SimResults.h"
#include "sim/UnitSimulator.h"

int main() {
    const bench::LinkHome h = bench::makeLinkHome("ostelin-bench-testruns-", 190, 47000);
    UnitSimulator sim(h.base, h.ports);
    if (!bench::addUnits(sim, 31)) return 1;
    SimResults results(sim);
    SimResultConfig cfg;
    cfg.runMs = 30;
    results.attachAll(cfg);
    sim.start();
    if (!bench::openLink()) return 1;

    int programs[32] = {};
    for (int u = 0; u < 31; ++u) programs[u] = 1 + u % 31;
    std::vector<double> spread, call;
    for (int round = 0; round < 30; ++round) {
        std::vector<int> before(32);
        for (int u = 1; u <= 31; ++u) before[size_t(u)] = results.runsStarted(u);
        const auto t0 = bench::Clock::now();
        WinComms->StartPrograms(programs, false);
        call.push_back(bench::millisSince(t0));
        bench::Clock::time_point first = bench::Clock::time_point::max(), last{};
        bool all = true;
        for (int u = 1; u <= 31; ++u) {
            if (results.runsStarted(u) != before[size_t(u)] + 1) all = false;
            const auto t = results.lastRunStart(u);
            first = std::min(first, t);
            last = std::max(last, t);
        }
        if (!all) {
            std::printf("round %d: not every unit started\n", round);
            return 1;
        }
        spread.push_back(std::chrono::duration<double, std::milli>(last - first).count());
        // Every run ends before the next round.
        for (int u = 1; u <= 31; ++u)
            while (results.running(u)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::printf("broadcast start of 31 simulated units, 30 rounds\n");
    std::printf("spread first to last running  median %7.3f ms  worst %7.3f ms  (goal <= 10 ms)\n",
                bench::median(spread), bench::worst(spread));
    std::printf("StartPrograms call (no wait)   median %7.3f ms  (50 ms of it the unit's pause)\n",
                bench::median(call));

    TMopeRun run;
    const std::string p[8] = {"1"}, iv[8] = {"0"};
    run.Build(p, iv, "1");
    run.Begin();
    run.Previous = 0;  // idle ticks that only wait: every tick reads the status and decides
    run.Seq.CyclesDone = 1;
    run.Seq.CyclesWanted = 100000;
    run.Deadline = ~uint64_t(0);
    std::vector<double> tick, bare;
    for (int i = 0; i < 500; ++i) {
        auto t0 = bench::Clock::now();
        run.Tick(1);
        tick.push_back(bench::microsSince(t0));
        short w[9];
        t0 = bench::Clock::now();
        WinComms->ReadWords(1, 1, w, "D000000", 9);
        bare.push_back(bench::microsSince(t0));
    }
    std::printf("Execute tick (status read and decision), 500 ticks\n");
    std::printf("tick        median %8.1f us  p99 %8.1f us  (goal < 1000 us)\n",
                bench::median(tick), bench::percentile(tick, 0.99));
    std::printf("bare read   median %8.1f us  ratio tick/bare %.2f\n", bench::median(bare),
                bench::medianRatio(tick, bare));
    WinComms->CloseSockets();
    bench::closeLink(sim, h);
    return 0;
}
