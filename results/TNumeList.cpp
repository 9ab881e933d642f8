/*
 * Keeps the records of the result list in memory and loads, sorts, deletes, exports and stores
 * them. Load fills Records in date order by two queries, one for the order and one for the rows,
 * and sizes the grid marks to the row count. The marks belong to grid rows, not to records: Sort
 * leaves them where they are, and DeleteMarked reads them as indexes into Records. CsvLines and
 * SaveTo take the records in their current order and change neither records nor marks.
 */
#include "results/TNumeList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>

#include "link/ZEVWAVE.h"
#include "platform/FileReplace.h"
#include "results/TDBModule.h"
#include "shell/TDBase.h"

void TNumeList::SetGridRows(int n) {
    marks_.resize(size_t(std::max(n, 1)), 0);
}

// Stores exactly 1 or 0, since MarkedCount counts the entries equal to 1. Rows outside the grid
// are ignored.
void TNumeList::SetMark(int row, bool on) {
    if (row >= 0 && row < GridRows()) marks_[size_t(row)] = on ? 1 : 0;
}

void TNumeList::ClearMarks() {
    std::fill(marks_.begin(), marks_.end(), 0);
}

int TNumeList::MarkedCount() const {
    return int(std::count(marks_.begin(), marks_.end(), 1));
}

// Leaves the marks and the grid size alone; Load clears the marks itself.
void TNumeList::Clear() {
    Records.clear();
    Records.shrink_to_fit();
}

// 120 rows give 2.4, so step 2; 40 rows give 0.8, raised to 1; 5000 rows give 100, cut to 30. The
// lower bound also keeps ProgressAt from dividing by zero.
int TNumeList::ProgressStep(int n) {
    return std::clamp(int(std::trunc(n * 0.02)), 1, 30);
}

int TNumeList::Load(TDBModule& db, const std::string& file, const SqlStatement& condition,
                    const std::function<void(int)>& counted,
                    const std::function<bool(int, int)>& progress) {
    Clear();
    ClearMarks();
    const int n = db.CountRows(file, condition);
    // With no rows or a failed count the grid keeps its former size.
    if (n >= 1) SetGridRows(n);
    if (counted) counted(n);
    if (n < 1) return n;
    Records.reserve(size_t(n));

    // The order first: the record numbers in date order, rows of the same date in the order
    // they were stored. This walk takes no wave and little else (the unit-time index alone
    // serves it when the condition allows), so its sort is quick.
    SqlStatement ordered = condition;
    ordered.Text += ordered.Text.empty() ? "order by Dttm, RecNo" : " order by Dttm, RecNo";
    std::vector<int32_t> order(static_cast<size_t>(n));
    // Fewer numbers than n can come back, for instance when rows were deleted after the count; a
    // negative result is taken as none.
    order.resize(size_t(std::max(0, db.ListRecNos(file, ordered, order.data(), n))));
    const int places = int(order.size());
    // Each record number with its place, by record number.
    std::vector<std::pair<int32_t, int>> place(order.size());
    for (int p = 0; p < places; ++p) place[size_t(p)] = {order[size_t(p)], p};
    // Sorted by record number, the places can be matched to the second query in a single forward
    // pass. If the date order is 7, 5, 9, this gives (5,1), (7,0), (9,2).
    std::sort(place.begin(), place.end());

    // Then the rows without their waves in record order, which SQLite gives at once without a
    // sort; each goes to its place. Rows come to the list in date order: a row read before its
    // turn waits until every row before it is in.
    enum : char { Missing, Read, Skipped };
    std::vector<char> state(order.size(), Missing);
    std::map<int, ZEVNUME> early;
    int next = 0;  // the place handed on next
    // Moves the finished rows from place next onwards into Records and stops at the first place
    // still missing. With the order 7, 5, 9, record 5 waits in early for place 1; when 7 arrives
    // at place 0, both are handed on. Skipped places add no record but still count for progress.
    // Returns false when progress asks to stop.
    auto handOn = [&]() {
        for (; next < places && state[size_t(next)] != Missing; ++next) {
            if (state[size_t(next)] == Read) {
                auto it = early.find(next);
                Records.push_back(it->second);
                early.erase(it);
            }
            if (ProgressAt(next, n) && progress && !progress(next, n)) return false;
        }
        return true;
    };
    bool going = true;
    MDBFIND query;
    if (places > 0 && db.OpenListQuery(file, condition, query)) {
        size_t k = 0;
        // A continue in this loop goes on to the FindNext test, so a passed-over row still
        // advances the query. The index k only moves forward, which relies on the rows coming in
        // ascending record number.
        do {
            bool ok = false;
            const int32_t recNo = db.FieldAsInteger(0, query, &ok);
            while (k < place.size() && place[k].first < recNo) ++k;
            // A row stored after the order was read is not listed.
            if (!ok || k == place.size() || place[k].first != recNo) continue;
            const int p = place[k].second;
            ZEVNUME rec;
            // A row whose numerical part does not decode is left out.
            if (db.DecodeNumericalField(rec, query)) {
                early.emplace(p, rec);
                state[size_t(p)] = Read;
            } else {
                state[size_t(p)] = Skipped;
            }
            // Only the row at place next can release anything; a row for a later place just waits.
            if (p == next && !handOn()) {
                going = false;
                break;
            }
        } while (db.FindNext(query));
    }
    db.CloseFind(query);
    // After a cancel the rows still waiting in early are dropped, and Records keeps what was
    // handed on.
    if (going) {
        // Rows deleted meanwhile leave their places empty: the rows after them follow.
        for (char& st : state)
            if (st == Missing) st = Skipped;
        handOn();
    }
    // This is the row count taken at the start; Records can be shorter after skipped, deleted or
    // cancelled rows.
    return n;
}

namespace {

std::string text(const char* field, size_t n) {
    return std::string(field, strnlen(field, n));
}

// Collation keys of a text column, so that a sort compares plain bytes.
std::string collationKey(const std::string& s) {
    // The first strxfrm call only measures; its result leaves out the terminator, hence the extra
    // byte that is cut off again below.
    const size_t need = std::strxfrm(nullptr, s.c_str(), 0);
    std::string key(need + 1, '\0');
    std::strxfrm(key.data(), s.c_str(), key.size());
    key.resize(need);
    return key;
}

}  // namespace

// Sorts indexes by keys computed once per record, then copies the records into their new order, so
// that neither the collation nor the records are worked on during the comparisons.
void TNumeList::Sort(int column, bool descending) {
    if (column < 0 || column >= SortableColumns || Records.size() < 2) return;
    std::vector<size_t> order(Records.size());
    std::iota(order.begin(), order.end(), 0);
    const bool textColumn = column == 0 || column == 1 || column == 3;
    if (textColumn) {
        std::vector<std::string> keys(Records.size());
        for (size_t i = 0; i < Records.size(); ++i) {
            const ZEVNUME& r = Records[i];
            keys[i] = collationKey(column == 0   ? text(r.ModelType, sizeof r.ModelType)
                                   : column == 1 ? text(r.SerialNo, sizeof r.SerialNo)
                                                 : text(r.WorkPosName, sizeof r.WorkPosName));
        }
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return descending ? keys[b] < keys[a] : keys[a] < keys[b];
        });
    } else {
        auto key = [column](const ZEVNUME& r) -> double {
            switch (column) {
                case 2:
                    return r.StationNo;
                case 4:
                    // The casts rank these fields as unsigned 16-bit numbers: a stored -1 would
                    // sort as 65535, not before 0.
                    return uint16_t(r.SpNo);
                case 5:
                    return uint16_t(r.PrNo);
                case 6:
                    return r.Indx;
                case 7:
                    return r.Dttm;
                default:
                    return uint16_t(r.TJud);
            }
        };
        std::vector<double> keys(Records.size());
        for (size_t i = 0; i < Records.size(); ++i) keys[i] = key(Records[i]);
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return descending ? keys[b] < keys[a] : keys[a] < keys[b];
        });
    }
    std::vector<ZEVNUME> sorted;
    sorted.reserve(Records.size());
    for (size_t i : order) sorted.push_back(Records[i]);
    Records.swap(sorted);
}

int TNumeList::DeleteMarked() {
    // Runs from the last row up so that an erase does not shift rows still to be visited. The mark
    // dropped by pop_back is at or after the current row, so it has been looked at already.
    for (int row = GridRows() - 1; row >= 0; --row) {
        if (!marks_[size_t(row)] || row >= int(Records.size())) continue;
        Records.erase(Records.begin() + row);
        if (GridRows() > 1) marks_.pop_back();
    }
    ClearMarks();
    return int(Records.size());
}

std::vector<std::string> TNumeList::CsvLines(const TDBase& db,
                                             const std::vector<std::string>& titles) const {
    std::vector<std::string> lines;
    lines.reserve(Records.size() + 1);
    std::string header;
    for (const std::string& t : titles) {
        if (!header.empty()) header += db.ListSeparator;
        header += t;
    }
    // The header is written even when there are no records.
    lines.push_back(header);
    for (const ZEVNUME& r : Records)
        lines.push_back(db.FormatResultColumns(CsvLowMask, CsvHighMask, r));
    return lines;
}

bool TNumeList::WriteCsv(const std::string& path, const TDBase& db,
                         const std::vector<std::string>& titles) const {
    return filereplace::ReplaceFileLines(path, CsvLines(db, titles), "\r\n");
}

// Checks each record's key on the held connection before inserting, so keys already in the target,
// including those stored earlier in this run, are passed over. Only real inserts raise *stored,
// while step runs after passed-over records as well. Stopping early undoes nothing here, and
// *stored then tells how many inserts were made.
TNumeList::SaveResult TNumeList::SaveTo(TDBModule& db, const std::string& target,
                                        const std::string& source,
                                        const std::function<bool()>& step, int* stored) const {
    if (stored) *stored = 0;
    db.PrepareFile(target);
    MDBFIND table;
    if (!db.OpenTable(target, table)) {
        // A failed OpenTable can leave its connection open, so it is closed here too.
        db.CloseTable(table);
        return SaveResult::InsertFailed;
    }
    auto result = std::make_unique<ZEVWAVE>();
    SaveResult outcome = SaveResult::Done;
    for (const ZEVNUME& rec : Records) {
        bool have = true;
        if (source.empty()) {
            *result = ZEVWAVE{};
            // The list holds no waves, so the wave count is set to 0 to match the empty wave part.
            result->Nume = rec;
            result->Nume.WaveCnt = 0;
        } else {
            *result = ZEVWAVE{};
            // Starting from a blank result keeps data of the previous record out of this one.
            have = db.ReadRecord(source, rec.RecNo, *result);
        }
        SqlStatement key = db.KeyCondition(result->Nume);
        key.Text = "SELECT 1 FROM Data " + key.Text;
        if (have && !db.HasRows(key, table)) {
            if (!db.ExecuteOn(table, db.BuildInsertSql(*result))) {
                outcome = SaveResult::InsertFailed;
                break;
            }
            if (stored) ++*stored;
        }
        if (step && !step()) {
            outcome = SaveResult::Cancelled;
            break;
        }
    }
    db.CloseTable(table);
    return outcome;
}
