// The maintenance files a user opens or the program reads beside itself: a backup file (.zbk),
// a work layout file (.zws), IOlist.zls, the two Anybus item lists, a check list (as the
// program and tool checks and the backup check read it) and the memory-control item list.
//   input: the seven files' bytes in that order, separated by lines "====" (see FuzzSupport.h)
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "link/ProgramImage.h"
#include "link/ToolRecord.h"
#include "maintenance/BackupCheck.h"
#include "maintenance/BackupFile.h"
#include "maintenance/TAnybusStaticItems.h"
#include "maintenance/TIoPanel.h"
#include "maintenance/TMemoryControl.h"
#include "maintenance/WorkLayout.h"
#include "shell/TDBase.h"
#include "support/TempHome.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TempHome* home = new TempHome;
    const auto files = splitFiles(data, size);
    auto piece = [&](size_t i) { return i < files.size() ? files[i] : std::string_view(); };

    // The backup file is taken whole and at its exact size (the piece padded to it) as well.
    auto image = std::make_unique<BackupImage>();
    BackupFile::Decode(piece(0), *image);
    std::string backup(piece(0));
    if (backup.size() < BackupFile::FileSize) backup.resize(BackupFile::FileSize, '\0');
    writeFile(home->file("b.zbk"), backup);
    if (BackupFile::Read(home->file("b.zbk"), *image) == 0) BackupFile::ToolSlice(*image);

    writeFile(home->file("w.zws"), piece(1));
    WorkLayout layout;
    worklayout::Load(home->file("w.zws"), layout);

    writeFile(home->file("IOlist.zls"), piece(2));
    TIoPanel panel;
    panel.LoadNames(home->file("IOlist.zls"));
    panel.ShowWord(TIoPanel::Inputs, 0xA5A5A5A5u);

    writeFile(home->file("AnybusMonitorList_Inp.zin"), piece(3));
    writeFile(home->file("AnybusMonitorList_Out.zin"), piece(4));
    TAnybusStaticItems items;
    std::vector<TAnybusStaticItems::Group> in, out;
    items.LoadItemLists(&in, &out);
    for (int code : {0, 1, 0x11, 0x415, 0x7C1F, 0xFFFF}) {
        std::string name;
        items.ItemName(0, code, name);
        items.ItemName(1, code, name);
    }

    writeFile(home->file("Check.zls"), piece(5));
    {
        auto a = std::make_unique<ProgramImage>();
        auto b = std::make_unique<ProgramImage>();
        b->steps[3].torque = 1.5f;
        std::vector<std::string> lines;
        TDBase::CollateByCheckList(home->file("Check.zls"), *a, lines, *b);
        ToolRecord ta, tb;
        TDBase::CollateByCheckList(home->file("Check.zls"), ta, lines, tb);
        BackupCheck::LoadAreas(home->file("Check.zls"));
    }

    writeFile(home->file("MemoryControlItems.zls"), piece(6));
    for (const std::string& line : TMemoryControl::ItemLines(home->file("MemoryControlItems.zls")))
        TMemoryControl::ParseItem(line);
    return 0;
}
