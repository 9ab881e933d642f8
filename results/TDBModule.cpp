#include "results/TDBModule.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/DateTime.h"
#include "platform/Endian.h"
#include "results/TCompress.h"
#include "shell/TDBase.h"

TDBModule* DBModule = nullptr;

namespace {

// Channel scales of the wave blob: torque and angle x 100, the extra channels x 1000.
constexpr double kChannelScale[4] = {100.0, 100.0, 1000.0, 1000.0};
constexpr double kChannelUnit[4] = {0.01, 0.01, 0.001, 0.001};
// Stored sample integers stay within this range, so that any difference fits in an int32.
constexpr double kSampleLimit = 1.0e9;

// A text field up to its NUL (never beyond the field).
std::string fieldText(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

// Sets the busy state for the lifetime of the object, back on every path.
class BusyScope {
public:
    explicit BusyScope(const std::function<void(bool)>& f) : f_(f) {
        if (f_) f_(true);
    }
    ~BusyScope() {
        if (f_) f_(false);
    }

private:
    const std::function<void(bool)>& f_;
};

// Rows come in the order of their record numbers unless the condition orders them itself.
SqlStatement rowsOf(const std::string& columns, const SqlStatement& condition) {
    std::string lower = condition.Text;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    bool ordered = lower.find("order by") != std::string::npos;
    return SqlStatement{
        "SELECT " + columns + " FROM Data " + condition.Text + (ordered ? "" : " ORDER BY RecNo"),
        condition.Params};
}

const char* const kInsertColumns =
    "SpNo, PrNo, Indx, TJud, ModelType, SerialNo, StationNo, WorkPosName, Dttm, WaveCnt, "
    "Numerical, Wave";

}  // namespace

TDBModule::TDBModule() : scratch_(ScratchSize), waveStream_(ScratchSize), waveBlob_(WaveBlobSize) {
    // The first module makes the global Compress and deletes it again; a further module (a
    // test's or a tool's own) uses it and leaves it alone.
    if (!Compress) {
        Compress = new TCompress;
        ownsCompress_ = true;
    }
}

TDBModule::~TDBModule() {
    CloseFind(query_);
    if (ownsCompress_) {
        delete Compress;
        Compress = nullptr;
    }
}

// ---- stored forms ---------------------------------------------------------------------------

int32_t TDBModule::ScaleValue(double v, double scale) {
    if (std::isnan(v)) return 0;
    double s = v >= 0 ? (v + 0.0001) * scale : (v - 0.0001) * scale;
    s = std::clamp(s, -kSampleLimit, kSampleLimit);
    return int32_t(std::trunc(s));
}

int TDBModule::PackNumerical(ZEVNUME& record, uint8_t* buffer, int size, int direction) {
    if (!buffer || size < NumericalSize) return 0;
    if (direction == 1) {
        std::memset(buffer, 0, size_t(size));
        record.toBytes(buffer);
        endian::putU32LE(buffer + ZEVNUME::Offset::RecNo, 0);
        endian::putU16LE(buffer + ZEVNUME::Offset::Reserved, 0);
        // Each text is stored up to its NUL, the rest of its field zero, whatever bytes the
        // record held behind the NUL.
        const size_t texts[3][2] = {{ZEVNUME::Offset::ModelType, sizeof record.ModelType},
                                    {ZEVNUME::Offset::SerialNo, sizeof record.SerialNo},
                                    {ZEVNUME::Offset::WorkPosName, sizeof record.WorkPosName}};
        for (const auto& t : texts) {
            char* field = reinterpret_cast<char*>(buffer + t[0]);
            size_t len = strnlen(field, t[1]);
            std::memset(field + len, 0, t[1] - len);
        }
        for (int i = 0; i < RealsCount; ++i) {
            uint8_t* p = buffer + RealsOffset + 4 * i;
            endian::putU32LE(p, uint32_t(ScaleValue(endian::getF32LE(p), 100.0)));
        }
    } else {
        uint8_t bytes[NumericalSize];
        std::memcpy(bytes, buffer, NumericalSize);
        for (int i = 0; i < RealsCount; ++i) {
            uint8_t* p = bytes + RealsOffset + 4 * i;
            endian::putF32LE(p, float(endian::getI32LE(p) * 0.01));
        }
        record = ZEVNUME::fromBytes(bytes);
    }
    return NumericalSize;
}

int TDBModule::packWaveBlob(const ZEVWAVE& record, uint8_t* blob) {
    std::memset(blob, 0, WaveBlobSize);
    for (int i = 0; i < 8; ++i) {
        endian::putF32LE(blob + WaveOffset::HeaderValues + 4 * i, record.HeaderValues[i]);
        endian::putU16LE(blob + WaveOffset::HeaderWords + 2 * i, uint16_t(record.HeaderWords[i]));
    }
    int n = std::clamp(record.sampleCount(), 0, int(ZEVWAVE::MaxSamples));
    // The count in the blob is the one the samples below hold.
    endian::putU16LE(blob + WaveOffset::SampleCount, uint16_t(n));
    if (n == 0) return WaveBlobSize;
    // Differences of the scaled, truncated samples: the decoded wave is within one step
    // of the original at every sample, however long the wave.
    int32_t prev[4];
    for (int c = 0; c < 4; ++c) {
        prev[c] = ScaleValue(record.Ch[c][0], kChannelScale[c]);
        endian::putU32LE(blob + WaveOffset::FirstSamples + 4 * c, uint32_t(prev[c]));
    }
    for (int i = 1; i < n; ++i) {
        uint8_t* p = blob + WaveOffset::Deltas + 16 * (i - 1);
        for (int c = 0; c < 4; ++c) {
            int32_t s = ScaleValue(record.Ch[c][i], kChannelScale[c]);
            endian::putU32LE(p + 4 * c, uint32_t(s - prev[c]));
            prev[c] = s;
        }
    }
    return WaveBlobSize;
}

int TDBModule::PackWave(ZEVWAVE& record, uint8_t* blob, int direction) {
    if (direction == 1) return packWaveBlob(record, blob);
    int n = endian::getU16LE(blob + WaveOffset::SampleCount);
    if (n > ZEVWAVE::MaxSamples) return 0;
    std::memset(record.Ch, 0, sizeof record.Ch);
    for (int i = 0; i < 8; ++i) {
        record.HeaderValues[i] = endian::getF32LE(blob + WaveOffset::HeaderValues + 4 * i);
        record.HeaderWords[i] = endian::getI16LE(blob + WaveOffset::HeaderWords + 2 * i);
    }
    if (n == 0) return WaveRecordSize;
    // Samples are rebuilt from the running sum of the stored integers, so no rounding of the
    // float samples accumulates along the wave.
    int64_t sum[4];
    for (int c = 0; c < 4; ++c) {
        sum[c] = endian::getI32LE(blob + WaveOffset::FirstSamples + 4 * c);
        record.Ch[c][0] = float(double(sum[c]) * kChannelUnit[c]);
    }
    for (int i = 1; i < n; ++i) {
        const uint8_t* p = blob + WaveOffset::Deltas + 16 * (i - 1);
        for (int c = 0; c < 4; ++c) {
            sum[c] += endian::getI32LE(p + 4 * c);
            record.Ch[c][i] = float(double(sum[c]) * kChannelUnit[c]);
        }
    }
    return WaveRecordSize;
}

bool TDBModule::DecodeNumericalField(ZEVNUME& dest, MDBFIND& query) {
    if (FieldAsBytes("Numerical", scratch_.data(), ScratchSize, query) != NumericalSize)
        return false;
    bool ok1 = false, ok2 = false;
    int recNo = FieldAsInteger(0, query, &ok1);
    int waveCnt = FieldAsInteger(10, query, &ok2);
    if (!ok1 || !ok2) return false;
    PackNumerical(dest, scratch_.data(), NumericalSize, 0);
    dest.RecNo = recNo;
    dest.WaveCnt = int16_t(waveCnt);
    return true;
}

// ---- names and texts ------------------------------------------------------------------------

std::string TDBModule::DttmText(double dttm) {
    return datetime::format("yyyy/mm/dd hh:nn:ss", dttm);
}

std::string TDBModule::ResultFileName(const std::string& dataFolder,
                                      const std::string& fileDateFormat, double date) {
    std::string folder = dataFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + datetime::format(fileDateFormat, date) + "-GX.mdb";
}

std::string TDBModule::FileNameOf(const ZEVNUME& result) const {
    std::string folder;
    std::string format = "yyyy-mm-dd";
    if (DBase) {
        folder = DBase->DataFolder();
        if (!DBase->FileDateFormat.empty()) format = DBase->FileDateFormat;
    }
    return ResultFileName(folder, format, result.Dttm);
}

// ---- files and table ------------------------------------------------------------------------

std::vector<std::string> TDBModule::DataTableStatements() {
    return {
        // RecNo is given by the database on insert and never reused. The text widths are
        // those of the columns: a longer text makes the insert fail.
        "CREATE TABLE Data ("
        "RecNo INTEGER PRIMARY KEY AUTOINCREMENT, "
        "SpNo smallint, "
        "PrNo smallint, "
        "Indx integer, "
        "TJud smallint, "
        "ModelType varchar(18) CHECK (length(ModelType) <= 18), "
        "SerialNo varchar(18) CHECK (length(SerialNo) <= 18), "
        "StationNo integer, "
        "WorkPosName varchar(10) CHECK (length(WorkPosName) <= 10), "
        "Dttm varchar(20) CHECK (length(Dttm) <= 20), "
        "WaveCnt smallint, "
        "Numerical BLOB, "
        "Wave BLOB)",
        // A unit's rows in date order, and the duplicate test on (SpNo, Indx, Dttm).
        "CREATE INDEX DataUnitTime ON Data (SpNo, Dttm)",
    };
}

bool TDBModule::CreateDataTable(const std::string& file) {
    return ExecuteAll(file, DataTableStatements());
}

bool TDBModule::PrepareFile(const std::string& file) {
    // The table is made inside the new file before it appears under its name.
    return CreateDatabase(file, DataTableStatements()) != 0;
}

// ---- storing --------------------------------------------------------------------------------

bool TDBModule::compressWave(const ZEVWAVE& result, int& streamLength) {
    packWaveBlob(result, waveBlob_.data());
    TCompress local;
    TCompress* c = Compress ? Compress : &local;
    streamLength = c->Deflate(waveBlob_.data(), WaveBlobSize, waveStream_.data(), ScratchSize);
    return streamLength > 0;
}

void TDBModule::compressWaves(const std::vector<const ZEVWAVE*>& results,
                              std::vector<std::vector<uint8_t>>& streams) {
    streams.assign(results.size(), {});
    std::atomic<size_t> next{0};
    // Each worker takes the next result not yet taken; every stream goes to its own slot.
    auto work = [&] {
        std::vector<uint8_t> blob(WaveBlobSize), out(ScratchSize);
        TCompress c;
        for (size_t i; (i = next.fetch_add(1)) < results.size();) {
            const ZEVWAVE& r = *results[i];
            if (std::clamp(r.sampleCount(), 0, int(ZEVWAVE::MaxSamples)) == 0) continue;
            packWaveBlob(r, blob.data());
            const int length = c.Deflate(blob.data(), WaveBlobSize, out.data(), ScratchSize);
            if (length > 0) streams[i].assign(out.data(), out.data() + length);
        }
    };
    // A wave takes a few hundred microseconds to deflate: a full batch is shared out, a few
    // results are done here.
    constexpr size_t kPerWorker = 8, kMostWorkers = 3;
    const size_t hardware = std::max(1u, std::thread::hardware_concurrency());
    const size_t helpers =
        std::min({results.size() / kPerWorker, kMostWorkers, hardware > 1 ? hardware - 1 : 0});
    std::vector<std::thread> workers;
    for (size_t k = 0; k < helpers; ++k) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no thread to be had: the caller does the rest
        }
    }
    work();
    for (std::thread& t : workers) t.join();
}

SqlStatement TDBModule::insertStatement(const ZEVNUME& n, int waveCount, const uint8_t* wave,
                                        int waveLength) const {
    SqlStatement st;
    // The row goes in only when its key is not stored yet, so a repeated insert (also from a
    // second writer between a look-up and the insert) never makes a duplicate.
    st.Text = std::string("INSERT INTO Data (") + kInsertColumns +
              ") SELECT ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12 "
              "WHERE NOT EXISTS (SELECT 1 FROM Data WHERE SpNo=?1 AND Indx=?3 AND Dttm=?9)";
    st.Params = {
        SqlValue::of(int64_t(uint16_t(n.SpNo))),
        SqlValue::of(int64_t(uint16_t(n.PrNo))),
        SqlValue::of(int64_t(n.Indx)),
        SqlValue::of(int64_t(uint16_t(n.TJud))),
        SqlValue::of(fieldText(n.ModelType, sizeof n.ModelType)),
        SqlValue::of(fieldText(n.SerialNo, sizeof n.SerialNo)),
        SqlValue::of(int64_t(n.StationNo)),
        SqlValue::of(fieldText(n.WorkPosName, sizeof n.WorkPosName)),
        SqlValue::of(DttmText(n.Dttm)),
        SqlValue::of(int64_t(waveCount)),
        SqlValue::of(scratch_.data(), NumericalSize),
        wave ? SqlValue::of(wave, size_t(waveLength)) : SqlValue::null(),
    };
    return st;
}

SqlStatement TDBModule::BuildInsertSql(const ZEVWAVE& result, bool* waveStored) {
    ZEVNUME n = result.Nume;
    PackNumerical(n, scratch_.data(), ScratchSize, 1);
    int count = std::clamp(result.sampleCount(), 0, int(ZEVWAVE::MaxSamples));
    int length = 0;
    bool withWave = count > 0 && compressWave(result, length);
    if (waveStored) *waveStored = withWave;
    if (!withWave) return insertStatement(result.Nume, 0, nullptr, 0);
    return insertStatement(result.Nume, count, waveStream_.data(), length);
}

bool TDBModule::InsertResult(const std::string& file, const ZEVWAVE& result, bool* waveStored) {
    if (waveStored) *waveStored = false;
    std::string target = file.empty() ? FileNameOf(result.Nume) : file;
    if (PrepareFile(target) && RecordExists(target, result.Nume)) return true;
    BusyScope busy(OnBusy);
    SqlStatement st = BuildInsertSql(result, waveStored);
    return Execute(target, st);
}

bool TDBModule::InsertResults(const std::string& file, const std::vector<const ZEVWAVE*>& results,
                              std::vector<int>& rows, int& sqliteCode, int* systemErrno) {
    rows.assign(results.size(), RowFailed);
    sqliteCode = 0;
    if (systemErrno) *systemErrno = 0;
    if (results.empty()) return true;
    errno = 0;
    if (CreateDatabase(file, DataTableStatements()) == 2) {
        sqliteCode = SQLITE_CANTOPEN;
        if (systemErrno) *systemErrno = errno;
        return false;
    }
    SqliteDb db;
    if (!db.open(file)) {
        sqliteCode = db.lastErrorCode() ? db.lastErrorCode() : SQLITE_CANTOPEN;
        if (systemErrno) *systemErrno = db.lastSystemErrno();
        return false;
    }
    return InsertResultsOn(db, results, rows, sqliteCode, systemErrno);
}

bool TDBModule::InsertResultsOn(SqliteDb& db, const std::vector<const ZEVWAVE*>& results,
                                std::vector<int>& rows, int& sqliteCode, int* systemErrno) {
    rows.assign(results.size(), RowFailed);
    sqliteCode = 0;
    if (systemErrno) *systemErrno = 0;
    if (results.empty()) return true;
    BusyScope busy(OnBusy);
    auto fail = [&] {
        sqliteCode = db.lastErrorCode() ? db.lastErrorCode() : SQLITE_ERROR;
        if (systemErrno) *systemErrno = db.lastSystemErrno();
        db.execute("ROLLBACK");
        rows.assign(results.size(), RowFailed);
        return false;
    };
    // The waves are deflated before the transaction starts, several at a time.
    std::vector<std::vector<uint8_t>> streams;
    compressWaves(results, streams);
    if (!db.executeKept({"BEGIN IMMEDIATE", {}})) return fail();
    for (size_t i = 0; i < results.size(); ++i) {
        // The statement inserts nothing when the key is stored already. A wave that has no
        // samples or does not compress into its column is left out of the row, as
        // BuildInsertSql does.
        const ZEVWAVE& r = *results[i];
        ZEVNUME n = r.Nume;
        PackNumerical(n, scratch_.data(), ScratchSize, 1);
        const std::vector<uint8_t>& wave = streams[i];
        SqlStatement st =
            wave.empty()
                ? insertStatement(r.Nume, 0, nullptr, 0)
                : insertStatement(r.Nume, std::clamp(r.sampleCount(), 0, int(ZEVWAVE::MaxSamples)),
                                  wave.data(), int(wave.size()));
        if (db.executeKept(st)) {
            rows[i] = db.changes() > 0 ? RowStored : RowAlreadyStored;
            continue;
        }
        switch (db.lastErrorCode()) {
            case SQLITE_CONSTRAINT:
            case SQLITE_TOOBIG:
            case SQLITE_MISMATCH:
            case SQLITE_RANGE:
                // Only this statement is undone; the transaction goes on.
                rows[i] = RowRefused;
                break;
            default:
                return fail();
        }
    }
    if (!db.executeKept({"COMMIT", {}})) return fail();
    return true;
}

bool TDBModule::InsertNumerical(const std::string& file, const ZEVNUME& result) {
    std::string target = file.empty() ? FileNameOf(result) : file;
    if (PrepareFile(target) && RecordExists(target, result)) return true;
    ZEVNUME n = result;
    PackNumerical(n, scratch_.data(), ScratchSize, 1);
    BusyScope busy(OnBusy);
    return Execute(target, insertStatement(result, 0, nullptr, 0));
}

// The statement that sets the wave of the result's row; ok false when the wave does not
// compress into ScratchSize.
SqlStatement TDBModule::waveUpdate(const ZEVWAVE& result, bool& ok) {
    int count = std::clamp(result.sampleCount(), 0, int(ZEVWAVE::MaxSamples));
    int length = 0;
    ok = compressWave(result, length);
    if (!ok) return {};
    SqlStatement key = KeyCondition(result.Nume);
    SqlStatement st;
    st.Text = "UPDATE Data SET WaveCnt=?, Wave=? " + key.Text;
    st.Params = {SqlValue::of(int64_t(count)), SqlValue::of(waveStream_.data(), size_t(length))};
    st.Params.insert(st.Params.end(), key.Params.begin(), key.Params.end());
    return st;
}

bool TDBModule::StoreWave(const std::string& file, const ZEVWAVE& result) {
    std::string target = file.empty() ? FileNameOf(result.Nume) : file;
    if (!InsertNumerical(target, result.Nume)) return false;
    BusyScope busy(OnBusy);
    bool ok = false;
    SqlStatement st = waveUpdate(result, ok);
    return ok && Execute(target, st);
}

// ---- many stores on a held connection -------------------------------------------------------

bool TDBModule::OpenBatch(const std::string& file, MDBFIND& batch) {
    PrepareFile(file);
    batch.Pending = 0;
    batch.InTransaction = false;
    batch.Stored = batch.Uncommitted = 0;
    return OpenTable(file, batch);
}

// Counts one store and commits every BatchRows stores.
bool TDBModule::batchStep(MDBFIND& batch) {
    if (++batch.Pending < BatchRows) return true;
    return CommitBatch(batch);
}

bool TDBModule::CommitBatch(MDBFIND& batch) {
    batch.Pending = 0;
    if (!batch.InTransaction) return true;
    batch.InTransaction = false;
    const bool ok = ExecuteOn(batch, SqlStatement{"COMMIT", {}});
    // Stores count as stored only once their transaction is committed.
    if (ok)
        batch.Stored += batch.Uncommitted;
    else
        ExecuteOn(batch, SqlStatement{"ROLLBACK", {}});
    batch.Uncommitted = 0;
    return ok;
}

void TDBModule::countStore(MDBFIND& batch, bool ok) {
    if (!ok) return;
    if (batch.InTransaction)
        ++batch.Uncommitted;
    else
        ++batch.Stored;  // no transaction could be begun: the statement committed itself
}

void TDBModule::YieldBatch(MDBFIND& batch, const std::function<void()>& yield,
                           std::chrono::steady_clock::time_point& last) {
    if (!yield) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last < std::chrono::milliseconds(YieldMs)) return;
    if (batch.TableOpen) CommitBatch(batch);
    yield();
    last = std::chrono::steady_clock::now();
}

bool TDBModule::insertOn(MDBFIND& batch, const ZEVNUME& result) {
    if (!batch.InTransaction)
        batch.InTransaction = ExecuteOn(batch, SqlStatement{"BEGIN IMMEDIATE", {}});
    ZEVNUME n = result;
    PackNumerical(n, scratch_.data(), ScratchSize, 1);
    // A statement that fails leaves the transaction open: the batch goes on.
    return ExecuteOn(batch, insertStatement(result, 0, nullptr, 0));
}

bool TDBModule::InsertNumericalOn(MDBFIND& batch, const ZEVNUME& result) {
    const bool ok = insertOn(batch, result);
    countStore(batch, ok);
    return batchStep(batch) && ok;
}

bool TDBModule::StoreWaveOn(MDBFIND& batch, const ZEVWAVE& result) {
    bool ok = insertOn(batch, result.Nume);
    if (ok) {
        SqlStatement st = waveUpdate(result, ok);
        ok = ok && ExecuteOn(batch, st);
    }
    countStore(batch, ok);
    return batchStep(batch) && ok;
}

bool TDBModule::CloseBatch(MDBFIND& batch) {
    const bool ok = CommitBatch(batch);
    return CloseTable(batch) && ok;
}

// ---- finding --------------------------------------------------------------------------------

SqlStatement TDBModule::KeyCondition(const ZEVNUME& result) const {
    return SqlStatement{"where SpNo=? and Indx=? and Dttm=?",
                        {SqlValue::of(int64_t(uint16_t(result.SpNo))),
                         SqlValue::of(int64_t(result.Indx)), SqlValue::of(DttmText(result.Dttm))}};
}

bool TDBModule::RecordExists(const std::string& file, const ZEVNUME& result) {
    std::string target = file.empty() ? FileNameOf(result) : file;
    SqlStatement key = KeyCondition(result);
    MDBFIND find;
    bool found = OpenFind(target, SqlStatement{"SELECT * FROM Data " + key.Text, key.Params}, find);
    CloseFind(find);
    return found;
}

bool TDBModule::readRow(MDBFIND& query, ZEVWAVE& dest) {
    if (!DecodeNumericalField(dest.Nume, query)) return false;
    if (dest.Nume.WaveCnt == 0) return true;
    int size = FieldAsBytes("Wave", scratch_.data(), ScratchSize, query);
    if (size <= 0) return false;
    TCompress local;
    TCompress* c = Compress ? Compress : &local;
    if (c->Inflate(scratch_.data(), size, waveBlob_.data(), WaveBlobSize) != WaveBlobSize)
        return false;
    return PackWave(dest, waveBlob_.data(), 0) == WaveRecordSize;
}

bool TDBModule::FindResult(const ZEVNUME& key, ZEVWAVE& dest) {
    SqlStatement k = KeyCondition(key);
    MDBFIND find;
    bool ok =
        OpenFind(FileNameOf(key), SqlStatement{"SELECT * FROM Data " + k.Text, k.Params}, find) &&
        readRow(find, dest);
    CloseFind(find);
    return ok;
}

bool TDBModule::ReadRecord(const std::string& file, int recNo, ZEVWAVE& dest) {
    MDBFIND find;
    bool ok =
        OpenFind(file,
                 SqlStatement{"SELECT * FROM Data WHERE RecNo=?", {SqlValue::of(int64_t(recNo))}},
                 find) &&
        readRow(find, dest);
    CloseFind(find);
    return ok;
}

int TDBModule::CountRows(const std::string& file, const SqlStatement& condition) {
    return Count(file, condition, "Data");
}

int TDBModule::ListRecNos(const std::string& file, const SqlStatement& condition, int32_t* recNos,
                          int capacity) {
    int n = 0;
    if (!recNos || capacity <= 0) return 0;
    MDBFIND find;
    if (OpenFind(file, rowsOf("RecNo", condition), find)) {
        do {
            bool ok = false;
            int v = FieldAsInteger(0, find, &ok);
            if (!ok) break;
            if (n >= capacity) break;
            recNos[n++] = v;
        } while (n < capacity && FindNext(find));
    }
    CloseFind(find);
    return n;
}

// ---- the module's open query ----------------------------------------------------------------

bool TDBModule::OpenQuery(const std::string& file, const SqlStatement& condition) {
    return OpenFind(file, rowsOf("*", condition), query_);
}

bool TDBModule::OpenQuery(const std::string& file, const SqlStatement& condition, MDBFIND& find) {
    return OpenFind(file, rowsOf("*", condition), find);
}

bool TDBModule::OpenListQuery(const std::string& file, const SqlStatement& condition,
                              MDBFIND& find) {
    return OpenFind(file,
                    rowsOf("RecNo, SpNo, PrNo, Indx, TJud, ModelType, SerialNo, StationNo, "
                           "WorkPosName, Dttm, WaveCnt, Numerical",
                           condition),
                    find);
}

bool TDBModule::NextRow() {
    return FindNext(query_);
}

bool TDBModule::CloseQuery() {
    return CloseFind(query_);
}

bool TDBModule::GetNumerical(ZEVNUME& dest) {
    return DecodeNumericalField(dest, query_);
}

bool TDBModule::GetRecord(ZEVWAVE& dest) {
    return readRow(query_, dest);
}
