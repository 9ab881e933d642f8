// Joining result database files: every row of the source files is copied into one target
// file; a row the target already holds (same SpNo, Indx, Dttm) is not stored again, so
// overlapping files give their union. Runs on the caller's thread with progress callbacks.
#pragma once

#include <functional>
#include <string>
#include <vector>

class TDBModule;

class TJoinFiles {
public:
    struct Progress {
        std::function<void(int rows)> SourceStart;  // a source begins (its row count)
        std::function<void()> RowDone;              // after each row
        std::function<void()> SourceDone;           // after each source
        std::function<bool()> Cancelled;            // polled before each row
        // Lets the caller's events run, at most every TDBModule::YieldMs, never inside a
        // transaction of the target.
        std::function<void()> Yield;
    };
    struct Result {
        int Rows = 0;     // rows read from the sources
        int Skipped = 0;  // rows that did not decode
        int Stored = 0;   // rows stored in the target (or already there), committed
        int Sources = 0;  // sources walked (a source that is the target is passed over)
        bool Cancelled = false;
        bool Opened = false;  // the target could be opened
    };
    struct SourceInfo {
        int Rows = -1;   // all rows, -1 when the file cannot be queried
        int Waves = -1;  // rows whose WaveCnt is above 0
    };

    static SourceInfo Inspect(TDBModule& module, const std::string& file);
    // rowCounts: the listed row count of each source (for SourceStart; may be shorter).
    static Result Join(TDBModule& module, const std::vector<std::string>& sources,
                       const std::vector<int>& rowCounts, const std::string& target,
                       const Progress& progress);
};
