/*
 * Copies the rows of several result files into one target, walking each source with the module's
 * own query while a batch holds the target's connection. Each row is decoded, stored with or
 * without its wave, reported to the progress callbacks and followed by a possible yield. Sources
 * are still walked and counted when the target did not open.
 */
#include "results/TJoinFiles.h"

#include <chrono>
#include <filesystem>
#include <memory>

#include "link/ZEVWAVE.h"
#include "results/TDBModule.h"
#include "results/TFileManage.h"

TJoinFiles::SourceInfo TJoinFiles::Inspect(TDBModule& module, const std::string& file) {
    SourceInfo info;
    info.Rows = module.CountRows(file, SqlStatement{});
    // A file that cannot be queried gives -1 for both counts, without a second attempt.
    info.Waves = info.Rows < 0 ? -1 : module.CountRows(file, SqlStatement{"where WaveCnt > 0", {}});
    return info;
}

TJoinFiles::Result TJoinFiles::Join(TDBModule& module, const std::vector<std::string>& sources,
                                    const std::vector<int>& rowCounts, const std::string& target,
                                    const Progress& progress) {
    Result result;
    auto cancelled = [&] { return progress.Cancelled && progress.Cancelled(); };
    MDBFIND batch;
    const bool opened = module.OpenBatch(target, batch);
    result.Opened = opened;
    auto row = std::make_unique<ZEVWAVE>();
    auto lastYield = std::chrono::steady_clock::now();
    for (size_t s = 0; s < sources.size() && !result.Cancelled; ++s) {
        // rowCounts may be shorter than sources; a source without an entry is announced with 0
        // rows.
        if (progress.SourceStart) progress.SourceStart(s < rowCounts.size() ? rowCounts[s] : 0);
        // The target itself is no source: its rows are there already, and reading the file
        // while storing into it would walk the rows it gains.
        if (TFileManage::SameFile(sources[s], target)) {
            if (progress.SourceDone) progress.SourceDone();
            continue;
        }
        ++result.Sources;
        // This walk occupies the module's single open query, so code run from the callbacks must
        // not open or close that query.
        bool current = module.OpenQuery(sources[s], SqlStatement{});
        while (current) {
            if (cancelled()) {
                result.Cancelled = true;
                break;
            }
            ++result.Rows;
            *row = ZEVWAVE{};
            if (!module.GetRecord(*row)) {
                ++result.Skipped;  // a row that does not decode is not stored
            } else if (opened) {
                // StoreWaveOn also makes sure the row exists, so a row with a wave needs no
                // separate numerical insert.
                if (row->Nume.WaveCnt != 0)
                    module.StoreWaveOn(batch, *row);
                else
                    module.InsertNumericalOn(batch, row->Nume);
            }
            if (progress.RowDone) progress.RowDone();
            module.YieldBatch(batch, progress.Yield, lastYield);
            current = module.NextRow();
        }
        module.CloseQuery();
        if (progress.SourceDone) progress.SourceDone();
    }
    if (opened) {
        // Reached after a cancel too, so the rows stored up to then are committed and kept.
        module.CloseBatch(batch);
        result.Stored = batch.Stored;
    }
    return result;
}
