#include "shell/TJournal.h"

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
    std::lock_guard<std::mutex> lock(mutex_);
    file_ = file;
    return openLocked();
}

bool TJournal::openLocked() {
    db_.close();
    const std::vector<std::string> setup = {
        "CREATE TABLE IF NOT EXISTS Journal (Id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "Received REAL NOT NULL, Done INTEGER NOT NULL DEFAULT 0, "
        "SetAside INTEGER NOT NULL DEFAULT 0, Record BLOB NOT NULL)"};
    if (SqliteDb::createFile(file_.string(), setup) == SqliteDb::Failed) {
        error_ = "cannot create " + file_.string();
        return false;
    }
    if (!db_.open(file_.string())) {
        error_ = db_.lastError();
        return false;
    }
    // Every append is on the disk before the unit is told to let go of the result.
    if (!db_.execute("PRAGMA synchronous=FULL") || !db_.execute(setup[0])) {
        error_ = db_.lastError();
        db_.close();
        return false;
    }
    error_.clear();
    return true;
}

void TJournal::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    db_.close();
}

bool TJournal::IsOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return db_.isOpen();
}

std::string TJournal::Error() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

bool TJournal::Append(const ZEVWAVE& result, double received, uint64_t& id) {
    Waiter w;
    w.received = received;
    // Most of a record is zero (unused samples): the fastest zlib level packs it well.
    uLongf size = compressBound(kRecordSize);
    w.packed.resize(size);
    if (compress2(w.packed.data(), &size, reinterpret_cast<const Bytef*>(&result), kRecordSize,
                  1) != Z_OK)
        return false;
    w.packed.resize(size);
    std::unique_lock<std::mutex> lock(queueMutex_);
    queue_.push_back(&w);
    while (!w.done) {
        if (writing_) {
            committed_.wait(lock);
            continue;
        }
        // This thread writes what has gathered, its own append among it.
        writing_ = true;
        std::vector<Waiter*> batch;
        batch.swap(queue_);
        lock.unlock();
        writeBatch(batch);
        lock.lock();
        for (Waiter* b : batch) b->done = true;
        writing_ = false;
        committed_.notify_all();
    }
    id = w.id;
    return w.ok;
}

void TJournal::writeBatch(const std::vector<Waiter*>& batch) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_.isOpen()) return;
    bool ok = db_.execute("BEGIN IMMEDIATE");
    for (Waiter* w : batch) {
        if (!ok) break;
        SqliteDb::Rows rows;
        ok =
            db_.query(
                {"INSERT INTO Journal (Received, Record) VALUES (?, ?) RETURNING Id",
                 {SqlValue::ofReal(w->received), SqlValue::of(w->packed.data(), w->packed.size())}},
                rows) &&
            rows.atRow();
        int64_t v = 0;
        if (ok) rows.integerAt(0, v);
        ok = rows.close() && ok;
        w->id = uint64_t(v);
    }
    if (ok) ok = db_.execute("COMMIT");
    if (!ok) {
        error_ = db_.lastError();
        db_.execute("ROLLBACK");
    }
    for (Waiter* w : batch) w->ok = ok;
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
        db_.execute("ROLLBACK");
    }
    fullAgain();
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
