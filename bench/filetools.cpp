// The file tools: conversion of an older data pair, joining of day files and the file
// manager's listing. Each figure is printed beside a baseline measured in the same run:
//   conversion and join: the same stores made one by one (a connection per store), as the
//     per-row operations of the result database do;
//   listing: the bare directory walk of the same folder without sizes, dates or memos.
// Goals: conversion 2,000 records/s and 200 waves/s; join 1,000 rows/s; listing of 3,650 files
// with 3,650 memo lines under 0.3 s.
#include <QApplication>
#include <QComboBox>
#include <QTreeWidget>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/Home.h"
#include "results/TDBModule.h"
#include "results/TDataConversion.h"
#include "results/TFileMemoTable.h"
#include "results/TJoinFiles.h"
#include "results/ui/TCFMana.h"
#include "shell/TDBase.h"
#include "sim/OldDataFiles.h"

namespace fs = std::filesystem;
using bench::Clock;

namespace {

// The counts are tied together: kWaves divides kRecords exactly, so each wave can be built from
// its own record, and kDays times kRowsPerDay puts 90,000 rows through the join.
constexpr int kRecords = 10000;
constexpr int kWaves = 2000;
constexpr int kDays = 30;
constexpr int kRowsPerDay = 3000;
constexpr int kListed = 3650;

// Points the global settings at a data folder, with the trailing slash added here. DBase must
// already exist. Zeroing the whole buffer and copying at most its size less one keeps the text
// terminated even when a long path is cut.
void setDataFolder(const fs::path& data) {
    const std::string text = data.string() + "/";
    std::memset(DBase->FolderSetting.DataSave, 0, sizeof DBase->FolderSetting.DataSave);
    std::strncpy(DBase->FolderSetting.DataSave, text.c_str(),
                 sizeof DBase->FolderSetting.DataSave - 1);
    DBase->FileDateFormat = "yyyy-mm-dd";
    DBase->FileKindText(0, 0);
}

// Builds row k of a day file. WaveCnt is set just on the wave rows, and join() uses it to choose
// between the wave store and the numerical store.
std::unique_ptr<ZEVWAVE> dayRow(int day, int k) {
    auto w = std::make_unique<ZEVWAVE>();
    w->Nume.SpNo = int16_t(1 + k % 32);
    w->Nume.PrNo = 1;
    w->Nume.Indx = k;
    w->Nume.TJud = 1;
    // The whole part is the day and the fraction counts k as seconds: day 2, k 2160 gives
    // 42502.025. With 3,000 rows a file covers 50 minutes, so no row runs into the next day.
    w->Nume.Dttm = 42500.0 + day + k / 86400.0;
    // Every tenth row carries 600 samples, which makes 300 waves in a file of 3,000 rows.
    if (k % 10 == 0) {
        const int n = 600;
        w->HeaderWords[ZEVWAVE::IntervalWord] = 2;
        w->HeaderWords[ZEVWAVE::SampleCountWord] = int16_t(n);
        w->Nume.WaveCnt = int16_t(n);
        for (int i = 0; i < n; ++i) {
            w->Ch[0][i] = float(i * 0.05);
            w->Ch[1][i] = float(i * 0.3);
        }
    }
    return w;
}

// Times one Convert call in two phases, split by its progress callback, then stores part of the
// same old data one by one into a second database for comparison.
void conversion(const fs::path& dir, TDBModule& db) {
    std::vector<std::vector<uint8_t>> nume;
    nume.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i)
        nume.push_back(OldDataFiles::NumericalRecord(1 + i % 32, 1, i, 42500.0 + i / 86400.0, i));
    std::vector<OldDataFiles::Wave> waves(kWaves);
    for (int i = 0; i < kWaves; ++i) {
        // Waves take every fifth record (10,000 / 2,000), so the last one, 1999, uses record 9995
        // and stays inside nume.
        waves[size_t(i)].Numerical = nume[size_t(i * (kRecords / kWaves))];
        waves[size_t(i)].Samples = 1000;
    }
    OldDataFiles::Write(dir / "OLD", nume, waves);

    int numericalDone = -1;
    Clock::time_point waveStart{};
    int steps = 0;
    const auto t0 = Clock::now();
    auto r = TDataConversion::Convert(
        *DBase, db, dir / "OLD.znd", (dir / "OLD-GXV1.mdb").string(),
        [&] {
            // The split holds as long as the callback runs once per numerical record before the
            // first wave: call 10,000 then ends the numerical phase and starts the wave clock.
            if (++steps == kRecords) {
                numericalDone = steps;
                waveStart = Clock::now();
            }
        },
        nullptr);
    const double total = bench::millisSince(t0) / 1000.0;
    const double numericalSeconds = std::chrono::duration<double>(waveStart - t0).count();
    const double waveSeconds = total - numericalSeconds;
    std::printf("conversion: %d records in %.2f s = %.0f records/s (goal 2000)\n", r.Numerical,
                numericalSeconds, r.Numerical / numericalSeconds);
    std::printf("conversion: %d waves of 1000 samples in %.2f s = %.0f waves/s (goal 200)\n",
                r.Waves, waveSeconds, r.Waves / waveSeconds);
    // Scales both measured rates to a year. At exactly the goal rates this is 500 s + 1,000 s, or
    // 25 minutes.
    std::printf("conversion: a line's year (1,000,000 records, 200,000 waves) in about %.1f min\n",
                (1e6 / (r.Numerical / numericalSeconds) + 2e5 / (r.Waves / waveSeconds)) / 60.0);

    // Baseline: one connection per store, 1,000 records and 200 waves.
    const std::string one = (dir / "ONE.mdb").string();
    ZEVNUME rec;
    // The cursor is opened before the clock starts and closed after the figure is taken, so the
    // baseline holds just the reads and the stores.
    DBase->ReadOldNumerical(dir / "OLD.znd", TFiles::CursorOpen, rec);
    auto b0 = Clock::now();
    for (int i = 0; i < 1000 && DBase->ReadOldNumerical(dir / "OLD.znd", TFiles::CursorNext, rec);
         ++i)
        db.InsertNumerical(one, rec);
    // The first division turns milliseconds into seconds, the second gives the time of one record.
    const double perRecord = bench::millisSince(b0) / 1000.0 / 1000.0;
    DBase->ReadOldNumerical(dir / "OLD.znd", TFiles::CursorClose, rec);
    auto wave = std::make_unique<ZEVWAVE>();
    b0 = Clock::now();
    for (int i = 0; i < 200 && DBase->ReadOldWave(dir / "OLD.znd", i, *wave); ++i)
        db.StoreWave(one, *wave);
    const double perWave = bench::millisSince(b0) / 1000.0 / 200.0;
    // Each ratio is the conversion rate times the baseline's seconds per item: 2,000 records/s
    // against 0.005 s each gives 10x.
    std::printf(
        "baseline (a connection per store): %.0f records/s, %.0f waves/s; ratio %.1fx, "
        "%.1fx\n",
        1.0 / perRecord, 1.0 / perWave, (r.Numerical / numericalSeconds) * perRecord,
        (r.Waves / waveSeconds) * perWave);
    (void)numericalDone;
}

void join(const fs::path& dir, TDBModule& db) {
    std::vector<std::string> days;
    std::vector<int> counts;
    for (int d = 0; d < kDays; ++d) {
        const std::string file = (dir / ("day" + std::to_string(d) + ".mdb")).string();
        MDBFIND batch;
        // Filling a day file goes through one batch, outside the timed part. The batch is closed
        // before Join opens the file.
        db.OpenBatch(file, batch);
        for (int k = 0; k < kRowsPerDay; ++k) {
            auto w = dayRow(d, k);
            if (w->Nume.WaveCnt)
                db.StoreWaveOn(batch, *w);
            else
                db.InsertNumericalOn(batch, w->Nume);
        }
        db.CloseBatch(batch);
        days.push_back(file);
        // Runs parallel to days: entry d is the row count of file d.
        counts.push_back(kRowsPerDay);
    }
    const std::string target = (dir / "joined.mdb").string();
    const auto t0 = Clock::now();
    auto r = TJoinFiles::Join(db, days, counts, target, {});
    const double s = bench::millisSince(t0) / 1000.0;
    std::printf("join: %d day files, %d rows (10%% waves) in %.2f s = %.0f rows/s (goal 1000)\n",
                kDays, r.Rows, s, r.Rows / s);

    // Baseline: one day file copied row by row with a connection per store.
    const std::string single = (dir / "single.mdb").string();
    auto row = std::make_unique<ZEVWAVE>();
    const auto b0 = Clock::now();
    int n = 0;
    // OpenQuery stands on the first row and NextRow moves on. The query stays open on the day file
    // while the loop stores into another database through the same db.
    for (bool cur = db.OpenQuery(days[0], {}); cur && n < 1000; cur = db.NextRow(), ++n) {
        *row = ZEVWAVE{};
        if (!db.GetRecord(*row)) continue;
        if (row->Nume.WaveCnt)
            db.StoreWave(single, *row);
        else
            db.InsertNumerical(single, row->Nume);
    }
    db.CloseQuery();
    const double base = n / (bench::millisSince(b0) / 1000.0);
    std::printf("baseline (a connection per store): %.0f rows/s; ratio %.1fx\n", base,
                (r.Rows / s) / base);
}

// Fills a folder with empty files and a memo for each, then times the window's refill and the bare
// walk in turn over five runs.
void listing(const fs::path& dir) {
    const fs::path data = dir / "list";
    fs::create_directories(data);
    fs::create_directories(home::file("FileManage"));
    // The folder setting and the saved memo file are both in place before the window is
    // constructed.
    setDataFolder(data);
    TFileMemoTable memos;
    for (int i = 0; i < kListed; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%04d-GX.mdb", i);
        std::FILE* f = std::fopen((data / name).c_str(), "wb");
        if (f) std::fclose(f);
        memos.Set((data / name).string(), "memo of file " + std::to_string(i));
    }
    memos.Save(home::file("FileManage") / "mdb.zls");

    TCFMana window(nullptr);
    window.show();
    // Lets the first show finish, so its events don't fall into the first timed run.
    QApplication::processEvents();
    std::vector<double> fill, walk;
    for (int run = 0; run < 5; ++run) {
        auto t0 = Clock::now();
        window.Kinds()->setCurrentIndex(0);
        // Called directly because setCurrentIndex emits no change signal when the index is already
        // 0, as it is on repeated runs.
        window.ComboBoxChange(window.Kinds());
        fill.push_back(bench::millisSince(t0));
        t0 = Clock::now();
        size_t n = 0;
        // Adds 1 for each .mdb entry; the total is checked below against the number of files made.
        for (const auto& e : fs::directory_iterator(data)) n += e.path().extension() == ".mdb";
        walk.push_back(bench::millisSince(t0));
        if (n != size_t(kListed)) std::printf("listing: walk found %zu\n", n);
    }
    std::printf(
        "file manager: %d files with %d memo lines listed in %.1f ms (median of 5; goal "
        "300 ms); rows %d\n",
        kListed, kListed, bench::median(fill), window.List()->topLevelItemCount());
    // The floor of 0.001 ms keeps the ratio from dividing by zero.
    std::printf("baseline (bare directory walk): %.1f ms; ratio %.1fx\n", bench::median(walk),
                bench::median(fill) / std::max(0.001, bench::median(walk)));
}

}  // namespace

int main(int argc, char** argv) {
    // Qt reads the platform name when the application object is constructed, so this must come
    // first; no display is then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The process id keeps two runs at the same time out of each other's folder.
    const fs::path dir =
        fs::temp_directory_path() / ("ostelin-bench-filetools-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    home::set(dir);
    DBase = new TDBase;
    setDataFolder(dir / "Data");
    {
        // The inner scope destroys db while DBase still exists, and the global pointer is cleared
        // before that.
        TDBModule db;
        DBModule = &db;
        conversion(dir, db);
        join(dir, db);
        // Runs last because it moves the data folder setting to its own list folder.
        listing(dir);
        DBModule = nullptr;
    }
    delete DBase;
    DBase = nullptr;
    std::error_code ec;
    // With an error code the removal doesn't throw, so a failed cleanup leaves the result as it
    // is. The exit code is 0 whether or not the goals were met.
    fs::remove_all(dir, ec);
    return 0;
}
