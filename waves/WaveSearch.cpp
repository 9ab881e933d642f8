#include "waves/WaveSearch.h"

#include <algorithm>

#include "results/TDBModule.h"

namespace {
// Steps of SQLite's machine between two calls of keepAlive (well under a millisecond).
constexpr int kKeepAliveSteps = 20000;
}  // namespace

int WaveSearch::ProgressStep(int count) {
    return std::min(std::max(int(double(count) * 0.01), 1), 10);
}

int WaveSearch::Run(TDBModule& db, const std::string& file, const SqlStatement& condition,
                    const std::function<void(int)>& counted, const std::function<void(int)>& row,
                    const std::function<bool(int, int)>& progress,
                    const std::function<bool()>& keepAlive) {
    Hits.clear();
    Count = std::max(db.CountRows(file, condition), 0);
    if (counted) counted(Count);
    if (Count < 1) return 0;
    Hits.reserve(size_t(Count) + 2);
    // Every column but the wave, in the table's order (the numerical decoder reads RecNo and
    // WaveCnt by position): the date sort before the first row then never carries the waves.
    const SqlStatement ordered{
        "SELECT RecNo, SpNo, PrNo, Indx, TJud, ModelType, SerialNo, "
        "StationNo, WorkPosName, Dttm, WaveCnt, Numerical FROM Data " +
            condition.Text + " order by Dttm",
        condition.Params};
    MDBFIND query;
    if (keepAlive) query.Connection.setProgressHandler(kKeepAliveSteps, keepAlive);
    if (db.OpenFind(file, ordered, query)) {
        int i = 0;
        do {
            ZEVNUME rec{};
            if (db.DecodeNumericalField(rec, query)) {
                Hits.push_back(rec);
                if (row) row(int(Hits.size()) - 1);
            }
            if (ProgressAt(i, Count) && progress && !progress(i, Count)) break;
            ++i;
        } while (i < Count && db.FindNext(query));
    }
    db.CloseFind(query);
    return int(Hits.size());
}
