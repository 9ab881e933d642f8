// The work monitor under load: 32 markers on a stretched 1000 x 500 picture, 32 units each
// delivering one result a second (results offered in the order of the result pump's 400 ms
// ticks). Prints the GUI-thread time of one result (TCWork::ShowResult and the repaint it
// causes; median and p99), against a baseline measured in the same run: the same result offered
// to a marker-less layout (nothing to repaint), and the monitor's share of one core.
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/BenchEvents.h"
#include "bench/BenchSupport.h"
#include "maintenance/WorkLayout.h"
#include "maintenance/ui/TCWork.h"
#include "platform/DateTime.h"
#include "platform/Home.h"
#include "shell/TDBase.h"

namespace {
WorkLayout layoutOf(const std::string& picture, int markers) {
    WorkLayout l;
    l.SetPicture(picture);
    l.Stretch = 1;
    for (int i = 0; i < markers; ++i) {
        WorkLayoutMarker& m = l.Markers[size_t(i)];
        m.Spindle = i + 1;
        m.Left = 20 + 80 * (i % 8);
        m.Top = 20 + 80 * (i / 8);
        m.Used = 1;
    }
    return l;
}

// Offers `count` results (units round robin, judgements OK/NG/alarm in turn) and returns the
// time of each, repaint included.
std::vector<double> offer(TCWork& w, int count) {
    std::vector<double> t;
    ZEVNUME r{};
    r.PrNo = 1;
    r.Dttm = datetime::now();
    const int16_t judgements[3] = {1, 2, 128};
    for (int i = 0; i < count; ++i) {
        r.SpNo = int16_t(i % 32 + 1);
        r.TJud = judgements[(i / 32) % 3];
        r.Indx = i;
        const auto t0 = bench::Clock::now();
        w.ShowResult(r);
        QApplication::processEvents();  // the marker's repaint
        t.push_back(bench::millisSince(t0));
    }
    return t;
}
}  // namespace

int main(int argc, char** argv) {
    bench::OffscreenApp app(argc, argv);
    const std::filesystem::path dir = bench::freshHome("ostelin-bench-marker-");
    auto db = std::make_unique<TDBase>();
    DBase = db.get();
    const std::string picture = (dir / "big.bmp").string();
    QImage img(1000, 500, QImage::Format_RGB32);
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 1000; ++x) img.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    img.save(QString::fromStdString(picture), "BMP");

    auto w = std::make_unique<TCWork>(nullptr);
    w->show();
    QApplication::processEvents();

    constexpr int kSeconds = 30;  // 32 results a second
    w->ApplyLayout(layoutOf(picture, 0));
    QApplication::processEvents();
    const std::vector<double> base = offer(*w, 32 * kSeconds);
    w->ApplyLayout(layoutOf(picture, 32));
    QApplication::processEvents();
    const std::vector<double> full = offer(*w, 32 * kSeconds);

    double sum = 0;
    for (double v : full) sum += v;
    const double share = sum / (kSeconds * 1000.0) * 100.0;
    std::printf("work monitor (32 markers, stretched 1000 x 500 picture, 32 results/s)\n");
    std::printf("  per result, repaint included   : median %6.3f ms, p99 %6.3f ms (goal < 0.5)\n",
                bench::median(full), bench::percentile(full, 0.99));
    std::printf("  baseline, layout without marker: median %6.3f ms, p99 %6.3f ms\n",
                bench::median(base), bench::percentile(base, 0.99));
    std::printf("  ratio to the baseline (median) : %6.1f\n",
                bench::median(base) > 0 ? bench::median(full) / bench::median(base) : 0.0);
    std::printf("  share of one core at 32 res/s  : %6.3f%% (goal < 1%%)\n", share);
    w.reset();
    DBase = nullptr;
    db.reset();
    std::filesystem::remove_all(dir);
    return 0;
}
