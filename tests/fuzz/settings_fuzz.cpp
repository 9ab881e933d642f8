// The settings files of the home folder as the data store and the link load them at start:
// Ostelin.zin, FolderSetting.zin and ReceiveSetting.zdt; the store then saves them again.
//   input: the three files' bytes, separated by lines "====" (see FuzzSupport.h)
#include <sched.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "link/TWinComms.h"
#include "platform/DateTime.h"
#include "platform/IniFile.h"
#include "shell/TDBase.h"
#include "support/TempHome.h"

namespace {
bool privateNetwork = false;
}

// The communication lines name adapters whose host routes the store adds and deletes: they are
// fuzzed only inside a network namespace of this process's own.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    privateNetwork = unshare(CLONE_NEWNET) == 0;
    if (!privateNetwork)
        std::fprintf(stderr,
                     "settings fuzz: no private network namespace; the section "
                     "Communication is left out\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TempHome* home = new TempHome;
    const auto files = splitFiles(data, size);
    const char* const names[] = {"Ostelin.zin", "FolderSetting.zin", "ReceiveSetting.zdt"};
    for (size_t i = 0; i < 3; ++i) {
        if (i < files.size())
            writeFile(home->file(names[i]), files[i]);
        else
            std::filesystem::remove(home->file(names[i]));
    }
    if (!privateNetwork) {
        IniFile ini(home->file("Ostelin.zin"));
        if (ini.unreadable()) return 0;
        while (ini.sectionExists("Communication"))
            if (!ini.eraseSection("Communication")) return 0;
    }
    DBase = new TDBase;
    for (int u = 0; u <= 33; ++u) DBase->ReceiveSetting(u);
    DBase->FormatDateTime("ddddd hh:nn:ss", 42000.5);
    DBase->DataFolder();
    {
        TWinComms wc;
        std::string address;
        for (int u = 1; u <= 32; ++u) wc.UnitAddressText(u, address);
        int ip1, ip2, ip3, fourth;
        wc.ReadLanAddress(ip1, ip2, ip3, &fourth);
    }
    delete DBase;  // saves the settings
    DBase = nullptr;
    return 0;
}
