// The result journal (file ResultJournal.zdb in the home folder): every result a receive thread
// takes out of a unit is written here, with full synchronisation, before the unit's read index
// is written back; the result pump marks each store of a result (database, numerical, wave and
// sample CSV) as it completes and removes the result once all are done. At start the results
// still in the journal are stored again, each only where it is not marked done.
//
// A result the database refuses for itself is kept aside here (never replayed, never removed),
// so a look at the file shows what was not stored.
//
// A SQLite file with one table; safe to call from the receive threads and the GUI thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "link/TResultJournal.h"
#include "platform/SqliteDb.h"

class TJournal : public TResultJournal {
public:
    // Stores of a result, as marked in the journal.
    enum Store : unsigned { Database = 1, NumericalCsv = 2, WaveCsv = 4, SampleCsv = 8 };

    struct Entry {
        uint64_t id = 0;
        double received = 0;
        unsigned done = 0;
        std::unique_ptr<ZEVWAVE> result;
    };
    struct Change {
        uint64_t id = 0;
        unsigned done = 0;
        enum Kind { Mark, Remove, SetAside } kind = Mark;
    };

    TJournal() = default;
    ~TJournal() override;

    // Opens (creating when missing) the journal file. False, with a reason in Error(), when it
    // cannot be opened.
    bool Open(const std::filesystem::path& file);
    void Close();
    bool IsOpen() const;
    const std::filesystem::path& File() const { return file_; }
    std::string Error() const;

    bool Append(const ZEVWAVE& result, double received, uint64_t& id) override;
    // Applies marks, removals and set-asides in one transaction; false when it failed (nothing
    // changed then).
    bool Apply(const std::vector<Change>& changes);
    // The results waiting (not set aside), oldest first.
    std::vector<Entry> Pending();
    // Number of results waiting (not set aside), and of results set aside.
    int PendingCount();
    int SetAsideCount();

    static constexpr const char* FileName = "ResultJournal.zdb";

private:
    // One append waiting for its commit. Appends of several threads that meet go to the disk in
    // one transaction (one synchronisation), written by whichever of them comes first.
    struct Waiter {
        std::vector<uint8_t> packed;
        double received = 0;
        uint64_t id = 0;
        bool done = false;
        bool ok = false;
    };
    void writeBatch(const std::vector<Waiter*>& batch);
    bool openLocked();
    int countLocked(const char* where);

    mutable std::mutex mutex_;
    std::filesystem::path file_;
    SqliteDb db_;
    std::string error_;
    std::mutex queueMutex_;
    std::condition_variable committed_;
    std::vector<Waiter*> queue_;
    bool writing_ = false;
};

extern TJournal* Journal;
