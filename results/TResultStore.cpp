/*
 * Moves results from the receive queue into an SQLite day file and then into CSV files, holding
 * them in one ordered line, held_, until each store they need is done. A Pump cycle tops up the
 * line, stores runs of results that share a file, writes CSV for the front part that got through,
 * then drops what is finished and tells the journal. Replay appends to the same line, so it must
 * run before the first Pump if its entries are to go first. dayMutex_ guards the kept connection
 * and its name; the line, the status and the reports have no lock and need a single calling
 * thread.
 */
#include "results/TResultStore.h"

#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <utility>

#include "link/TDataManager.h"
#include "platform/ResultFileRelease.h"
#include "platform/SqliteDb.h"
#include "results/TDBModule.h"
#include "shell/TDBase.h"
#include "shell/TJournal.h"

namespace fs = std::filesystem;

namespace {

// A bare file name gives an empty string, for which causeOfFolder finds no folder and answers
// Other.
std::string folderOf(const std::string& file) {
    return fs::path(file).parent_path().string();
}

}  // namespace

TResultStore::TResultStore(TDBModule& db, TDBase& base, TJournal* journal)
    : db_(db), base_(base), journal_(journal), dayDb_(std::make_unique<SqliteDb>()) {
    // The lambda keeps a pointer to this object, so the destructor takes the hook out before it
    // touches anything else.
    resultfiles::SetReleaseHook([this](const std::string& path) { ReleaseFile(path); });
}

TResultStore::~TResultStore() {
    resultfiles::SetReleaseHook(nullptr);
    // A check still running has its own connection on the file; waiting ends it before the object
    // goes. Its answer is dropped.
    if (check_.valid()) check_.wait();
    std::lock_guard<std::mutex> lock(dayMutex_);
    dayDb_->close();
}

namespace {

// Whether path names file, or a folder that holds it.
bool covers(const std::string& path, const std::string& file) {
    // An empty dayFile_ means no kept file, and no path covers that.
    if (path.empty() || file.empty()) return false;
    const fs::path p = fs::path(path).lexically_normal(), f = fs::path(file).lexically_normal();
    if (p == f) return true;
    std::error_code ec;
    // Catches two spellings of one file, such as a link, which the text comparison misses.
    // equivalent reports an error for missing files, hence the two exists calls first.
    if (fs::exists(p, ec) && fs::exists(f, ec) && fs::equivalent(p, f, ec)) return true;
    // A folder: file lies below it.
    auto pi = p.begin(), fi = f.begin();
    // Compared name by name, not as text: "/data/res" does not cover "/data/results/a.db", because
    // "res" differs from "results", while "/data" and "/data/" both do.
    for (; pi != p.end() && fi != f.end(); ++pi, ++fi) {
        if (pi->empty()) return fi != f.end();  // trailing separator
        if (*pi != *fi) return false;
    }
    return pi == p.end() && fi != f.end();
}

}  // namespace

// Waits for a running insertKept, which holds dayMutex_ for its whole transaction. The mutex is
// not recursive, so nothing that leads here, SetAsideFile included, may be called with it held.
void TResultStore::ReleaseFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(dayMutex_);
    if (dayDb_->isOpen() && covers(path, dayFile_)) {
        dayDb_->close();
        dayFile_.clear();
    }
}

std::string TResultStore::OpenDayFile() {
    std::lock_guard<std::mutex> lock(dayMutex_);
    return dayDb_->isOpen() ? dayFile_ : std::string();
}

// Only SQLITE_NOTADB and SQLITE_CORRUPT count as damage; other failures give -1, so a file that is
// merely locked is not set aside. It uses its own connection and no member, so it can run on
// another thread without a lock.
int TResultStore::CheckFile(const std::string& file) {
    SqliteDb db;
    if (!db.open(file))
        return db.lastErrorCode() == SQLITE_NOTADB || db.lastErrorCode() == SQLITE_CORRUPT ? 0
                                                                                          : -1;
    SqliteDb::Rows rows;
    // SQLite reads the file's header only at the first statement, so a file that is no database
    // may open without error and be found out here.
    if (!db.query({"PRAGMA quick_check", {}}, rows)) {
        const int code = db.lastErrorCode();
        return code == SQLITE_NOTADB || code == SQLITE_CORRUPT ? 0 : -1;
    }
    std::string first;
    // A sound file gives one row saying "ok"; otherwise the rows describe the problems, and the
    // first is enough to tell.
    const bool got = rows.atRow() && rows.textAt(0, first);
    rows.close();
    return got && first == "ok" ? 1 : 0;
}

bool TResultStore::dayFileReady(const std::string& file,
                                std::chrono::steady_clock::time_point until) {
    // One name is remembered, so a file is checked once until another one takes its place.
    if (file == checkedFile_) return true;
    if (checkingFile_ != file) {
        if (check_.valid()) check_.wait();  // a check of another day's file: its day is over
        // Cleared here because the new file may not exist, and the name must not stay paired with
        // the old check.
        checkingFile_.clear();
        std::error_code ec;
        if (!fs::exists(file, ec)) {
            // A new file: nothing in it to check.
            checkedFile_ = file;
            return true;
        }
        checkingFile_ = file;
        // The name is captured by value because the check can outlast this call; a later call with
        // the same file finds checkingFile_ set and collects the answer.
        check_ = std::async(std::launch::async, [file] { return CheckFile(file); });
    }
    // Once the deadline has passed this is a mere poll, so each later Pump still notices a check
    // that has ended.
    if (check_.wait_until(until) != std::future_status::ready) return false;
    const int sound = check_.get();
    checkingFile_.clear();
    // Reached for -1 too: a file that could not be checked is written to, and the codes from the
    // insert then decide.
    checkedFile_ = file;
    if (sound == 0) {
        // Damaged inside: set aside before anything is written into it; a new file follows.
        const std::string as = SetAsideFile(file);
        if (as.empty())
            fail(Cause::Damaged, file, "the damaged file could not be renamed");
        else
            setAside_.push_back({file, as});
        return !as.empty();
    }
    return true;
}

bool TResultStore::insertKept(const std::string& file, const std::vector<const ZEVWAVE*>& batch,
                              std::vector<int>& rows, int& code, int& sysErr) {
    std::lock_guard<std::mutex> lock(dayMutex_);
    code = 0;
    sysErr = 0;
    // Comparing the name as well makes a day change close the old file and open the new one.
    if (!dayDb_->isOpen() || dayFile_ != file) {
        dayDb_->close();
        dayFile_.clear();
        // Cleared so that a value read after CreateDatabase does not stem from an earlier call.
        errno = 0;
        if (db_.CreateDatabase(file, TDBModule::DataTableStatements()) == 2) {
            rows.assign(batch.size(), TDBModule::RowFailed);
            code = SQLITE_CANTOPEN;
            sysErr = errno;
            return false;
        }
        if (!dayDb_->open(file)) {
            rows.assign(batch.size(), TDBModule::RowFailed);
            // Code 0 is replaced, so a failed open does not reach the caller looking like success.
            code = dayDb_->lastErrorCode() ? dayDb_->lastErrorCode() : SQLITE_CANTOPEN;
            sysErr = dayDb_->lastSystemErrno();
            return false;
        }
        dayFile_ = file;
    }
    const bool ok = db_.InsertResultsOn(*dayDb_, batch, rows, code, &sysErr);
    // After a failure the file is opened afresh next time (it may have been replaced meanwhile).
    if (!ok) {
        dayDb_->close();
        dayFile_.clear();
    }
    return ok;
}

std::vector<TResultStore::SetAside> TResultStore::TakeSetAside() {
    // The exchange leaves the member empty, so each report is handed out once.
    return std::exchange(setAside_, {});
}

std::vector<TResultStore::Refused> TResultStore::TakeRefused() {
    return std::exchange(refused_, {});
}

// The settings are read at each call, so a change also applies to results already waiting. With
// numerical and wave CSV on, a result of one sample needs Database and NumericalCsv, but not
// WaveCsv.
unsigned TResultStore::Needed(const ZEVWAVE& r) const {
    unsigned need = TJournal::Database;
    if (base_.CsvSetting.Numerical) need |= TJournal::NumericalCsv;
    if (r.sampleCount() > 1) {
        if (base_.CsvSetting.Wave) need |= TJournal::WaveCsv;
        if (base_.CsvSetting.SampleCSV_Use) need |= TJournal::SampleCsv;
    }
    return need;
}

std::string TResultStore::SetAsideFile(const std::string& file) {
    // No connection of the pump stays on the file under its new name.
    resultfiles::Release(file);
    std::error_code ec;
    for (int n = 1; n < 1000; ++n) {
        // For "a.db" the names tried are "a.db.damaged", "a.db.damaged-2" and so on up to "-999";
        // one is taken only if it and both its log names are free.
        const std::string as = file + ".damaged" + (n > 1 ? "-" + std::to_string(n) : "");
        if (fs::exists(as, ec) || fs::exists(as + "-wal", ec) || fs::exists(as + "-shm", ec))
            continue;
        // The log files first: a file renamed without its log would be read with another's.
        for (const char* part : {"-wal", "-shm"})
            if (fs::exists(file + part, ec)) fs::rename(file + part, as + part, ec);
        fs::rename(file, as, ec);
        return ec ? std::string() : as;
    }
    return {};
}

TResultStore::Cause TResultStore::causeOfErrno(int err) const {
    // Other also covers 0, meaning no system error is known; callers then ask causeOfFolder.
    switch (err) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return Cause::NoSpace;
        case EACCES:
        case EPERM:
        case EROFS:
            return Cause::NoPermission;
        default:
            return Cause::Other;
    }
}

// What a failure to open or write in a folder most likely means.
TResultStore::Cause TResultStore::causeOfFolder(const std::string& folder) const {
    struct statvfs v {};
    // f_bavail counts the blocks open to ordinary users, so a disk with only reserved blocks left
    // counts as full.
    if (::statvfs(folder.c_str(), &v) == 0 && v.f_bavail == 0) return Cause::NoSpace;
    std::error_code ec;
    if (fs::is_directory(folder, ec) && ::access(folder.c_str(), W_OK) != 0)
        return Cause::NoPermission;
    return Cause::Other;
}

void TResultStore::fail(Cause cause, const std::string& place, const std::string& detail) {
    // The first failure of a Pump is kept, since later ones may only follow from it; Pump clears
    // the status when it starts.
    if (status_.cause == Cause::None) status_ = Status{cause, place, detail};
}

void TResultStore::fill(TDataManager* queue) {
    // The limit passes a blockage back: while the front result cannot be stored, the line stays
    // full and nothing more is popped. A null queue still lets held results be tried again.
    while (queue && held_.size() < BatchSize) {
        Item item;
        item.result = std::make_unique<ZEVWAVE>();
        TDataManager::Tag tag;
        if (!queue->PopResult(item.result.get(), &tag)) break;
        item.journalId = tag.journalId;
        item.received = tag.received;
        held_.push_back(std::move(item));
    }
}

int TResultStore::Replay() {
    if (!journal_) return 0;
    int n = 0;
    for (TJournal::Entry& e : journal_->Pending()) {
        Item item;
        item.result = std::move(e.result);
        item.journalId = e.id;
        item.received = e.received;
        // Both start equal, so the journal is not sent a mark it already has.
        item.done = item.marked = e.done;
        // The earlier run may have written a CSV line and ended before marking it, so the writers
        // must look for it.
        item.replayed = true;
        held_.push_back(std::move(item));
        ++n;
    }
    return n;
}

size_t TResultStore::storeDatabase(std::chrono::steady_clock::time_point until) {
    size_t i = 0;
    while (i < held_.size()) {
        Item& first = held_[i];
        // Worked out once and kept, so every retry of the result aims at the same file.
        if (first.database.empty())
            first.database = base_.ResultDatabasePath(first.received, first.result->Nume);
        // Set when an earlier Pump got the result into the database but a CSV store, its own or
        // one ahead of it, failed.
        if (first.done & TJournal::Database) {
            ++i;
            continue;
        }
        // The run of results that go into the same file.
        std::vector<const ZEVWAVE*> batch;
        // Takes in results already in the file but leaves them out of batch. With files A, A
        // (done), A, B the batch holds two results and end is 3.
        size_t end = i;
        for (; end < held_.size(); ++end) {
            Item& it = held_[end];
            if (it.database.empty())
                it.database = base_.ResultDatabasePath(it.received, it.result->Nume);
            if (it.database != first.database) break;
            if (!(it.done & TJournal::Database)) batch.push_back(it.result.get());
        }
        const std::string file = first.database;
        // Results wait while the file's check runs.
        if (!dayFileReady(file, until)) return i;
        std::vector<int> rows;
        int code = 0, sysErr = 0;
        bool ok = insertKept(file, batch, rows, code, sysErr);
        if (!ok && (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)) {
            // Not a database, or a damaged one: set aside, never deleted; a new file follows.
            const std::string as = SetAsideFile(file);
            if (as.empty()) {
                fail(Cause::Damaged, file, "the damaged file could not be renamed");
                return i;
            }
            setAside_.push_back({file, as});
            // Tried once more, on a new file; a second failure is reported below like any other.
            ok = insertKept(file, batch, rows, code, sysErr);
        }
        if (!ok) {
            Cause cause = Cause::Other;
            if (code == SQLITE_FULL)
                cause = Cause::NoSpace;
            else if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)
                cause = Cause::Damaged;
            else if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
                cause = Cause::Busy;
            else if (code == SQLITE_READONLY || code == SQLITE_PERM || code == SQLITE_AUTH)
                cause = Cause::NoPermission;
            // The database's code speaks first, then errno, then the folder's state.
            // SQLITE_CANTOPEN with EACCES gives NoPermission; with no errno on a full disk,
            // causeOfFolder gives NoSpace.
            if (cause == Cause::Other && sysErr) cause = causeOfErrno(sysErr);
            if (cause == Cause::Other) cause = causeOfFolder(folderOf(file));
            fail(cause, file, sysErr ? std::strerror(sysErr) : sqlite3_errstr(code));
            return i;
        }
        size_t k = 0;
        for (size_t j = i; j < end; ++j) {
            Item& it = held_[j];
            if (it.done & TJournal::Database) continue;
            // rows follows batch, not held_, so k moves on only for results that were in the
            // batch; the skip above must match the one that built it.
            const int row = rows[k++];
            // Set for a refused result too, so it goes on to the CSV files and is not offered to
            // the database again.
            it.done |= TJournal::Database;
            if (row == TDBModule::RowRefused) {
                it.refused = true;
                refused_.push_back({it.result->Nume.SpNo, it.result->Nume.Indx, file});
            } else if (row == TDBModule::RowAlreadyStored) {
                // The same result read again (a restart before its unit was told to let go of
                // it): its CSV lines are looked for first, so none is written twice.
                it.replayed = true;
            }
        }
        i = end;
    }
    return i;
}

bool TResultStore::storeCsv(Item& it) {
    const ZEVWAVE& r = *it.result;
    const unsigned need = Needed(r);
    const double t = it.received;
    auto step = [&](unsigned bit, const std::function<bool()>& write, const std::string& place) {
        // A store not wanted or already done counts as success, so a retry resumes at the one that
        // failed.
        if (!(need & bit) || (it.done & bit)) return true;
        if (write()) {
            it.done |= bit;
            return true;
        }
        const int err = base_.LastCsvError();
        Cause cause = causeOfErrno(err);
        if (cause == Cause::Other) cause = causeOfFolder(place);
        fail(cause, place, err ? std::strerror(err) : "write failed");
        return false;
    };
    const std::string folder = base_.DataFolder();
    if (!step(
            TJournal::NumericalCsv,
            [&] { return base_.WriteNumericalCsv("", t, r.Nume, it.replayed); }, folder))
        return false;
    if (!step(
            TJournal::WaveCsv, [&] { return base_.WriteWaveCsv(t, r, it.replayed); }, folder))
        return false;
    // The name is a fixed array that may be filled to its end without a terminator, so the length
    // is bounded by its size.
    const std::string sample(
        base_.CsvSetting.SampleCSV_FileName,
        strnlen(base_.CsvSetting.SampleCSV_FileName, sizeof base_.CsvSetting.SampleCSV_FileName));
    if (!step(
            TJournal::SampleCsv, [&] { return base_.WriteSampleCsv(r); }, folderOf(sample)))
        return false;
    return true;
}

int TResultStore::Pump(TDataManager* queue, int budgetMs) {
    using clock = std::chrono::steady_clock;
    // The deadline is tested between batches and limits the wait for a file check; a transaction
    // under way is not cut short.
    const auto until = clock::now() + std::chrono::milliseconds(budgetMs);
    status_ = Status{};
    int stored = 0;
    for (;;) {
        fill(queue);
        if (held_.empty()) break;
        // A part batch is stored and the tick ends: what arrives meanwhile gathers into the next
        // tick's batch instead of paying a connection and a journal commit for a few results.
        const bool fullBatch = held_.size() >= BatchSize;
        const size_t ready = storeDatabase(until);
        std::vector<TJournal::Change> changes;
        size_t finished = 0;
        bool stopped = ready < held_.size();
        for (size_t i = 0; i < ready; ++i) {
            Item& it = held_[i];
            // Results behind the failed one may already be in the database. If 200 are ready and
            // the CSV fails at index 50, 50 leave and 150 wait with their Database bit set.
            if (!storeCsv(it)) {
                stopped = true;
                break;
            }
            ++finished;
        }
        // Finished results leave the line in their order; the journal forgets them.
        for (size_t i = 0; i < finished; ++i) {
            Item& it = held_.front();
            if (it.journalId)
                changes.push_back(
                    {it.journalId, it.done,
                     it.refused ? TJournal::Change::SetAside : TJournal::Change::Remove});
            // The reference ends with the pop below, so a receiver that needs the result later
            // must copy it.
            if (OnStored) OnStored(*it.result);
            held_.pop_front();
            ++stored;
        }
        // What is done of the results still waiting is marked, so that it is not done twice.
        for (Item& it : held_)
            if (it.journalId && it.done != it.marked)
                changes.push_back({it.journalId, it.done, TJournal::Change::Mark});
        // The journal's writer takes them into its next transaction; the pump goes on.
        if (journal_ && journal_->ApplyAsync(std::move(changes)))
            for (Item& it : held_) it.marked = it.done;
        // Without the test of stopped, the same failing result would be tried over and over until
        // the time ran out.
        if (stopped || !fullBatch || clock::now() >= until) break;
    }
    return stored;
}
