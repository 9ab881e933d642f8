// The search of the data select dialog, free of any window: the rows of a result file that
// satisfy a condition are counted, then walked in date order into the hit list, at most the
// counted number even when rows are added to the file meanwhile. Progress is reported every
// step-th row (1 % of the hits, at least 1 and at most 10), where the caller keeps its window
// alive and may end the walk.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "link/ZEVNUME.h"
#include "platform/SqliteDb.h"

class TDBModule;

class WaveSearch {
public:
    // Every row record of the last search, in date order (the hit buffer).
    std::vector<ZEVNUME> Hits;
    // The counted rows (0 when the count failed or found nothing).
    int Count = 0;

    static int ProgressStep(int count);
    static bool ProgressAt(int i, int count) {
        return i + 1 == count || i % ProgressStep(count) == 0;
    }

    // Counts the rows that satisfy condition, calls counted(n) with the count (0 when none or
    // when the file cannot be queried), then walks them ordered by Dttm: row(i) after row i was
    // added to Hits, progress(i, n) where ProgressAt; progress returning false ends the walk,
    // keeping the rows taken so far. A row whose numerical part does not decode is passed over.
    // The walk reads every column but the wave. The query is closed before Run returns. Returns
    // the rows taken.
    // keepAlive, when given, is called again and again while SQLite works on the walk (the
    // date sort before the first row takes a while on a large file); its false ends the walk.
    int Run(TDBModule& db, const std::string& file, const SqlStatement& condition,
            const std::function<void(int n)>& counted, const std::function<void(int i)>& row,
            const std::function<bool(int i, int n)>& progress,
            const std::function<bool()>& keepAlive = {});
};
