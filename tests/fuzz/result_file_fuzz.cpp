// A damaged result file: the day's database as the viewers read it (every row through the
// module's query, by record number and counted), each row's numerical and wave blobs decoded,
// and the row written out as the numerical CSV line with its date.
//   input: the file's bytes
//   OSTELIN_FUZZ_WRITE_SEED=FILE makes a sound result file of three rows at FILE and exits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "FuzzSupport.h"
#include "results/ResultFactory.h"
#include "results/TDBModule.h"
#include "shell/TDBase.h"
#include "support/TempHome.h"

namespace {

TempHome* home = nullptr;
TDBModule* db = nullptr;

void setUp() {
    home = new TempHome;
    DBase = new TDBase;
    DBase->FileDateFormat = "yyyy-mm-dd";
    db = new TDBModule;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setUp();
    if (const char* seed = std::getenv("OSTELIN_FUZZ_WRITE_SEED")) {
        const std::string file = home->file("seed-GX.mdb").string();
        const double day = 42502.43;  // 2016-05-12 10:19
        db->InsertResult(file, *testresults::withWave(3, 1001, day, 200));
        db->InsertNumerical(file, testresults::numerical(4, 7, day + 0.01));
        db->InsertResult(file, *testresults::withWave(5, 65535, day + 0.02, 3));
        std::filesystem::copy_file(file, seed, std::filesystem::copy_options::overwrite_existing);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = home->file("2016-05-12-GX.mdb").string();
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(file + suffix, ec);
    writeFile(file, std::string_view(reinterpret_cast<const char*>(data), size));

    static ZEVWAVE row;
    db->CountRows(file, {});
    if (db->OpenQuery(file, {})) {
        for (int i = 0; i < 64; ++i) {
            if (db->GetRecord(row)) {
                DBase->FormatResultColumns(TDBase::NumericalCsvMask, row.Nume);
                DBase->FormatDateTime("ddddd hh:nn:ss", row.Nume.Dttm);
                TDBModule::DttmText(row.Nume.Dttm);
            }
            if (!db->NextRow()) break;
        }
        db->CloseQuery();
    }
    for (int recNo : {1, 2, 3, -1, 2147483647}) db->ReadRecord(file, recNo, row);
    const ZEVNUME key = row.Nume;
    db->FindResult(key, row);
    return 0;
}
