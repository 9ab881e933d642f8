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
// No Qt, no windows: the main window shows what Status() and the reports say.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/ZEVWAVE.h"

class TDBModule;
class TDBase;
class TDataManager;
class TJournal;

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
    void fill(TDataManager* queue);
    // Database stage for the items not yet in their file; returns how many items from the
    // front may go on to the CSV stage (all, or up to the first whose store failed).
    size_t storeDatabase();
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
};
