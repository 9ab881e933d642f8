/*
 * Runs SQL on result database files through SqliteDb and turns failures into return values. Some
 * methods open a connection of their own and close it before returning; the others keep one in an
 * MDBFIND between calls, read-only for a walk (OpenFind, FindNext, the field readers, CloseFind)
 * or for reading and writing (OpenTable, HasRows, ExecuteOn, CloseTable). Walks are also entered
 * in a registry guarded by walksMutex, from which WalkedFiles lists the files being read.
 */
#include "results/TMdb.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

#include "platform/ResultDbFile.h"

namespace {

// The query objects with an open walk (OpenFind .. CloseFind or their end).
std::mutex walksMutex;
// The lock is not taken here: callers hold walksMutex for as long as they use the set.
std::set<const MDBFIND*>& walks() {
    static std::set<const MDBFIND*> w;
    return w;
}
// Erasing an absent pointer does nothing, so CloseFind and the destructor can both call this for
// one object.
void forgetWalk(const MDBFIND* find) {
    std::lock_guard lock(walksMutex);
    walks().erase(find);
}

// Table names are the program's own, never a user's; anything but a plain name is refused.
bool isPlainName(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

}  // namespace

int TMdb::CreateDatabase(const std::string& file, const std::vector<std::string>& setup) {
    switch (SqliteDb::createFile(file, setup)) {
        case SqliteDb::Existed:
            return 1;
        case SqliteDb::Created:
            return 0;
        default:
            return 2;
    }
}

bool TMdb::Execute(const std::string& file, const SqlStatement& statement) {
    SqliteDb db;
    if (!db.open(file)) return false;
    bool ok = db.execute(statement);
    // close() stands left of && so that it runs after a failed statement too.
    return db.close() && ok;
}

bool TMdb::ExecuteAll(const std::string& file, const std::vector<std::string>& statements) {
    SqliteDb db;
    if (!db.open(file)) return false;
    // BEGIN IMMEDIATE asks for SQLite's write lock at once, so a file locked by another writer
    // fails here, before any statement has run.
    bool ok = db.execute("BEGIN IMMEDIATE");
    for (const std::string& s : statements) {
        if (!ok) break;
        ok = db.execute(s);
    }
    ok = ok && db.execute("COMMIT");
    // A COMMIT that failed can leave the transaction open, so that case is rolled back as well.
    if (!ok) db.execute("ROLLBACK");
    return db.close() && ok;
}

int TMdb::Count(const std::string& file, const SqlStatement& condition, const std::string& table) {
    // A table name cannot be a bound parameter and is pasted into the SQL text below, hence this
    // check.
    if (!isPlainName(table)) return -1;
    int result = -1;
    SqliteDb db;
    if (!resultdb::OpenReadOnly(db, file)) return -1;
    {
        SqlStatement q{"SELECT COUNT(*) AS RecordCount FROM " + table + " " + condition.Text,
                       condition.Params};
        SqliteDb::Rows rows;
        if (db.query(q, rows)) {
            int col = rows.columnIndex("RecordCount");
            int64_t n = 0;
            // A count beyond INT_MAX leaves -1 instead of a wrapped number.
            if (rows.integerAt(col, n) && n >= 0 && n <= INT_MAX) result = int(n);
        }
        rows.close();
    }
    db.close();
    return result;
}

bool TMdb::OpenFind(const std::string& file, const SqlStatement& query, MDBFIND& find) {
    CloseFind(find);
    // A walk only reads: the file is opened read-only and never created or changed.
    if (!resultdb::OpenReadOnly(find.Connection, file)) return false;
    {
        std::lock_guard lock(walksMutex);
        find.File = file;
        // Registered before the query runs: find stays listed when the query fails or gives no
        // row, so CloseFind is needed after a false result too.
        walks().insert(&find);
    }
    if (!find.Connection.query(query, find.Records)) return false;
    find.RecordsOpen = true;
    return find.Records.atRow();
}

bool TMdb::FindNext(MDBFIND& find) {
    return find.RecordsOpen && find.Records.next();
}

bool TMdb::CloseFind(MDBFIND& find) {
    // Leaves the registry before File changes, because WalkedFiles reads File of registered
    // objects under the lock.
    forgetWalk(&find);
    find.File.clear();
    bool hadRecords = find.RecordsOpen;
    bool hadConnection = find.Connection.isOpen();
    bool ok = find.Records.close();
    find.RecordsOpen = false;
    find.TableOpen = false;
    ok = find.Connection.close() && ok;
    return hadRecords && hadConnection && ok;
}

int TMdb::FieldAsInteger(int position, MDBFIND& find, bool* ok) {
    int64_t v = 0;
    // SQLite integers have 64 bits; a value such as 3000000000 counts as a failed read and is not
    // truncated.
    bool good =
        find.RecordsOpen && find.Records.integerAt(position, v) && v >= INT_MIN && v <= INT_MAX;
    if (ok) *ok = good;
    return good ? int(v) : 0;
}

int TMdb::FieldAsBytes(const std::string& name, uint8_t* dest, int capacity, MDBFIND& find) {
    if (!find.RecordsOpen || !find.Records.atRow()) return -1;
    int pos = find.Records.columnIndex(name);
    if (pos < 0) return -1;
    int size = find.Records.sizeAt(pos);
    if (size < 0 || size > capacity) return -1;
    if (size == 0) return 0;
    const uint8_t* bytes = find.Records.bytesAt(pos);
    if (!bytes || !dest) return -1;
    std::memcpy(dest, bytes, size_t(size));
    return size;
}

bool TMdb::OpenTable(const std::string& file, MDBFIND& find) {
    CloseFind(find);
    if (!find.Connection.open(file)) return false;
    // The table must be there; no rows are held, so the connection reads and writes freely.
    SqliteDb::Rows probe;
    // LIMIT 0 fetches nothing, yet the statement fails when table Data is missing. The connection
    // then stays in find until CloseTable.
    if (!find.Connection.query(SqlStatement{"SELECT * FROM Data LIMIT 0", {}}, probe)) return false;
    probe.close();
    find.TableOpen = true;
    return true;
}

bool TMdb::ExecuteOn(MDBFIND& find, const SqlStatement& statement) {
    return find.TableOpen && find.Connection.execute(statement);
}

bool TMdb::HasRows(const SqlStatement& query, MDBFIND& find) {
    if (!find.TableOpen) return false;
    SqliteDb::Rows rows;
    if (!find.Connection.query(query, rows)) return false;
    bool any = rows.atRow();
    // Released before returning, so no open rows stand in the way of the next ExecuteOn.
    rows.close();
    return any;
}

bool TMdb::CloseTable(MDBFIND& find) {
    bool was = find.TableOpen;
    find.TableOpen = false;
    find.Records.close();
    find.RecordsOpen = false;
    return find.Connection.close() && was;
}

std::vector<std::string> TMdb::CompanionFiles(const std::string& file) {
    return {file + "-wal", file + "-shm"};
}

bool TMdb::DeleteDatabaseFiles(const std::string& file) {
    // In use, released, side files first: the one way a result database goes.
    return resultdb::Remove(file) == resultdb::Outcome::Done;
}

// Takes the pointer out of the registry, which would otherwise dangle when CloseFind was not
// called.
MDBFIND::~MDBFIND() {
    forgetWalk(this);
}

std::vector<std::string> TMdb::WalkedFiles() {
    std::lock_guard lock(walksMutex);
    std::vector<std::string> out;
    for (const MDBFIND* f : walks())
        if (!f->File.empty()) out.push_back(f->File);
    return out;
}
