// The wave window's drawing: one redraw of page "4 CH" with 30 slots of 1000 samples (series
// refilled, then painted), the same points as bare QPainter polylines for comparison, a
// synchronized zoom on page "2 CH", and the monitor's share of the GUI thread while 32 units
// bring one wave a second each.
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/BenchEvents.h"
#include "bench/BenchSupport.h"
#include "platform/Home.h"
#include "shell/TDBase.h"
#include "shell/ui/TChartView.h"
#include "waves/TWaveUtil.h"
#include "waves/ui/TCWave.h"
#include "waves/ui/WaveColours.h"

namespace {
ZEVWAVE makeWave(int unit, int seed) {
    ZEVWAVE w = bench::curveWave(unit, seed);
    for (int i = 0; i < 1000; ++i) {
        const float x = float(i) / 999.0f;
        w.Ch[ZEVWAVE::Channel3][i] = 600.0f * (1.0f - x) + float(seed);
        w.Ch[ZEVWAVE::Channel4][i] = 2.0f + 10.0f * x;
    }
    return w;
}

template <class F>
double medianMs(int runs, F&& f) {
    std::vector<double> t;
    for (int r = 0; r < runs; ++r) {
        const auto t0 = bench::Clock::now();
        f();
        t.push_back(bench::millisSince(t0));
    }
    return bench::median(t);
}
}  // namespace

int main(int argc, char** argv) {
    bench::OffscreenApp app(argc, argv);
    const std::filesystem::path dir = bench::freshHome("ostelin-bench-wave-");
    bench::WaveGlobals globals;
    const TWaveUtil& util = globals.util;

    auto w = std::make_unique<TCWave>(nullptr, 1);
    w->show();
    w->resize(1280, 900);  // after the first show, which takes the saved size
    QApplication::processEvents();
    for (auto& s : w->Settings.Slot) s.Display = 1;
    std::vector<ZEVWAVE> waves(30);
    for (int k = 0; k < 30; ++k) waves[size_t(k)] = makeWave(k % 32 + 1, k);
    for (int n = 4; n <= 7; ++n) w->GraphBox(n)->setCurrentIndex(n - 4);
    w->Pages()->setCurrentIndex(2);
    w->LoadWaves(waves.data(), 30, 0, nullptr);
    QApplication::processEvents();

    constexpr int kRuns = 15;
    const double page = medianMs(kRuns, [&] {
        w->PlotCharts(0);
        QPixmap p = w->grab();
        (void)p;
    });
    const double refill = medianMs(kRuns, [&] { w->PlotCharts(0); });

    // The same points as bare polylines into images of the charts' sizes.
    std::vector<QImage> images;
    for (int n = 4; n <= 7; ++n) images.emplace_back(w->Chart(n)->size(), QImage::Format_RGB32);
    const double bare = medianMs(kRuns, [&] {
        for (int c = 0; c < 4; ++c) {
            QImage& img = images[size_t(c)];
            img.fill(Qt::black);
            QPainter p(&img);
            const int xk = TWaveUtil::XKind(c), yk = TWaveUtil::YKind(c);
            // Axis ranges as the chart fits them: over every point of the chart.
            float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
            for (const ZEVWAVE& wv : waves)
                for (int i = 0; i < 1000; ++i) {
                    const float x = util.GetXValue(i, wv, xk), y = util.GetYValue(i, wv, yk);
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
            const double sx = img.width() / double(std::max(1e-6f, x1 - x0));
            const double sy = img.height() / double(std::max(1e-6f, y1 - y0));
            std::vector<QPointF> pts(1000);
            for (size_t k = 0; k < waves.size(); ++k) {
                for (int i = 0; i < 1000; ++i)
                    pts[size_t(i)] =
                        QPointF((util.GetXValue(i, waves[k], xk) - x0) * sx,
                                img.height() - (util.GetYValue(i, waves[k], yk) - y0) * sy);
                p.setPen(WinColour(w->Settings.Slot[k].Colour));
                p.drawPolyline(pts.data(), int(pts.size()));
            }
        }
    });

    // A synchronized zoom on page "2 CH": Chart2's X range passed on to Chart3, both redrawn.
    w->Pages()->setCurrentIndex(1);
    w->findChild<QCheckBox*>("CH2_Synchronize")->setChecked(true);
    QApplication::processEvents();
    int zoomStep = 0;
    const double zoom = medianMs(kRuns, [&] {
        const double x0 = 100 + 10 * (zoomStep++ % 5);
        w->Chart(2)->zoomTo(QRectF(QPointF(x0, 5), QPointF(x0 + 800, 30)));
        QPixmap p = w->grab();
        (void)p;
    });

    // The monitor under 32 units at one result a second each, pumped every 400 ms: each
    // result goes into the latest waves and the monitor ("Select" over all 32 units), each
    // tick redraws the visible page ("4 CH") and paints the window.
    auto mon = std::make_unique<TCWave>(nullptr, 0);
    mon->show();
    mon->resize(1280, 900);
    QApplication::processEvents();
    for (auto& s : mon->Settings.Slot) s.Display = 1;
    for (int u = 0; u < 32; ++u) mon->SelectFlags[u] = 1;
    mon->Pages()->setCurrentIndex(2);
    std::vector<ZEVWAVE> unitWaves;
    for (int u = 1; u <= 32; ++u) unitWaves.push_back(makeWave(u, u));
    constexpr int kSeconds = 10;
    constexpr int kTicksPerSecond = 5;  // 400 ms ticks: 2.5 a second, rounded up
    const auto t0 = bench::Clock::now();
    int unit = 0;
    for (int s = 0; s < kSeconds; ++s) {
        for (int tick = 0; tick < kTicksPerSecond / 2 + 1; ++tick) {
            const int batch = tick < 2 ? 13 : 6;  // 32 results a second
            for (int r = 0; r < batch; ++r) {
                const ZEVWAVE& wv = unitWaves[size_t(unit)];
                DBase->StoreWave(wv);
                mon->RefreshLive(wv.Nume.SpNo, false);
                unit = (unit + 1) % 32;
            }
            mon->FlushLive();
            QPixmap p = mon->grab();
            (void)p;
        }
    }
    const double monitorMs = bench::millisSince(t0);
    const double share = monitorMs / (kSeconds * 1000.0) * 100.0;

    std::printf("wave charts (4 charts x 30 slots x 1000 samples, offscreen %dx%d)\n", w->width(),
                w->height());
    std::printf("  PlotCharts(0) \"4 CH\" refill + paint : %8.1f ms (goal < 200 ms)\n", page);
    std::printf("    of which refill of the series      : %8.1f ms\n", refill);
    std::printf("  bare QPainter polylines, same points : %8.1f ms\n", bare);
    std::printf("  ratio chart page / bare polylines    : %8.1f\n", bare > 0 ? page / bare : 0);
    std::printf("  synchronized zoom \"2 CH\" + paint     : %8.1f ms (goal < 100 ms)\n", zoom);
    std::printf(
        "  monitor, 32 units x 1 wave/s         : %8.1f ms GUI work per s = %.1f%% "
        "(goal < 10%%)\n",
        monitorMs / kSeconds, share);
    mon.reset();
    w.reset();
    globals.close();
    std::filesystem::remove_all(dir);
    return 0;
}
