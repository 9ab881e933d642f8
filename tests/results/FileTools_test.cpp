// Conversion of older data files, joining of result files, the file manager's memo tables and
// file operations: all without windows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "ResultFactory.h"
#include "platform/FileLimits.h"
#include "platform/SqliteDb.h"
#include "results/TDBModule.h"
#include "results/TDataConversion.h"
#include "results/TFileManage.h"
#include "results/TFileMemoTable.h"
#include "results/TJoinFiles.h"
#include "shell/TDBase.h"
#include "sim/OldDataFiles.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;
using namespace testresults;

namespace {

// Fixture for the tests below: each one gets its own temporary folder, the global DBase and a
// TDBModule. Results go in through the module or the code under test, and are mostly checked
// through separate SQLite connections, so the checks see what is really in the file.
class FileTools : public ::testing::Test {
protected:
    void SetUp() override {
        DBase = new TDBase;
        db = std::make_unique<TDBModule>();
    }
    void TearDown() override {
        // The module goes before DBase, the reverse of SetUp, so it never outlives the global; the
        // pointer is then cleared so that nothing is left dangling between tests.
        db.reset();
        delete DBase;
        DBase = nullptr;
    }
    // Reads one integer over a connection of its own. A failed check shows which step broke: -999
    // means the file did not open, -998 that the query failed.
    static int64_t scalar(const std::string& file, const std::string& sql) {
        SqliteDb raw;
        if (!raw.open(file)) return -999;
        SqliteDb::Rows rows;
        int64_t v = -998;
        if (raw.query({sql, {}}, rows)) rows.integerAt(0, v);
        return v;
    }
    std::string path(const std::string& name) const { return home.file(name).string(); }

    TempHome home;
    std::unique_ptr<TDBModule> db;
    // Times count in days, so tests add i / 1440.0 for minutes and k / 86400.0 for seconds to this
    // base.
    const double day = at(2016, 5, 12, 10, 20, 30);
};

OldDataFiles::Wave oldWave(const std::vector<uint8_t>& numerical, int samples) {
    OldDataFiles::Wave w;
    w.Numerical = numerical;
    w.Samples = samples;
    w.ChannelMode = 2;
    return w;
}

}  // namespace

// ---- conversion -----------------------------------------------------------------------------

TEST_F(FileTools, ConversionStoresRecordsAndWaves) {
    EXPECT_EQ(TDataConversion::ProposedName("/x/LINE1.znd"), "LINE1-GXV1");
    std::vector<std::vector<uint8_t>> nume;
    for (int i = 0; i < 3; ++i)
        nume.push_back(OldDataFiles::NumericalRecord(1, 2, 10 + i, day + i / 1440.0, 100 + i));
    // Only the first and third records get a wave, so the middle one must come out as a row
    // without one.
    ASSERT_TRUE(OldDataFiles::Write(home.file("LINE1"), nume,
                                    {oldWave(nume[0], 50), oldWave(nume[2], 1200)}));
    // The count covers both kinds of record, 3 numerical and 2 waves, and equals the number of
    // progress steps expected from Convert below.
    EXPECT_EQ(TDataConversion::RecordCount(home.file("LINE1.znd")), 5);

    int steps = 0;
    const std::string target = path("LINE1-GXV1.mdb");
    auto r = TDataConversion::Convert(
        *DBase, *db, home.file("LINE1.znd"), target, [&] { ++steps; }, nullptr);
    EXPECT_EQ(r.Numerical, 3);
    EXPECT_EQ(r.Waves, 2);
    EXPECT_EQ(steps, 5);
    // A wave joins the row of its numerical record instead of adding one: 5 records give 3 rows, 2
    // of them with samples.
    EXPECT_EQ(scalar(target, "SELECT COUNT(*) FROM Data"), 3);
    EXPECT_EQ(scalar(target, "SELECT COUNT(*) FROM Data WHERE WaveCnt > 0"), 2);

    // The 1200-sample wave keeps 1000 samples, channel 2 from its own place in the file.
    auto w = std::make_unique<ZEVWAVE>();
    // Record numbers start at 1, so 3 is the last row, the one built with index 100 + 2.
    ASSERT_TRUE(db->ReadRecord(target, 3, *w));
    EXPECT_EQ(w->Nume.Indx, 102);
    EXPECT_EQ(w->sampleCount(), 1000);
    EXPECT_FLOAT_EQ(w->Ch[1][0], OldDataFiles::Sample(1, 0));
    EXPECT_FLOAT_EQ(w->Ch[1][999], OldDataFiles::Sample(1, 999));
    EXPECT_FLOAT_EQ(w->Ch[3][999], OldDataFiles::Sample(3, 999));
}

// A wave index record that points past the end of the wave data makes no row: it is skipped,
// counted, and the stored count says what really went into the file.
TEST_F(FileTools, ConversionSkipsAWaveIndexPastTheDataEnd) {
    std::vector<std::vector<uint8_t>> nume;
    for (int i = 0; i < 3; ++i)
        nume.push_back(OldDataFiles::NumericalRecord(1, 2, 10 + i, day + i / 1440.0, 100 + i));
    ASSERT_TRUE(
        OldDataFiles::Write(home.file("BAD"), nume, {oldWave(nume[0], 50), oldWave(nume[1], 50)}));
    {
        // Index record 1's data offset (bytes 124..127) far past the end of the data file.
        std::fstream zgi(home.file("BAD.zgi"), std::ios::in | std::ios::out | std::ios::binary);
        // 136 steps over index record 0 and 124 reaches the offset field of record 1, so the write
        // starts at byte 260. The stream closes at the end of the block, before Convert reads the
        // file.
        zgi.seekp(136 + 124);
        // Read as little-endian this is 0x10000000, about 268 million, while the file holds just
        // two waves of 50 samples.
        const char past[4] = {0, 0, 0, 0x10};
        zgi.write(past, 4);
    }
    const std::string target = path("BAD-GXV1.mdb");
    auto r = TDataConversion::Convert(*DBase, *db, home.file("BAD.znd"), target, nullptr, nullptr);
    EXPECT_EQ(r.Numerical, 3);
    EXPECT_EQ(r.Waves, 1);
    EXPECT_EQ(r.Skipped, 1);
    // 3 numerical records plus the 1 wave that could be read; the skipped wave is left out of this
    // count.
    EXPECT_EQ(r.Stored, 4);
    EXPECT_TRUE(r.Closed);
    EXPECT_EQ(scalar(target, "SELECT COUNT(*) FROM Data"), 3);
    // A blank record stored in place of the skipped wave would show up here as a row with zero
    // keys, or above as a fourth row.
    EXPECT_EQ(scalar(target, "SELECT COUNT(*) FROM Data WHERE SpNo = 0 OR Indx = 0"), 0);
    EXPECT_EQ(scalar(target, "SELECT COUNT(*) FROM Data WHERE WaveCnt > 0"), 1);
}

TEST_F(FileTools, ConversionCancelAndStaleJournal) {
    std::vector<std::vector<uint8_t>> nume;
    for (int i = 0; i < 4; ++i)
        nume.push_back(OldDataFiles::NumericalRecord(1, 2, 10 + i, day + i / 1440.0, 100 + i));
    ASSERT_TRUE(OldDataFiles::Write(home.file("OLD"), nume, {oldWave(nume[0], 20)}));

    // A target left over from before, with rows still in its journal.
    const std::string target = path("OLD-GXV1.mdb");
    // The leftover is built under another name and copied while its connection is still open.
    // SQLite checkpoints and removes the -wal file when the last connection closes, so a copy made
    // later would have no journal.
    const std::string stale = path("stale.mdb");
    {
        db->PrepareFile(stale);
        SqliteDb held;
        ASSERT_TRUE(held.open(stale));
        // Without automatic checkpoints the inserted rows stay in the -wal file instead of moving
        // into the database.
        ASSERT_TRUE(held.execute("PRAGMA wal_autocheckpoint=0"));
        for (int k = 0; k < 20; ++k)
            ASSERT_TRUE(held.execute("INSERT INTO Data (SpNo, Indx, Dttm, WaveCnt) VALUES (9, " +
                                     std::to_string(900 + k) + ", '2016/05/12 00:00:00', 0)"));
        // Proves the setup: with an empty journal the check for SpNo 9 at the end would pass
        // without testing anything.
        ASSERT_GT(fs::file_size(stale + "-wal"), 0u);
        fs::copy_file(stale, target);
        fs::copy_file(stale + "-wal", target + "-wal");
    }

    int steps = 0;
    // The cancel callback turns true once two steps are counted, so 2 of the 4 numerical records
    // are stored. They stay in the target; cancelling does not undo them.
    auto r = TDataConversion::Convert(
        *DBase, *db, home.file("OLD.znd"), target, [&] { ++steps; }, [&] { return steps >= 2; });
    EXPECT_TRUE(r.Cancelled);
    EXPECT_EQ(r.Numerical, 2);
    EXPECT_EQ(r.Waves, 0) << "Cancel in the numerical pass skips the waves";
    EXPECT_EQ(scalar(target, "SELECT COUNT(*) FROM Data"), 2);
    EXPECT_EQ(scalar(target, "SELECT COUNT(*) FROM Data WHERE SpNo = 9"), 0)
        << "nothing of the old file's journal";
}

// ---- join -----------------------------------------------------------------------------------

namespace {
// Rows k in [from, to) of unit 1, every third with a wave.
void fillDay(TDBModule& db, const std::string& file, int from, int to, double day) {
    for (int k = from; k < to; ++k) {
        // Index and time both follow from k, so the same k written to two files gives the same
        // result twice, which the join must recognise. Waves fall on k = 0, 3, 6, 9 with 200 + k
        // samples.
        auto w = withWave(1, k, day + k / 86400.0, k % 3 == 0 ? 200 + k : 0);
        if (k % 3 != 0) w->HeaderWords[ZEVWAVE::SampleCountWord] = 0;
        ASSERT_TRUE(db.InsertResult(file, *w));
    }
}
}  // namespace

TEST_F(FileTools, JoinGivesTheUnionOnce) {
    const std::string a = path("a.mdb"), b = path("b.mdb"), target = path("t.mdb");
    // File a holds k = 0 to 5 and b holds 4 to 9. They share 4 and 5, so 12 source rows make a
    // union of 10.
    fillDay(*db, a, 0, 6, day);
    fillDay(*db, b, 4, 10, day);
    auto info = TJoinFiles::Inspect(*db, a);
    EXPECT_EQ(info.Rows, 6);
    EXPECT_EQ(info.Waves, 2);
    // A file that does not exist is reported as -1 rows, which keeps it apart from an empty one.
    EXPECT_EQ(TJoinFiles::Inspect(*db, path("none.mdb")).Rows, -1);

    int starts = 0, rows = 0, done = 0;
    TJoinFiles::Progress p;
    p.SourceStart = [&](int) { ++starts; };
    p.RowDone = [&] { ++rows; };
    p.SourceDone = [&] { ++done; };
    // The target is listed as a source too. It is passed over, yet its start and done callbacks
    // still run, hence 3 of each against 2 sources. RowDone also counts duplicates, hence 12.
    auto r = TJoinFiles::Join(*db, {a, b, target}, {6, 6, 0}, target, p);
    EXPECT_EQ(r.Sources, 2) << "the target is no source";
    EXPECT_EQ(rows, 12);
    EXPECT_EQ(starts, 3);
    EXPECT_EQ(done, 3);
    EXPECT_EQ(scalar(target, "SELECT COUNT(*) FROM Data"), 10);
    EXPECT_EQ(scalar(target, "SELECT COUNT(*) FROM Data WHERE WaveCnt > 0"), 4);
    // Wave blobs arrive byte-identical.
    SqliteDb raw;
    ASSERT_TRUE(raw.open(target));
    ASSERT_TRUE(raw.execute("ATTACH DATABASE '" + a + "' AS src"));
    SqliteDb::Rows rows2;
    // Wave is compared with IS because a row without a wave may hold NULL, and NULL = NULL is not
    // true in SQL, which would drop that row from the count. All 6 rows of a must match.
    ASSERT_TRUE(raw.query({"SELECT COUNT(*) FROM Data t JOIN src.Data s ON t.Indx = s.Indx "
                           "WHERE t.Wave IS s.Wave AND t.Numerical = s.Numerical AND "
                           "t.WaveCnt = s.WaveCnt",
                           {}},
                          rows2));
    int64_t same = 0;
    rows2.integerAt(0, same);
    EXPECT_EQ(same, 6);
    // The result is closed before its connection, and both before the next join opens the same
    // files.
    rows2.close();
    raw.close();

    r = TJoinFiles::Join(*db, {a, b}, {6, 6}, target, {});
    EXPECT_EQ(scalar(target, "SELECT COUNT(*) FROM Data"), 10) << "a second join adds nothing";
}

TEST_F(FileTools, JoinSkipsBadRowsAndRunsWholeAfterCancel) {
    const std::string a = path("a.mdb"), target = path("t.mdb");
    fillDay(*db, a, 0, 8, day);
    {
        SqliteDb raw;
        ASSERT_TRUE(raw.open(a));
        // Two bytes are too short for a numerical record, but the row itself remains, so the join
        // still meets it and has to skip it.
        ASSERT_TRUE(raw.execute("UPDATE Data SET Numerical = x'0102' WHERE Indx = 5"));
    }
    int rows = 0;
    TJoinFiles::Progress p;
    p.RowDone = [&] { ++rows; };
    // Cancel comes true after the third row; those three must stay in the target for the second
    // join to find.
    p.Cancelled = [&] { return rows >= 3; };
    auto r = TJoinFiles::Join(*db, {a}, {8}, target, p);
    EXPECT_TRUE(r.Cancelled);
    EXPECT_EQ(scalar(target, "SELECT COUNT(*) FROM Data"), 3);

    r = TJoinFiles::Join(*db, {a}, {8}, target, {});
    EXPECT_FALSE(r.Cancelled);
    EXPECT_EQ(r.Rows, 8);
    // Only the unreadable row counts as skipped. The three rows already stored by the cancelled
    // run are met again but are neither skipped nor copied: 8 visited, 7 in the target.
    EXPECT_EQ(r.Skipped, 1);
    EXPECT_EQ(scalar(target, "SELECT COUNT(*) FROM Data"), 7);
    EXPECT_EQ(scalar(target, "SELECT COUNT(*) FROM Data WHERE Indx = 5"), 0);
    EXPECT_EQ(scalar(target, "SELECT COUNT(DISTINCT Indx) FROM Data"), 7) << "no copies";
}

TEST_F(FileTools, EventsRunOutsideTheJoinTransaction) {
    // The program's own store into the target (the result pump during a join into today's
    // file) neither waits for nor is lost to the join's open transaction.
    const std::string a = path("a.mdb"), target = path("t.mdb");
    fillDay(*db, a, 0, 4, day);
    int yields = 0;
    bool stored = true;
    TJoinFiles::Progress p;
    // Slows the join to at least 100 ms over its four rows, long enough for several yields to fall
    // within it.
    p.RowDone = [] { std::this_thread::sleep_for(std::chrono::milliseconds(25)); };
    p.Yield = [&] {
        TDBModule pump;
        auto t0 = std::chrono::steady_clock::now();
        // Unit 9 with index 100 + yields differs from the joined rows and from each earlier
        // insert, so none is refused as a duplicate. After one failure, stored stays false and no
        // more inserts are tried.
        stored = stored && pump.InsertNumerical(target, numerical(9, 100 + yields, day));
        ++yields;
        // An insert made while the join held its write transaction would wait for the lock, and
        // the join cannot release it until this callback returns.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    };
    TJoinFiles::Join(*db, {a}, {4}, target, p);
    EXPECT_GE(yields, 3);
    EXPECT_TRUE(stored);
    EXPECT_EQ(scalar(target, "SELECT COUNT(*) FROM Data"), 4 + yields);
}

// ---- memo tables and file operations ---------------------------------------------------------

TEST_F(FileTools, MemoTableLookupAndFile) {
    TFileMemoTable t;
    EXPECT_FALSE(t.Load(home.file("FileManage/mdb.zls")));
    t.Set("/d/X.mdb", "first, \"quoted\"");
    t.Set("/d/Y.mdb", "");
    EXPECT_EQ(t.Get("/D/x.MDB"), "first, \"quoted\"") << "letter case does not count";
    t.Set("/D/X.MDB", "second");
    EXPECT_EQ(t.Size(), 2u);
    // The memo moves to the new path and the entry keeps its place, as the saved text below shows
    // with Z still first.
    t.Rename("/d/x.mdb", "/d/Z.mdb");
    EXPECT_EQ(t.Get("/d/X.mdb"), "");
    EXPECT_EQ(t.Get("/d/Z.mdb"), "second");
    t.Rename("/d/Z.mdb", "");
    EXPECT_EQ(t.Get("/d/Z.mdb"), "second") << "an empty new path changes nothing";
    t.Set("/d/Q", "a\"b");
    ASSERT_TRUE(t.Save(home.file("FileManage/mdb.zls")));
    std::ifstream in(home.file("FileManage/mdb.zls"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Both fields are quoted, a quote inside is doubled, lines end in CR LF, and an empty memo
    // still gets its line.
    EXPECT_EQ(text, "\"/d/Z.mdb\",\"second\"\r\n\"/d/Y.mdb\",\"\"\r\n\"/d/Q\",\"a\"\"b\"\r\n");
    TFileMemoTable u;
    ASSERT_TRUE(u.Load(home.file("FileManage/mdb.zls")));
    EXPECT_EQ(u.Get("/d/q"), "a\"b");
    u.Remove("/d/z.mdb");
    EXPECT_EQ(u.Size(), 2u);
}

// Line breaks never reach the table's lines: a memo loses them, a path holding one gets no
// line; the next load reads exactly what was set. Letters of every script fold alike.
TEST_F(FileTools, MemoTableKeepsOneLineAFileAndFoldsEveryLetter) {
    TFileMemoTable t;
    t.Set("/d/A.mdb", "line one\r\nline two\nthree");
    t.Set("/d/bad\nname.mdb", "memo");
    t.Set("/d/B.mdb", "kept");
    // A rename to a path with a line break drops the entry altogether; it is found under neither
    // name, leaving A and the non-Latin path as the two that are saved.
    t.Rename("/d/B.mdb", "/d/B\r\n.mdb");
    EXPECT_EQ(t.Get("/d/bad\nname.mdb"), "");
    EXPECT_EQ(t.Get("/d/B.mdb"), "") << "renamed to a name no line can hold";
    t.Set("/d/ÄRGER-Ωμέγα-ЖУК.mdb", "letters");
    ASSERT_TRUE(t.Save(home.file("FileManage/mdb.zls")));
    TFileMemoTable u;
    ASSERT_TRUE(u.Load(home.file("FileManage/mdb.zls")));
    EXPECT_EQ(u.Size(), 2u);
    // Line breaks are removed, not replaced by a space, so the words on either side run together.
    EXPECT_EQ(u.Get("/d/a.mdb"), "line oneline twothree");
    EXPECT_EQ(u.Get("/d/ärger-ωμέγα-жук.MDB"), "letters");
    // Lone carriage returns inside a line written elsewhere: read as they would be written back.
    {
        std::ofstream f(home.file("FileManage/cr.zls"), std::ios::binary);
        // The first line has the break in its path and is lost as a whole; the second has it in
        // the memo and loses only that character.
        f << "\"/d/C\r.mdb\",\"gone\"\r\n\"/d/D.mdb\",\"a\rb\"\r\n";
    }
    TFileMemoTable cr;
    ASSERT_TRUE(cr.Load(home.file("FileManage/cr.zls")));
    EXPECT_EQ(cr.Size(), 1u);
    EXPECT_EQ(cr.Get("/d/D.mdb"), "ab");
    // Saving and loading again must change nothing more, so the cleaned table is stable.
    ASSERT_TRUE(cr.Save(home.file("FileManage/cr2.zls")));
    TFileMemoTable back;
    ASSERT_TRUE(back.Load(home.file("FileManage/cr2.zls")));
    EXPECT_EQ(back.Size(), 1u);
    EXPECT_EQ(back.Get("/d/D.mdb"), "ab");
    // A table far larger than any memo table is not read.
    fs::resize_file(home.file("FileManage/mdb.zls"), filelimits::MemoTable + 1);
    EXPECT_FALSE(u.Load(home.file("FileManage/mdb.zls")));
    // The table held two entries before this load, so a refused load also empties it.
    EXPECT_EQ(u.Size(), 0u);
}

TEST_F(FileTools, FileOperations) {
    struct NameCase {
        const char* text;
        bool valid;
    } names[] = {{"Y", true},     {"", false},    {"..", false},   {".", false},
                 {"../x", false}, {"a/b", false}, {"a\\b", false}, {"x..y", true}};
    // Dots are refused only when they are the whole name, which is why "x..y" passes while ".."
    // does not; both kinds of slash are refused.
    for (auto& c : names) EXPECT_EQ(TFileManage::ValidName(c.text), c.valid) << c.text;

    // Mode 2 gives the hidden form with a trailing underscore and mode 1 the plain one. A path
    // already in the wanted form comes back unchanged.
    EXPECT_EQ(TFileManage::ToggledPath("/d/X.mdb", 2), "/d/X.mdb_");
    EXPECT_EQ(TFileManage::ToggledPath("/d/X.mdb_", 2), "/d/X.mdb_");
    EXPECT_EQ(TFileManage::ToggledPath("/d/X.mdb_", 1), "/d/X.mdb");
    EXPECT_EQ(TFileManage::ToggledPath("/d/X.mdb", 1), "/d/X.mdb");

    auto touch = [&](const std::string& n, size_t size = 1) {
        std::ofstream(home.file(n), std::ios::binary) << std::string(size, 'x');
    };
    for (const char* n :
         {"A.mdb", "A.mdb-wal", "A.mdb-shm", "B.mdb_", "C.mdb.bak", "D.mdbx", "E.zpg"})
        touch(n);
    // A folder with a matching name must not be listed as a file.
    fs::create_directory(home.file("F.mdb"));
    std::vector<std::string> listed;
    for (auto& r : TFileManage::List(home.path(), "mdb")) listed.push_back(r.Name);
    // Both the plain and the hidden form count as mdb; journal files, backups and longer
    // extensions do not. Comparing whole vectors also fixes the order, which directory iteration
    // alone does not promise.
    EXPECT_EQ(listed, (std::vector<std::string>{"A.mdb", "B.mdb_"}));

    // Moves take the journal files along and never replace a file.
    ASSERT_TRUE(TFileManage::MoveNoReplace(path("A.mdb"), path("G.mdb_")));
    // SQLite looks for a journal under the full database name plus the suffix, so the new names
    // carry the underscore before "-wal" and "-shm".
    EXPECT_TRUE(fs::exists(home.file("G.mdb_-wal")));
    EXPECT_TRUE(fs::exists(home.file("G.mdb_-shm")));
    EXPECT_FALSE(fs::exists(home.file("A.mdb-wal")));
    // B.mdb_ already exists, so the move is refused and the source must still be in its place.
    EXPECT_FALSE(TFileManage::MoveNoReplace(path("G.mdb_"), path("B.mdb_")));
    EXPECT_TRUE(fs::exists(home.file("G.mdb_")));
    ASSERT_TRUE(TFileManage::Delete(path("G.mdb_")));
    EXPECT_FALSE(fs::exists(home.file("G.mdb_-wal")));
    EXPECT_FALSE(fs::exists(home.file("G.mdb_-shm")));
}
