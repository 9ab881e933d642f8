// The multi-spindle wave monitor under load: 32 units, every slot of page "8 spindles" filtered
// to one unit (all 4 views match). Prints the GUI-thread time of one result (AddWave; median
// and p99), the monitor's share of one core at 32 and 160 results a second (results pumped in
// 400 ms ticks, the window painted after each tick) and the redraw of a page-1 view (8 slots x
// 1000 samples) on a tab change.
#include <unistd.h>

#include <QApplication>
#include <QPixmap>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/BenchEvents.h"
#include "bench/BenchSupport.h"
#include "platform/Home.h"
#include "shell/TDBase.h"
#include "waves/TWaveUtil.h"
#include "waves/ui/TCWaveO.h"

namespace {
ZEVWAVE makeWave(int unit, int seed) {
    ZEVWAVE w = bench::curveWave(unit, seed);
    w.Nume.PrNo = 1;
    w.Nume.Indx = seed;
    return w;
}
}  // namespace

int main(int argc, char** argv) {
    bench::OffscreenApp app(argc, argv);
    const std::filesystem::path dir = bench::freshHome("ostelin-bench-multiwave-");
    bench::WaveGlobals globals;

    WaveMultiSettings s = WaveMultiSettings::Defaults();
    for (int k = 0; k < 32; ++k) s.Filters[1][k] = {k + 1, 0, 0, 0};
    s.Save(home::file(WaveMultiSettings::FileName));
    IniFile(home::file("Forms.zin")).writeInteger("CWaveO", "PageControlIndex", 1);
    auto m = std::make_unique<TCWaveO>(nullptr);
    m->show();
    m->resize(1020, 608);
    QApplication::processEvents();

    std::vector<ZEVWAVE> waves;
    for (int u = 1; u <= 32; ++u) waves.push_back(makeWave(u, u));

    // Time per result (AddWave only), then the share of a core with painting, at two rates.
    std::vector<double> perResult;
    double shares[2] = {};
    const int rates[2] = {32, 160};
    for (int r = 0; r < 2; ++r) {
        constexpr int kSeconds = 5;
        constexpr int kTicks = 5 * kSeconds / 2;  // 400 ms ticks
        const int total = rates[r] * kSeconds;
        double work = 0;
        int unit = 0, sent = 0;
        for (int tick = 0; tick < kTicks; ++tick) {
            const int due = total * (tick + 1) / kTicks;
            const auto t0 = bench::Clock::now();
            for (; sent < due; ++sent) {
                const ZEVWAVE& w = waves[size_t(unit)];
                const auto t1 = bench::Clock::now();
                DBase->StoreWave(w);
                m->AddWave(w.Nume.SpNo);
                if (r == 0) perResult.push_back(bench::millisSince(t1));
                unit = (unit + 1) % 32;
            }
            QPixmap p = m->grab();
            (void)p;
            work += bench::millisSince(t0);
        }
        shares[r] = work / (kSeconds * 1000.0) * 100.0;
    }

    // A view change on page 1: filters stored, 8 slots scaled and drawn, window painted.
    std::vector<double> views;
    for (int i = 0; i < 12; ++i) {
        const auto t0 = bench::Clock::now();
        m->SetTabIndex(1, (m->TabIndex(1) + 1) % 4);
        QPixmap p = m->grab();
        (void)p;
        views.push_back(bench::millisSince(t0));
    }

    std::printf("multi-spindle wave monitor (32 units, page \"8 spindles\", 1000 samples)\n");
    std::printf(
        "  GUI time per result (AddWave)  : median %6.2f ms, p99 %6.2f ms (goal p99 < 20)\n",
        bench::median(perResult), bench::percentile(perResult, 0.99));
    std::printf("  share of one core at  32 res/s : %6.1f%% (goal < 10%%)\n", shares[0]);
    std::printf("  share of one core at 160 res/s : %6.1f%%\n", shares[1]);
    std::printf("  page-1 view change + paint     : median %6.1f ms, max %6.1f ms (goal < 100)\n",
                bench::median(views), *std::max_element(views.begin(), views.end()));
    m.reset();
    globals.close();
    std::filesystem::remove_all(dir);
    return 0;
}
