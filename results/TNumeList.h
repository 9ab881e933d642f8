// The list of the numerical file viewer, free of any window: the records read from a result
// file or a unit, the marks of the grid rows, sorting, deleting, CSV export and storing into a
// result file. Record i is shown by grid data row i; the grid may hold more data rows than
// records (a read ended by Cancel), which stay blank.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "link/ZEVNUME.h"
#include "platform/SqliteDb.h"

class TDBase;
class TDBModule;

class TNumeList {
public:
    // Column masks of a CSV line: the 31 columns in order, CSV mode.
    static constexpr uint32_t CsvLowMask = 0xDBFFFFFE;
    static constexpr uint32_t CsvHighMask = 0x80000003;
    static constexpr int SortableColumns = 9;

    std::vector<ZEVNUME> Records;

    int GridRows() const { return int(marks_.size()); }
    // Sets the number of grid data rows (at least 1); marks of new rows are clear.
    void SetGridRows(int n);
    bool Marked(int row) const { return row >= 0 && row < GridRows() && marks_[size_t(row)]; }
    void SetMark(int row, bool on);
    void ClearMarks();
    int MarkedCount() const;
    // Deletes every list record, one blank grid row stays.
    void Clear();

    // Progress of a read of n rows is shown after row i (from 0) when i is a multiple of the
    // step or the last row: step = trunc(n x 0.02), 1 to 30.
    static int ProgressStep(int n);
    static bool ProgressAt(int i, int n) { return i + 1 == n || i % ProgressStep(n) == 0; }

    // Reads the rows of the file that satisfy the condition in date order into the list
    // (cleared first) on a query of its own. counted(n) is called once with the row count
    // (-1 when the file cannot be queried), the grid rows already set to it; then progress(i, n)
    // after each row where ProgressAt, whose false ends the read (the rows read so far are kept). A
    // row whose numerical part does not decode is left out. Returns the row count.
    int Load(TDBModule& db, const std::string& file, const SqlStatement& condition,
             const std::function<void(int n)>& counted,
             const std::function<bool(int i, int n)>& progress);

    // Sorts the records by column 0 to 8 (texts by the locale's collation); other columns sort
    // nothing. Marks stay on their grid rows.
    void Sort(int column, bool descending);

    // Deletes the records of the marked rows; the grid loses one row per deleted record while
    // more than one data row remains; the marks are cleared. Returns the records left.
    int DeleteMarked();

    // The CSV text: the header titles joined by the list separator, then one line per record.
    std::vector<std::string> CsvLines(const TDBase& db,
                                      const std::vector<std::string>& titles) const;
    // Writes the CSV file whole (replaced at once); false when it could not be written.
    bool WriteCsv(const std::string& path, const TDBase& db,
                  const std::vector<std::string>& titles) const;

    enum class SaveResult { Done, Cancelled, InsertFailed };
    // Stores the records into target (created with table Data when missing), each unless its
    // key is already stored there. source empty (unit mode): the numerical part only;
    // otherwise the whole result read back from source by its RecNo (skipped when it cannot be
    // read). step() after each record; its false cancels.
    SaveResult SaveTo(TDBModule& db, const std::string& target, const std::string& source,
                      const std::function<bool()>& step, int* stored = nullptr) const;

private:
    std::vector<char> marks_ = std::vector<char>(1, 0);
};
