// The live unit monitors against 32 simulated units on loopback, offscreen:
//  - the effective poll period of the I/O, A/D and status monitors at their 300 ms interval,
//    taken from the times the simulated unit sees each poll's first read, against a bare
//    300 ms timer measured in the same run (goal: at most 310 ms);
//  - one tick of the index window over 32 chosen units, against 32 one-word reads made
//    straight (goal: under 100 ms);
//  - a full LAN ring fetch (16,383 bytes, cut into frames) with its display, against the
//    fetch alone (goal: under 150 ms).
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "bench/BenchEvents.h"
#include "bench/BenchSupport.h"
#include "link/TWinComms.h"
#include "maintenance/ui/MonitorRegistration.h"
#include "maintenance/ui/TCADmo.h"
#include "maintenance/ui/TCIOmo.h"
#include "maintenance/ui/TCInde.h"
#include "maintenance/ui/TCLANmo.h"
#include "maintenance/ui/TCSTmo.h"
#include "shell/TDBase.h"
#include "shell/ui/TMain.h"
#include "shell/ui/TMsge.h"
#include "sim/SimMonitors.h"
#include "sim/UnitSimulator.h"

namespace {

using bench::Clock;

std::vector<double> gaps(const std::vector<Clock::time_point>& t) {
    std::vector<double> g;
    for (size_t i = 1; i < t.size(); ++i)
        g.push_back(std::chrono::duration<double, std::milli>(t[i] - t[i - 1]).count());
    return g;
}

// The times unit 1 is asked for the word that begins each poll of a window.
struct PollStamps {
    std::mutex m;
    char area = 0;
    uint32_t word = 0;
    std::vector<Clock::time_point> times;
    void hook(SimUnit& u) {
        u.addReadHook([this](SimUnit&, char a, uint32_t w, int) {
            std::lock_guard l(m);
            if (a == area && w == word) times.push_back(Clock::now());
        });
    }
    std::vector<Clock::time_point> take(char a, uint32_t w) {
        std::lock_guard l(m);
        std::vector<Clock::time_point> out;
        out.swap(times);
        area = a;
        word = w;
        return out;
    }
};

}  // namespace

int main(int argc, char** argv) {
    bench::OffscreenApp app(argc, argv);
    bench::LinkHome h = bench::makeLinkHome("ostelin-bench-monitors-", 170, 41000, 32);
    UnitSimulator sim(h.base, h.ports);
    std::vector<std::unique_ptr<SimMonitors>> monitors;
    if (!bench::addUnits(sim, 32, true)) return 1;
    for (int u = 1; u <= 32; ++u) {
        monitors.push_back(std::make_unique<SimMonitors>(*sim.unit(u)));
    }
    PollStamps stamps;
    stamps.hook(*sim.unit(1));
    sim.start();
    TMsge::Hook = [](const TMsge::Box&) { return int(TMsge::IDOK); };
    RegisterMonitorWindows();
    auto main = std::make_unique<TMain>();
    main->show();
    bench::runEvents(50);

    // Baseline: a bare 300 ms timer.
    std::vector<Clock::time_point> bare;
    {
        QTimer t;
        t.setTimerType(Qt::PreciseTimer);
        t.setInterval(300);
        QObject::connect(&t, &QTimer::timeout, [&] { bare.push_back(Clock::now()); });
        t.start();
        bench::runEvents(3100);
    }
    const double bareMs = bench::median(gaps(bare));
    constexpr int kRunMs = 3400;
    struct Row {
        const char* name;
        int tag;
        char area;
        uint32_t word;
        double period = 0, longest = 0;
    } rows[] = {{"I/O monitor", 2040, 'D', 0},
                {"A/D monitor", 2030, 'D', 1},
                {"status monitor", 2080, 'D', 1}};
    for (Row& r : rows) {
        stamps.take(r.area, r.word);
        main->ActionByTag(r.tag)->trigger();
        bench::runEvents(kRunMs);
        const auto g = gaps(stamps.take(0, 0));
        r.period = bench::median(g);
        r.longest = g.empty() ? 0 : bench::worst(g);
        main->ActionByTag(7030)->trigger();  // All close
        bench::runEvents(50);
    }

    // One index tick over 32 chosen units, against 32 one-word reads made straight.
    main->ActionByTag(2050)->trigger();
    bench::runEvents(50);
    TCInde* index = CInde;
    if (!index) return 1;
    index->Timer().stop();
    for (int u = 0; u < 32; ++u) index->Flags()[u] = 1;
    constexpr int kTicks = 30;
    std::vector<double> tickMs, straightMs;
    for (int i = 0; i < kTicks; ++i) {
        auto t0 = Clock::now();
        index->TimerTimer();
        index->Timer().stop();
        tickMs.push_back(bench::millisSince(t0));
        t0 = Clock::now();
        for (int u = 1; u <= 32; ++u) {
            short w = 0;
            WinComms->ReadWords(u, 1, &w, "D000220", 1);
        }
        straightMs.push_back(bench::millisSince(t0));
    }
    main->ActionByTag(7030)->trigger();
    bench::runEvents(50);

    // A full LAN ring: 16,383 bytes of request frames, fetched with "Receive" (the read
    // position stays, so every round fetches the same bytes) and shown cut into frames.
    IniFile(home::file("Forms.zin")).writeBool("CLANmo", "Plastic", true);
    main->ActionByTag(8080)->trigger();
    bench::runEvents(50);
    TCLANmo* lan = CLANmo;
    if (!lan) return 1;
    std::vector<uint8_t> ring;
    while (ring.size() < 16383) {
        const auto f =
            UnitSimulator::buildRequest('R', 1, h.octet3, uint8_t(ring.size()), 'R', 10, 1);
        ring.insert(ring.end(), f.begin(), f.end());
    }
    ring.resize(16383);
    sim.unit(1)->write('D', 17000, 0);
    monitors[0]->putLan(ring);         // the write position moves to 16,383
    WinComms->LanMonitorPosition = 0;  // 16,383 bytes waiting
    constexpr int kFetches = 20;
    std::vector<double> shownMs, fetchMs;
    std::vector<char> buf(16385);
    int count = 0;
    for (int i = 0; i < kFetches; ++i) {
        auto t0 = Clock::now();
        lan->BitBtnClick(0);
        QApplication::processEvents();
        shownMs.push_back(bench::millisSince(t0));
        t0 = Clock::now();
        count = WinComms->ReadLanMonitor(1, 6, buf.data());
        fetchMs.push_back(bench::millisSince(t0));
    }
    const size_t lines = lan->Display().Lines();
    main->ActionByTag(7030)->trigger();
    bench::runEvents(50);

    std::printf("Live unit monitors, 32 simulated units on loopback\n");
    std::printf("%-22s %14s %12s\n", "poll at 300 ms", "median ms", "longest ms");
    std::printf("%-22s %14.1f %12s\n", "baseline: bare timer", bareMs, "");
    for (const Row& r : rows)
        std::printf("%-22s %14.1f %12.1f   (%.3fx the bare timer)\n", r.name, r.period, r.longest,
                    bareMs > 0 ? r.period / bareMs : 0.0);
    std::printf("goal: poll period at most 310 ms\n");
    bench::printAgainst("index tick over 32 units", tickMs, "32 straight reads", straightMs,
                        "goal under 100 ms", 2);
    bench::printAgainst("LAN fetch of " + std::to_string(count) + " bytes with display (Plastic, " +
                            std::to_string(lines) + " lines kept)",
                        shownMs, "fetch alone", fetchMs, "goal under 150 ms", 1);
    main.reset();
    sim.stop();
    TMsge::Hook = nullptr;
    bench::removeLinkHome(h);
    return 0;
}
