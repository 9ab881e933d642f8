// Backup image transfer against the unit simulator on loopback with the default reply time-out:
// the time to receive one unit's whole image (131 blocks) and to restore it to 32 units, with
// the number of frames each took. Several rounds; prints the median and the worst.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "link/TWinComms.h"
#include "shell/TDBase.h"
#include "sim/UnitSimulator.h"

namespace {

// Measures how long a whole backup image takes to travel over the link in each direction. Unit 1's
// simulated memory is filled with known patterns before the simulator starts; each round then
// receives that image and restores the same copy to 32 units, so the restore depends on the
// receive before it. Frame counts are differences of the simulator's running total, taken around
// each transfer.
uint64_t totalFrames(UnitSimulator& sim) {
    return sim.totalCounters().frames;
}

}  // namespace

int main() {
    const bench::LinkHome h = bench::makeLinkHome("ostelin-bench-backup-", 200, 44000);

    UnitSimulator sim(h.base, h.ports);
    if (!bench::addUnits(sim, 32)) return 1;
    std::vector<uint16_t> words(48000);
    // The cast keeps the low 16 bits, so the pattern wraps: word 9362 holds 65535 and word 9363
    // holds 6.
    for (size_t i = 0; i < words.size(); ++i) words[i] = uint16_t(i * 7 + 1);
    sim.unit(1)->writeBlock('R', 0, words);
    std::vector<uint16_t> second(16576);
    for (size_t i = 0; i < second.size(); ++i) second[i] = uint16_t(i * 3 + 5);
    sim.unit(1)->writeBlock('R', 503000, second);
    sim.start();

    if (!bench::openLink()) return 1;
    std::printf("backup image, default reply time-out %d ms, %d attempts per frame\n",
                WinComms->Timeout, WinComms->RetryCount + 1);

    auto image = std::make_unique<BackupImage>();
    const int rounds = 5;
    std::vector<double> receive, restore;
    uint64_t receiveFrames = 0, restoreFrames = 0;
    int targets[32];
    // One flag per unit; all 32 are set, so the restore addresses every simulated unit.
    std::fill(std::begin(targets), std::end(targets), 1);
    for (int r = 0; r < rounds; ++r) {
        uint64_t f0 = totalFrames(sim);
        auto t0 = bench::Clock::now();
        int rc = WinComms->TransferBackup(1, nullptr, nullptr, 0, *image);
        // The time is taken before the counters are read, which keeps that query out of the
        // figure.
        receive.push_back(bench::millisSince(t0));
        receiveFrames = totalFrames(sim) - f0;
        if (rc != 0) {
            std::printf("receive failed: %d\n", rc);
            return 1;
        }
        f0 = totalFrames(sim);
        t0 = bench::Clock::now();
        rc = WinComms->TransferBackup(0, targets, nullptr, 1, *image);
        restore.push_back(bench::millisSince(t0));
        // Overwritten each round, so the report shows the last round's frames beside times from
        // all five.
        restoreFrames = totalFrames(sim) - f0;
        if (rc != 0) {
            std::printf("restore failed: %d\n", rc);
            return 1;
        }
    }
    auto report = [](const char* what, const std::vector<double>& v, uint64_t frames) {
        std::printf("%-28s median %8.1f ms  worst %8.1f ms  frames %llu\n", what, bench::median(v),
                    bench::worst(v), static_cast<unsigned long long>(frames));
    };
    report("receive, 1 unit", receive, receiveFrames);
    report("restore, 32 units", restore, restoreFrames);
    // Judged on the slowest round, so a single receive of 500 ms or more misses the goal.
    std::printf("goal: one unit's backup under 500 ms: %s\n",
                bench::worst(receive) < 500 ? "met" : "NOT met");

    WinComms->CloseSockets();
    bench::closeLink(sim, h);
    return 0;
}
