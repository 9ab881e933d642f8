#include "shell/TJournal.h"

#include <sqlite3.h>
#include <zlib.h>

#include <cstring>

TJournal* Journal = nullptr;

namespace {

constexpr size_t kRecordSize = sizeof(ZEVWAVE);

}  // namespace

TJournal::~TJournal() {
    Close();
}

bool TJournal::Open(const std::filesystem::path& file) {
    stopWriter();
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
    if (!writer_.joinable()) writer_ = std::thread([this] { writerLoop(); });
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
    idle_.wait(lock, [this] { return queue_.empty() && !writing_; });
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
    uLongf size = compressBound(kRecordSize);
    w.packed.resize(size);
    if (compress2(w.packed.data(), &size, reinterpret_cast<const Bytef*>(&result), kRecordSize,
                  1) != Z_OK)
        return false;
    w.packed.resize(size);
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (stopping_ || !writer_.joinable()) return false;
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

void TJournal::writerLoop() {
    std::unique_lock<std::mutex> lock(queueMutex_);
    for (;;) {
        queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) {
            if (stopping_) break;
            continue;
        }
        // Everything handed in meanwhile goes into one transaction.
        std::vector<Waiter> batch;
        batch.swap(queue_);
        writing_ = true;
        lock.unlock();
        writeBatch(batch);
        for (Waiter& w : batch) w.landed(w.ok, w.id);
        lock.lock();
        writing_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
    writing_ = false;
    idle_.notify_all();
}

void TJournal::writeBatch(std::vector<Waiter>& batch) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_.isOpen()) return;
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
    if (ok) ok = db_.executeKept({"COMMIT", {}});
    if (!ok) {
        error_ = db_.lastError();
        const int code = db_.lastErrorCode();
        db_.execute("ROLLBACK");
        // Out of space: the log file gives back what it can, so that freed space is used.
        if (code == SQLITE_FULL || code == SQLITE_IOERR)
            db_.execute("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    for (Waiter& w : batch) w.ok = ok;
}

bool TJournal::Apply(const std::vector<Change>& changes) {
    if (changes.empty()) return true;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_.isOpen()) return false;
    // Marks and removals are not synchronised on their own: a mark lost to a power cut only
    // makes a result's stores be looked at again at the next start (each store skips what it
    // finds done), and the next append's synchronisation writes them down anyway.
    if (!db_.execute("PRAGMA synchronous=NORMAL")) return false;
    const auto fullAgain = [this] { db_.execute("PRAGMA synchronous=FULL"); };
    if (!db_.execute("BEGIN IMMEDIATE")) {
        fullAgain();
        return false;
    }
    bool ok = true;
    for (const Change& c : changes) {
        const int64_t id = int64_t(c.id);
        switch (c.kind) {
            case Change::Remove:
                ok = db_.execute({"DELETE FROM Journal WHERE Id=?", {SqlValue::of(id)}});
                break;
            case Change::SetAside:
                ok = db_.execute({"UPDATE Journal SET SetAside=1, Done=? WHERE Id=?",
                                  {SqlValue::of(int64_t(c.done)), SqlValue::of(id)}});
                break;
            case Change::Mark:
                ok = db_.execute({"UPDATE Journal SET Done=? WHERE Id=?",
                                  {SqlValue::of(int64_t(c.done)), SqlValue::of(id)}});
                break;
        }
        if (!ok) break;
    }
    if (ok) ok = db_.execute("COMMIT");
    if (!ok) {
        error_ = db_.lastError();
        const int code = db_.lastErrorCode();
        db_.execute("ROLLBACK");
        if (code == SQLITE_FULL || code == SQLITE_IOERR)
            db_.execute("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    fullAgain();
    // What was applied moves into the file, so that the log does not grow without end.
    if (ok) db_.execute("PRAGMA wal_checkpoint(PASSIVE)");
    return ok;
}

std::vector<TJournal::Entry> TJournal::Pending() {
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
    std::lock_guard<std::mutex> lock(mutex_);
    return countLocked("SetAside=0");
}

int TJournal::SetAsideCount() {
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
