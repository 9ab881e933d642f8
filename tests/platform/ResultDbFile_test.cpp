/*
 * Builds real SQLite result databases, some with a leftover write-ahead log beside them, and
 * checks how they are replaced, removed and opened read-only. Row counts and SQLite's integrity
 * check tell whether the main file and its side files still belong together. The release hook and
 * the in-use check are shared settings that capture locals of a test, so each test sets them back
 * to nullptr before those locals go away.
 */
#include "platform/ResultDbFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ResultFileRelease.h"
#include "platform/SqliteDb.h"
#include "support/StaleLog.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kSetup = {"CREATE TABLE Data (RecNo INTEGER PRIMARY KEY, V int)"};

// Declared ahead because MakeWithStaleLog counts rows before the definition below.
int Rows(const std::string& path);

// Adds count rows with V running from from upwards, in one transaction. A failed ASSERT leaves
// only this helper, not the test that called it.
void AddRows(const std::string& path, int from, int count) {
    SqliteDb db;
    ASSERT_TRUE(db.open(path));
    ASSERT_TRUE(db.execute("BEGIN"));
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(db.execute(
            SqlStatement{"INSERT INTO Data (V) VALUES (?)", {SqlValue::of(int64_t(from + i))}}));
    ASSERT_TRUE(db.execute("COMMIT"));
}

// A database of `rows` rows whose side files hold `logged` more rows never folded into it.
void MakeWithStaleLog(const std::string& path, int rows, int logged) {
    ASSERT_EQ(SqliteDb::createFile(path, kSetup), SqliteDb::Created);
    AddRows(path, 0, rows);
    // The logged rows get negative values, for example -400 to -1 for 400 rows, and so stay
    // distinct from the 0 to 49 of the main file.
    ASSERT_TRUE(testsupport::LeaveStaleLog(path, [&] { AddRows(path, -logged, logged); }));
    ASSERT_EQ(Rows(path), rows + logged);  // SQLite reads the log with the file
}

// Returns -1 when the file cannot be opened or queried, which no real count can equal.
int Rows(const std::string& path) {
    SqliteDb db;
    if (!db.openReadOnly(path)) return -1;
    SqliteDb::Rows r;
    if (!db.query(SqlStatement{"SELECT COUNT(*) AS N FROM Data", {}}, r)) return -1;
    int64_t n = -1;
    r.integerAt(0, n);
    return int(n);
}

// SQLite answers a sound database with the single text ok; otherwise the first problem found, or
// the error, comes back for the test output.
std::string Integrity(const std::string& path) {
    SqliteDb db;
    if (!db.openReadOnly(path)) return "cannot open";
    SqliteDb::Rows r;
    if (!db.query(SqlStatement{"PRAGMA integrity_check", {}}, r)) return db.lastError();
    std::string text;
    r.textAt(0, text);
    return text;
}

}  // namespace

TEST(ResultDbFile, ReplaceOverStaleSideFilesGivesExactlyTheNewRows) {
    TempHome home;
    const std::string target = home.file("day-GX.mdb").string();
    MakeWithStaleLog(target, 50, 400);
    // The case means something only if the old log still lies beside the target at this point.
    ASSERT_TRUE(fs::exists(target + "-wal"));

    std::vector<std::string> released;
    resultfiles::SetReleaseHook([&](const std::string& p) { released.push_back(p); });
    const std::string temp = resultdb::TemporaryBeside(target);
    ASSERT_EQ(SqliteDb::createFile(temp, kSetup), SqliteDb::Created);
    AddRows(temp, 1000, 2);
    std::string err;
    EXPECT_EQ(resultdb::ReplaceWith(temp, target, &err), resultdb::Outcome::Done) << err;
    resultfiles::SetReleaseHook(nullptr);

    // The hook ran once, and for the target rather than for the temporary file.
    EXPECT_EQ(released, std::vector<std::string>{target});
    EXPECT_FALSE(fs::exists(temp));
    // If the old log were applied to the new file, the check would report damage or the count
    // would differ from the 2 new rows.
    EXPECT_EQ(Integrity(target), "ok");
    EXPECT_EQ(Rows(target), 2);
    EXPECT_TRUE(resultdb::ExistingSideFiles(temp).empty());
}

TEST(ResultDbFile, InUseFileIsNeitherReplacedNorRemoved) {
    TempHome home;
    const std::string target = home.file("today-GX.mdb").string();
    ASSERT_EQ(SqliteDb::createFile(target, kSetup), SqliteDb::Created);
    AddRows(target, 0, 3);
    const std::string temp = resultdb::TemporaryBeside(target);
    ASSERT_EQ(SqliteDb::createFile(temp, kSetup), SqliteDb::Created);
    bool released = false;
    resultfiles::SetReleaseHook([&](const std::string&) { released = true; });
    // Only the target counts as in use, so the refusal below comes from it and not from the
    // temporary.
    resultdb::SetInUseCheck([&](const std::string& p) { return p == target; });
    EXPECT_EQ(resultdb::ReplaceWith(temp, target), resultdb::Outcome::InUse);
    EXPECT_EQ(resultdb::Remove(target), resultdb::Outcome::InUse);
    resultdb::SetInUseCheck(nullptr);
    resultfiles::SetReleaseHook(nullptr);
    // A refused call must not ask anyone to release the file.
    EXPECT_FALSE(released);
    EXPECT_EQ(Rows(target), 3);
    resultdb::RemoveTemporary(temp);
    EXPECT_FALSE(fs::exists(temp));

    // Not in use: the file goes with its side files, and a missing file is no failure.
    MakeWithStaleLog(home.file("old-GX.mdb").string(), 5, 5);
    EXPECT_EQ(resultdb::Remove(home.file("old-GX.mdb").string()), resultdb::Outcome::Done);
    // The empty tail stands for the database file itself.
    for (const char* tail : {"", "-wal", "-shm"})
        EXPECT_FALSE(fs::exists(home.file(std::string("old-GX.mdb") + tail))) << tail;
    EXPECT_EQ(resultdb::Remove(home.file("none.mdb").string()), resultdb::Outcome::Done);
}

TEST(ResultDbFile, ReadOnlyOpenNeverCreatesOrWrites) {
    TempHome home;
    const std::string empty = home.file("empty.mdb").string();
    // SQLite takes a file of zero bytes for an empty database, so opening it succeeds and only the
    // query for the table fails.
    fclose(fopen(empty.c_str(), "wb"));
    SqliteDb db;
    ASSERT_TRUE(resultdb::OpenReadOnly(db, empty));
    SqliteDb::Rows r;
    EXPECT_FALSE(db.query(SqlStatement{"SELECT * FROM Data", {}}, r));
    EXPECT_FALSE(db.execute("CREATE TABLE Data (V int)"));
    db.close();
    // Creating a table would have written at least one page, so a size of 0 shows that nothing
    // reached the file.
    EXPECT_EQ(fs::file_size(empty), 0u);
    EXPECT_TRUE(resultdb::ExistingSideFiles(empty).empty());

    const std::string missing = home.file("missing.mdb").string();
    EXPECT_FALSE(resultdb::OpenReadOnly(db, missing));
    EXPECT_FALSE(fs::exists(missing));
}
