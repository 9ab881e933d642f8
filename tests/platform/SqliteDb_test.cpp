/*
 * Tests the SQLite wrapper on real files: creating a database, opening it, binding values, reading
 * rows and interrupting a query. createFile makes the file and runs the setup statements, while
 * open accepts only a database that is already there, so most tests call them in that order. A
 * successful query already stands on its first row; reads use that row until next moves on, and
 * atRow turns false at the end.
 */
#include "platform/SqliteDb.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace {
const std::vector<std::string> kSetup = {
    "CREATE TABLE T (Id INTEGER PRIMARY KEY, Name varchar(8), Data BLOB)"};
}

TEST(SqliteDb, CreateFileMakesFoldersAndRunsSetupOnce) {
    TempHome home;
    std::string path = home.file("x/y/z/a.db").string();
    EXPECT_EQ(SqliteDb::createFile(path, kSetup), SqliteDb::Created);
    EXPECT_TRUE(fs::exists(path));
    // Running the setup again would fail on the existing table, so Existed also shows that it was
    // not repeated.
    EXPECT_EQ(SqliteDb::createFile(path, kSetup), SqliteDb::Existed);
    // Only the file itself stays: no temporary or log files beside it.
    int entries = 0;
    // Counted before the database is opened, since an open connection in WAL mode may keep its own
    // side files here.
    for (auto& e : fs::directory_iterator(home.file("x/y/z"))) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
    SqliteDb db;
    ASSERT_TRUE(db.open(path));
    SqliteDb::Rows rows;
    ASSERT_TRUE(db.query({"PRAGMA journal_mode", {}}, rows));
    std::string mode;
    ASSERT_TRUE(rows.textAt(0, mode));
    // WAL mode is what lets a reader and a writer work at the same time, as a later test needs.
    EXPECT_EQ(mode, "wal");
}

TEST(SqliteDb, FailedSetupLeavesNoFile) {
    TempHome home;
    std::string path = home.file("a.db").string();
    // The first statement is valid and the second is not, so the failure comes with setup already
    // under way, and nothing of it may remain.
    EXPECT_EQ(SqliteDb::createFile(path, {"CREATE TABLE T (A)", "THIS IS NO SQL"}),
              SqliteDb::Failed);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::is_empty(home.path()));
}

TEST(SqliteDb, LeftoversOfAKilledCreatorAreRemoved) {
    TempHome home;
    // A temporary of a process that no longer exists (pid beyond the system's range) and one
    // of this process, which may still be working on it.
    const std::string stale = home.file(".a.db.new-2147483000-0").string();
    const std::string live = home.file(".a.db.new-" + std::to_string(getpid()) + "-999").string();
    // The stale temporary also gets a log file, which has to disappear along with it.
    for (const std::string& p : {stale, stale + "-wal", live}) fclose(fopen(p.c_str(), "wb"));
    ASSERT_EQ(SqliteDb::createFile(home.file("a.db").string(), kSetup), SqliteDb::Created);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(stale + "-wal"));
    EXPECT_TRUE(fs::exists(live));
}

TEST(SqliteDb, CreateFailsWhenFolderCannotBeMade) {
    TempHome home;
    // A plain file where a folder would have to be.
    ASSERT_EQ(SqliteDb::createFile(home.file("f").string()), SqliteDb::Created);
    EXPECT_EQ(SqliteDb::createFile(home.file("f/a.db").string()), SqliteDb::Failed);
}

TEST(SqliteDb, OpenNeverCreatesAFile) {
    TempHome home;
    SqliteDb db;
    EXPECT_FALSE(db.open(home.file("missing.db").string()));
    // After a failed open the object must not count as open.
    EXPECT_FALSE(db.isOpen());
    EXPECT_TRUE(fs::is_empty(home.path()));
    // Nor is a file that is no database taken for one.
    {
        // SQLite itself does not look at the contents until the first access, so a bare open of
        // this file would succeed; the wrapper has to notice the junk before it reports success.
        FILE* f = fopen(home.file("junk.db").c_str(), "wb");
        fputs("this is not a database file, only some text that is long enough", f);
        fclose(f);
    }
    EXPECT_FALSE(db.open(home.file("junk.db").string()));
}

TEST(SqliteDb, BoundValuesAndFieldReads) {
    TempHome home;
    std::string path = home.file("a.db").string();
    ASSERT_EQ(SqliteDb::createFile(path, kSetup), SqliteDb::Created);
    SqliteDb db;
    ASSERT_TRUE(db.open(path));
    // Zero bytes at the start and in the middle show that the length is taken from the size given,
    // not from a terminator.
    const uint8_t bytes[] = {0, 1, 2, 0, 255};
    // A text with a quote goes in as a value, never as SQL.
    ASSERT_TRUE(db.execute({"INSERT INTO T (Name, Data) VALUES (?, ?)",
                            {SqlValue::of("a'b"), SqlValue::of(bytes, sizeof bytes)}}));
    // The empty braces make a value that is stored as NULL, checked on the second row below.
    ASSERT_TRUE(db.execute({"INSERT INTO T (Name, Data) VALUES (?, ?)", {SqlValue::of("c"), {}}}));
    // Parameter count must match.
    EXPECT_FALSE(db.execute(SqlStatement{"INSERT INTO T (Name) VALUES (?)", {}}));
    // One statement at a time.
    EXPECT_FALSE(db.execute(std::string("DELETE FROM T; DELETE FROM T")));

    SqliteDb::Rows rows;
    ASSERT_TRUE(db.query({"SELECT * FROM T ORDER BY Id", {}}, rows));
    ASSERT_TRUE(rows.atRow());
    int64_t id = 0;
    EXPECT_TRUE(rows.integerAt(0, id));
    EXPECT_EQ(id, 1);
    std::string name;
    // Column names are found without regard to case: name matches the column Name.
    EXPECT_TRUE(rows.textAt(rows.columnIndex("name"), name));
    EXPECT_EQ(name, "a'b");
    int data = rows.columnIndex("Data");
    // This has to stop the test on a wrong size, because the next check reads five bytes through
    // the pointer.
    ASSERT_EQ(rows.sizeAt(data), 5);
    EXPECT_EQ(std::vector<uint8_t>(rows.bytesAt(data), rows.bytesAt(data) + 5),
              std::vector<uint8_t>(bytes, bytes + 5));
    EXPECT_EQ(rows.columnIndex("Nope"), -1);
    // The table has three columns, so index 7 is refused instead of being read.
    EXPECT_FALSE(rows.integerAt(7, id));
    EXPECT_FALSE(rows.integerAt(1, id));  // a text is no number
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.sizeAt(data), 0);
    // A size of 0 does not by itself say that the field is NULL, so that is asked separately.
    EXPECT_TRUE(rows.isNullAt(data));
    EXPECT_FALSE(rows.next());
    EXPECT_FALSE(rows.atRow());
    // Column 0 exists, but past the last row there is nothing to read.
    EXPECT_FALSE(rows.integerAt(0, id));
    // Rows are closed before the connection they were read through.
    EXPECT_TRUE(rows.close());
    EXPECT_TRUE(db.close());
}

TEST(SqliteDb, MidTakesPartOfText) {
    TempHome home;
    std::string path = home.file("a.db").string();
    ASSERT_EQ(SqliteDb::createFile(path), SqliteDb::Created);
    SqliteDb db;
    ASSERT_TRUE(db.open(path));
    SqliteDb::Rows rows;
    // SQLite has no built-in mid, so the connection must supply it. Positions start at 1: the date
    // takes ten characters and the blank is the eleventh, so 12 with length 5 gives 08:05. Without
    // a length the rest of the text is taken, and a start past the end gives an empty text.
    ASSERT_TRUE(db.query({"SELECT mid(?, 12, 5), mid('abc', 2), mid('abc', 9, 2)",
                          {SqlValue::of("2016/05/12 08:05:59")}},
                         rows));
    std::string a, b, c;
    ASSERT_TRUE(rows.textAt(0, a) && rows.textAt(1, b) && rows.textAt(2, c));
    EXPECT_EQ(a, "08:05");
    EXPECT_EQ(b, "bc");
    EXPECT_EQ(c, "");
}

TEST(SqliteDb, WriterIsNotBlockedByAnOpenReader) {
    TempHome home;
    std::string path = home.file("a.db").string();
    ASSERT_EQ(SqliteDb::createFile(path, kSetup), SqliteDb::Created);
    SqliteDb writer, reader;
    ASSERT_TRUE(writer.open(path));
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(writer.execute({"INSERT INTO T (Name) VALUES (?)", {SqlValue::of("r")}}));
    ASSERT_TRUE(reader.open(path));
    SqliteDb::Rows rows;
    ASSERT_TRUE(reader.query({"SELECT Id FROM T ORDER BY Id", {}}, rows));
    int seen = 0;
    // Each step adds a row with a higher Id. If the walk saw those rows it would never reach the
    // end; with its snapshot it stops after the first 10.
    while (rows.atRow()) {
        ++seen;
        // Inserts in the middle of the walk succeed and the walk keeps its snapshot.
        ASSERT_TRUE(writer.execute({"INSERT INTO T (Name) VALUES (?)", {SqlValue::of("w")}}))
            << writer.lastError();
        rows.next();
    }
    EXPECT_EQ(seen, 10);
    // Closing the rows gives up the snapshot, so the next query sees the 10 old and the 10 added
    // rows.
    rows.close();
    ASSERT_TRUE(reader.query({"SELECT COUNT(*) FROM T", {}}, rows));
    int64_t n = 0;
    ASSERT_TRUE(rows.integerAt(0, n));
    EXPECT_EQ(n, 20);
}

TEST(SqliteDb, ProgressHandlerRunsDuringALongQueryAndCanInterruptIt) {
    TempHome home;
    const std::string path = home.file("p.db").string();
    ASSERT_EQ(SqliteDb::createFile(path, {"CREATE TABLE t (v integer)"}), SqliteDb::Created);
    SqliteDb db;
    int calls = 0;
    bool go = true;
    // The handler's return value decides whether the query goes on; false interrupts it. It refers
    // to the locals above, so changing go later changes its answer.
    db.setProgressHandler(1000, [&] {
        ++calls;
        return go;
    });  // set before open: kept for the connection opened later
    ASSERT_TRUE(db.open(path));
    // A sort of 20,000 generated rows before the first one.
    const SqlStatement sorted{
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 20000) "
        "SELECT x FROM n ORDER BY (x * 7919) % 20011",
        {}};
    SqliteDb::Rows rows;
    // The sort keys are scrambled, starting 7919, 15838, 3746, so all rows must be generated and
    // sorted before the first can be returned. The long work therefore happens inside this call.
    ASSERT_TRUE(db.query(sorted, rows));
    EXPECT_TRUE(rows.atRow());
    rows.close();
    EXPECT_GT(calls, 10);
    go = false;
    // An interrupt may show as a failed query or as a result without a row, and either is
    // accepted.
    EXPECT_FALSE(db.query(sorted, rows) && rows.atRow());
    rows.close();
    // Removes the handler. go is still false, so the query below can succeed only if the handler
    // is no longer asked.
    db.setProgressHandler(0, {});
    ASSERT_TRUE(db.query(sorted, rows));
    EXPECT_TRUE(rows.atRow());
    rows.close();
}
