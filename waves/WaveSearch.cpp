#include "waves/WaveSearch.h"

#include <algorithm>

#include "results/TDBModule.h"

int WaveSearch::ProgressStep(int count) {
    return std::min(std::max(int(double(count) * 0.01), 1), 10);
}

int WaveSearch::Run(TDBModule& db, const std::string& file, const SqlStatement& condition,
                    const std::function<void(int)>& counted, const std::function<void(int)>& row,
                    const std::function<bool(int, int)>& progress) {
    Hits.clear();
    Count = std::max(db.CountRows(file, condition), 0);
    if (counted) counted(Count);
    if (Count < 1) return 0;
    Hits.reserve(size_t(Count) + 2);
    SqlStatement ordered = condition;
    ordered.Text += " order by Dttm";
    MDBFIND query;
    if (db.OpenQuery(file, ordered, query)) {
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
