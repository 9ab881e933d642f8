// The result journal (file ResultJournal.zdb in the home folder): every result a receive thread
// takes out of a unit is written here, with full synchronisation, before the unit's read index
// is written back; the result pump marks each store of a result (database, numerical, wave and
// sample CSV) as it completes and removes the result once all are done. At start the results
// still in the journal are stored again, each only where it is not marked done.
//
// A result the database refuses for itself is kept aside here (never replayed, never removed),
// so a look at the file shows what was not stored.
//
// Group commit: AppendAsync hands a result to the journal's writer thread and returns at once;
// the writer puts everything handed in meanwhile (by all four receive threads) into one
// transaction with one synchronisation and then tells each caller whether its result is on the
// disk. Append waits for that.
//
// The file also keeps the units the program is collecting from (table Collecting): set when
// collection starts on a unit, cleared only when collection is switched off or the unit
// disabled, so that a start after an interruption goes on where collection stopped.
//
// Marks, removals and set-asides (ApplyAsync) go the same way: the writer puts them into its next
// transaction, so the result pump never waits for the journal's disk. A change that could not be
// written is tried again with the next transaction (at the latest a second later). A change lost
// to a crash only makes a result be looked at again at the next start: every store skips what it
// finds done, and a result the day's database already holds is not stored twice.
//
// A journal that cannot be opened or read is set aside (".damaged", with its -wal and -shm) and
// a fresh one started (Healed() says so). Its -wal is checkpointed as it grows and kept below
// about WalLimitBytes; after a write that failed for lack of space it is truncated, so that
// space freed on the disk is used again without a restart.
//
// A SQLite file; safe to call from the receive threads and the GUI thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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

    // Opens (creating when missing) the journal file; a damaged one is set aside and a fresh one
    // started. False, with a reason in Error(), when no journal could be opened.
    bool Open(const std::filesystem::path& file);
    // After Open: what was wrong with the file found (empty when nothing) and its new name.
    const std::string& Healed() const { return healed_; }
    const std::string& HealedAs() const { return healedAs_; }
    void Close();
    // Waits until every result and change handed in has been written (or tried) and its caller
    // told.
    void WaitIdle();
    bool IsOpen() const;
    const std::filesystem::path& File() const { return file_; }
    std::string Error() const;

    bool Append(const ZEVWAVE& result, double received, uint64_t& id) override;
    bool AppendAsync(const ZEVWAVE& result, double received, Landed landed) override;
    // Units (1..32) marked as being collected from.
    std::vector<int> CollectingUnits();
    // Marks (on) or clears the mark of the units; false when it could not be written.
    bool SetCollecting(const std::vector<int>& units, bool on);
    // Clears every mark.
    bool ClearCollecting();

    static constexpr int64_t WalLimitBytes = 1 << 20;
    // Hands marks, removals and set-asides to the writer, in their order, and returns at once;
    // false when the journal is not open (nothing handed in then).
    bool ApplyAsync(std::vector<Change> changes);
    // As ApplyAsync, and waits until they were tried; false when that failed (they are tried
    // again with the next write).
    bool Apply(const std::vector<Change>& changes);
    // The readers below first wait until the changes handed in before were tried.
    // The results waiting (not set aside), oldest first.
    std::vector<Entry> Pending();
    // Number of results waiting (not set aside), and of results set aside.
    int PendingCount();
    int SetAsideCount();

    static constexpr const char* FileName = "ResultJournal.zdb";

private:
    struct Waiter {
        std::vector<uint8_t> packed;
        double received = 0;
        uint64_t id = 0;
        bool ok = false;
        Landed landed;
    };
    // Inserts the batch and applies the changes in one transaction; false when it failed.
    bool writeBatch(std::vector<Waiter>& batch, const std::vector<Change>& changes);
    bool applyLocked(const std::vector<Change>& changes);
    // Waits until the changes handed in so far were tried (no wait when the writer is stopped).
    void waitChangesTried();
    void writerLoop();
    void startWriter();
    void stopWriter();
    bool openLocked();
    bool soundLocked();
    int countLocked(const char* where);

    mutable std::mutex mutex_;
    std::filesystem::path file_;
    SqliteDb db_;
    std::string error_;
    std::string healed_, healedAs_;
    bool damaged_ = false;  // the last open found the file damaged (not merely busy)
    std::mutex queueMutex_;
    std::condition_variable queued_;
    std::condition_variable idle_;
    std::vector<Waiter> queue_;
    std::vector<Change> changes_;  // in their order; failed ones kept in front
    uint64_t changesSeq_ = 0;      // changes handed in so far (counted per call)
    uint64_t triedSeq_ = 0;        // ... of which tried
    uint64_t appliedSeq_ = 0;      // ... of which applied
    std::chrono::steady_clock::time_point retryAt_{};
    bool writing_ = false;
    bool stopping_ = false;
    bool writerRunning_ = false;  // set when the writer starts, cleared as its loop ends
    std::thread writer_;
};

extern TJournal* Journal;
