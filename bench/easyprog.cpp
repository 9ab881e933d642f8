// The Easy prog confirmation step without its window: from a filled input record to eight
// filled confirmation grids (stage rules, the shipped rule file read afresh for each stage,
// record to grids), as Next on the leave and free course pages does. Prints median times and
// the ratio against a baseline measured in the same run: the stage rules alone.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/Home.h"
#include "programs/AutoStageGrids.h"
#include "programs/AutoStageRules.h"
#include "programs/TAutoProg.h"
#include "tests/support/EasyProgInputs.h"

namespace {

namespace fs = std::filesystem;
using C = AutoCondition;
constexpr int kRuns = 201;

// Every free-course kind 3, with a true tightening and a sync torque.
AutoCondition freeInputs() {
    return testsupport::withFields(testsupport::freeCourse(3, 3, 3, 3),
                                   {{C::FreeTrueSngTrq, 20}, {C::FreeSyncTrq, 5}});
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path dir =
        fs::temp_directory_path() / ("ostelin_bench_easyprog_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    home::set(dir);
    const fs::path shipped =
        argc > 1 ? fs::path(argv[1]) : fs::path(OSTELIN_SOURCE_DIR) / "shell/data/Autoprog.zin";
    fs::copy_file(shipped, dir / "Autoprog.zin", fs::copy_options::overwrite_existing);

    TAutoProg rules;
    const ProgramFormats formats;
    const std::array<std::string, 4> captions = {"Minus / Plus", "Reversal burning", "Stole",
                                                 "Yield"};
    volatile float sink = 0;
    for (int course = 0; course <= 1; ++course) {
        const AutoCondition inputs = course ? freeInputs() : testsupport::leaveCourse();
        std::vector<double> rulesOnly, full;
        for (int i = 0; i < kRuns; ++i) {
            auto t0 = bench::Clock::now();
            AutoCondition rec = inputs;
            GenerateStageParameters(rec, course);
            rulesOnly.push_back(bench::microsSince(t0));
            sink = sink + rec.F32(C::S4TarTrq);

            t0 = bench::Clock::now();
            AutoCondition rec2 = inputs;
            GenerateStageParameters(rec2, course);
            AutoStageGrids grids;
            SetUpStageGrids(grids, rec2, captions, rules, formats);
            full.push_back(bench::microsSince(t0));
            sink = sink + float(grids.Stages[3].P.Cell(1, 0).size());
        }
        const double r = bench::median(rulesOnly), f = bench::median(full);
        std::printf(
            "%s course: rules alone %.1f us, rules + rule file + eight grids %.1f us "
            "(%.3f ms; goal under 50 ms), ratio %.0fx\n",
            course ? "free" : "leave", r, f, f / 1000.0, r > 0 ? f / r : 0.0);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
