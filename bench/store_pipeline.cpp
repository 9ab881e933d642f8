// The program's own storing pipeline end to end: 32 simulated units (in a child process) make
// results with four-channel waves; the four receive threads collect them through the result
// journal into the queue, and the result pump (for at most 150 ms a tick, every 400 ms, after
// 20 ms while results are still waiting, or 10 ms after a result arrives, as the main window's
// timer runs it) stores them into the day's database and the numerical CSV file in a folder on
// disk. Prints results stored per second, CPU per result and the backlog (queue and results taken
// but not yet stored), at 2 results/s per unit also with the timer alone as the baseline; then the
// database insert alone, result by result (the old way: a connection per result) against one
// transaction per batch, on disk and on tmpfs.
#include <fcntl.h>
#include <locale.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "bench/CollectRig.h"
#include "link/TDataManager.h"
#include "platform/DateTime.h"
#include "platform/Home.h"
#include "results/TDBModule.h"
#include "results/TResultStore.h"
#include "shell/TDBase.h"
#include "shell/TJournal.h"
#include "sim/SimResults.h"

namespace {

using Clock = std::chrono::steady_clock;

// As the main window's TMain::ArrivalDelayMs (the benchmark does not link the windows).
constexpr int kArrivalDelayMs = 10;

struct Scenario : bench::CollectScenario {
    bool waveCsv;                          // wave and sample CSV files too
    int arrivalDelayMs = kArrivalDelayMs;  // -1: ticks by the timer alone (before arrivals woke it)
    // false: each receive thread waits for its record's journal commit (the former way, the
    // baseline); true: the record goes to the group commit and the thread polls on.
    bool deferred = true;
};

void runScenario(const Scenario& s, int round) {
    // The program's side, in a home folder of its own on disk.
    bench::CollectRig rig(s, round, "/var/tmp", "ostelin-pipeline-",
                          50000 /* apart from the soak's ports */, 1);
    if (!rig.Ok()) return;
    const auto home = rig.Home();
    std::snprintf(DBase->FolderSetting.DataSave, sizeof DBase->FolderSetting.DataSave, "%s",
                  (home / "Data/").c_str());
    DBase->CsvSetting.Numerical = 1;
    if (s.waveCsv) {
        DBase->CsvSetting.Wave = 1;
        DBase->CsvSetting.SampleCSV_Use = 1;
        std::snprintf(DBase->CsvSetting.SampleCSV_FileName,
                      sizeof DBase->CsvSetting.SampleCSV_FileName, "%s",
                      (home / "Data/sample.csv").c_str());
    }
    TJournal journal;
    journal.Open(home / TJournal::FileName);
    DataManager->SetJournal(&journal);
    DataManager->SetDeferredJournal(s.deferred);
    TDBModule db;
    TResultStore store(db, *DBase, &journal);
    rig.StartCollecting();

    long long stored = 0;
    size_t backlogMax = 0, leftMax = 0;
    const double cpu0 = bench::cpuSeconds();
    const auto t0 = Clock::now();
    if (!rig.Go()) return;
    bench::UnitTotals totals;
    auto lastStored = Clock::now();
    // The main window's timer: an arrival brings a tick that would come later forward to 10 ms
    // after it; one wake at a time is posted.
    int wake[2];
    if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) return;
    std::atomic<bool> wakePending{false};
    if (s.arrivalDelayMs >= 0)
        DataManager->SetArrivalHook([&] {
            const char byte = 1;
            if (!wakePending.exchange(true) && ::write(wake[1], &byte, 1) != 1) wakePending = false;
        });
    for (bool done = false; !done;) {
        backlogMax = std::max(backlogMax, size_t(DataManager->PendingCount()) + store.Held());
        const int n = store.Pump(DataManager, 150);
        if (n > 0) lastStored = Clock::now();
        stored += n;
        const size_t left = size_t(DataManager->PendingCount()) + store.Held();
        leftMax = std::max(leftMax, left);
        auto tick = Clock::now() + std::chrono::milliseconds(left > 0 ? 20 : 400);
        for (;;) {
            const long micros = std::max<long>(
                0, long(std::chrono::duration_cast<std::chrono::microseconds>(tick - Clock::now())
                            .count()));
            const auto event = rig.WaitEvent(micros, wake[0], totals);
            if (event == bench::CollectRig::Event::Report) done = true;
            if (event != bench::CollectRig::Event::Wake) break;
            wakePending = false;
            tick = std::min(tick, Clock::now() + std::chrono::milliseconds(s.arrivalDelayMs));
        }
    }
    rig.StopThreads();
    // What was handed to the journal lands in the queue first.
    journal.WaitIdle();
    DataManager->SetArrivalHook(nullptr);
    close(wake[0]);
    close(wake[1]);
    // What is still queued goes too (as at exit).
    while (DataManager->PendingCount() > 0 || store.Held() > 0) {
        const int n = store.Pump(DataManager, 1000);
        if (n == 0) break;
        stored += n;
        lastStored = Clock::now();
    }
    const double cpu = bench::cpuSeconds() - cpu0;
    const double wall =
        std::chrono::duration<double>(s.drain ? lastStored - t0 : Clock::now() - t0).count();
    DataManager->SetJournal(nullptr);

    std::printf("%s%s%s\n    produced %lld, stored %lld (stored/produced %.2f), not made for a "
                "full ring %lld\n",
                s.name, s.arrivalDelayMs < 0 ? " (timer alone, no wake on arrival)" : "",
                s.deferred ? "" : " [baseline: a journal commit awaited per result]",
                totals.produced, stored,
                totals.produced > 0 ? double(stored) / double(totals.produced) : 0.0,
                totals.overruns);
    std::printf(
        "    %.1f results/s stored over %.2f s; CPU %.1f%% of one core, %.0f us per result\n"
        "    backlog (collected, not yet stored): largest before a tick %zu, after %zu\n",
        wall > 0 ? stored / wall : 0.0, wall, wall > 0 ? 100.0 * cpu / wall : 0.0,
        stored > 0 ? 1e6 * cpu / double(stored) : 0.0, backlogMax, leftMax);
}

// A result with n samples on every channel.
std::unique_ptr<ZEVWAVE> sampleResult(int unit, int index, int n) {
    auto w = std::make_unique<ZEVWAVE>();
    w->Nume.SpNo = int16_t(unit);
    w->Nume.PrNo = 1;
    w->Nume.EStep = 1;
    w->Nume.Indx = index;
    w->Nume.TJud = 1;
    w->Nume.Dttm = datetime::now();
    w->Nume.WaveCnt = int16_t(n);
    w->HeaderWords[ZEVWAVE::IntervalWord] = 1;
    w->HeaderWords[ZEVWAVE::SampleCountWord] = int16_t(n);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c) w->Ch[c][i] = float(i * 0.01 * (c + 1));
    return w;
}

void insertFigures(const std::filesystem::path& folder, const char* where) {
    constexpr int kCount = 600;
    std::vector<std::unique_ptr<ZEVWAVE>> results;
    for (int i = 0; i < kCount; ++i) results.push_back(sampleResult(1 + i % 32, i, 1000));
    std::filesystem::create_directories(folder);
    TDBModule db;
    const std::string one = (folder / "one-by-one-GX.mdb").string();
    auto t0 = Clock::now();
    for (auto& r : results) db.InsertResult(one, *r);
    const double single = std::chrono::duration<double>(Clock::now() - t0).count();
    const std::string batch = (folder / "batches-GX.mdb").string();
    t0 = Clock::now();
    for (int i = 0; i < kCount; i += int(TResultStore::BatchSize)) {
        std::vector<const ZEVWAVE*> b;
        for (int k = i; k < std::min(kCount, i + int(TResultStore::BatchSize)); ++k)
            b.push_back(results[size_t(k)].get());
        std::vector<int> rows;
        int code = 0;
        db.InsertResults(batch, b, rows, code);
    }
    const double batched = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf(
        "InsertResult on %s, %d results with 1000-sample waves: one by one %.0f/s, "
        "batches of %zu %.0f/s (x%.1f)\n",
        where, kCount, kCount / single, TResultStore::BatchSize, kCount / batched,
        single / batched);
    std::filesystem::remove_all(folder);
}

// The pump alone: results already in the journal (as after collection) stored at full speed.
void pumpFigures(const std::filesystem::path& homeDir, bool waveCsv) {
    constexpr int kCount = 2000;
    std::filesystem::remove_all(homeDir);
    std::filesystem::create_directories(homeDir / "Data");
    home::set(homeDir);
    auto owned = std::make_unique<TDBase>();  // large: its latest-wave table
    TDBase& base = *owned;
    std::snprintf(base.FolderSetting.DataSave, sizeof base.FolderSetting.DataSave, "%s",
                  (homeDir / "Data/").c_str());
    base.CsvSetting.Numerical = 1;
    if (waveCsv) {
        base.CsvSetting.Wave = 1;
        base.CsvSetting.SampleCSV_Use = 1;
        std::snprintf(base.CsvSetting.SampleCSV_FileName, sizeof base.CsvSetting.SampleCSV_FileName,
                      "%s", (homeDir / "Data/sample.csv").c_str());
    }
    TJournal journal;
    journal.Open(homeDir / TJournal::FileName);
    auto t0 = Clock::now();
    for (int i = 0; i < kCount; ++i) {
        uint64_t id = 0;
        journal.Append(*sampleResult(1 + i % 32, i, 1000), datetime::now(), id);
    }
    const double append = std::chrono::duration<double>(Clock::now() - t0).count();
    TDBModule db;
    TResultStore store(db, base, &journal);
    store.Replay();
    const double cpu0 = bench::cpuSeconds();
    t0 = Clock::now();
    int stored = 0;
    while (store.Held() > 0) {
        const int n = store.Pump(nullptr, 150);
        if (n == 0) break;
        stored += n;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf(
        "pump alone, %d results with 1000-sample waves, database + numerical CSV%s: "
        "%.0f/s stored, %.0f us CPU per result (journal appends one thread: %.0f/s)\n",
        kCount, waveCsv ? " + wave and sample CSV" : "", stored / wall,
        1e6 * (bench::cpuSeconds() - cpu0) / std::max(1, stored), kCount / append);
    std::filesystem::remove_all(homeDir);
}

// The wave CSV's sample lines of a 1000-sample wave as built now (formats parsed once, the C
// locale set once per wave, fixed forms through std::to_chars) against the former way as the
// baseline: every value through snprintf with its own two locale switches and string.
std::string formerValue(const char* format, double v) {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const locale_t previous = uselocale(c);
    char buf[512];
    std::snprintf(buf, sizeof buf, format, v);
    uselocale(previous);
    return buf;
}

void waveCsvFigures() {
    constexpr int kWaves = 200;
    auto owned = std::make_unique<TDBase>();
    const TDBase& base = *owned;
    const auto wave = sampleResult(1, 1, 1000);
    size_t bytes = 0;
    double cpu0 = bench::cpuSeconds();
    for (int k = 0; k < kWaves; ++k) bytes += base.WaveCsvSampleLines(*wave).size();
    const double now = (bench::cpuSeconds() - cpu0) / kWaves;
    cpu0 = bench::cpuSeconds();
    for (int k = 0; k < kWaves; ++k) {
        std::string text = "Time,Torque,Angle,,\r\n";
        for (int i = 0; i < wave->sampleCount(); ++i)
            text += std::to_string(i) + "," + formerValue("%1.2f", wave->Ch[0][i]) + "," +
                    formerValue("%1.1f", wave->Ch[1][i]) + "," +
                    formerValue("%1.3f", wave->Ch[2][i]) + "," +
                    formerValue("%1.3f", wave->Ch[3][i]) + "\r\n";
        bytes += text.size();
    }
    const double before = (bench::cpuSeconds() - cpu0) / kWaves;
    std::printf(
        "wave CSV sample lines of a 1000-sample wave: %.0f us CPU; value by value through "
        "snprintf, the former way (baseline): %.0f us (x%.1f)\n",
        1e6 * now, 1e6 * before, now > 0 ? before / now : 0.0);
    if (bytes == 0) std::printf("(no text)\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--csv") == 0) {
        waveCsvFigures();
        return 0;
    }
    signal(SIGPIPE, SIG_IGN);
    if (argc > 1 && std::strcmp(argv[1], "--journal") == 0) {
        // The journal's group commit against a commit awaited per result, flat out and at
        // 32 x 1/s, each with its baseline in the same run.
        Scenario flat{{"32 units as fast as they can, 4-channel waves of 1000; database + "
                       "numerical CSV",
                       100000, 2, 1000, 8, false},
                      false};
        Scenario slow{{"32 units at 1 per second, 4-channel waves of 1000; database + numerical "
                       "CSV",
                       1, 2, 1000, 20, true},
                      false};
        int round = 0;
        for (Scenario s : {flat, slow}) {
            s.deferred = false;
            runScenario(s, round++);
            s.deferred = true;
            runScenario(s, round++);
        }
        return 0;
    }
    const Scenario scenarios[] = {
        {{"32 units as fast as they can, 4-channel waves of 1000; database + numerical CSV", 100000,
          2, 1000, 8, false},
         false},
        {{"32 units as fast as they can, 4-channel waves of 1000; + wave and sample CSV", 100000, 2,
          1000, 8, false},
         true},
        {{"32 units at 2 per second, 4-channel waves of 1000; database + numerical CSV", 2, 2, 1000,
          15, true},
         false},
        {{"32 units at 2 per second, 4-channel waves of 1000; database + numerical CSV", 2, 2, 1000,
          15, true},
         false,
         -1},
    };
    int round = 0;
    for (const Scenario& s : scenarios) runScenario(s, round++);
    const int pid = int(getpid());
    pumpFigures("/var/tmp/ostelin-pump-" + std::to_string(pid), false);
    pumpFigures("/var/tmp/ostelin-pump-" + std::to_string(pid), true);
    insertFigures("/var/tmp/ostelin-insert-" + std::to_string(pid), "disk (/var/tmp)");
    insertFigures("/dev/shm/ostelin-insert-" + std::to_string(pid), "tmpfs (/dev/shm)");
    waveCsvFigures();
    return 0;
}
