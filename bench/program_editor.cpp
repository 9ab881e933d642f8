// Opening a program file in the editor: read the file, fill the editor, build the program
// image and run the checks before a transmission, as Open followed by Transmit does. Prints the
// median over 1000 different files and the ratio against a baseline measured in the same run:
// reading the same files' lines alone. Then the same through the program window (offscreen):
// open the file into the window, build the image, check, and paint the window once. Goal: under
// 5 ms a program, so Open feels instant.
#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchEvents.h"
#include "bench/BenchSupport.h"
#include "platform/Home.h"
#include "programs/TProgramEditor.h"
#include "programs/ui/TCProg.h"
#include "shell/TDBase.h"
#include "shell/TFiles.h"

namespace {

namespace fs = std::filesystem;
constexpr int kFiles = 1000;

// A program of n used steps (1 to 32) with values in every column.
TProgramEditor sample(int n, int seed) {
    TProgramEditor e;
    e.Tty = "DT" + std::to_string(seed % 50);
    e.Spindle = 1 + seed % 32;
    e.Program = 1 + seed % 31;
    e.Sg1.SetRow(1, {"", "33.00", "720.0", "2.00", "10.00", "1.50", "1.20", "31.00"});
    e.Sg1.SetRow(2, {"", "32.00", "800.0", "2.50", "12.00", "1.80", "1.40", "33.00"});
    e.Sg1.SetRow(3, {"", "28.00", "600.0", "1.50", "8.00", "1.20", "1.00", "29.00"});
    e.Sg2.SetRow(1, {"31.00", "90.0", "1.00", "", "", "", "10.00", "45.0", "0.50"});
    e.Sg2.SetRow(2, {"29.00", "80.0", "0.50", "", "", "", "8.00", "40.0", "0.25"});
    for (int r = 1; r <= n; ++r) {
        const bool last = r == n;
        e.Sg5.SetRow(r, {"",
                         last ? "4" : "0",
                         std::to_string(100 + r * 10 + seed % 7),
                         "1",
                         "40.00",
                         "03",
                         std::to_string(r) + ".50",
                         last ? "HEN00" : "HCN00",
                         "90.0",
                         "NNA00",
                         "2.00",
                         "NNS00",
                         "01",
                         "NNI00",
                         "50.00",
                         "NNE00",
                         "1.50",
                         "NNV00",
                         "0.25",
                         "NNR00"});
    }
    e.Thr = "12.50";
    return e;
}

}  // namespace

int main(int argc, char** argv) {
    bench::OffscreenApp app(argc, argv);
    const std::filesystem::path dir = bench::freshHome("ostelin-bench-programs-");
    auto store = std::make_unique<TDBase>();  // large: not on the stack
    const TDBase& db = *store;
    DBase = store.get();
    std::vector<fs::path> files;
    for (int i = 0; i < kFiles; ++i) {
        files.push_back(dir / ("p" + std::to_string(i) + ".zpg"));
        if (!sample(1 + i % 32, i).WriteProgramFile(files.back())) {
            std::printf("cannot write %s\n", files.back().c_str());
            return 1;
        }
    }
    std::vector<double> base, full;
    int checksPassed = 0;
    for (const fs::path& f : files) {
        auto t0 = bench::Clock::now();
        std::vector<std::string> lines;
        TFiles::ReadTextLines(f, lines);
        base.push_back(bench::millisSince(t0));
    }
    for (const fs::path& f : files) {
        auto t0 = bench::Clock::now();
        TProgramEditor e;
        e.Formats = ProgramFormats::From(db);
        e.ReadProgramFile(f, db);
        e.MaxTorque = 50;
        e.MaxSpeed = 1200;
        ProgramImage image;
        e.ExchangeValues(image, 1);
        checksPassed += e.CheckProgram().Result < 2 ? 1 : 0;
        full.push_back(bench::millisSince(t0));
    }
    std::vector<double> window;
    {
        TCProg w(nullptr);
        w.resize(726, 476);
        w.show();
        QApplication::processEvents();
        for (const fs::path& f : files) {
            auto t0 = bench::Clock::now();
            w.ReadProgramFile(QString::fromStdString(f.string()));
            w.Editor.MaxTorque = 50;
            w.Editor.MaxSpeed = 1200;
            ProgramImage image;
            w.Editor.ExchangeValues(image, 1);
            w.Editor.CheckProgram();
            w.grab();
            window.push_back(bench::millisSince(t0));
        }
    }
    DBase = nullptr;
    const double b = bench::median(base), m = bench::median(full);
    std::printf("program editor: %d program files of 1 to 32 steps (median)\n", kFiles);
    std::printf("  baseline reading the file's lines               %8.3f ms\n", b);
    std::printf("  open, fill, build the image, check              %8.3f ms  (%5.1f x baseline)\n",
                m, b > 0 ? m / b : 0.0);
    std::printf("  99th percentile                                 %8.3f ms\n",
                bench::percentile(full, 0.99));
    const double mw = bench::median(window);
    std::printf("  the same in the program window, painted once    %8.3f ms  (%5.1f x baseline)\n",
                mw, b > 0 ? mw / b : 0.0);
    std::printf("  checks passed %d of %d; goal under 5 ms a program: %s\n", checksPassed, kFiles,
                mw < 5 ? "met" : "NOT met");
    fs::remove_all(dir);
    return 0;
}
