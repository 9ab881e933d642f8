/*
 * Reads the older numerical and wave files of one base name record by record and stores them
 * through one batch on a held connection, the numerical pass before the wave pass. TDBase does the
 * reading and TDBModule the storing, while afterRecord links both passes to the caller's progress
 * and yield. When the target cannot be opened, the records are still read and counted, but none is
 * stored.
 */
#include "results/TDataConversion.h"

#include <chrono>
#include <memory>

#include "link/ZEVWAVE.h"
#include "results/TDBModule.h"
#include "shell/TDBase.h"

std::string TDataConversion::ProposedName(const std::filesystem::path& source) {
    return source.stem().string() + "-GX" + "V1";
}

int TDataConversion::RecordCount(const std::filesystem::path& source) {
    std::filesystem::path numerical = source, waves = source;
    numerical.replace_extension("znd");
    waves.replace_extension("zgi");
    // Integer division leaves out an incomplete last record: 250 bytes of znd and 272 bytes of zgi
    // give 2 + 2 = 4.
    return int(TDBase::FileSize(numerical) / 120 + TDBase::FileSize(waves) / 136);
}

TDataConversion::Result TDataConversion::Convert(TDBase& db, TDBModule& module,
                                                 const std::filesystem::path& source,
                                                 const std::string& target,
                                                 const std::function<void()>& step,
                                                 const std::function<bool()>& cancelled,
                                                 const std::function<void()>& yield) {
    Result result;
    // An old target goes with its journal files; one that cannot be deleted is not written.
    if (!TMdb::DeleteDatabaseFiles(target)) return result;
    std::filesystem::path numerical = source, waves = source;
    numerical.replace_extension("znd");
    waves.replace_extension("zgi");

    MDBFIND batch;
    result.Opened = module.OpenBatch(target, batch);
    auto isCancelled = [&] { return cancelled && cancelled(); };
    auto lastYield = std::chrono::steady_clock::now();
    auto afterRecord = [&] {
        if (step) step();
        if (result.Opened) module.YieldBatch(batch, yield, lastYield);
    };

    ZEVNUME rec;
    db.ReadOldNumerical(numerical, TFiles::CursorOpen, rec);
    while (!isCancelled()) {
        if (!db.ReadOldNumerical(numerical, TFiles::CursorNext, rec)) break;
        ++result.Numerical;
        if (result.Opened) module.InsertNumericalOn(batch, rec);
        afterRecord();
    }
    db.ReadOldNumerical(numerical, TFiles::CursorClose, rec);
    // The loop above ends on a cancel as well as at the end of the data, so the callback is asked
    // again to decide about the wave pass.
    result.Cancelled = isCancelled();

    if (!result.Cancelled) {
        const int count = int(TDBase::FileSize(waves) / 136);
        auto wave = std::make_unique<ZEVWAVE>();
        for (int i = 0; i < count; ++i) {
            if (isCancelled()) {
                result.Cancelled = true;
                break;
            }
            bool pastEnd = false;
            if (!db.ReadOldWave(source, i, *wave, &pastEnd)) {
                // Without pastEnd the index record itself could not be read, which ends the pass.
                if (!pastEnd) break;
                ++result.Skipped;
                afterRecord();
                continue;
            }
            ++result.Waves;
            if (result.Opened) module.StoreWaveOn(batch, *wave);
            afterRecord();
        }
    }
    if (result.Opened) {
        result.Closed = module.CloseBatch(batch);
        // Read after CloseBatch, since the stores of the last transaction count only once they are
        // committed.
        result.Stored = batch.Stored;
    }
    return result;
}
