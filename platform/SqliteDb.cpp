/*
 * Wraps one SQLite connection: creates database files whole, opens them with a common set-up and
 * runs single statements with bound parameters. openWith makes the connection and configure
 * prepares it. Statements are compiled by compileOne and filled by bindAll; execute finalizes its
 * statement at once, executeKept keeps it under its text until close, and query hands it to a Rows
 * object, which owns it from then on. A failed open or statement leaves its text in error_, which
 * a later successful statement does not clear. No lock is taken here.
 */
#include "platform/SqliteDb.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <strings.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// mid(text, start[, length]): the part of a text from a 1-based position, as the query
// dialect of the result files has it (conditions compare mid(Dttm,12,5) with a time of day).
void midFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // Positions and lengths count bytes of the UTF-8 text from 1: mid('abcdef',3,2) gives 'cd'.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const unsigned char* raw = sqlite3_value_text(argv[0]);
    std::string s = raw ? reinterpret_cast<const char*>(raw) : "";
    sqlite3_int64 start = sqlite3_value_int64(argv[1]);
    if (start < 1) start = 1;
    sqlite3_int64 len = argc > 2 ? sqlite3_value_int64(argv[2]) : sqlite3_int64(s.size());
    if (len < 0) len = 0;
    std::string out;
    // A start past the end gives an empty text; substr would throw there, out through SQLite's C
    // code. A length past the end is cut by substr.
    if (size_t(start - 1) < s.size()) out = s.substr(size_t(start - 1), size_t(len));
    sqlite3_result_text(ctx, out.c_str(), int(out.size()), SQLITE_TRANSIENT);
}

bool bindAll(sqlite3_stmt* stmt, const std::vector<SqlValue>& params) {
    // SQLite would run a statement with unbound parameters and read them as NULL, so a wrong count
    // is refused here.
    if (int(params.size()) != sqlite3_bind_parameter_count(stmt)) return false;
    for (size_t i = 0; i < params.size(); ++i) {
        const SqlValue& v = params[i];
        int idx = int(i) + 1;
        int rc = SQLITE_OK;
        switch (v.kind) {
            case SqlValue::Null:
                rc = sqlite3_bind_null(stmt, idx);
                break;
            case SqlValue::Integer:
                rc = sqlite3_bind_int64(stmt, idx, v.integer);
                break;
            case SqlValue::Real:
                rc = sqlite3_bind_double(stmt, idx, v.real);
                break;
            case SqlValue::Text:
                // SQLite takes its own copy, because a query's rows are still stepped after the
                // caller's SqlStatement may be gone.
                rc = sqlite3_bind_text(stmt, idx, v.text.data(), int(v.text.size()),
                                       SQLITE_TRANSIENT);
                break;
            case SqlValue::Blob:
                rc = sqlite3_bind_blob(stmt, idx, v.blob.data(), int(v.blob.size()),
                                       SQLITE_TRANSIENT);
                break;
        }
        if (rc != SQLITE_OK) return false;
    }
    return true;
}

// Tells apart the temporary names of creates in this process; the pid in the name tells processes
// apart.
std::atomic<unsigned> tempCounter{0};

// Removes temporary files that a creator killed midway left beside target (their process is
// gone). Names: "." + file name + ".new-" + pid + "-" + counter, with optional -wal / -shm.
void removeStaleTemporaries(const fs::path& folder, const std::string& fileName) {
    const std::string prefix = "." + fileName + ".new-";
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // strtol stops at the "-" after the pid, so the -wal and -shm files are judged by the same
        // process as their main file.
        long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        // Signal 0 only asks whether the process exists. ESRCH alone means it is gone; a refusal
        // for lack of rights means it runs, and its file stays. A name without a usable pid is
        // removed, and never reaches kill, where 0 or less would address process groups.
        if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)) {
            std::error_code rm;
            fs::remove(it->path(), rm);
        }
    }
}

}  // namespace

// ---- Rows -----------------------------------------------------------------------------------

SqliteDb::Rows::~Rows() {
    close();
}

SqliteDb::Rows::Rows(Rows&& other) noexcept {
    *this = std::move(other);
}

// Closes the statement held so far, then empties other, so that its destructor does not finalize
// the same statement again.
SqliteDb::Rows& SqliteDb::Rows::operator=(Rows&& other) noexcept {
    if (this != &other) {
        close();
        stmt_ = other.stmt_;
        atRow_ = other.atRow_;
        failed_ = other.failed_;
        other.stmt_ = nullptr;
        other.atRow_ = false;
        other.failed_ = false;
    }
    return *this;
}

// query has already stepped to the first row, so read that row before calling next(). Once the
// rows have ended no further step is made, as SQLite would start the statement over.
bool SqliteDb::Rows::next() {
    if (!stmt_ || !atRow_) return false;
    int rc = sqlite3_step(stmt_);
    atRow_ = rc == SQLITE_ROW;
    // An error ends the rows just as their normal end does; only the result of close() tells the
    // two apart.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) failed_ = true;
    return atRow_;
}

// False when a step failed since the query. The flag is cleared, so a second close() returns true.
bool SqliteDb::Rows::close() {
    bool ok = !failed_;
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    atRow_ = false;
    failed_ = false;
    return ok;
}

int SqliteDb::Rows::columnCount() const {
    return stmt_ ? sqlite3_column_count(stmt_) : 0;
}

// Case is ignored for ASCII letters, and the first of several equal names wins.
int SqliteDb::Rows::columnIndex(const std::string& name) const {
    int n = columnCount();
    for (int i = 0; i < n; ++i) {
        const char* c = sqlite3_column_name(stmt_, i);
        if (c && strcasecmp(c, name.c_str()) == 0) return i;
    }
    return -1;
}

// A real is cut toward zero (2.9 gives 2); a text is refused even when it looks like a number.
bool SqliteDb::Rows::integerAt(int pos, int64_t& out) const {
    if (!atRow() || pos < 0 || pos >= columnCount()) return false;
    int t = sqlite3_column_type(stmt_, pos);
    if (t != SQLITE_INTEGER && t != SQLITE_FLOAT) return false;
    out = sqlite3_column_int64(stmt_, pos);
    return true;
}

bool SqliteDb::Rows::realAt(int pos, double& out) const {
    if (!atRow() || pos < 0 || pos >= columnCount()) return false;
    int t = sqlite3_column_type(stmt_, pos);
    if (t != SQLITE_INTEGER && t != SQLITE_FLOAT) return false;
    out = sqlite3_column_double(stmt_, pos);
    return true;
}

bool SqliteDb::Rows::textAt(int pos, std::string& out) const {
    if (!atRow() || pos < 0 || pos >= columnCount()) return false;
    if (sqlite3_column_type(stmt_, pos) == SQLITE_NULL) return false;
    const unsigned char* t = sqlite3_column_text(stmt_, pos);
    if (!t) return false;
    // The size is asked for after sqlite3_column_text, so that it is the size of the converted
    // text; a number in the column is thus read as its text.
    out.assign(reinterpret_cast<const char*>(t), size_t(sqlite3_column_bytes(stmt_, pos)));
    return true;
}

bool SqliteDb::Rows::isNullAt(int pos) const {
    if (!atRow() || pos < 0 || pos >= columnCount()) return true;
    return sqlite3_column_type(stmt_, pos) == SQLITE_NULL;
}

// -1 means no row or no such column; 0 means NULL or an empty value.
int SqliteDb::Rows::sizeAt(int pos) const {
    if (!atRow() || pos < 0 || pos >= columnCount()) return -1;
    if (sqlite3_column_type(stmt_, pos) == SQLITE_NULL) return 0;
    // Ask for the blob first so that the size is that of the bytes, not of a text conversion.
    sqlite3_column_blob(stmt_, pos);
    return sqlite3_column_bytes(stmt_, pos);
}

// The memory belongs to SQLite and lasts until next(), close() or a conversion of the same column,
// as by textAt. An empty blob gives nullptr like NULL does.
const uint8_t* SqliteDb::Rows::bytesAt(int pos) const {
    if (!atRow() || pos < 0 || pos >= columnCount()) return nullptr;
    return static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, pos));
}

// ---- SqliteDb -------------------------------------------------------------------------------

SqliteDb::~SqliteDb() {
    close();
}

bool SqliteDb::configure(sqlite3* db, bool readOnly) {
    if (sqlite3_busy_timeout(db, BusyTimeoutMs) != SQLITE_OK) return false;
    // Registered once for each argument count, so that a call with any other count fails when the
    // statement is compiled.
    if (sqlite3_create_function(db, "mid", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                midFunction, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_create_function(db, "mid", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                midFunction, nullptr, nullptr) != SQLITE_OK)
        return false;
    // Queries on a read-only connection can use mid too, but it must not try to change the journal
    // mode.
    if (readOnly) return true;
    // WAL: readers never block the writer and the writer never blocks readers. The mode is
    // kept in the file, so this only costs a look-up on later opens. NORMAL synchronisation is
    // safe in WAL mode: a process crash never loses a committed transaction.
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    // Unlike the journal mode this is not stored in the file, so each connection sets it anew.
    if (sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    return true;
}

SqliteDb::CreateResult SqliteDb::createFile(const std::string& path,
                                            const std::vector<std::string>& setup) {
    std::error_code ec;
    fs::path target(path);
    // Only a short cut: when two creators both get past it, the link below decides.
    if (fs::exists(target, ec)) return Existed;
    fs::path folder = target.parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        // The folder itself is tested, not ec, as another process may have made it in the
        // meantime.
        if (!fs::is_directory(folder, ec)) return Failed;
    }
    removeStaleTemporaries(folder.empty() ? fs::path(".") : folder, target.filename().string());
    // Built under a hidden temporary name beside the target, then linked into place.
    fs::path temp = folder / ("." + target.filename().string() + ".new-" +
                              std::to_string(::getpid()) + "-" + std::to_string(tempCounter++));
    auto removeTemp = [&] {
        fs::remove(temp, ec);
        fs::remove(temp.string() + "-wal", ec);
        fs::remove(temp.string() + "-shm", ec);
    };
    // A leftover with this very name, from an earlier process with the same pid, was spared by the
    // sweep because that pid is alive again: it is ours.
    removeTemp();
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    bool ok = rc == SQLITE_OK && configure(db);
    // The setup runs as one transaction; the first failing entry ends it, and the whole temporary
    // file is then dropped.
    if (ok && !setup.empty()) {
        ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (const std::string& s : setup) {
            if (!ok) break;
            ok = sqlite3_exec(db, s.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        }
        if (ok) ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // Closing the only connection checkpoints the log into the file and removes it.
    if (db && sqlite3_close(db) != SQLITE_OK) ok = false;
    if (ok) {
        // Flushed before the link, so that the name does not appear ahead of the contents.
        int fd = ::open(temp.c_str(), O_RDONLY);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    if (!ok) {
        removeTemp();
        return Failed;
    }
    // link() never replaces: when someone else created the file meanwhile, theirs stays.
    if (::link(temp.c_str(), target.c_str()) != 0) {
        // Saved first, because the removals can overwrite errno.
        int err = errno;
        removeTemp();
        return err == EEXIST ? Existed : Failed;
    }
    // Both names now lead to the same file; removing the temporary one leaves the target whole.
    removeTemp();
    return Created;
}

bool SqliteDb::open(const std::string& path) {
    // No SQLITE_OPEN_CREATE: a look-up of a missing file fails instead of making an empty one.
    return openWith(path, SQLITE_OPEN_READWRITE);
}

bool SqliteDb::openReadOnly(const std::string& path) {
    return openWith(path, SQLITE_OPEN_READONLY);
}

bool SqliteDb::openWith(const std::string& path, int flags) {
    // The old connection goes first, so after a failed open the object is not open at all.
    close();
    error_.clear();
    errorCode_ = 0;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK || !configure(db, (flags & SQLITE_OPEN_READONLY) != 0)) {
        // SQLite mostly hands back a handle even when opening fails. It carries the error, which
        // is copied before the handle is closed.
        error_ = db ? sqlite3_errmsg(db) : "cannot open";
        // The low byte of an extended code is its primary code: 266 (a read error) becomes 10,
        // SQLITE_IOERR.
        errorCode_ = db ? (sqlite3_extended_errcode(db) & 0xFF) : rc;
        systemErrno_ = db ? sqlite3_system_errno(db) : 0;
        if (errorCode_ == 0) errorCode_ = rc != SQLITE_OK ? rc : SQLITE_ERROR;
        sqlite3_close(db);
        return false;
    }
    db_ = db;
    // The handler belongs to the connection, so it is set again at each open; it may therefore be
    // chosen before the first one.
    installProgress();
    return true;
}

void SqliteDb::setProgressHandler(int steps, std::function<bool()> handler) {
    progress_ = std::move(handler);
    progressSteps_ = steps;
    installProgress();
}

void SqliteDb::installProgress() {
    if (!db_) return;
    if (!progress_ || progressSteps_ <= 0) {
        sqlite3_progress_handler(db_, 0, nullptr, nullptr);
        return;
    }
    // The handler returns true to go on; false stops the running statement with SQLITE_INTERRUPT.
    // SQLite keeps the address of this object, which must not move while the connection is open.
    sqlite3_progress_handler(
        db_, progressSteps_,
        [](void* self) { return static_cast<SqliteDb*>(self)->progress_() ? 0 : 1; }, this);
}

bool SqliteDb::close() {
    // Kept statements would make sqlite3_close refuse, so they go first. A false result then
    // points to a Rows still open.
    finalizeKept();
    if (!db_) return true;
    int rc = sqlite3_close(db_);
    if (rc != SQLITE_OK) {
        // Statements still open: let the connection go when they are finalised.
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return false;
    }
    db_ = nullptr;
    return true;
}

void SqliteDb::noteError() {
    error_ = sqlite3_errmsg(db_);
    errorCode_ = sqlite3_extended_errcode(db_) & 0xFF;
    systemErrno_ = sqlite3_system_errno(db_);
}

sqlite3_stmt* SqliteDb::compileOne(const std::string& text, unsigned flags) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    // A text of blanks or a comment compiles without an error but gives no statement, hence the
    // second test.
    if (sqlite3_prepare_v3(db_, text.c_str(), int(text.size()), flags, &stmt, &tail) != SQLITE_OK ||
        !stmt) {
        noteError();
        sqlite3_finalize(stmt);
        return nullptr;
    }
    // Exactly one statement: text after it (other than blanks and ';') is refused.
    for (; tail && *tail; ++tail) {
        // "SELECT 1; " passes; "SELECT 1; SELECT 2" is refused before either part runs.
        if (*tail != ' ' && *tail != ';' && *tail != '\n' && *tail != '\r' && *tail != '\t') {
            error_ = "more than one statement";
            sqlite3_finalize(stmt);
            return nullptr;
        }
    }
    return stmt;
}

// The caller owns the returned statement and must finalize it or hand it to a Rows.
sqlite3_stmt* SqliteDb::prepare(const SqlStatement& st) {
    if (!db_) {
        error_ = "not open";
        return nullptr;
    }
    sqlite3_stmt* stmt = compileOne(st.Text, 0);
    if (!stmt) return nullptr;
    if (!bindAll(stmt, st.Params)) {
        error_ = "parameters do not match the statement";
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

bool SqliteDb::step(sqlite3_stmt* stmt) {
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    errorCode_ = 0;
    if (rc != SQLITE_DONE) noteError();
    return rc == SQLITE_DONE;
}

bool SqliteDb::executeKept(const SqlStatement& st) {
    if (!db_) {
        error_ = "not open";
        return false;
    }
    sqlite3_stmt* stmt = nullptr;
    // Found by exact text: values belong in Params, since each new text adds a statement that
    // stays until close.
    for (auto& k : kept_)
        if (k.first == st.Text) stmt = k.second;
    if (!stmt) {
        stmt = compileOne(st.Text, SQLITE_PREPARE_PERSISTENT);
        if (!stmt) return false;
        kept_.emplace_back(st.Text, stmt);
    }
    // SQLite refuses to bind to a statement in the middle of a run, so the reset comes before the
    // binding.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // The statement is not finalized on this path: kept_ owns it, and the next call can bind it
    // again.
    if (!bindAll(stmt, st.Params)) {
        error_ = "parameters do not match the statement";
        return false;
    }
    const bool ok = step(stmt);
    // Reset at once: a kept statement must not hold a read of the file open between runs.
    sqlite3_reset(stmt);
    return ok;
}

// Rows changed by the latest INSERT, UPDATE or DELETE on this connection; other statements leave
// the count as it was.
int SqliteDb::changes() const {
    return db_ ? sqlite3_changes(db_) : 0;
}

void SqliteDb::finalizeKept() {
    for (auto& k : kept_) sqlite3_finalize(k.second);
    kept_.clear();
}

bool SqliteDb::execute(const SqlStatement& st) {
    sqlite3_stmt* stmt = prepare(st);
    if (!stmt) return false;
    const bool ok = step(stmt);
    sqlite3_finalize(stmt);
    return ok;
}

bool SqliteDb::query(const SqlStatement& st, Rows& rows) {
    // Frees the earlier statement even when the new one then fails.
    rows.close();
    sqlite3_stmt* stmt = prepare(st);
    if (!stmt) return false;
    // The first step is made here, so that an error at the start of the run shows as false. An
    // empty result is true with no current row.
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        noteError();
        sqlite3_finalize(stmt);
        return false;
    }
    errorCode_ = 0;
    rows.stmt_ = stmt;
    rows.atRow_ = rc == SQLITE_ROW;
    return true;
}

std::string SqliteDb::lastError() const {
    return error_;
}
