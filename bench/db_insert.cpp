// Result database speed: inserts per second through TDBModule::InsertResult (a connection per
// insert, duplicate test, 1000-sample wave) into a new file and into a file of 100,000 rows,
// against the same rows through one connection in one transaction with the raw SQLite API;
// and the time to count and to list one unit's rows in the 100,000-row file.
//
// Usage: bench_db_insert [inserts]   (default 2000)
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "results/TDBModule.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

double baseDay() {
    double d = 0;
    datetime::encodeDate(2016, 5, 12, d);
    return d;
}

// Result i: unit 1 + i % 32, one second apart per round of units, a 1000-sample wave.
std::unique_ptr<ZEVWAVE> makeResult(int i) {
    auto w = std::make_unique<ZEVWAVE>();
    ZEVNUME& n = w->Nume;
    n.SpNo = int16_t(1 + i % 32);
    n.PrNo = int16_t(1 + i % 31);
    n.EStep = 3;
    n.EndItem = 1;
    for (int k = 0; k < 12; ++k) n.Values[k] = float(10 + k + (i % 100) * 0.01);
    n.CycleTime = 2.5f;
    n.Indx = i;
    n.TJud = 1;
    std::snprintf(n.ModelType, sizeof n.ModelType, "MODEL-%d", i % 7);
    std::snprintf(n.SerialNo, sizeof n.SerialNo, "SN%08d", i);
    n.StationNo = 1;
    std::snprintf(n.WorkPosName, sizeof n.WorkPosName, "P%d", i % 4);
    n.Dttm = baseDay() + (i / 32) / 86400.0;
    const int samples = 1000;
    n.WaveCnt = samples;
    w->HeaderWords[ZEVWAVE::IntervalWord] = 1;
    w->HeaderWords[ZEVWAVE::SampleCountWord] = samples;
    for (int s = 0; s < samples; ++s) {
        double t = s / double(samples);
        w->Ch[0][s] = float(50.0 * t * t + 0.3 * std::sin(s * 0.7 + i));
        w->Ch[1][s] = float(720.0 * t);
        w->Ch[2][s] = float(3.0 * std::sin(s / 25.0));
        w->Ch[3][s] = float(0.002 * s);
    }
    return w;
}

// Prepared rows for the raw path: the statements TDBModule would execute.
struct Row {
    SqlStatement st;
};

bool bindAll(sqlite3_stmt* stmt, const std::vector<SqlValue>& params) {
    for (size_t k = 0; k < params.size(); ++k) {
        const SqlValue& v = params[k];
        int idx = int(k) + 1, rc = SQLITE_OK;
        if (v.kind == SqlValue::Integer)
            rc = sqlite3_bind_int64(stmt, idx, v.integer);
        else if (v.kind == SqlValue::Text)
            rc = sqlite3_bind_text(stmt, idx, v.text.c_str(), int(v.text.size()), SQLITE_STATIC);
        else if (v.kind == SqlValue::Blob)
            rc = sqlite3_bind_blob(stmt, idx, v.blob.data(), int(v.blob.size()), SQLITE_STATIC);
        else
            rc = sqlite3_bind_null(stmt, idx);
        if (rc != SQLITE_OK) return false;
    }
    return true;
}

// Inserts rows through one connection in one transaction with the raw API. Seconds taken.
double rawInsert(const std::string& file, const std::vector<Row>& rows) {
    auto t0 = Clock::now();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "raw open failed\n");
        std::exit(1);
    }
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, rows.front().st.Text.c_str(), -1, &stmt, nullptr);
    for (const Row& r : rows) {
        sqlite3_reset(stmt);
        if (!bindAll(stmt, r.st.Params) || sqlite3_step(stmt) != SQLITE_DONE) {
            std::fprintf(stderr, "raw insert failed: %s\n", sqlite3_errmsg(db));
            std::exit(1);
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return seconds(t0, Clock::now());
}

// InsertResult of results [first, first + count) into file. Seconds taken.
double moduleInsert(TDBModule& m, const std::string& file,
                    const std::vector<std::unique_ptr<ZEVWAVE>>& results) {
    auto t0 = Clock::now();
    for (const auto& r : results) {
        bool wave = false;
        if (!m.InsertResult(file, *r, &wave) || !wave) {
            std::fprintf(stderr, "InsertResult failed\n");
            std::exit(1);
        }
    }
    return seconds(t0, Clock::now());
}

}  // namespace

int main(int argc, char** argv) {
    const int inserts = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int fill = 100000;
    char tmpl[] = "/tmp/ostelin-bench-db-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const fs::path dir = tmpl;
    TDBModule m;

    std::printf("result database insert benchmark (%d inserts, 1000-sample waves)\n", inserts);
    // Results to insert: numbers above the filler rows, so none is a duplicate.
    std::vector<std::unique_ptr<ZEVWAVE>> results;
    for (int i = 0; i < inserts; ++i) results.push_back(makeResult(fill + i));
    std::vector<Row> rows;
    for (const auto& r : results) rows.push_back({m.BuildInsertSql(*r)});
    size_t waveBytes = 0;
    for (const Row& r : rows) waveBytes += r.st.Params.back().blob.size();
    std::printf("  mean stored wave stream: %.0f bytes\n", double(waveBytes) / double(rows.size()));

    // (a) InsertResult into a new file.
    const std::string fresh = (dir / "fresh" / "2016-05-12-GX.mdb").string();
    double tFresh = moduleInsert(m, fresh, results);

    // The 100,000-row file, built in one raw transaction from 16 distinct rows re-keyed.
    const std::string big = (dir / "big" / "2016-05-12-GX.mdb").string();
    auto tb0 = Clock::now();
    m.PrepareFile(big);
    {
        std::vector<Row> filler;
        filler.reserve(fill);
        std::vector<SqlStatement> proto;
        for (int k = 0; k < 16; ++k) proto.push_back(m.BuildInsertSql(*makeResult(k)));
        for (int i = 0; i < fill; ++i) {
            Row r{proto[size_t(i % 16)]};
            r.st.Params[0] = SqlValue::of(int64_t(1 + i % 32));
            r.st.Params[2] = SqlValue::of(int64_t(i));
            r.st.Params[8] = SqlValue::of(TDBModule::DttmText(baseDay() + (i / 32) / 86400.0));
            filler.push_back(std::move(r));
        }
        rawInsert(big, filler);
    }
    std::printf("  built the %d-row file in %.2f s (%.0f MB)\n", fill, seconds(tb0, Clock::now()),
                double(fs::file_size(big)) / 1e6);
    // (a) InsertResult into the 100,000-row file.
    double tBig = moduleInsert(m, big, results);

    // (b) The same rows through one connection in one transaction, raw API, each file kind.
    const std::string rawFresh = (dir / "rawfresh" / "2016-05-12-GX.mdb").string();
    m.PrepareFile(rawFresh);
    double tRawFresh = rawInsert(rawFresh, rows);
    const std::string rawBig = (dir / "rawbig" / "2016-05-12-GX.mdb").string();
    fs::create_directories(fs::path(rawBig).parent_path());
    fs::copy_file(big, rawBig);
    // Remove the rows InsertResult added so that the raw path inserts the same rows.
    {
        SqliteDb db;
        db.open(rawBig);
        db.execute(SqlStatement{"DELETE FROM Data WHERE Indx>=?", {SqlValue::of(int64_t(fill))}});
    }
    double tRawBig = rawInsert(rawBig, rows);

    auto rate = [&](double t) { return inserts / t; };
    std::printf("  InsertResult, new file:         %8.0f results/s (%.2f ms each)\n", rate(tFresh),
                1000 * tFresh / inserts);
    std::printf("  InsertResult, %d-row file:  %8.0f results/s (%.2f ms each)\n", fill, rate(tBig),
                1000 * tBig / inserts);
    std::printf("  raw, one transaction, new file:      %8.0f rows/s\n", rate(tRawFresh));
    std::printf("  raw, one transaction, %d-row file: %8.0f rows/s\n", fill, rate(tRawBig));
    std::printf("  ratio raw / InsertResult: %.1f (new file), %.1f (%d-row file)\n",
                tFresh / tRawFresh, tBig / tRawBig, fill);
    std::printf("  goal: InsertResult >= 200 results/s on the %d-row file: %s\n", fill,
                rate(tBig) >= 200 ? "met" : "NOT met");

    // Count and list one unit's rows in the 100,000-row file.
    const int runs = 20;
    SqlStatement unit{"where SpNo=? order by Dttm", {SqlValue::of(int64_t(7))}};
    std::vector<int32_t> recNos(size_t(fill) + inserts);
    int counted = 0, listed = 0;
    auto tc0 = Clock::now();
    for (int k = 0; k < runs; ++k) counted = m.CountRows(big, unit);
    double tCount = seconds(tc0, Clock::now()) / runs;
    auto tl0 = Clock::now();
    for (int k = 0; k < runs; ++k)
        listed = m.ListRecNos(big, unit, recNos.data(), int(recNos.size()));
    double tList = seconds(tl0, Clock::now()) / runs;
    std::printf("  one unit's rows in %d: count %d in %.2f ms, list %d RecNos in %.2f ms\n",
                fill + inserts, counted, 1000 * tCount, listed, 1000 * tList);
    std::printf("  goal: a unit's row list in < 50 ms: %s\n", tList < 0.050 ? "met" : "NOT met");

    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
