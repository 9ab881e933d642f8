#include "shell/TJournal.h"

#include <pthread.h>
#include <sqlite3.h>
#include <zlib.h>

#include <cstring>

#include "platform/DeflateStream.h"

TJournal* Journal = nullptr;

namespace {

constexpr size_t kRecordSize = sizeof(ZEVWAVE);

}  // namespace

TJournal::~TJournal() {
    Close();
}

bool TJournal::Open(const std::filesystem::path& file) {
    stopWriter();
    {
        // Changes not written belong to the file closed (its ids mean nothing in another).
        std::lock_guard<std::mutex> lock(queueMutex_);
        changes_.clear();
        triedSeq_ = appliedSeq_ = changesSeq_;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    file_ = file;
    healed_.clear();
    healedAs_.clear();
    damaged_ = false;
    bool ok = openLocked() && soundLocked();
    // Only a file found damaged is set aside: one that is merely busy or cannot be reached now
    // is left as it is (the journal is then off, with a message).
    if (!ok && !damaged_) return false;
    if (!ok) {
        // Set aside, never deleted: what it still holds can be looked at; a fresh one follows.
        healed_ = error_.empty() ? "damaged" : error_;
        db_.close();
        namespace fs = std::filesystem;
        std::error_code ec;
        for (int n = 1; n < 1000 && healedAs_.empty(); ++n) {
            const fs::path as = file_.string() + ".damaged" + (n > 1 ? "-" + std::to_string(n) : "");
            if (fs::exists(as, ec) || fs::exists(as.string() + "-wal", ec)) continue;
            for (const char* part : {"-wal", "-shm"})
                if (fs::exists(file_.string() + part, ec))
                    fs::rename(file_.string() + part, as.string() + part, ec);
            fs::rename(file_, as, ec);
            if (ec) {
                // Not renamed: nothing more can be done with it here.
                error_ = file_.string() + ": " + ec.message();
                return false;
            }
            healedAs_ = as.string();
        }
        ok = openLocked();
    }
    if (ok) startWriter();
    return ok;
}

bool TJournal::openLocked() {
    db_.close();
    const std::vector<std::string> setup = {
        "CREATE TABLE IF NOT EXISTS Journal (Id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "Received REAL NOT NULL, Done INTEGER NOT NULL DEFAULT 0, "
        "SetAside INTEGER NOT NULL DEFAULT 0, Record BLOB NOT NULL)",
        "CREATE TABLE IF NOT EXISTS Collecting (Unit INTEGER PRIMARY KEY)"};
    if (SqliteDb::createFile(file_.string(), setup) == SqliteDb::Failed) {
        error_ = "cannot create " + file_.string();
        return false;
    }
    const auto damagedCode = [this] {
        const int code = db_.lastErrorCode();
        if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) damaged_ = true;
    };
    if (!db_.open(file_.string())) {
        error_ = db_.lastError();
        damagedCode();
        return false;
    }
    // Every append is on the disk before the unit is told to let go of the result. The log
    // file is cut back to its limit whenever it is reset.
    // A journal of the previous version has no Collecting table yet: it is added here.
    if (!db_.execute("PRAGMA synchronous=FULL") ||
        !db_.execute("PRAGMA journal_size_limit=" + std::to_string(WalLimitBytes)) ||
        !db_.execute("PRAGMA wal_autocheckpoint=" + std::to_string(WalLimitBytes / 4096)) ||
        !db_.execute(setup[0]) || !db_.execute(setup[1])) {
        error_ = db_.lastError();
        damagedCode();
        db_.close();
        return false;
    }
    error_.clear();
    return true;
}

// Whether the journal can be read whole.
bool TJournal::soundLocked() {
    SqliteDb::Rows rows;
    std::string first;
    if (!db_.query({"PRAGMA quick_check", {}}, rows) || !rows.atRow() || !rows.textAt(0, first)) {
        error_ = db_.lastError();
        const int code = db_.lastErrorCode();
        if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) damaged_ = true;
        return false;
    }
    rows.close();
    if (first != "ok") {
        error_ = first;
        damaged_ = true;
        return false;
    }
    return true;
}

void TJournal::startWriter() {
    std::lock_guard<std::mutex> lock(queueMutex_);
    stopping_ = false;
    if (!writer_.joinable()) {
        writerRunning_ = true;
        writer_ = std::thread([this] { writerLoop(); });
    }
}

void TJournal::stopWriter() {
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        stopping_ = true;
        queued_.notify_all();
    }
    if (writer_.joinable()) writer_.join();
}

void TJournal::Close() {
    // What was handed in is written first.
    stopWriter();
    std::lock_guard<std::mutex> lock(mutex_);
    db_.close();
}

void TJournal::WaitIdle() {
    std::unique_lock<std::mutex> lock(queueMutex_);
    idle_.wait(lock, [this] {
        return (queue_.empty() && !writing_ && triedSeq_ == changesSeq_) || !writerRunning_;
    });
}

void TJournal::waitChangesTried() {
    std::unique_lock<std::mutex> lock(queueMutex_);
    const uint64_t seq = changesSeq_;
    idle_.wait(lock, [&] { return triedSeq_ >= seq || !writerRunning_; });
}

bool TJournal::IsOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return db_.isOpen();
}

std::string TJournal::Error() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

bool TJournal::AppendAsync(const ZEVWAVE& result, double received, Landed landed) {
    Waiter w;
    w.received = received;
    w.landed = std::move(landed);
    // Most of a record is zero (unused samples): the fastest zlib level packs it well.
    z_stream* zs = deflatestream::ForThisThread(1);
    if (!zs) return false;
    w.packed.resize(deflateBound(zs, kRecordSize));
    zs->next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(&result));
    zs->avail_in = uInt(kRecordSize);
    zs->next_out = w.packed.data();
    zs->avail_out = uInt(w.packed.size());
    if (deflate(zs, Z_FINISH) != Z_STREAM_END) return false;
    w.packed.resize(zs->total_out);
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (stopping_ || !writerRunning_) return false;
    queue_.push_back(std::move(w));
    queued_.notify_one();
    return true;
}

bool TJournal::Append(const ZEVWAVE& result, double received, uint64_t& id) {
    std::mutex m;
    std::condition_variable cv;
    bool done = false, ok = false;
    if (!AppendAsync(result, received, [&](bool landedOk, uint64_t landedId) {
            std::lock_guard<std::mutex> lock(m);
            ok = landedOk;
            id = landedId;
            done = true;
            cv.notify_all();
        }))
        return false;
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return done; });
    return ok;
}

bool TJournal::ApplyAsync(std::vector<Change> changes) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (stopping_ || !writerRunning_) return false;
    if (changes.empty()) return true;
    changes_.insert(changes_.end(), changes.begin(), changes.end());
    ++changesSeq_;
    queued_.notify_one();
    return true;
}

bool TJournal::Apply(const std::vector<Change>& changes) {
    if (changes.empty()) return true;
    std::unique_lock<std::mutex> lock(queueMutex_);
    if (stopping_ || !writerRunning_) return false;
    changes_.insert(changes_.end(), changes.begin(), changes.end());
    const uint64_t seq = ++changesSeq_;
    queued_.notify_one();
    idle_.wait(lock, [&] { return triedSeq_ >= seq || !writerRunning_; });
    return appliedSeq_ >= seq;
}

void TJournal::writerLoop() {
    // Named, so that a profiler or `top -H` tells it from the window thread.
    pthread_setname_np(pthread_self(), "journal writer");
    using clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> lock(queueMutex_);
    bool lastFailed = false;
    for (;;) {
        // Changes that failed wait for new work, or a second, before they are tried again; at
        // the end they get one more try.
        const auto hasWork = [&] {
            if (!queue_.empty()) return true;
            if (changes_.empty()) return false;
            return stopping_ ? !lastFailed : clock::now() >= retryAt_;
        };
        while (!hasWork() && !stopping_) {
            if (changes_.empty())
                queued_.wait(lock);
            else
                queued_.wait_until(lock, retryAt_);
        }
        if (!hasWork()) break;  // stopping, with nothing left that may still be written
        // Everything handed in meanwhile goes into one transaction.
        std::vector<Waiter> batch;
        batch.swap(queue_);
        std::vector<Change> changes;
        changes.swap(changes_);
        const uint64_t seq = changesSeq_;
        writing_ = true;
        lock.unlock();
        const bool ok = writeBatch(batch, changes);
        for (Waiter& w : batch) w.landed(w.ok, w.id);
        lock.lock();
        writing_ = false;
        triedSeq_ = seq;
        lastFailed = !ok && !changes.empty();
        if (ok) {
            appliedSeq_ = seq;
        } else if (!changes.empty()) {
            // Kept in front of what was handed in meanwhile, so that their order holds.
            changes_.insert(changes_.begin(), changes.begin(), changes.end());
            retryAt_ = clock::now() + std::chrono::seconds(1);
        }
        idle_.notify_all();
    }
    writing_ = false;
    writerRunning_ = false;
    idle_.notify_all();
}

bool TJournal::writeBatch(std::vector<Waiter>& batch, const std::vector<Change>& changes) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Waiter& w : batch) w.ok = false;
    if (!db_.isOpen()) return false;
    // Marks and removals are not synchronised on their own: a mark lost to a power cut only
    // makes a result's stores be looked at again at the next start (each store skips what it
    // finds done), and the next append's synchronisation writes them down anyway.
    const bool syncNeeded = !batch.empty();
    if (!syncNeeded && !db_.executeKept({"PRAGMA synchronous=NORMAL", {}})) return false;
    bool ok = db_.executeKept({"BEGIN IMMEDIATE", {}});
    for (Waiter& w : batch) {
        if (!ok) break;
        SqliteDb::Rows rows;
        ok = db_.query({"INSERT INTO Journal (Received, Record) VALUES (?, ?) RETURNING Id",
                        {SqlValue::ofReal(w.received), SqlValue::of(w.packed.data(), w.packed.size())}},
                       rows) &&
             rows.atRow();
        int64_t v = 0;
        if (ok) rows.integerAt(0, v);
        ok = rows.close() && ok;
        w.id = uint64_t(v);
    }
    if (ok) ok = applyLocked(changes);
    if (ok) ok = db_.executeKept({"COMMIT", {}});
    if (!ok) {
        error_ = db_.lastError();
        const int code = db_.lastErrorCode();
        db_.execute("ROLLBACK");
        // Out of space: the log file gives back what it can, so that freed space is used.
        if (code == SQLITE_FULL || code == SQLITE_IOERR)
            db_.execute("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    if (!syncNeeded) db_.executeKept({"PRAGMA synchronous=FULL", {}});
    for (Waiter& w : batch) w.ok = ok;
    return ok;
}

bool TJournal::applyLocked(const std::vector<Change>& changes) {
    for (const Change& c : changes) {
        const int64_t id = int64_t(c.id);
        bool ok = true;
        switch (c.kind) {
            case Change::Remove:
                ok = db_.executeKept({"DELETE FROM Journal WHERE Id=?", {SqlValue::of(id)}});
                break;
            case Change::SetAside:
                ok = db_.executeKept({"UPDATE Journal SET SetAside=1, Done=? WHERE Id=?",
                                      {SqlValue::of(int64_t(c.done)), SqlValue::of(id)}});
                break;
            case Change::Mark:
                ok = db_.executeKept({"UPDATE Journal SET Done=? WHERE Id=?",
                                      {SqlValue::of(int64_t(c.done)), SqlValue::of(id)}});
                break;
        }
        if (!ok) return false;
    }
    return true;
}

std::vector<TJournal::Entry> TJournal::Pending() {
    waitChangesTried();
    std::vector<Entry> out;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_.isOpen()) return out;
    SqliteDb::Rows rows;
    if (!db_.query(
            {"SELECT Id, Received, Done, Record FROM Journal WHERE SetAside=0 ORDER BY Id", {}},
            rows))
        return out;
    for (; rows.atRow(); rows.next()) {
        Entry e;
        int64_t id = 0, done = 0;
        rows.integerAt(0, id);
        rows.integerAt(2, done);
        e.id = uint64_t(id);
        e.done = unsigned(done);
        rows.realAt(1, e.received);
        e.result = std::make_unique<ZEVWAVE>();
        uLongf size = kRecordSize;
        const uint8_t* bytes = rows.bytesAt(3);
        const int n = rows.sizeAt(3);
        // An entry that does not unpack to a whole record is left where it is.
        if (!bytes || n <= 0 ||
            uncompress(reinterpret_cast<Bytef*>(e.result.get()), &size, bytes, uLong(n)) != Z_OK ||
            size != kRecordSize)
            continue;
        out.push_back(std::move(e));
    }
    rows.close();
    return out;
}

int TJournal::countLocked(const char* where) {
    if (!db_.isOpen()) return -1;
    SqliteDb::Rows rows;
    if (!db_.query({std::string("SELECT count(*) FROM Journal WHERE ") + where, {}}, rows) ||
        !rows.atRow())
        return -1;
    int64_t n = 0;
    rows.integerAt(0, n);
    rows.close();
    return int(n);
}

int TJournal::PendingCount() {
    waitChangesTried();
    std::lock_guard<std::mutex> lock(mutex_);
    return countLocked("SetAside=0");
}

int TJournal::SetAsideCount() {
    waitChangesTried();
    std::lock_guard<std::mutex> lock(mutex_);
    return countLocked("SetAside=1");
}

std::vector<int> TJournal::CollectingUnits() {
    std::vector<int> out;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_.isOpen()) return out;
    SqliteDb::Rows rows;
    if (!db_.query({"SELECT Unit FROM Collecting ORDER BY Unit", {}}, rows)) return out;
    for (; rows.atRow(); rows.next()) {
        int64_t u = 0;
        if (rows.integerAt(0, u) && u >= 1 && u <= 32) out.push_back(int(u));
    }
    rows.close();
    return out;
}

bool TJournal::SetCollecting(const std::vector<int>& units, bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_.isOpen()) return false;
    if (!db_.execute("BEGIN IMMEDIATE")) return false;
    bool ok = true;
    for (int u : units) {
        if (u < 1 || u > 32) continue;
        ok = db_.execute({on ? "INSERT OR IGNORE INTO Collecting (Unit) VALUES (?)"
                             : "DELETE FROM Collecting WHERE Unit=?",
                          {SqlValue::of(int64_t(u))}});
        if (!ok) break;
    }
    if (ok) ok = db_.execute("COMMIT");
    if (!ok) db_.execute("ROLLBACK");
    return ok;
}

bool TJournal::ClearCollecting() {
    std::lock_guard<std::mutex> lock(mutex_);
    return db_.isOpen() && db_.execute("DELETE FROM Collecting");
}
