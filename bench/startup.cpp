// Start-up time of the program to a shown main window (first idle actions done), and resident
// memory after 10,000 collected results from 32 simulated units on loopback.
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bench/BenchEvents.h"
#include "bench/BenchSupport.h"
#include "platform/Home.h"
#include "results/ui/TCNume.h"
#include "shell/app/TDemo.h"
#include "shell/ui/TMain.h"
#include "shell/ui/TMsge.h"

namespace {
// The key must include its colon. One separator after it is skipped, and atol passes over the
// remaining blanks and stops before the unit, so "VmRSS:   20480 kB" gives 20480. Returns -1 when
// no line starts with the key.
long statusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key) + 1);
    return -1;
}
}  // namespace

int main(int argc, char** argv) {
    bench::OffscreenApp app(argc, argv);
    const std::filesystem::path dir = bench::freshHome("ostelin-bench-startup-");
    constexpr int kUnits = 32;
    constexpr long kTarget = 10000;
    TDemo sim;
    if (!sim.Start(kUnits, 30.0)) {
        std::fprintf(stderr,
                     "bench_startup: no free loopback addresses and ports for the simulated "
                     "units (%d blocks tried)\n",
                     TDemo::Attempts);
        std::filesystem::remove_all(dir);
        return 1;
    }
    // Done before the timer starts, so preparing the home folder does not count as start-up time.
    sim.PrepareHome(kUnits);
    std::printf("simulated units on %s\n", sim.Where().c_str());
    // A box that would wait for an answer is printed and answered, never waited for: the
    // figures of that run are not worth much, and the run says so.
    bool boxShown = false;
    // The hook keeps a reference to boxShown, so it is cleared again before main returns.
    TMsge::Hook = [&boxShown](const TMsge::Box& b) {
        boxShown = true;
        std::fprintf(stderr, "bench_startup: message %d shown: %s\n", b.number, qPrintable(b.text));
        return int(TMsge::IDNO);
    };
    long stored = 0;
    TMain::RegisterWindow(2010, {reinterpret_cast<QWidget**>(&CNume), [](TMain* m) {
                                     auto* w = new TCNume(m);
                                     m->AddChild(w);
                                     return static_cast<QWidget*>(w);
                                 }});
    // The first callback counts results into stored, which ends the collecting loop below. The
    // second refreshes the monitor, and does nothing while CNume is null.
    TMain::RegisterResultView({[&stored](const ZEVWAVE&) { ++stored; },
                               [] {
                                   if (CNume) CNume->RefreshRows();
                               }});
    {
        // The clock starts before TMain is constructed, so building the window counts as start-up.
        // The block also destroys the window before the units are stopped on the normal path.
        QElapsedTimer t;
        t.start();
        TMain main;
        // Timer 3 becoming active is taken as the end of the start-up; the 60 s limit keeps a
        // stuck start from hanging the run.
        main.show();
        // The first idle actions (collection on, monitor opened) belong to the start-up.
        while (!main.Timer(3)->isActive() && t.elapsed() < 60000) QApplication::processEvents();
        if (!main.Timer(3)->isActive()) {
            std::fprintf(stderr, "bench_startup: the start-up did not finish within 60 s\n");
            main.close();
            sim.Stop();
            std::filesystem::remove_all(dir);
            return 1;
        }
        const double startupMs = double(t.nsecsElapsed()) / 1e6;
        std::printf("startup to shown main window: %.1f ms (goal < 1000 ms)\n", startupMs);
        // Flushed now so that the start-up figure is visible during the collection, which may take
        // three minutes, even when the output goes to a pipe.
        std::fflush(stdout);

        QElapsedTimer run;
        run.start();
        // Ends at 10,000 results or after 180 s, whichever comes first. The lines below print the
        // count really reached, which can be lower, or slightly higher when one round of events
        // stores several.
        while (stored < kTarget && run.elapsed() < 180000) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The lower bound of 1 ms avoids a division by zero. For example, 10000 results in 12500
        // ms print as 800 per second.
        std::printf("results collected and stored: %ld in %.1f s (%.0f per second)\n", stored,
                    run.elapsed() / 1000.0, stored * 1000.0 / std::max<qint64>(1, run.elapsed()));
        // Read while the main window still exists, so its memory is included; dividing by 1024
        // turns KB into MB.
        std::printf("resident memory after %ld results: %.1f MB (peak %.1f MB, goal < 150 MB)\n",
                    stored, statusKb("VmRSS:") / 1024.0, statusKb("VmHWM:") / 1024.0);
        main.close();
    }
    sim.Stop();
    TMsge::Hook = nullptr;
    std::filesystem::remove_all(dir);
    if (boxShown) std::fprintf(stderr, "bench_startup: a message was shown (above)\n");
    // A run that showed a box fails even if every figure was printed, because answering it may
    // have changed what was measured.
    return boxShown ? 1 : 0;
}
