// Memory of the program over a long run: the program itself (a child process, offscreen)
// collects from 32 simulated units making a result with a four-channel wave every second each
// (32 results/s), storing into the database and the numerical CSV file. Prints its resident
// memory every minute and the growth after the first ten minutes.
//
//   bench_soak [--minutes N]   (default 60; OSTELIN_PROGRAM=path runs another build)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "bench/BenchSupport.h"
#include "link/SpindleReceiveSetting.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "results/TDBModule.h"
#include "shell/TDBase.h"
#include "sim/SimResults.h"
#include "sim/UnitSimulator.h"

namespace {

long residentKb(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    int minutes = 60;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--minutes") == 0) minutes = std::max(1, std::atoi(argv[i + 1]));
    constexpr int kUnits = 32;
    bench::LinkHome h = bench::makeLinkHome("ostelin-soak", 60, 42000, kUnits);
    {
        IniFile(home::file("Ostelin.zin")).writeString("CSV save", "Numerical", "1");
        bench::makeDataFolder(h);
        IniFile(home::file("Forms.zin")).writeBool("StartDisplay", "Collect", true);
        auto db = std::make_unique<TDBase>();
        for (int u = 1; u <= 32; ++u) {
            db->SetReceiveValue(u, SpindleReceiveSetting::Enabled, 1);
            db->SetReceiveValue(u, SpindleReceiveSetting::Numerical, 1);
            db->SetReceiveValue(u, SpindleReceiveSetting::NumericalJudge, 0);
            db->SetReceiveValue(u, SpindleReceiveSetting::Wave, 2);
            db->SetReceiveValue(u, SpindleReceiveSetting::WaveJudge, 0);
        }
        db->ReceiveSettings(1);
    }
    const std::unique_ptr<UnitSimulator> units = bench::startUnitsOnFreePorts(h, kUnits);
    if (!units) {
        bench::removeLinkHome(h);
        return 1;
    }
    UnitSimulator& sim = *units;
    SimResults results(sim);
    SimResultConfig cfg;
    cfg.layout = 1;
    cfg.waves = true;
    cfg.ratePerSecond = 1;
    cfg.logLimit = 16;
    for (int u = 1; u <= kUnits; ++u) {
        cfg.seed = uint32_t(u);
        results.attach(u, cfg);
    }
    sim.start();

    pid_t pid = fork();
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // OSTELIN_PROGRAM in the environment runs another build of the program.
        const char* program = std::getenv("OSTELIN_PROGRAM");
        if (!program || !*program) program = OSTELIN_PROGRAM;
        execl(program, "Ostelin", "--home", h.dir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::printf(
        "soak: the program collecting 32 units x 1 result/s with 4-channel waves, "
        "%d minutes\n",
        minutes);
    std::printf("%8s %12s %12s %10s\n", "minute", "RSS (KB)", "produced", "unread");
    long rssAt10 = -1, rssLast = -1;
    auto t0 = std::chrono::steady_clock::now();
    for (int m = 0; m <= minutes; ++m) {
        std::this_thread::sleep_until(t0 + std::chrono::minutes(m));
        size_t produced = 0;
        int unread = 0;
        for (int u = 1; u <= kUnits; ++u) {
            produced += results.produced(u);
            unread += results.unread(u);
        }
        rssLast = residentKb(pid);
        if (m == std::min(10, minutes)) rssAt10 = rssLast;
        std::printf("%8d %12ld %12zu %10d\n", m, rssLast, produced, unread);
        std::fflush(stdout);
    }
    kill(pid, SIGTERM);
    int status = 0;
    // The program ends within a minute or is killed: the soak never hangs on it.
    bool ended = false;
    for (int i = 0; i < 600 && !ended; ++i) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!ended) {
        std::printf("the program did not end within 60 s of SIGTERM; killed\n");
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    sim.stop();
    int rows = 0;
    TDBModule db;
    for (const auto& e : std::filesystem::directory_iterator(h.dir / "Data"))
        if (e.path().extension() == ".mdb")
            rows += std::max(0, db.CountRows(e.path().string(), {}));
    std::printf("growth after minute %d: %ld KB (goal: under 5120 KB); rows stored %d; exit %s\n",
                std::min(10, minutes), rssLast - rssAt10, rows,
                WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "clean" : "not clean");
    bench::removeLinkHome(h);
    return 0;
}
