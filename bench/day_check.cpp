// The check a day file gets before the program first writes to it after a start or a day
// change (SQLite's quick check, run off the window thread): a day file of 100,000 results with
// four-channel waves of 1,000 samples, checked three times; baseline: reading the file's bytes
// once from start to end in the same run. Prints min / median / max.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "platform/DateTime.h"
#include "results/TDBModule.h"
#include "results/TResultStore.h"

namespace {

constexpr int kRows = 100000;

bool makeDayFile(TDBModule& db, const std::string& file) {
    double day = 0;
    datetime::encodeDate(2016, 5, 12, day);
    const auto fill = [day](ZEVWAVE& w, int i) {
        w = ZEVWAVE{};
        w.Nume.SpNo = int16_t(1 + i % 32);
        w.Nume.PrNo = 1;
        w.Nume.EStep = 3;
        w.Nume.Indx = i;
        w.Nume.TJud = 1;
        w.Nume.Dttm = day + double(i) * 0.8 / 86400.0;
        w.HeaderWords[ZEVWAVE::SampleCountWord] = 1000;
        w.Nume.WaveCnt = 1000;
        for (int s = 0; s < 1000; ++s)
            for (int c = 0; c < 4; ++c)
                w.Ch[c][s] = float(std::round(100.0 * std::sin(0.01 * s * (c + 1) + i)) / 10.0);
    };
    return bench::writeDayFile(db, file, kRows, fill, 5000);
}

double readWhole(const std::string& file) {
    const auto t0 = bench::Clock::now();
    const int fd = ::open(file.c_str(), O_RDONLY);
    std::vector<char> buf(1 << 20);
    while (fd >= 0 && ::read(fd, buf.data(), buf.size()) > 0) {
    }
    if (fd >= 0) ::close(fd);
    return bench::millisSince(t0);
}

void figures(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("%-44s min %8.1f  median %8.1f  max %8.1f ms\n", what, v.front(), v[v.size() / 2],
                v.back());
}

}  // namespace

int main() {
    const std::filesystem::path dir = bench::freshHome("ostelin-bench-daycheck-");
    const std::string file = (dir / "20160512-GX.mdb").string();
    TDBModule db;
    const auto t0 = bench::Clock::now();
    if (!makeDayFile(db, file)) {
        std::fprintf(stderr, "the day file could not be made\n");
        return 1;
    }
    std::printf("day file of %d results with waves: %.0f MB, made in %.1f s\n", kRows,
                double(std::filesystem::file_size(file)) / 1e6, bench::millisSince(t0) / 1000);
    std::vector<double> check, read;
    for (int i = 0; i < 3; ++i) {
        read.push_back(readWhole(file));
        const auto c0 = bench::Clock::now();
        const int sound = TResultStore::CheckFile(file);
        check.push_back(bench::millisSince(c0));
        if (sound != 1) std::fprintf(stderr, "the check found the file damaged (%d)\n", sound);
    }
    figures("quick check of the day file", check);
    figures("baseline: reading its bytes once", read);
    std::sort(check.begin(), check.end());
    std::sort(read.begin(), read.end());
    std::printf("ratio (medians): %.1fx\n", check[1] / read[1]);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
