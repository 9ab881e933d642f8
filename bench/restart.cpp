// Collection restart of a receive filter OK: 32 simulated units (eight on each channel) make
// one tightening per second each while the four receive threads collect them; the receive
// filter window's OK is pressed ten times. Prints the collection pause (threads stopped to
// the first poll after they were prepared again), against the usual gap between two polls
// measured in the same run, and the results the index synchronisation passed over. Then the
// time one check of the All operations password takes (goal: 50 to 300 ms), against one
// PBKDF2 iteration.
#include <QApplication>
#include <QMdiSubWindow>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "BenchEvents.h"
#include "BenchSupport.h"
#include "link/TDataManager.h"
#include "link/TReceiveThread.h"
#include "link/TWinComms.h"
#include "results/ui/TCRese.h"
#include "shell/SpindleReceiveSetting.h"
#include "shell/TDBase.h"
#include "shell/TPasswordHash.h"
#include "shell/ui/TMain.h"
#include "shell/ui/TMsge.h"
#include "sim/SimResults.h"
#include "sim/UnitSimulator.h"

namespace {

uint64_t totalPolls() {
    uint64_t n = 0;
    for (TReceiveThread* t : ReceiveThread) n += t ? t->PollCount() : 0;
    return n;
}

// Keeps the queue empty (the result pump's part, without the database).
int drain() {
    int n = 0;
    ZEVWAVE r;
    while (DataManager->PopResult(&r)) ++n;
    return n;
}

void runFor(int ms) {
    const auto end = bench::Clock::now() + std::chrono::milliseconds(ms);
    while (bench::Clock::now() < end) {
        QApplication::processEvents();
        drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace

int main(int argc, char** argv) {
    bench::OffscreenApp app(argc, argv);
    constexpr int kUnits = 32, kRestarts = 10;
    const bench::LinkHome h = bench::makeLinkHome("ostelin-bench-restart-", 80, 33000, kUnits);
    bench::makeDataFolder(h);
    UnitSimulator sim(h.base, h.ports);
    SimResults results(sim);
    for (int u = 1; u <= kUnits; ++u) {
        sim.addUnit(u, (u - 1) % 4);
        SimResultConfig cfg;
        cfg.layout = 1;
        cfg.ratePerSecond = 1;
        cfg.seed = uint32_t(u);
        results.attach(u, cfg);
    }
    sim.start();
    TMsge::Hook = [](const TMsge::Box&) { return int(TMsge::IDOK); };

    std::vector<double> pauses, gaps;
    long long skipped = 0, collected = 0;
    {
        TMain main;
        main.show();
        QApplication::processEvents();
        for (int u = 1; u <= kUnits; ++u) {
            DBase->SetReceiveValue(u, SpindleReceiveSetting::Numerical, 1);
            DBase->SetReceiveValue(u, SpindleReceiveSetting::Enabled, 1);
        }
        main.ActionByTag(TMain::CollectTag)->trigger();
        main.Timer(2)->stop();
        runFor(1500);

        // The usual gap between two polls (any thread), for comparison.
        for (int i = 0; i < 200; ++i) {
            const uint64_t p = totalPolls();
            const auto t0 = bench::Clock::now();
            while (totalPolls() == p && bench::millisSince(t0) < 2000) std::this_thread::yield();
            gaps.push_back(bench::millisSince(t0));
        }

        bench::Clock::time_point stopAt;
        uint64_t pollsAtPrepare = 0;
        int readBefore[kUnits + 1] = {};
        TMain::RestartOrderHook = [&](const char* step) {
            const std::string s = step;
            if (s == "stop") stopAt = bench::Clock::now();
            // What the synchronisation passed over: how far it moved each read index (no poll
            // runs between the two steps).
            if (s == "sync")
                for (int u = 1; u <= kUnits; ++u) readBefore[u] = sim.unit(u)->read('R', 47211);
            if (s == "prepare") {
                for (int u = 1; u <= kUnits; ++u) {
                    const int size = 4000;
                    const int r = sim.unit(u)->read('R', 47211);
                    skipped += ((r - readBefore[u]) % size + size) % size;
                }
                pollsAtPrepare = totalPolls();
            }
        };
        for (int i = 0; i < kRestarts; ++i) {
            auto* w = new TCRese(&main);
            CRese = w;
            main.AddChild(w)->show();
            QApplication::processEvents();
            // The window stays open a little while the units go on producing.
            runFor(300);
            w->findChild<QPushButton*>("BitBtn1")->click();
            while (totalPolls() <= pollsAtPrepare && bench::millisSince(stopAt) < 5000)
                std::this_thread::yield();
            pauses.push_back(bench::millisSince(stopAt));
            runFor(700);
        }
        TMain::RestartOrderHook = nullptr;
        collected = drain();
        main.ActionByTag(TMain::CollectTag)->trigger();
    }
    sim.stop();
    long long produced = 0;
    for (int u = 1; u <= kUnits; ++u) produced += (long long)results.produced(u);
    (void)collected;

    std::printf(
        "bench_restart: %d simulated units at 1 result/s, %d receive filter OKs while "
        "collecting\n",
        kUnits, kRestarts);
    std::printf(
        "  collection pause (stop to first poll after): median %.1f ms, max %.1f ms "
        "(goal < 500 ms)\n",
        bench::median(pauses), *std::max_element(pauses.begin(), pauses.end()));
    std::printf(
        "  usual gap between two polls (baseline): median %.2f ms, 99%% %.2f ms; pause / "
        "gap = %.0fx\n",
        bench::median(gaps), bench::percentile(gaps, 0.99),
        bench::median(pauses) / std::max(0.001, bench::median(gaps)));
    std::printf(
        "  results passed over by the index synchronisation: %lld in all, %.1f per OK "
        "(of %lld produced)\n",
        skipped, double(skipped) / kRestarts, produced);

    // Password check.
    const std::string stored = TPasswordHash::Hash("bench-password");
    const std::string one = TPasswordHash::Hash("bench-password", 1);
    std::vector<double> checks, single;
    for (int i = 0; i < 7; ++i) {
        auto t0 = bench::Clock::now();
        TPasswordHash::Verify("bench-password", stored);
        checks.push_back(bench::millisSince(t0));
        t0 = bench::Clock::now();
        TPasswordHash::Verify("bench-password", one);
        single.push_back(bench::millisSince(t0));
    }
    std::printf(
        "  password check (PBKDF2-SHA256, %d iterations): median %.0f ms (goal 50-300 "
        "ms); one iteration %.3f ms\n",
        TPasswordHash::Iterations, bench::median(checks), bench::median(single));
    bench::removeLinkHome(h);
    return 0;
}
