// Storing collected results: nothing dropped when a store fails, whole CSV lines, a damaged
// day file set aside, a refused result kept aside, and a result journalled before a kill
// stored exactly once at the next start.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>

#include "ResultFactory.h"
#include "platform/ResultFileRelease.h"
#include "platform/SqliteDb.h"
#include "results/TFileManage.h"
#include "results/TDBModule.h"
#include "results/TResultStore.h"
#include "shell/TDBase.h"
#include "shell/TJournal.h"
#include "support/TempHome.h"

using namespace testresults;

namespace {

const double kHandled = at(2016, 5, 12, 9, 30, 0);

struct Rig {
    TempHome home;
    std::unique_ptr<TDBase> base = std::make_unique<TDBase>();
    TDBModule db;
    TJournal journal;
    std::unique_ptr<TResultStore> store;
    int storedCalls = 0;
    std::string dayFile, csvFile;

    Rig() {
        const std::string data = (home.path() / "Data/").string();
        std::filesystem::create_directories(data);
        std::snprintf(base->FolderSetting.DataSave, sizeof base->FolderSetting.DataSave, "%s",
                      data.c_str());
        base->CsvSetting.Numerical = 1;
        EXPECT_TRUE(journal.Open(home.file(TJournal::FileName)));
        store = std::make_unique<TResultStore>(db, *base, &journal);
        store->OnStored = [this](const ZEVWAVE&) { ++storedCalls; };
        const std::string day = base->FormatDateTime(base->FileDateFormat, kHandled);
        dayFile = data + day + "-GX.mdb";
        csvFile = data + "NUM_" + day + ".csv";
    }
    // Results journalled as the receive threads do, then taken up as at a start.
    void journalResults(int first, int count, int samples = 600) {
        for (int i = first; i < first + count; ++i) {
            uint64_t id = 0;
            ASSERT_TRUE(journal.Append(*withWave(1 + i % 4, i, kHandled + i / 86400.0, samples),
                                       kHandled, id));
        }
    }
    int rows() { return db.CountRows(dayFile, {}); }
    // Lines of the CSV file: every one ends in CR LF, none is torn; the header first.
    std::vector<std::string> csvLines() {
        std::ifstream f(csvFile, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(f)), {});
        std::vector<std::string> lines;
        size_t pos = 0;
        while (pos < text.size()) {
            size_t end = text.find("\r\n", pos);
            EXPECT_NE(end, std::string::npos) << "a line without its end";
            if (end == std::string::npos) break;
            lines.push_back(text.substr(pos, end - pos));
            pos = end + 2;
        }
        return lines;
    }
    // Number of CSV lines of result index i (the index is the 7th field).
    int csvCount(int index) {
        int n = 0;
        const std::string sep = base->ListSeparator;
        for (const std::string& l : csvLines()) {
            size_t p = 0;
            for (int f = 0; f < 6 && p != std::string::npos; ++f) p = l.find(sep, p) + 1;
            if (p != std::string::npos &&
                l.compare(p, std::to_string(index).size() + 1, std::to_string(index) + sep) == 0)
                ++n;
        }
        return n;
    }
};

}  // namespace

TEST(ResultStore, DamagedDayFileIsSetAsideAndANewOneStarted) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> damage;
    } cases[] = {
        {"random bytes",
         [](const std::string& f) {
             std::mt19937 rng(5);
             std::ofstream o(f, std::ios::binary);
             for (int i = 0; i < 40000; ++i) o.put(char(rng()));
         }},
        {"truncated",
         [](const std::string& f) {
             TDBModule m;
             for (int i = 0; i < 50; ++i) m.InsertResult(f, *withWave(1, 900 + i, kHandled, 1000));
             std::filesystem::resize_file(f, std::filesystem::file_size(f) / 3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        c.damage(rig.dayFile);
        const auto damagedSize = std::filesystem::file_size(rig.dayFile);
        rig.journalResults(0, 5);
        ASSERT_EQ(rig.store->Replay(), 5);
        EXPECT_EQ(rig.store->Pump(nullptr, 10000), 5);
        EXPECT_EQ(rig.store->LastStatus().cause, TResultStore::Cause::None);
        auto aside = rig.store->TakeSetAside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(aside[0].file, rig.dayFile);
        // Kept whole beside the new file, never deleted.
        EXPECT_EQ(std::filesystem::file_size(aside[0].as), damagedSize);
        EXPECT_EQ(rig.rows(), 5);
        EXPECT_EQ(rig.journal.PendingCount(), 0);
    }
}

// The database refuses a result whose text does not fit its column: it goes to the CSV file and
// stays aside in the journal; the results around it are stored as usual.
TEST(ResultStore, RefusedResultGoesToCsvAndIsKeptAside) {
    Rig rig;
    rig.journalResults(0, 1);
    auto bad = withWave(2, 1, kHandled, 0);
    std::strcpy(bad->Nume.ModelType, "A-MODEL-TEXT-TOO-LONG");  // 21 characters, column 18
    uint64_t id = 0;
    ASSERT_TRUE(rig.journal.Append(*bad, kHandled, id));
    rig.journalResults(2, 1);
    rig.store->Replay();
    EXPECT_EQ(rig.store->Pump(nullptr, 10000), 3);
    EXPECT_EQ(rig.storedCalls, 3);
    EXPECT_EQ(rig.rows(), 2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rig.csvCount(i), 1) << i;
    auto refused = rig.store->TakeRefused();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].index, 1);
    EXPECT_EQ(rig.journal.PendingCount(), 0);
    EXPECT_EQ(rig.journal.SetAsideCount(), 1);
}

// A kill may fall between a store and its mark: at the next start the database refuses the
// duplicate and the CSV line already written is found among the last lines.
TEST(ResultStore, ReplayStoresEachResultOnceWhereverTheKillFell) {
    Rig rig;
    rig.journalResults(0, 4);
    // Result 0: nothing stored. 1: database only. 2: database and CSV line, no marks.
    // 3: everything stored and marked database.
    auto pending = rig.journal.Pending();
    ASSERT_EQ(pending.size(), 4u);
    for (int i = 1; i < 4; ++i)
        ASSERT_TRUE(rig.db.InsertResult(rig.dayFile, *pending[size_t(i)].result));
    for (int i = 2; i < 4; ++i)
        ASSERT_TRUE(rig.base->WriteNumericalCsv("", kHandled, pending[size_t(i)].result->Nume));
    ASSERT_TRUE(rig.journal.Apply({{pending[3].id, TJournal::Database, TJournal::Change::Mark}}));
    EXPECT_EQ(rig.store->Replay(), 4);
    EXPECT_EQ(rig.store->Pump(nullptr, 10000), 4);
    EXPECT_EQ(rig.rows(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rig.csvCount(i), 1) << i;
    EXPECT_EQ(rig.journal.PendingCount(), 0);
}

// The pump hands its marks and removals to the journal's writer and goes on: while another
// connection holds the journal's lock, the results are stored all the same and the journal
// forgets them once it is free. A crash before that (the journal as it was on the disk then)
// stores nothing twice at the next start.
TEST(ResultStore, RemovalsLandAfterTheJournalIsFreeAndACrashBeforeStoresNothingTwice) {
    Rig rig;
    rig.journalResults(0, 6);
    ASSERT_EQ(rig.store->Replay(), 6);
    const auto file = rig.home.file(TJournal::FileName);
    SqliteDb other;
    ASSERT_TRUE(other.open(file.string()));
    ASSERT_TRUE(other.execute("BEGIN IMMEDIATE"));
    EXPECT_EQ(rig.store->Pump(nullptr, 10000), 6);
    EXPECT_EQ(rig.rows(), 6);
    // The journal as a crash now would leave it: all six results still in it.
    const auto crashed = rig.home.path() / "crashed";
    std::filesystem::create_directories(crashed);
    for (const char* part : {"", "-wal"})
        if (std::filesystem::exists(file.string() + part))
            std::filesystem::copy_file(file.string() + part,
                                       crashed / (std::string(TJournal::FileName) + part));
    ASSERT_TRUE(other.execute("ROLLBACK"));
    other.close();
    rig.journal.WaitIdle();
    EXPECT_EQ(rig.journal.PendingCount(), 0);

    rig.store.reset();
    rig.journal.Close();
    TJournal again;
    ASSERT_TRUE(again.Open(crashed / TJournal::FileName));
    EXPECT_EQ(again.PendingCount(), 6);
    TResultStore store(rig.db, *rig.base, &again);
    EXPECT_EQ(store.Replay(), 6);
    EXPECT_EQ(store.Pump(nullptr, 10000), 6);
    EXPECT_EQ(rig.rows(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(rig.csvCount(i), 1) << i;
    EXPECT_EQ(again.PendingCount(), 0);
}

// The data folder runs out of room (here: a file size limit, the same errors as a full file
// system): nothing is dropped, no CSV line is torn, and storing resumes once there is room.
TEST(ResultStore, FullDiskLosesNothingAndResumes) {
    Rig rig;
    // Room for the first results only.
    rig.journalResults(0, 3);
    rig.store->Replay();
    ASSERT_EQ(rig.store->Pump(nullptr, 10000), 3);
    rig.journalResults(3, 40);
    rig.store->Replay();
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = rlim_t(std::filesystem::file_size(rig.csvFile) + 700);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int storedWhileFull = 0;
    for (int tick = 0; tick < 5; ++tick) storedWhileFull += rig.store->Pump(nullptr, 10000);
    const TResultStore::Status full = rig.store->LastStatus();
    const size_t held = rig.store->Held();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(full.cause, TResultStore::Cause::NoSpace) << full.place << ": " << full.detail;
    EXPECT_LT(storedWhileFull, 40);
    EXPECT_EQ(held, size_t(40 - storedWhileFull));
    // Room again: everything goes, each result once.
    EXPECT_EQ(rig.store->Pump(nullptr, 10000), 40 - storedWhileFull);
    EXPECT_EQ(rig.store->LastStatus().cause, TResultStore::Cause::None);
    EXPECT_EQ(rig.rows(), 43);
    for (int i = 0; i < 43; ++i) EXPECT_EQ(rig.csvCount(i), 1) << i;
    EXPECT_EQ(rig.journal.PendingCount(), 0);
}

namespace {

std::string fileBytes(const std::string& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

// A day file damaged inside while the program was stopped is found by its check before
// anything is written into it: set aside untouched, and the results go into a new file.
TEST(ResultStore, DayFileDamagedInsideIsFoundBeforeItIsWritten) {
    for (bool damaged : {true, false}) {
        SCOPED_TRACE(damaged ? "random bytes mid-file" : "sound file");
        Rig rig;
        {
            std::vector<std::unique_ptr<ZEVWAVE>> old;
            std::vector<const ZEVWAVE*> batch;
            for (int i = 0; i < 300; ++i) {
                old.push_back(withWave(1 + i % 4, 1000 + i, kHandled, 1000));
                batch.push_back(old.back().get());
            }
            std::vector<int> rows;
            int code = 0;
            ASSERT_TRUE(rig.db.InsertResults(rig.dayFile, batch, rows, code));
        }
        ASSERT_EQ(rig.rows(), 300);
        if (damaged) {
            std::fstream f(rig.dayFile, std::ios::in | std::ios::out | std::ios::binary);
            const auto size = std::filesystem::file_size(rig.dayFile);
            f.seekp(std::streamoff(size / 2));
            std::mt19937 rng(11);
            for (int i = 0; i < 8192; ++i) f.put(char(rng()));
        }
        const std::string before = fileBytes(rig.dayFile);
        rig.journalResults(0, 5);
        ASSERT_EQ(rig.store->Replay(), 5);
        EXPECT_EQ(rig.store->Pump(nullptr, 10000), 5);
        EXPECT_EQ(rig.store->LastStatus().cause, TResultStore::Cause::None);
        auto aside = rig.store->TakeSetAside();
        if (damaged) {
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(fileBytes(aside[0].as), before);  // nothing written into it
            EXPECT_EQ(rig.rows(), 5);
        } else {
            EXPECT_TRUE(aside.empty());
            EXPECT_EQ(rig.rows(), 305);
        }
        EXPECT_EQ(rig.journal.PendingCount(), 0);
    }
}

// The day file stays open between ticks; a rename (here: hiding it in the file manager) lets
// go of it first, and no result goes into the renamed file.
TEST(ResultStore, DayFileStaysOpenUntilSomethingRenamesIt) {
    Rig rig;
    rig.journalResults(0, 3);
    rig.store->Replay();
    ASSERT_EQ(rig.store->Pump(nullptr, 10000), 3);
    EXPECT_EQ(rig.store->OpenDayFile(), rig.dayFile);
    const std::string hidden = rig.dayFile + "_";
    ASSERT_TRUE(TFileManage::MoveNoReplace(rig.dayFile, hidden));
    EXPECT_EQ(rig.store->OpenDayFile(), "");
    rig.journalResults(3, 2);
    rig.store->Replay();
    ASSERT_EQ(rig.store->Pump(nullptr, 10000), 2);
    EXPECT_EQ(rig.rows(), 2);
    EXPECT_EQ(rig.db.CountRows(hidden, {}), 3);
    // A folder given to the release lets go of the files in it.
    EXPECT_EQ(rig.store->OpenDayFile(), rig.dayFile);
    resultfiles::Release(std::filesystem::path(rig.dayFile).parent_path().string() + "/");
    EXPECT_EQ(rig.store->OpenDayFile(), "");
}

// The journal: a damaged one is set aside and a fresh one started; one of the previous
// version (no unit marks yet) still replays; unit marks last across opens.
TEST(ResultStore, JournalHealsAndKeepsItsUnitMarks) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        bool healed;
        int pending;
    } cases[] = {
        {"random bytes",
         [](const std::filesystem::path& f) {
             std::ofstream o(f, std::ios::binary);
             std::mt19937 rng(3);
             for (int i = 0; i < 20000; ++i) o.put(char(rng()));
         },
         true, 0},
        {"random bytes mid-file",
         [](const std::filesystem::path& f) {
             {
                 TJournal full;
                 ASSERT_TRUE(full.Open(f));
                 uint64_t id = 0;
                 for (int i = 0; i < 200; ++i)
                     ASSERT_TRUE(full.Append(*withWave(1, i, kHandled, 1000), kHandled, id));
                 // Everything into the file itself, as after a clean end.
                 full.Close();
                 SqliteDb db;
                 ASSERT_TRUE(db.open(f.string()));
                 ASSERT_TRUE(db.execute("PRAGMA wal_checkpoint(TRUNCATE)"));
             }
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             io.seekp(std::streamoff(std::filesystem::file_size(f) / 2));
             std::mt19937 rng(4);
             for (int i = 0; i < 8192; ++i) io.put(char(rng()));
         },
         true, 0},
        {"previous version",
         [](const std::filesystem::path& f) {
             SqliteDb db;
             ASSERT_EQ(SqliteDb::createFile(
                           f.string(),
                           {"CREATE TABLE Journal (Id INTEGER PRIMARY KEY AUTOINCREMENT, "
                            "Received REAL NOT NULL, Done INTEGER NOT NULL DEFAULT 0, "
                            "SetAside INTEGER NOT NULL DEFAULT 0, Record BLOB NOT NULL)"}),
                       SqliteDb::Created);
             TJournal old;
             ASSERT_TRUE(old.Open(f));
             uint64_t id = 0;
             for (int i = 0; i < 2; ++i)
                 ASSERT_TRUE(old.Append(*withWave(1, i, kHandled, 100), kHandled, id));
         },
         false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempHome home;
        const auto file = home.file(TJournal::FileName);
        c.make(file);
        const std::string before = fileBytes(file.string());
        TJournal j;
        ASSERT_TRUE(j.Open(file));
        EXPECT_EQ(!j.Healed().empty(), c.healed);
        if (c.healed) {
            EXPECT_EQ(fileBytes(j.HealedAs()), before);
        }
        EXPECT_EQ(j.PendingCount(), c.pending);
        uint64_t id = 0;
        EXPECT_TRUE(j.Append(*withWave(2, 9, kHandled, 100), kHandled, id));
        EXPECT_EQ(j.PendingCount(), c.pending + 1);
        EXPECT_TRUE(j.SetCollecting({1, 3, 32}, true));
        j.Close();
        TJournal again;
        ASSERT_TRUE(again.Open(file));
        EXPECT_TRUE(again.Healed().empty());
        EXPECT_EQ(again.CollectingUnits(), (std::vector<int>{1, 3, 32}));
        EXPECT_TRUE(again.SetCollecting({3}, false));
        EXPECT_EQ(again.CollectingUnits(), (std::vector<int>{1, 32}));
        EXPECT_TRUE(again.ClearCollecting());
        EXPECT_TRUE(again.CollectingUnits().empty());
    }
}

// Results that come and go keep the journal's log file below its limit.
TEST(ResultStore, JournalLogStaysBelowItsLimit) {
    Rig rig;
    for (int round = 0; round < 30; ++round) {
        rig.journalResults(round * 20, 20, 1000);
        rig.store->Replay();
        ASSERT_EQ(rig.store->Pump(nullptr, 10000), 20);
    }
    std::error_code ec;
    const auto wal = std::filesystem::file_size(rig.home.file(TJournal::FileName).string() + "-wal", ec);
    EXPECT_LE(wal, uintmax_t(2 * TJournal::WalLimitBytes));
    EXPECT_EQ(rig.journal.PendingCount(), 0);
}
