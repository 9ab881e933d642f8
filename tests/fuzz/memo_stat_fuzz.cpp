// The file manager's memo table (FileManage/<extension>.zls: read, changed, written, read
// again) and the lines of a statistics import file.
//   input: the memo table's bytes, a line "====", the import file's bytes
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "link/ZEVWAVE.h"
#include "results/TFileMemoTable.h"
#include "results/TStatImport.h"
#include "support/TempHome.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TempHome* home = new TempHome;
    const auto files = splitFiles(data, size);
    auto piece = [&](size_t i) { return i < files.size() ? files[i] : std::string_view(); };

    writeFile(home->file("mdb.zls"), piece(0));
    TFileMemoTable table;
    table.Load(home->file("mdb.zls"));
    table.Set("/d/New\nName.mdb", "memo");
    table.Set("/d/ÄÖÜ.mdb", "line\r\nbreak");
    if (table.Size() > 0) table.Rename("/d/ÄÖÜ.mdb", "/d/äöü2.mdb");
    if (table.Save(home->file("back.zls"))) {
        // What was written reads back with the same memos.
        TFileMemoTable again;
        if (!again.Load(home->file("back.zls"))) __builtin_trap();
        if (again.Get("/d/ÄÖÜ2.mdb") != table.Get("/d/ÄÖÜ2.mdb")) __builtin_trap();
        if (again.Get("/d/New\nName.mdb") != "") __builtin_trap();
    }

    const std::string text(piece(1));
    size_t start = 0;
    for (int n = 0; start < text.size() && n < 200; ++n) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        ZEVNUME rec;
        for (const char* format : {"yyyy/mm/dd hh:nn:ss", "dd.mm.yyyy hh:nn", ""})
            TStatImport::ParseLine(text.substr(start, end - start), format, rec);
        start = end + 1;
    }
    return 0;
}
