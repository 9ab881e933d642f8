// The data store's share of the result pump, per collected result: the latest tables and the
// numerical, wave and sample CSV files. Prints the mean time of each step.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/DateTime.h"
#include "platform/Home.h"
#include "shell/TDBase.h"

namespace {

// Takes one pair of clock readings around the whole loop, so the result is a plain mean: the cost
// of calling f is included, and one slow call raises the figure for all. f receives the index from
// 0 to n - 1, and n must be above zero because it is the divisor.
template <class F>
double meanMicros(int n, F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) f(i);
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(t1 - t0).count() / n;
}

}  // namespace

int main() {
    auto dir = std::filesystem::temp_directory_path() / "ostelin-bench-store";
    // Files left by an earlier run that stopped early would otherwise still be there when the CSV
    // steps write.
    std::filesystem::remove_all(dir);
    home::set(dir);
    auto db = std::make_unique<TDBase>();
    std::snprintf(db->FolderSetting.DataSave, sizeof db->FolderSetting.DataSave, "%s/Data/",
                  dir.c_str());
    std::filesystem::create_directories(dir / "Data");
    std::snprintf(db->CsvSetting.SampleCSV_FileName, 256, "%s/sample.csv", dir.c_str());

    auto w = std::make_unique<ZEVWAVE>();
    w->Nume.SpNo = 1;
    w->Nume.PrNo = 1;
    w->Nume.TJud = 1;
    std::strcpy(w->Nume.SerialNo, "SN");
    w->HeaderWords[ZEVWAVE::IntervalWord] = 1;
    w->HeaderWords[ZEVWAVE::SampleCountWord] = 1000;
    // Each channel is a ramp with its own slope: the last sample is 9.99 in channel 0 and 39.96 in
    // channel 3.
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 1000; ++i) w->Ch[c][i] = float(i) * 0.01f * float(c + 1);
    const double now = datetime::now();
    const int n = 500;

    double storeNum = meanMicros(n, [&](int i) {
        w->Nume.Indx = i;
        db->StoreNumerical(w->Nume);
    });
    double storeWave = meanMicros(n, [&](int i) {
        // Walks through 1 to 32 and starts again: i = 31 gives 32, i = 32 gives 1. The last call,
        // i = 499, leaves 20 in SpNo for the CSV steps below.
        w->Nume.SpNo = int16_t(1 + i % 32);
        db->StoreWave(*w);
    });
    // Writes the same result each time, with the Indx of 499 left by the StoreNumerical loop.
    double numCsv = meanMicros(n, [&](int) { db->WriteNumericalCsv("", now, w->Nume); });
    double waveCsv = meanMicros(100, [&](int i) {
        // Gives each of the 100 calls its own Indx, 100000 to 100099, clear of those used above.
        w->Nume.Indx = 100000 + i;
        db->WriteWaveCsv(now, *w);
    });
    double sampleCsv = meanMicros(100, [&](int) { db->WriteSampleCsv(*w); });

    std::printf("per result (mean):\n");
    std::printf("  StoreNumerical            %8.2f us\n", storeNum);
    std::printf("  StoreWave                 %8.2f us\n", storeWave);
    std::printf("  WriteNumericalCsv         %8.2f us\n", numCsv);
    std::printf("  WriteWaveCsv (1000 samp.) %8.2f us\n", waveCsv);
    std::printf("  WriteSampleCsv (1000)     %8.2f us\n", sampleCsv);
    // The store is destroyed first, so whatever its destructor does still finds the folder in
    // place.
    db.reset();
    std::filesystem::remove_all(dir);
    return 0;
}
