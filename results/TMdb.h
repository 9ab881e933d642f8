// The program's whole interface to the result database files. Stateless: every operation
// opens what it needs and closes it again, except the walk of a query (OpenFind .. CloseFind)
// and the held table connection (OpenTable .. CloseTable), which live in an MDBFIND.
// Nothing here shows a message or throws; every failure becomes the operation's result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/SqliteDb.h"

// One open query or table: the connection and the rows of its query, in this order (the rows
// are released before the connection).
struct MDBFIND {
    SqliteDb Connection;
    SqliteDb::Rows Records;
    bool RecordsOpen = false;    // a query ran and its rows are held
    bool TableOpen = false;      // opened by TMdb::OpenTable
    int Pending = 0;             // stores of the open batch transaction (TDBModule)
    bool InTransaction = false;  // a batch transaction is open (TDBModule)
    int Stored = 0;              // batch stores that succeeded and are committed (TDBModule)
    int Uncommitted = 0;         // batch stores that succeeded in the open transaction
    std::string File;            // the file of the walk opened by TMdb::OpenFind

    MDBFIND() = default;
    ~MDBFIND();
    MDBFIND(const MDBFIND&) = delete;
    MDBFIND& operator=(const MDBFIND&) = delete;
};

class TMdb {
public:
    TMdb() = default;
    virtual ~TMdb() = default;

    // 1 when the file exists (nothing done), 0 when it was created now, 2 when its folder could
    // not be made or the creation failed. The setup statements run inside the new file before
    // it appears under its name, so a file is never seen half set up.
    int CreateDatabase(const std::string& file, const std::vector<std::string>& setup = {});
    // Opens a connection, runs the statement, closes; true when all three succeeded.
    bool Execute(const std::string& file, const SqlStatement& statement);
    // Runs several statements in one transaction on one connection; true when all succeeded
    // (else none of them takes effect).
    bool ExecuteAll(const std::string& file, const std::vector<std::string>& statements);
    // Number of rows of the table that satisfy the condition (a where clause with its
    // parameters; empty for all rows), read from the result column RecordCount; -1 on failure.
    int Count(const std::string& file, const SqlStatement& condition, const std::string& table);

    // Opens a connection into find, runs the query there and keeps its rows; true when a first
    // row is current. Always followed by CloseFind, also after false.
    bool OpenFind(const std::string& file, const SqlStatement& query, MDBFIND& find);
    // Moves to the next row; true while a row is current.
    bool FindNext(MDBFIND& find);
    // Closes the rows, then the connection; true when both were open and closed.
    bool CloseFind(MDBFIND& find);
    // The files of every walk open between OpenFind and CloseFind, of any query object (a
    // window reading a file; the file manager does not rename or delete them).
    static std::vector<std::string> WalkedFiles();
    // The field at a 0-based position of the current row as an integer. A read that fails (no
    // current row, no such field, no number) gives 0 and sets *ok to false when given.
    int FieldAsInteger(int position, MDBFIND& find, bool* ok = nullptr);
    // Copies the bytes of a binary field of the current row and returns their number (0 for an
    // empty or null field); -1 on failure or when they exceed capacity (nothing copied then).
    int FieldAsBytes(const std::string& name, uint8_t* dest, int capacity, MDBFIND& find);

    // Opens a connection on table Data and holds it in find; true when the file and its table
    // are there. Followed by any number of HasRows and ExecuteOn, then CloseTable.
    bool OpenTable(const std::string& file, MDBFIND& find);
    // Runs a statement on the held connection.
    bool ExecuteOn(MDBFIND& find, const SqlStatement& statement);
    // Runs a query on the held connection; true when it gives a row, false when none or on
    // failure.
    bool HasRows(const SqlStatement& query, MDBFIND& find);
    // Closes the held connection.
    bool CloseTable(MDBFIND& find);

    // The journal files that belong to a result file: file + "-wal" and file + "-shm".
    static std::vector<std::string> CompanionFiles(const std::string& file);
    // Deletes the file with its journal files, so that no stale journal is replayed into a
    // new file of the same name; true when none of them is left. A file in use (the day's
    // file while collecting, a file being walked) is refused (false).
    static bool DeleteDatabaseFiles(const std::string& file);
};
