// The result pump's storing: takes the results out of the queue in their order and stores each
// into the day's result database (a tick's results over one connection in one transaction) and
// the CSV files the settings ask for, marking every store done in the result journal and
// removing a result from the journal once all its stores are done.
//
// Nothing is dropped: a result whose store fails stays first in line (with what is done of it)
// and is tried again at the next call; the results behind it wait, the queue fills and the
// receive threads leave new results in their units. A result the database refuses for itself
// is written to the CSV files, kept aside in the journal and reported, so it never blocks the
// line. A day file that the database reports as not a database or corrupt is renamed beside
// itself (with its -wal and -shm files) and a new one is started.
//
// The day's file stays open between calls (its statements prepared once); it is closed at a day
// change, when it is found damaged, at the end, and whenever something is about to rename,
// replace or delete it (resultfiles::Release): the next store opens it again by its name. The
// first time a file that exists already is written after the start or a day change, a
// quick check of it runs on a thread of its own (the caller's thread waits at most its time
// budget; results wait meanwhile); a damaged file is set aside as above and a new one started.
//
// No Qt, no windows: the main window shows what Status() and the reports say.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "link/ZEVWAVE.h"

class TDBModule;
class TDBase;
class TDataManager;
class TJournal;
class SqliteDb;

class TResultStore {
public:
    // Why storing stopped.
    enum class Cause { None, NoSpace, NoPermission, Damaged, Busy, Other };
    struct Status {
        Cause cause = Cause::None;
        std::string place;   // the folder or file that failed
        std::string detail;  // the system's or database's own words
        bool operator==(const Status&) const = default;
    };
    struct SetAside {
        std::string file;  // the damaged day file
        std::string as;    // its new name
    };
    struct Refused {
        int unit = 0;
        int index = 0;
        std::string file;
    };

    // Results handled per database transaction.
    static constexpr size_t BatchSize = 200;

    TResultStore(TDBModule& db, TDBase& base, TJournal* journal);
    ~TResultStore();

    // Called with every result once it is stored everywhere it goes (also a refused one, which
    // went to the CSV files only).
    std::function<void(const ZEVWAVE&)> OnStored;

    // Takes results from the queue and stores them, oldest first, until both are empty, a store
    // fails or budgetMs milliseconds have passed. Returns the number of results stored.
    int Pump(TDataManager* queue, int budgetMs);
    // Loads the results the journal still holds (a run that ended before storing them); they go
    // first, each store only where the journal has not marked it done. Returns their number.
    int Replay();

    // Closes the kept connection when it is on path (a file, or a folder holding it).
    void ReleaseFile(const std::string& path);
    // The file the kept connection is open on (empty: none).
    std::string OpenDayFile();
    // Runs SQLite's quick check of a result file: 1 sound, 0 damaged (or no database),
    // -1 when it could not be checked (missing, locked).
    static int CheckFile(const std::string& file);

    // Results taken from the queue (or the journal) and not yet stored everywhere.
    size_t Held() const { return held_.size(); }
    // How the last Pump ended: cause None when everything it took was stored.
    const Status& LastStatus() const { return status_; }
    // Day files set aside and results refused since the last call.
    std::vector<SetAside> TakeSetAside();
    std::vector<Refused> TakeRefused();

    // The store bits a result needs under the current settings (TJournal::Store values).
    unsigned Needed(const ZEVWAVE& r) const;
    // A day file the database reports as damaged goes aside under a new name beside itself,
    // with its -wal and -shm files; never deleted. The new name, or empty when it could not be
    // renamed.
    static std::string SetAsideFile(const std::string& file);

private:
    struct Item {
        std::unique_ptr<ZEVWAVE> result;
        uint64_t journalId = 0;
        double received = 0;
        unsigned done = 0;
        unsigned marked = 0;    // what the journal knows
        bool replayed = false;  // came from the journal: CSV lines are looked for first
        bool refused = false;   // the database refused it
        std::string database;   // the day file, fixed when the result is first handled
    };
    // Whether results may go into file now: false while its check runs (waited for until
    // `until`); a damaged file is set aside on the way.
    bool dayFileReady(const std::string& file, std::chrono::steady_clock::time_point until);
    bool insertKept(const std::string& file, const std::vector<const ZEVWAVE*>& batch,
                    std::vector<int>& rows, int& code, int& sysErr);
    void fill(TDataManager* queue);
    // Database stage for the items not yet in their file; returns how many items from the
    // front may go on to the CSV stage (all, or up to the first whose store failed).
    size_t storeDatabase(std::chrono::steady_clock::time_point until);
    bool storeCsv(Item& item);
    void fail(Cause cause, const std::string& place, const std::string& detail);
    Cause causeOfErrno(int err) const;
    Cause causeOfFolder(const std::string& folder) const;

    TDBModule& db_;
    TDBase& base_;
    TJournal* journal_;
    std::deque<Item> held_;
    Status status_;
    std::vector<SetAside> setAside_;
    std::vector<Refused> refused_;

    std::mutex dayMutex_;  // the kept connection, used by the pump and by ReleaseFile
    std::unique_ptr<SqliteDb> dayDb_;
    std::string dayFile_;
    std::string checkedFile_;  // the file checked (or new) since the start or the day change
    std::string checkingFile_;
    std::future<int> check_;
};
