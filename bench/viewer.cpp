// The numerical file viewer, the search, the sort, the statistics and the printout on a day
// file of 100,000 results, each beside a baseline measured in the same run:
//   - first screen (count, first row, first paint) and the full list in the viewer window;
//     baseline: reading every Numerical field of the file with plain SQLite; the same on a day
//     file of 100,000 results each with a 1000-sample wave, next to the first row of the
//     whole-row query sorted by date (what a list that read the waves waited for);
//   - a two-criteria search (unit and judgement) listed in the viewer;
//   - a text sort (serial numbers) of the list; baseline: sorting the 100,000 indexes;
//   - statistics over 100,000 values with charts in the statistics window; baseline: the
//     same walk without the window's charts;
//   - 1000 rows printed to a PDF file.
#include <unistd.h>

#include <QApplication>
#include <QFileInfo>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

#include "bench/BenchEvents.h"
#include "bench/BenchSupport.h"
#include "link/ZEVWAVE.h"
#include "platform/DateTime.h"
#include "platform/Home.h"
#include "platform/SqliteDb.h"
#include "results/TDBModule.h"
#include "results/TMdb.h"
#include "results/TNumeCondition.h"
#include "results/TStatCalc.h"
#include "results/ui/TCNumeF.h"
#include "results/ui/TCStatistics.h"
#include "shell/TDBase.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TPrint.h"

namespace {

constexpr int kRows = 100000;

ZEVNUME result(int i, std::mt19937& gen) {
    std::normal_distribution<float> torque(50.0f, 1.2f);
    ZEVNUME n;
    n.SpNo = int16_t(1 + i % 32);
    n.PrNo = int16_t(1 + (i / 32) % 4);
    n.EStep = 3;
    n.EndItem = 1;
    for (int k = 0; k < 12; ++k) n.Values[k] = float(k) + 0.25f;
    n.Values[ZEVNUME::FTorque] = torque(gen);
    n.CycleTime = 1.5f;
    n.Indx = i;
    n.TJud = int16_t(i % 20 == 4 ? 2 : 1);
    if (n.TJud == 2) n.JudgeBits[0] = 0x0100;
    std::snprintf(n.ModelType, sizeof n.ModelType, "MODEL-%d", i % 3);
    std::snprintf(n.SerialNo, sizeof n.SerialNo, "SN%08u", unsigned(gen() % 100000000u));
    n.StationNo = i % 7;
    std::snprintf(n.WorkPosName, sizeof n.WorkPosName, "POS%02d", 1 + i % 32);
    double day = 0;
    datetime::encodeDate(2016, 5, 12, day);
    n.Dttm = day + double(i) * 0.8 / 86400.0;
    return n;
}

bool makeDayFile(TDBModule& db, const std::string& file, bool waves = false) {
    std::mt19937 gen(11);
    const auto fill = [waves, &gen](ZEVWAVE& w, int i) {
        if (waves) {
            // A measured wave is noisy: a jitter on torque and angle makes the stored waves about
            // as large as real ones (some 3 KB each).
            w = bench::curveWave(1 + i % 32, i);
            uint32_t noise = uint32_t(i) * 2654435761u + 1;
            for (int k = 0; k < 1000; ++k) {
                noise = noise * 1664525u + 1013904223u;
                w.Ch[ZEVWAVE::Torque][k] += float(noise >> 24) * 0.004f;
                w.Ch[ZEVWAVE::Angle][k] += float((noise >> 16) & 0xFF) * 0.004f;
            }
        }
        w.Nume = result(i, gen);
        if (waves) w.Nume.WaveCnt = 1000;
    };
    return bench::writeDayFile(db, file, kRows, fill);
}

double plainRead(const std::string& file) {
    const auto t0 = bench::Clock::now();
    SqliteDb conn;
    SqliteDb::Rows rows;
    long bytes = 0;
    if (conn.open(file) && conn.query({"SELECT Numerical FROM Data ORDER BY Dttm", {}}, rows)) {
        for (; rows.atRow(); rows.next()) bytes += rows.sizeAt(0);
    }
    rows.close();
    conn.close();
    const double ms = bench::millisSince(t0);
    if (bytes != long(kRows) * 188) std::fprintf(stderr, "plain read saw %ld bytes\n", bytes);
    return ms;
}

// The time to the first row of the whole-row query sorted by date.
double wholeRowFirst(const std::string& file) {
    const auto t0 = bench::Clock::now();
    SqliteDb conn;
    SqliteDb::Rows rows;
    bool ok = conn.open(file) && conn.query({"SELECT * FROM Data ORDER BY Dttm", {}}, rows) &&
              rows.atRow();
    const double ms = bench::millisSince(t0);
    rows.close();
    conn.close();
    return ok ? ms : -1;
}

// A new viewer window, shown, whose Open picks file.
std::unique_ptr<TCNumeF> newViewer(const std::string& file) {
    TFileDialog::Hook = [file](const TFileDialog::Request&) {
        return QString::fromStdString(file);
    };
    auto viewer = std::make_unique<TCNumeF>(nullptr, 0, 0);
    viewer->resize(1200, 700);
    viewer->show();
    QApplication::processEvents();
    return viewer;
}

// The viewer's Open: the time to the first progress step (rows counted, the first ones read;
// the grid is painted there) and to the end of the list.
std::pair<double, double> timeOpen(TCNumeF& viewer) {
    double firstScreen = -1;
    const auto t0 = bench::Clock::now();
    viewer.OnProgress = [&](int, int) {
        if (firstScreen >= 0) return;
        viewer.Grid()->viewport()->repaint();
        firstScreen = bench::millisSince(t0);
    };
    viewer.BitBtnClick(0);
    const double all = bench::millisSince(t0);
    viewer.OnProgress = nullptr;
    if (viewer.List().Records.size() != size_t(kRows))
        std::fprintf(stderr, "listed %zu rows\n", viewer.List().Records.size());
    return {firstScreen, all};
}

void line(const char* what, double ms, double goalMs, double baselineMs = -1) {
    std::printf("%-52s %9.1f ms  (goal < %6.0f ms)", what, ms, goalMs);
    if (baselineMs > 0) std::printf("  %5.1fx baseline", ms / baselineMs);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    bench::OffscreenApp app(argc, argv);
    const std::filesystem::path dir = bench::freshHome("ostelin-bench-viewer-");
    bench::ResultStore store;
    TDBModule& db = store.db;
    const std::string file = (dir / "Data" / "2016-05-12-GX.mdb").string();

    auto t0 = bench::Clock::now();
    if (!makeDayFile(db, file)) {
        std::fprintf(stderr, "the day file could not be made\n");
        return 1;
    }
    std::printf("day file of %d results made in %.1f s (%.1f MB)\n", kRows,
                bench::millisSince(t0) / 1000.0, double(std::filesystem::file_size(file)) / 1e6);
    const double baseline = plainRead(file);
    std::printf("%-52s %9.1f ms\n", "baseline: plain read of every Numerical field", baseline);

    // ---- the viewer: first screen and the full list ----
    auto viewer = newViewer(file);
    const auto [firstScreen, fullList] = timeOpen(*viewer);
    line("viewer: first screen (count, first rows painted)", firstScreen, 300);
    line("viewer: full list of 100,000 rows", fullList, 2000, baseline);

    // ---- the first screen of a day file with waves ----
    {
        const std::string waveFile = (dir / "Data" / "2016-05-13-GX.mdb").string();
        t0 = bench::Clock::now();
        if (!makeDayFile(db, waveFile, true)) {
            std::fprintf(stderr, "the day file with waves could not be made\n");
            return 1;
        }
        std::printf("day file of %d results with waves made in %.1f s (%.1f MB)\n", kRows,
                    bench::millisSince(t0) / 1000.0,
                    double(std::filesystem::file_size(waveFile)) / 1e6);
        const double waveBaseline = plainRead(waveFile);
        const double whole = wholeRowFirst(waveFile);
        std::printf("%-52s %9.1f ms\n", "baseline: plain read of every Numerical field",
                    waveBaseline);
        std::printf("%-52s %9.1f ms\n", "  first row of the whole-row query by date", whole);
        const auto [first, all] = timeOpen(*newViewer(waveFile));
        line("viewer with waves: first screen", first, 300, waveBaseline);
        line("viewer with waves: full list of 100,000 rows", all, 2000, waveBaseline);
        std::filesystem::remove(waveFile);
        for (const std::string& c : TMdb::CompanionFiles(waveFile)) std::filesystem::remove(c);
        TFileDialog::Hook = [&](const TFileDialog::Request&) {
            return QString::fromStdString(file);
        };
    }

    // ---- two-criteria search ----
    NumeCriteria c;
    c.Checked[NumeCriteria::Unit] = c.Checked[NumeCriteria::Judge] = true;
    c.UnitNo = 5;
    c.JudgeValue = 2;
    t0 = bench::Clock::now();
    viewer->RunQuery(TNumeCondition::Build(c));
    line("search: unit 5 and NG, listed", bench::millisSince(t0), 1000, baseline);
    std::printf("%-52s %9zu rows\n", "  rows found", viewer->List().Records.size());

    // ---- text sort ----
    viewer->BitBtnClick(0);
    std::vector<int> idx(kRows);
    std::iota(idx.begin(), idx.end(), 0);
    std::mt19937 shuffle(3);
    std::shuffle(idx.begin(), idx.end(), shuffle);
    t0 = bench::Clock::now();
    std::sort(idx.begin(), idx.end());
    const double intSort = bench::millisSince(t0);
    t0 = bench::Clock::now();
    viewer->List().Sort(1, false);
    const double textSort = bench::millisSince(t0);
    line("sort: 100,000 rows by serial number", textSort, 500, intSort);
    std::printf("%-52s %9.1f ms\n", "  baseline: sorting 100,000 shuffled indexes", intSort);
    viewer.reset();

    // ---- statistics with charts ----
    auto stats = std::make_unique<TCStatistics>(nullptr);
    stats->resize(860, 640);
    stats->show();
    QApplication::processEvents();
    stats->RefTable[0][0] = 45;
    stats->RefTable[0][1] = 55;
    stats->SetItemIndex(0);
    stats->Settings.Interval = 2;
    stats->Settings.Count = 2;
    double walk = 0;
    {
        FSTATDATA d;
        t0 = bench::Clock::now();
        TStatCalc calc(d, 45, 55, 0, stats->Settings);
        calc.Walk(db, file, {}, TStatCalc::TargetAll);
        walk = bench::millisSince(t0);
    }
    t0 = bench::Clock::now();
    stats->BitBtnClick(1);  // open the file and calculate
    stats->repaint();
    const double withCharts = bench::millisSince(t0);
    line("statistics: 100,000 values with charts", withCharts, 500, walk);
    std::printf("%-52s %9.1f ms\n", "  baseline: the walk alone", walk);
    std::printf("%-52s %9d values, Average %.3f Sigma %.3f\n", "  computed", stats->Data.N,
                stats->Data.Average, stats->Data.Sigma);
    stats.reset();

    // ---- 1000 rows printed ----
    {
        const std::string small = (dir / "Data" / "print-GX.mdb").string();
        db.PrepareFile(small);
        MDBFIND table;
        db.OpenTable(small, table);
        db.ExecuteOn(table, {"ATTACH DATABASE ? AS big", {SqlValue::of(file)}});
        db.ExecuteOn(table, {"INSERT INTO Data SELECT * FROM big.Data WHERE RecNo <= 1000", {}});
        db.CloseTable(table);
        TFileDialog::Hook = [&](const TFileDialog::Request&) {
            return QString::fromStdString(small);
        };
        auto v = std::make_unique<TCNumeF>(nullptr, 0, 0);
        v->show();
        v->BitBtnClick(0);
        const QString pdf = QString::fromStdString((dir / "print.pdf").string());
        TPrint::Hook = [&](const QString&) { return pdf; };
        t0 = bench::Clock::now();
        v->BitBtnClick(3);
        const double printMs = bench::millisSince(t0);
        line("print: 1000 rows to PDF", printMs, 5000);
        std::printf("%-52s %9d pages, %.1f KB\n", "  printout", v->PrintedPages,
                    double(QFileInfo(pdf).size()) / 1024.0);
    }
    TPrint::Hook = nullptr;
    TFileDialog::Hook = nullptr;
    store.close();
    std::filesystem::remove_all(dir);
    return 0;
}
