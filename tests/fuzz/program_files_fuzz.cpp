// The program files a user opens: a program text file (.zpg), an older program file (.PRG97,
// read only at its exact size), an Easy prog condition file (zal/zaf) and the Easy prog table
// Autoprog.zin, each read as the windows read them.
//   input: the four files' bytes in that order, separated by lines "====" (see FuzzSupport.h)
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "programs/AutoConditionFiles.h"
#include "programs/TAutoProg.h"
#include "programs/TProgramEditor.h"
#include "shell/TDBase.h"
#include "support/TempHome.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TempHome* home = new TempHome;
    static TDBase* db = new TDBase;
    const auto files = splitFiles(data, size);
    auto piece = [&](size_t i) { return i < files.size() ? files[i] : std::string_view(); };

    writeFile(home->file("p.zpg"), piece(0));
    TProgramEditor editor;
    if (editor.ReadProgramFile(home->file("p.zpg"), *db)) {
        // What was read is shown and written back as a program file that reads again.
        if (editor.WriteProgramFile(home->file("back.zpg"))) {
            TProgramEditor again;
            if (!again.ReadProgramFile(home->file("back.zpg"), *db)) __builtin_trap();
        }
    }

    // The older format is read at its exact size only: the piece is cut or padded to it.
    std::string old(piece(1));
    old.resize(TDBase::OldProgramFileSize, '\0');
    writeFile(home->file("p.PRG97"), old);
    TProgramEditor imported;
    imported.ReadProgramFile(home->file("p.PRG97"), *db);
    writeFile(home->file("q.PRG97"), piece(1));
    imported.ReadProgramFile(home->file("q.PRG97"), *db);

    writeFile(home->file("c.zal"), piece(2));
    for (int course = 0; course < 2; ++course) {
        AutoCondition rec;
        ReadAutoConditionFile(home->file("c.zal"), course, rec);
    }

    writeFile(home->file("Autoprog.zin"), piece(3));
    TAutoProg table(home->file("Autoprog.zin"));
    int n = 0;
    for (const std::string& screw : table.ReadScrewSizes()) {
        for (int material = 0; material < 3; ++material) table.ReadScrewMaxTorque(screw, material);
        if (++n > 64) break;
    }
    return 0;
}
