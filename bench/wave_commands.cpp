// The wave window's commands, each beside a baseline measured in the same run:
//   - the Data select dialog's search of a file of 100,000 results with waves (300 samples
//     each): time until the
//     first 1 % of the rows are listed, the full list, and the longest gap between two turns of
//     the event loop; baseline: the same walk without a window (WaveSearch alone);
//   - the envelope of 30 waves of 1000 samples; baseline: the envelope of one of them;
//   - the Receive dialog's list of a 25-entry wave ring and the fetch of all 25 whole records
//     from a simulated unit on loopback; baseline: one three-word read of the ring index.
#include <unistd.h>

#include <QApplication>
#include <QTableView>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/BenchEvents.h"
#include "bench/BenchSupport.h"
#include "link/TWinComms.h"
#include "link/ZEVWAVE.h"
#include "platform/DateTime.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "results/TDBModule.h"
#include "shell/TDBase.h"
#include "shell/ui/TMsge.h"
#include "sim/SimResults.h"
#include "sim/UnitSimulator.h"
#include "waves/WaveCondition.h"
#include "waves/WaveEnvelope.h"
#include "waves/WaveReceive.h"
#include "waves/WaveSearch.h"
#include "waves/ui/TCWaveF.h"

namespace {

// Sets the rows written, the count the dialog loop waits for and the count checked afterwards. The
// printed labels spell out 100,000 as text, so they need changing along with it.
constexpr int kRows = 100000;

// Every record is computed from its index alone, with no random source, so each run searches the
// same data. Returns what writeDayFile reports, and main gives up on false.
bool makeFile(TDBModule& db, const std::string& file) {
    double day = 0;
    datetime::encodeDate(2016, 5, 12, day);
    const auto fill = [day](ZEVWAVE& w, int i) {
        // Starts from a fresh record, so nothing from an earlier row can carry over into fields or
        // samples that are not set below.
        w = ZEVWAVE{};
        w.Nume.SpNo = int16_t(1 + i % 32);
        w.Nume.PrNo = 1;
        w.Nume.Indx = i;
        // Rows 4, 24, 44 and so on get judgement 2, which makes 5,000 of the 100,000; the others
        // get 1.
        w.Nume.TJud = int16_t(i % 20 == 4 ? 2 : 1);
        w.Nume.Values[ZEVNUME::FTorque] = 50.0f + float(i % 7);
        // Dttm counts in days, so the 0.8 s step is divided by 86400. The last row lies 79,999.2 s
        // after midnight, which keeps the whole file within one day, and row order is also date
        // order.
        w.Nume.Dttm = day + double(i) * 0.8 / 86400.0;
        // Must match the number of samples filled by the loop below.
        w.HeaderWords[ZEVWAVE::SampleCountWord] = 300;
        w.HeaderWords[ZEVWAVE::IntervalWord] = 2;
        for (int k = 0; k < 300; ++k) {
            w.Ch[ZEVWAVE::Torque][k] = 20.0f * std::sin(float(k + i % 13) / 40.0f);
            w.Ch[ZEVWAVE::Angle][k] = float(k) * 1.5f;
        }
    };
    return bench::writeDayFile(db, file, kRows, fill);
}

// The goal is only printed, never enforced. A baseline of zero or less, including the default,
// leaves out the ratio; 500 ms against a baseline of 250 ms prints 2.0x.
void line(const char* what, double ms, double goalMs, double baselineMs = -1) {
    std::printf("%-56s %9.1f ms  (goal < %6.0f ms)", what, ms, goalMs);
    if (baselineMs > 0) std::printf("  %6.1fx baseline", ms / baselineMs);
    std::printf("\n");
}

// Times the search without a window first, then parts of it, then the dialog on the same file, so
// the dialog's figures can be set against the bare walk.
void searchBench(TDBModule& db, const std::string& file) {
    WaveSearch plain;
    auto t0 = bench::Clock::now();
    plain.Run(db, file, WaveCondition::Build({}), {}, {}, {});
    const double baseline = bench::millisSince(t0);
    std::printf("%-56s %9.1f ms  (%zu rows)\n", "baseline: search walk without a window", baseline,
                plain.Hits.size());

    // Where the time before the first row goes: the count, then the ordered query's first row.
    const SqlStatement all = WaveCondition::Build({});
    t0 = bench::Clock::now();
    db.CountRows(file, all);
    std::printf("%-56s %9.1f ms\n", "  of it: count of the rows", bench::millisSince(t0));
    t0 = bench::Clock::now();
    WaveSearch head;
    // Answering false at the first progress call ends the walk early. The count is included again,
    // so the cost of the first row is the difference from the figure printed before.
    head.Run(db, file, all, {}, {}, [](int, int) { return false; });
    std::printf("%-56s %9.1f ms\n", "  of it: count and first row in date order",
                bench::millisSince(t0));
    t0 = bench::Clock::now();
    {
        MDBFIND q;
        // The order clause goes onto a copy, leaving the shared statement as it was; the leading
        // space keeps it apart from the text before it.
        SqlStatement ordered = all;
        ordered.Text += " order by Dttm";
        db.OpenQuery(file, ordered, q);
        db.CloseFind(q);
    }
    std::printf("%-56s %9.1f ms\n", "  (first row in date order with the waves in the sort)",
                bench::millisSince(t0));

    QString name = QString::fromStdString(file);
    // The dialog receives the addresses of these variables and of the buffer. They are declared
    // before it, so they are destroyed after it.
    int option = 0, recNo = 0;
    auto buffer = std::make_unique<ZEVWAVE[]>(30);
    TCWaveF d(&name, nullptr, &option, &recNo, buffer.get());
    d.resize(900, 560);
    // A first that stays at -1 means the 1 % mark was never reported, and it is printed as such.
    double first = -1, longestGap = 0;
    bench::Clock::time_point last;
    // Every turn of the event loop is a chance for a click; the gaps between them are what the
    // user waits for Cancel.
    QTimer beat;
    // A zero interval makes the timer fire on each pass of the event loop, so the time between two
    // beats is the time the loop was held up.
    beat.setInterval(0);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const auto now = bench::Clock::now();
        longestGap =
            std::max(longestGap, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    });
    // For n = 100,000 the mark is 1,000 rows. The direct repaint puts the painting inside the
    // measured time. t0 is captured by reference, so the restart below counts here.
    d.OnProgress = [&](int, int n) {
        if (first < 0 && d.RowCount() >= n / 100) {
            d.List()->viewport()->repaint();
            first = bench::millisSince(t0);
        }
    };
    t0 = bench::Clock::now();
    // Needs a value before the timer starts, or the first gap would be measured from an unset
    // time.
    last = t0;
    beat.start();
    d.show();
    while (d.RowCount() < kRows && bench::millisSince(t0) < 60000) QApplication::processEvents();
    // The search returns to the idle call; let it finish.
    while (d.Searching()) QApplication::processEvents();
    const double full = bench::millisSince(t0);
    beat.stop();
    line("data select: first 1 % of 100,000 rows listed", first, 300, baseline);
    line("data select: full list of 100,000 rows", full, 3000, baseline);
    line("data select: longest gap between event processing", longestGap, 100);
    if (d.RowCount() != kRows) std::fprintf(stderr, "listed %d rows\n", d.RowCount());
}

// The angle step grows from 0.70 to 0.99 per sample, so the waves end between about 699 and 989
// and their samples do not line up. The torque offset rises by 0.1 per wave.
void envelopeBench() {
    std::vector<std::unique_ptr<ZEVWAVE>> waves;
    std::vector<const ZEVWAVE*> all;
    for (int k = 0; k < 30; ++k) {
        auto w = std::make_unique<ZEVWAVE>();
        w->Nume.SpNo = 1;
        w->HeaderWords[ZEVWAVE::SampleCountWord] = 1000;
        for (int i = 0; i < 1000; ++i) {
            w->Ch[ZEVWAVE::Angle][i] = float(i) * (0.7f + 0.01f * float(k));
            w->Ch[ZEVWAVE::Torque][i] = 30.0f * std::sin(float(i) / 300.0f) + float(k) * 0.1f;
        }
        // The raw pointer is taken before the move empties w. It stays valid because the record
        // itself does not move and waves owns it to the end of the function.
        all.push_back(w.get());
        waves.push_back(std::move(w));
    }
    auto upper = std::make_unique<ZEVWAVE>(), lower = std::make_unique<ZEVWAVE>();
    std::vector<double> one, thirty;
    // Both cases run in each round, so a slow spell of the machine tends to affect both medians.
    for (int r = 0; r < 7; ++r) {
        auto t0 = bench::Clock::now();
        WaveEnvelope::Compute({all[0]}, *upper, *lower);
        one.push_back(bench::millisSince(t0));
        t0 = bench::Clock::now();
        WaveEnvelope::Compute(all, *upper, *lower);
        thirty.push_back(bench::millisSince(t0));
    }
    std::printf("%-56s %9.3f ms\n", "baseline: envelope of one wave of 1000 samples",
                bench::median(one));
    line("envelope of 30 waves x 1000 samples (median of 7)", bench::median(thirty), 50,
         bench::median(one));
}

void receiveBench(const bench::LinkHome& h) {
    UnitSimulator sim(h.base, h.ports);
    sim.addUnit(1, 0);
    SimResults results(sim);
    SimResultConfig cfg;
    cfg.layout = 0;
    cfg.waves = true;
    cfg.overwrite = true;
    // Equal limits give every record the full 1000 samples.
    cfg.minSamples = cfg.maxSamples = 1000;
    results.attach(1, cfg);
    sim.start();
    // Thirty results go into a ring of 25 entries; with overwrite set, the list is still expected
    // to show 25.
    for (int i = 0; i < 30; ++i) results.produceResult(1, 0, 1);
    TWinComms wc;
    if (!wc.OpenSockets()) {
        std::fprintf(stderr, "the link could not open its sockets\n");
        return;
    }
    short index[3] = {};
    std::vector<double> reads;
    for (int r = 0; r < 10; ++r) {
        const auto t0 = bench::Clock::now();
        wc.ReadWords(1, 1, index, "R047213", 3);
        reads.push_back(bench::millisSince(t0));
    }
    const double baseline = bench::median(reads);
    std::printf("%-56s %9.3f ms\n", "baseline: one read of the ring index (median of 10)",
                baseline);
    const int cap = WaveReceive::ListCapacity(wc);
    std::vector<ZEVWAVE> list(static_cast<size_t>(cap));
    auto t0 = bench::Clock::now();
    const bool listed = WaveReceive::List(wc, 1, 0, list.data(), cap, nullptr);
    line("receive: list of a 25-entry wave ring", bench::millisSince(t0), 500, baseline);
    // These row numbers refer to positions in list, so Fetch needs the same list along with them.
    const std::vector<int> rows = WaveReceive::Rows(list.data(), cap);
    std::vector<ZEVWAVE> out(static_cast<size_t>(cap));
    t0 = bench::Clock::now();
    const int got = WaveReceive::Fetch(wc, 1, 0, rows, list.data(), cap, out.data(), cap, nullptr);
    line("receive: fetch of 25 whole records (1000 samples)", bench::millisSince(t0), 2000,
         baseline);
    // A shortfall is only reported; the times above have already been printed and then describe
    // less work than their labels say.
    if (!listed || rows.size() != 25 || got != 25)
        std::fprintf(stderr, "listed %d, %zu rows, fetched %d\n", int(listed), rows.size(), got);
    sim.stop();
}

}  // namespace

// The application object comes first because the dialog and timer need it. The store is closed
// before the directory holding its files is removed.
int main(int argc, char** argv) {
    bench::OffscreenApp app(argc, argv);
    const bench::LinkHome h = bench::makeLinkHome("ostelin-bench-wave-commands-", 110, 50000);
    const std::filesystem::path dir = h.dir;
    std::filesystem::create_directories(dir / "Data");
    bench::ResultStore store;
    TDBModule& db = store.db;
    const std::string file = (dir / "Data" / "2016-05-12-GX.mdb").string();

    const auto t0 = bench::Clock::now();
    if (!makeFile(db, file)) {
        std::fprintf(stderr, "the result file could not be made\n");
        return 1;
    }
    std::printf("file of %d results with waves made in %.1f s\n", kRows,
                bench::millisSince(t0) / 1000.0);
    searchBench(db, file);
    envelopeBench();
    receiveBench(h);
    store.close();
    std::filesystem::remove_all(dir);
    return 0;
}
