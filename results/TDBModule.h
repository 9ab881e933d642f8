// The result database: one file per day ("<data folder><file date>-GX.mdb"), one table Data,
// one row per result. TDBModule owns the table, its row statements and the two stored forms of
// a result: NumericalBlob (the 188-byte numerical record with its reals as integers x 100) and
// WaveBlob (16108 bytes of delta-coded samples, stored deflated).
//
// One instance, the global DBModule, used on the GUI thread. Every operation but the walk of the
// module's own query opens the file, works and closes it again. Result files are SQLite 3 files
// in WAL mode, so a walk of a query never makes an insert into the same file fail.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "link/ZEVNUME.h"
#include "link/ZEVWAVE.h"
#include "results/TMdb.h"

class TDBModule : public TMdb {
public:
    static constexpr int ScratchSize = 12800;     // largest stored wave stream
    static constexpr int NumericalSize = 188;     // NumericalBlob
    static constexpr int WaveBlobSize = 16108;    // WaveBlob
    static constexpr int WaveRecordSize = 16300;  // what PackWave reports after unpacking

    // NumericalBlob offsets that differ from the record: reals (17 int32 x 100) from 20 to 84.
    static constexpr int RealsOffset = 20;
    static constexpr int RealsCount = 17;
    // WaveBlob layout.
    struct WaveOffset {
        static constexpr int HeaderValues = 0;   // 32 bytes: record bytes 188..219
        static constexpr int Zero = 32;          // 44 zero bytes
        static constexpr int HeaderWords = 76;   // 16 bytes: record bytes 284..299
        static constexpr int SampleCount = 84;   // uint16 n
        static constexpr int FirstSamples = 92;  // 4 x int32: sample 0 of each channel
        static constexpr int Deltas = 108;       // 16 bytes per sample 1..n-1
    };

    TDBModule();
    ~TDBModule() override;
    TDBModule(const TDBModule&) = delete;
    TDBModule& operator=(const TDBModule&) = delete;

    // Called with true before and false after a statement that may take a while; the window
    // layer sets the SQL wait cursor here. Not called at all when empty.
    std::function<void(bool busy)> OnBusy;

    // ---- storing ----
    // Prepares the file and stores the result (numerical part, and its wave when it has
    // samples) in one row; true when stored or already there. *waveStored tells whether this
    // call stored a wave with the row: a wave whose stream would exceed ScratchSize is left
    // out and the row is stored with WaveCnt 0 (the result is not lost for its wave). An empty
    // file name means FileNameOf(result). A sample count above 1000 is taken as 1000.
    bool InsertResult(const std::string& file, const ZEVWAVE& result, bool* waveStored = nullptr);
    // Stores only the numerical part (WaveCnt 0, no Wave); empty file = FileNameOf(result).
    bool InsertNumerical(const std::string& file, const ZEVNUME& result);
    // Makes sure the row exists, then sets its WaveCnt and Wave (a stored wave is replaced).
    // false when the wave does not compress into ScratchSize (the numerical row stays).
    bool StoreWave(const std::string& file, const ZEVWAVE& result);
    // The insert statement InsertResult executes, with its values, for callers that run it on
    // a connection of their own (ExecuteOn). It inserts nothing when the key is already stored.
    SqlStatement BuildInsertSql(const ZEVWAVE& result, bool* waveStored = nullptr);

    // What became of each result of InsertResults.
    // RowAlreadyStored: the file held the result's key before (a result read again after a
    // restart); nothing was written.
    enum RowOutcome : int { RowStored = 0, RowRefused = 1, RowFailed = 2, RowAlreadyStored = 3 };
    // Stores results into one file over one connection in one transaction (the file created
    // with its table when missing; a result already there counts as stored). A result the
    // database refuses for itself (a constraint, a value it cannot take, a wave that does not
    // compress) is RowRefused and does not stop the others. When the file, the folder or the
    // transaction fails, nothing is stored, every row is RowFailed, false is returned and
    // sqliteCode holds the SQLite result code (SQLITE_CANTOPEN when the file could not be made).
    // systemErrno (when given) the errno behind it.
    bool InsertResults(const std::string& file, const std::vector<const ZEVWAVE*>& results,
                       std::vector<int>& rows, int& sqliteCode, int* systemErrno = nullptr);
    // The same on a connection the caller keeps open on the file (its statements prepared once
    // and kept with the connection).
    bool InsertResultsOn(SqliteDb& db, const std::vector<const ZEVWAVE*>& results,
                         std::vector<int>& rows, int& sqliteCode, int* systemErrno = nullptr);
    // ---- many stores into one file on a held connection ----
    // The same statements and duplicate rule as InsertNumerical and StoreWave, run in
    // transactions of up to BatchRows stores on one connection (one file open for a whole
    // conversion or join). OpenBatch prepares the file; a transaction begins with the first
    // store after OpenBatch or CommitBatch; CloseBatch commits and closes. A store that fails
    // is passed over (false) and the batch goes on. batch.Stored counts the stores that
    // succeeded and were committed (after CloseBatch: all that are really in the file).
    static constexpr int BatchRows = 500;
    bool OpenBatch(const std::string& file, MDBFIND& batch);
    bool InsertNumericalOn(MDBFIND& batch, const ZEVNUME& result);
    bool StoreWaveOn(MDBFIND& batch, const ZEVWAVE& result);
    bool CommitBatch(MDBFIND& batch);
    bool CloseBatch(MDBFIND& batch);
    // Lets the caller's events run (yield) at most every YieldMs, with the batch committed
    // first: a store of the program itself into the same file (the result pump) then never
    // waits for the batch's open transaction. last: the time of the previous yield.
    static constexpr int YieldMs = 20;
    void YieldBatch(MDBFIND& batch, const std::function<void()>& yield,
                    std::chrono::steady_clock::time_point& last);

    // ---- finding ----
    bool RecordExists(const std::string& file, const ZEVNUME& result);
    // "where SpNo=? and Indx=? and Dttm=?" with the result's three values.
    SqlStatement KeyCondition(const ZEVNUME& result) const;
    // Looks the key up in the file of the result's own date and reads the row into dest.
    bool FindResult(const ZEVNUME& key, ZEVWAVE& dest);
    // Reads the row whose RecNo is recNo, with its wave.
    bool ReadRecord(const std::string& file, int recNo, ZEVWAVE& dest);
    // Rows satisfying the condition (all for an empty one); -1 when the file cannot be queried.
    int CountRows(const std::string& file, const SqlStatement& condition);
    // RecNo of the matching rows in query order, at most capacity; returns how many.
    int ListRecNos(const std::string& file, const SqlStatement& condition, int32_t* recNos,
                   int capacity);

    // ---- the module's open query (rows in RecNo order unless the condition orders them) ----
    bool OpenQuery(const std::string& file, const SqlStatement& condition);
    // The same walk on a query object of the caller's (FindNext, DecodeNumericalField,
    // CloseFind), so that several walks never replace one another.
    bool OpenQuery(const std::string& file, const SqlStatement& condition, MDBFIND& find);
    // The same walk without the Wave column: every field before it keeps its place, so
    // DecodeNumericalField reads its rows (GetRecord does not); a wave is read apart
    // (ReadRecord) when it is shown or exported. SQLite neither reads nor sorts the waves.
    bool OpenListQuery(const std::string& file, const SqlStatement& condition, MDBFIND& find);
    bool NextRow();
    bool CloseQuery();
    bool GetNumerical(ZEVNUME& dest);
    // GetNumerical, then the wave when the row has one (else dest's wave part is untouched).
    bool GetRecord(ZEVWAVE& dest);

    // ---- files and table ----
    // Creates the file with its table when missing; true when it was there before (also when
    // creating it failed), false when it was created now.
    bool PrepareFile(const std::string& file);
    // Creates table Data and its index in an existing file.
    bool CreateDataTable(const std::string& file);
    // The statements that set up a new result file (table Data and its index).
    static std::vector<std::string> DataTableStatements();
    // The file of a result by its own date: data folder + date in the file date format +
    // "-GX.mdb".
    std::string FileNameOf(const ZEVNUME& result) const;
    static std::string ResultFileName(const std::string& dataFolder,
                                      const std::string& fileDateFormat, double date);
    // The stored date-time text "yyyy/mm/dd hh:nn:ss" (always '/' and ':').
    static std::string DttmText(double dttm);

    // ---- stored forms ----
    // Reads the current row's Numerical bytes (exactly 188) into dest, then RecNo from field 0
    // and the sample count from field 10.
    bool DecodeNumericalField(ZEVNUME& dest, MDBFIND& query);
    // direction 1: writes the NumericalBlob at the start of buffer (cleared first, size bytes);
    // 0: fills record from the blob. Returns 188 (0 when size is below 188).
    int PackNumerical(ZEVNUME& record, uint8_t* buffer, int size, int direction);
    // direction 1: writes the 16108-byte WaveBlob (cleared first), returns 16108; 0: clears the
    // record's channels, restores both header blocks and rebuilds the samples, returns 16300,
    // or 0 when the blob claims more than 1000 samples.
    int PackWave(ZEVWAVE& record, uint8_t* blob, int direction);
    // The stored integer of a real: trunc((v +/- 0.0001) x scale), toward zero.
    static int32_t ScaleValue(double v, double scale);

private:
    static int packWaveBlob(const ZEVWAVE& record, uint8_t* blob);
    // Deflates the result's wave into waveStream_; false when it does not fit.
    bool compressWave(const ZEVWAVE& result, int& streamLength);
    // The wave streams of a batch, deflated on worker threads when the batch is large enough:
    // streams[i] holds results[i]'s stream, empty when it has no samples or does not fit.
    // The bytes are those compressWave makes.
    static void compressWaves(const std::vector<const ZEVWAVE*>& results,
                              std::vector<std::vector<uint8_t>>& streams);
    SqlStatement insertStatement(const ZEVNUME& n, int waveCount, const uint8_t* wave,
                                 int waveLength) const;
    bool readRow(MDBFIND& query, ZEVWAVE& dest);
    SqlStatement waveUpdate(const ZEVWAVE& result, bool& ok);
    bool batchStep(MDBFIND& batch);
    bool insertOn(MDBFIND& batch, const ZEVNUME& result);
    void countStore(MDBFIND& batch, bool ok);

    std::vector<uint8_t> scratch_;     // ScratchSize bytes
    std::vector<uint8_t> waveStream_;  // ScratchSize bytes
    std::vector<uint8_t> waveBlob_;    // WaveBlobSize bytes
    MDBFIND query_;                    // the module's open query
    bool ownsCompress_ = false;        // made the global Compress (the first module does)
};

extern TDBModule* DBModule;
