// The text tables the program reads beside itself (no windows): ErrorCode.zls, the wave-select
// tables WaveSelect.zls and WaveSelect_s.zls, and ToolBar.zls (read, written back, read again), and
// the start-up check of a table.
//   input: the files' bytes in that order, separated by lines "====" (see FuzzSupport.h)
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "link/TWinComms.h"
#include "shell/TDBase.h"
#include "shell/TTextTableCheck.h"
#include "shell/ToolBarTable.h"
#include "support/TempHome.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TempHome* home = new TempHome;
    const auto files = splitFiles(data, size);
    const char* const names[] = {"ErrorCode.zls", "WaveSelect.zls", "WaveSelect_s.zls",
                                 "ToolBar.zls"};
    for (size_t i = 0; i < 4; ++i) {
        if (i < files.size())
            writeFile(home->file(names[i]), files[i]);
        else
            std::filesystem::remove(home->file(names[i]));
    }

    // The start-up check of a table, as the message table (against another of the inputs as
    // the shipped one) and as a table of sections and keys.
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string bytes(files[i].begin(), files[i].end());
        TTextTableCheck::Problem("Message.zls", bytes,
                                 i > 0 ? std::string(files[0].begin(), files[0].end()) : "");
        TTextTableCheck::Problem("Language.zls", bytes, "");
    }

    for (const char* section : {"Application", "Driver", "MR-J3Alarm", "default"})
        for (int code : {0, 1, 7, 255, -1, 65535, 2147483647}) TDBase::GetErrorText(section, code);

    {
        TWinComms wc;
        int factor = 0;
        std::string name;
        for (int n = -1; n <= 260; ++n) wc.FindWaveSelect(n, &factor, &name);
    }

    static ToolBarTable table, again;
    std::memset(&table, 0, sizeof table);
    if (TDBase::ToolBarSettings(table, 0)) {
        if (table.Count < 0 || table.Count > ToolBarTable::MaxEntries) __builtin_trap();
        if (TDBase::ToolBarSettings(table, 1)) {
            std::memset(&again, 0, sizeof again);
            TDBase::ToolBarSettings(again, 0);
        }
    }
    return 0;
}
