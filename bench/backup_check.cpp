// The backup window's long operations against simulated units on loopback: a Check of one unit
// (receive its image, compare it word by word with the window's image, write the error address
// file) and a restore to 1 and to 32 units with the protected ranges of BackupException.zls.
// Prints the times (median of several rounds), the ratio of the 32-unit restore to 32 single
// restores, and the longest gap between two moments at which window events would be processed.
// Goals: Check under 1 s; 32 units within 32 x 1.2 x one unit's restore; no gap over 100 ms.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "link/LinkUi.h"
#include "link/TWinComms.h"
#include "maintenance/BackupCheck.h"
#include "shell/TDBase.h"
#include "sim/SimParameters.h"
#include "sim/UnitSimulator.h"

namespace {

// Records when the link would let the window system process its events.
struct GapUi : TLinkUi {
    bench::Clock::time_point last = bench::Clock::now();
    double worst = 0;
    void Mark() {
        const auto now = bench::Clock::now();
        worst = std::max(worst, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }
    void Start() {
        last = bench::Clock::now();
        worst = 0;
    }
    void ProcessMessages() override { Mark(); }
    bool ProcessesDuringTransfers() override { return true; }
};

}  // namespace

int main() {
    const bench::LinkHome h = bench::makeLinkHome("ostelin-bench-backupcheck-", 210, 45000);
    {
        std::ofstream ex(home::file("BackupException.zls"), std::ios::binary);
        ex << "R047193,3,\"NG wave ring index\"\r\nR047210,6,\"result ring indices\"\r\n"
              "R047233,1,\"alarm index\"\r\n";
        std::ofstream check(home::file("BackupCheck.zls"), std::ios::binary);
        check << "R000000,200,0,\"System settings\"\r\nR000200,140,0,\"Tool parameters\"\r\n"
                 "R000700,45012,0,\"Programs\"\r\nR047236,2,1,\"Total operation count\"\r\n"
                 "R000000,0,0,\"Others\"\r\n";
    }
    UnitSimulator sim(h.base, h.ports);
    if (!bench::addUnits(sim, 32, true)) return 1;
    for (int u = 1; u <= 32; ++u) SimFillPattern(*sim.unit(u), u);
    sim.start();
    if (!bench::openLink(true)) return 1;
    GapUi ui;
    SetLinkUi(&ui);

    auto window = std::make_unique<BackupImage>();
    if (WinComms->TransferBackup(2, nullptr, nullptr, 0, *window) != 0) {
        std::printf("receive failed\n");
        return 1;
    }
    const auto areas = BackupCheck::LoadAreas(home::file("BackupCheck.zls"));
    const int rounds = 8;
    std::vector<double> checks, compares, one, all;
    double checkGap = 0, restoreGap = 0;
    auto scratch = std::make_unique<BackupImage>();
    int targets32[32];
    std::fill(std::begin(targets32), std::end(targets32), 1);
    size_t differing = 0;
    std::vector<double> checkGaps, restoreGaps;
    for (int r = 0; r < rounds; ++r) {
        // Check: receive unit 1 (its own words again, after the restores of the round before),
        // compare with unit 2's image (about a third of the words differ), write the error file.
        SimFillPattern(*sim.unit(1), 1);
        ui.Start();
        auto t0 = bench::Clock::now();
        if (WinComms->TransferBackup(1, nullptr, nullptr, 0, *scratch) != 0) {
            std::printf("check receive failed\n");
            return 1;
        }
        const auto t1 = bench::Clock::now();
        const BackupCheck::Result res = BackupCheck::Compare(*scratch, *window, areas, [&](int) {
            ui.Mark();
            return true;
        });
        BackupCheck::SaveErrorLines(home::file("BackupErrorAddress.txt"), res.errorLines);
        ui.Mark();
        compares.push_back(bench::millisSince(t1));
        checks.push_back(bench::millisSince(t0));
        checkGap = std::max(checkGap, ui.worst);
        checkGaps.push_back(ui.worst);
        differing = res.errorLines.size() - 1;

        ui.Start();
        t0 = bench::Clock::now();
        // One unit, a different channel each round.
        int targets1[32] = {};
        targets1[r % 4] = 1;
        if (WinComms->TransferBackup(0, targets1, nullptr, 1, *window) != 0) return 1;
        one.push_back(bench::millisSince(t0));
        ui.Mark();
        restoreGap = std::max(restoreGap, ui.worst);
        restoreGaps.push_back(ui.worst);
        ui.Start();
        t0 = bench::Clock::now();
        if (WinComms->TransferBackup(0, targets32, nullptr, 1, *window) != 0) return 1;
        all.push_back(bench::millisSince(t0));
        ui.Mark();
        restoreGap = std::max(restoreGap, ui.worst);
        restoreGaps.push_back(ui.worst);
    }
    const double check = bench::median(checks), compare = bench::median(compares);
    const double single = bench::median(one), many = bench::median(all);
    std::printf(
        "check, 1 unit (receive, compare %zu differing words, error file): median %.1f ms "
        "(compare and file %.1f ms), worst %.1f ms\n",
        differing, check, compare, bench::worst(checks));
    std::printf("restore, 1 unit:   median %.1f ms\n", single);
    std::printf("restore, 32 units: median %.1f ms = %.2f x 32 single restores\n", many,
                many / (32 * single));
    // A loaded machine can hold the process off the processor now and then: the medians show
    // what one round usually sees, the worst what happened once.
    std::printf(
        "longest gap between event processing: check %.1f ms (median of the rounds %.1f "
        "ms), restore %.1f ms (median of the runs %.1f ms)\n",
        checkGap, bench::median(checkGaps), restoreGap, bench::median(restoreGaps));
    std::printf(
        "goals: check under 1 s: %s; 32 units within 1.2 x 32 single: %s; gaps under "
        "100 ms: %s\n",
        check < 1000 ? "met" : "NOT met", many <= 1.2 * 32 * single ? "met" : "NOT met",
        std::max(checkGap, restoreGap) < 100 ? "met" : "NOT met");

    SetLinkUi(nullptr);
    WinComms->CloseSockets();
    bench::closeLink(sim, h);
    return 0;
}
