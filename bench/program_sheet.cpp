// The program sheet of the Easy prog, offscreen: from the wizard's Next (its record built from
// its fields and grids, then the hand-over) to a shown, generated "Program seat" window, on the
// largest sheet (two socket-match turns, reversal burning, torque off and yield: 17 rows).
// Prints the median over 101 runs and the ratio against a baseline measured in the same run:
// the generation alone (the grids filled without a window). Goal: under 100 ms.
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/Home.h"
#include "programs/TProgramSheet.h"
#include "programs/ui/ProgramSheetRegistration.h"
#include "programs/ui/TCAuto.h"
#include "programs/ui/TCAutoP.h"
#include "shell/TDBase.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TShippedFiles.h"
#include "tests/support/EasyProgInputs.h"

namespace {

using C = AutoCondition;
constexpr int kRuns = 101;

AutoCondition largest() {
    AutoCondition c = testsupport::stageKinds(3, 3, 2, 3);
    for (size_t off = C::S1Speed1; off < C::Size; off += 4)
        if (off != C::S2Kind && off != C::S3Kind && off != C::S4Kind && off != C::S2Judge &&
            off != C::S3Judge && off != C::S3Out1 && off != C::S3Inp && off != C::S3Out2)
            c.SetF32(off, float(off % 50) + 0.5f);
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("ostelin-bench-sheet-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    home::set(dir);
    TShippedFiles::InstallMissing();
    DBase = new TDBase();
    TMsge msge;
    Msge = &msge;
    TLanguage language;
    Language = &language;
    RegisterProgramSheet();
    auto* wizard = new TCAuto(nullptr);
    wizard->show();
    QApplication::processEvents();
    const AutoCondition rec = largest();

    std::vector<double> shown, alone;
    int rows = 0;
    for (int i = 0; i < kRuns; ++i) {
        auto t0 = bench::Clock::now();
        (void)wizard->BuildCondition();  // what Next builds before the hand-over
        TCAutoP* sheet = OpenProgramSheet(wizard, rec, "DT50");
        QApplication::processEvents();
        shown.push_back(bench::millisSince(t0));
        for (int r = 1; r <= 32; ++r) rows += sheet->Sheet.RowStage[r] != 0;
        delete TFormPosition::Frame(sheet);

        TProgramSheet s;
        t0 = bench::Clock::now();
        s.Build(rec);
        alone.push_back(bench::millisSince(t0));
    }
    std::printf("program sheet, largest case (%d rows)\n", rows / kRuns);
    std::printf(
        "Next to a shown generated sheet  median %7.2f ms  worst %7.2f ms  (goal < 100 ms)\n",
        bench::median(shown), bench::percentile(shown, 1.0));
    std::printf("generation alone                 median %7.3f ms  ratio window/alone %.1f\n",
                bench::median(alone), bench::median(shown) / std::max(1e-9, bench::median(alone)));

    delete wizard;
    TCAuto::ProgramSheetHook = nullptr;
    Language = nullptr;
    Msge = nullptr;
    delete DBase;
    DBase = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
