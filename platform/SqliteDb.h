// Our stand-in for the database provider: a thin layer over SQLite 3 that offers exactly what
// the result database needs. One SqliteDb is one connection; a Rows walks the result of one
// query on it. Nothing here throws or prints: every failure is a false / -1 / empty result.
//
// Files are always opened in WAL journal mode with a busy time-out, so that one connection can
// write while others walk queries on the same file (also from other processes).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One value bound to a statement parameter ("?" in the statement text, in order).
struct SqlValue {
    enum Kind { Null, Integer, Real, Text, Blob };
    Kind kind = Null;
    int64_t integer = 0;
    double real = 0;
    std::string text;           // Text
    std::vector<uint8_t> blob;  // Blob

    static SqlValue null() { return {}; }
    static SqlValue of(int64_t v) {
        SqlValue s;
        s.kind = Integer;
        s.integer = v;
        return s;
    }
    static SqlValue ofReal(double v) {
        SqlValue s;
        s.kind = Real;
        s.real = v;
        return s;
    }
    static SqlValue of(std::string v) {
        SqlValue s;
        s.kind = Text;
        s.text = std::move(v);
        return s;
    }
    static SqlValue of(const char* v) { return of(std::string(v)); }
    static SqlValue of(const uint8_t* data, size_t size) {
        SqlValue s;
        s.kind = Blob;
        s.blob.assign(data, data + size);
        return s;
    }
    bool operator==(const SqlValue&) const = default;
};

// SQL text together with the values of its parameters. Values never go into the text.
struct SqlStatement {
    std::string Text;
    std::vector<SqlValue> Params;

    bool empty() const { return Text.empty(); }
    bool operator==(const SqlStatement&) const = default;
};

class SqliteDb {
public:
    // Time a statement waits for a lock held by another connection before it fails.
    static constexpr int BusyTimeoutMs = 5000;

    // The rows of one query, walked forward. Valid while its connection is open.
    class Rows {
    public:
        Rows() = default;
        ~Rows();
        Rows(Rows&& other) noexcept;
        Rows& operator=(Rows&& other) noexcept;
        Rows(const Rows&) = delete;
        Rows& operator=(const Rows&) = delete;

        // True while a row is current.
        bool atRow() const { return stmt_ != nullptr && atRow_; }
        // Moves to the next row; true while a row is current. An error ends the rows.
        bool next();
        // Finalises the query; true unless stepping it had failed.
        bool close();

        int columnCount() const;
        // Position of a column by name (case-insensitive), -1 when the query has no such column.
        int columnIndex(const std::string& name) const;
        // The field at a position of the current row. false when there is no current row, the
        // position does not exist or the value is no number / no text.
        bool integerAt(int pos, int64_t& out) const;
        bool realAt(int pos, double& out) const;
        bool textAt(int pos, std::string& out) const;
        bool isNullAt(int pos) const;
        // Size in bytes of a field (0 for NULL); -1 when there is no such field.
        int sizeAt(int pos) const;
        // The bytes of a field (nullptr for NULL or an empty value). Valid until next().
        const uint8_t* bytesAt(int pos) const;

    private:
        friend class SqliteDb;
        sqlite3_stmt* stmt_ = nullptr;
        bool atRow_ = false;
        bool failed_ = false;
    };

    SqliteDb() = default;
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    enum CreateResult { Created = 0, Existed = 1, Failed = 2 };
    // Creates a new database file with all missing folders of its path, runs the setup
    // statements inside it, and only then gives it its name, so that a file of that name
    // either holds the complete setup or does not exist (also when the process dies midway).
    // A file that exists already is left as it is (Existed).
    static CreateResult createFile(const std::string& path,
                                   const std::vector<std::string>& setup = {});

    // Opens an existing file; never creates one. false when it is missing or no database.
    bool open(const std::string& path);
    // Opens an existing file for reading only (SQLITE_OPEN_READONLY, no create, the journal
    // mode left as the file has it): nothing this connection does changes the file, not even
    // a 0-byte file (which then reads as an empty database without tables).
    bool openReadOnly(const std::string& path);
    // Closes the connection (unfinished Rows must be closed before). true when closed cleanly.
    bool close();
    bool isOpen() const { return db_ != nullptr; }

    // Runs one statement with its parameters (rows it returns are skipped).
    bool execute(const SqlStatement& st);
    bool execute(const std::string& sql) { return execute(SqlStatement{sql, {}}); }
    // execute() for a statement run many times on a connection kept open: it is prepared once
    // (per statement text) and reused with new parameters until close().
    bool executeKept(const SqlStatement& st);
    // Rows inserted, changed or deleted by the last statement of this connection.
    int changes() const;
    // Runs a query and returns its rows positioned on the first one (check Rows::atRow()).
    // false when the statement could not be prepared, bound or run.
    bool query(const SqlStatement& st, Rows& rows);

    // Calls handler about every `steps` steps of SQLite's machine while a statement of this
    // connection runs (a long sort before the first row, for one), so that a window can stay
    // alive; a handler that returns false interrupts the statement, which then fails. Kept
    // across close and open; an empty handler removes it.
    void setProgressHandler(int steps, std::function<bool()> handler);

    // The last error text of this connection (for tests and diagnostics).
    std::string lastError() const;
    // The primary SQLite result code of the last failure (SQLITE_FULL, SQLITE_NOTADB, ...);
    // 0 when the last operation succeeded or failed before SQLite was asked.
    int lastErrorCode() const { return errorCode_; }
    // The system's errno behind the last failure (ENOSPC, EACCES, ...), 0 when none.
    int lastSystemErrno() const { return systemErrno_; }

private:
    sqlite3_stmt* prepare(const SqlStatement& st);
    // Compiles text, which must hold exactly one statement; nullptr (the error noted) otherwise.
    sqlite3_stmt* compileOne(const std::string& text, unsigned flags);
    // Takes the connection's last error text, result code and errno.
    void noteError();
    static bool configure(sqlite3* db, bool readOnly = false);
    bool openWith(const std::string& path, int flags);

    void installProgress();

    bool step(sqlite3_stmt* stmt);
    void finalizeKept();

    sqlite3* db_ = nullptr;
    std::vector<std::pair<std::string, sqlite3_stmt*>> kept_;
    std::function<bool()> progress_;
    int progressSteps_ = 0;
    std::string error_;
    int errorCode_ = 0;
    int systemErrno_ = 0;
};
