// The voltage wave window's drawing: one redraw of a 4000-sample wave on its 602 x 320 image
// (scale, grid, capacitor points, crosshair, wave and the labels), against clearing the image
// alone (black fill and grid) measured in the same run. Goal: a redraw under 10 ms. Then the
// printout of the same wave into a PDF file, against a printout of the same text lines without
// the chart. Goal: under 1 s.
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "BenchEvents.h"
#include "BenchSupport.h"
#include "platform/Home.h"
#include "shell/FPRNT.h"
#include "shell/ui/TPrint.h"
#include "waves/VoltageWaveFile.h"
#include "waves/ui/TCWaveV.h"

int main(int argc, char** argv) {
    bench::OffscreenApp app(argc, argv);
    const std::filesystem::path dir = bench::freshHome("ostelin-bench-voltage-");

    // A full recording: 4000 samples 1 ms apart, flat, then a discharge with some ripple.
    VoltageWaveRecord record;
    record.header[0] = 1;
    record.header[1] = 4000;
    for (int i = 0; i < 4000; ++i)
        record.points[i] = float((i < 500 ? 280.0 : 280.0 * std::exp(-(i - 499) / 600.0)) +
                                 2.0 * std::sin(i * 0.3));
    const auto file = dir / "full.zvd";
    VoltageWaveFile::Write(file, record);

    constexpr int kRounds = 300;
    constexpr int kPrints = 5;
    std::vector<double> redraw, clear, print, lines;
    {
        TCWaveV window(nullptr);
        window.show();
        QApplication::processEvents();
        if (!window.OpenFile(QString::fromStdString(file.string()))) {
            std::fprintf(stderr, "the wave file could not be opened\n");
            return 1;
        }
        for (int i = 0; i < kRounds; ++i) {
            auto t0 = bench::Clock::now();
            window.ClearDisplay();
            clear.push_back(bench::millisSince(t0));
            t0 = bench::Clock::now();
            window.Redraw();
            redraw.push_back(bench::millisSince(t0));
        }
        // Printing into a PDF file.
        const QString pdf = QString::fromStdString((dir / "wave.pdf").string());
        TPrint::Hook = [pdf](const QString&) { return pdf; };
        for (int i = 0; i < kPrints; ++i) {
            auto t0 = bench::Clock::now();
            window.PrintWave();
            print.push_back(bench::millisSince(t0));
            t0 = bench::Clock::now();
            {
                TPrint p;
                if (p.BeginDocument("Voltage wave", 0)) {
                    p.PrintTitle("Voltage wave", 14, FPRNT::Bold, true);
                    p.SkipLines(1);
                    p.PrintLine("The printing date : 2026/01/01");
                    p.SkipLines(40);
                    p.SetColumns(10);
                    p.PrintColumn(0, "SP No.:", 0);
                    p.PrintColumn(2, "01", 0);
                    p.EndDocument();
                }
            }
            lines.push_back(bench::millisSince(t0));
        }
        TPrint::Hook = nullptr;
        window.hide();
    }
    const double r = bench::median(redraw), c = bench::median(clear);
    std::printf("voltage wave redraw, 4000 samples, %d rounds\n", kRounds);
    std::printf("  redraw median %.3f ms (goal < 10 ms), max %.3f ms\n", r,
                *std::max_element(redraw.begin(), redraw.end()));
    std::printf("  baseline: clear only median %.3f ms; redraw / clear = %.2f\n", c,
                c > 0 ? r / c : 0.0);
    const double pr = bench::median(print), pl = bench::median(lines);
    std::printf("voltage wave printout to PDF, %d rounds\n", kPrints);
    std::printf("  print median %.1f ms (goal < 1000 ms)\n", pr);
    std::printf("  baseline: the text lines alone median %.1f ms; print / lines = %.2f\n", pl,
                pl > 0 ? pr / pl : 0.0);
    std::filesystem::remove_all(dir);
    return 0;
}
