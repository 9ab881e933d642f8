// Receive-to-shown latency of three unit maintenance windows against a prompt simulated unit on
// loopback with the controller's default waits, each beside the bare link transfer of the same
// data (baseline):
//   maintenance information: command 15 with its wait, three mailbox items with their pauses;
//     goal: within 1.1 x the waits the protocol imposes;
//   alarm history: 601 words, 100 rows with their texts from the shipped ErrorCode.zls; goal:
//     under 40 ms;
//   port settings: 19 words; goal: under 40 ms.
#include <QApplication>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "bench/BenchEvents.h"
#include "bench/BenchSupport.h"
#include "link/TWinComms.h"
#include "maintenance/ui/TCAlar.h"
#include "maintenance/ui/TCMainI.h"
#include "maintenance/ui/TCOFmt.h"
#include "shell/TDBase.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TShippedFiles.h"
#include "sim/SimCommands.h"
#include "sim/UnitSimulator.h"

namespace {

void Report(const char* what, const std::vector<double>& window, const std::vector<double>& bare,
            const char* goal) {
    std::printf("%-26s median %8.2f ms  worst %8.2f ms  bare link %8.2f ms  ratio %.2f  %s\n", what,
                bench::median(window), bench::worst(window), bench::median(bare),
                bench::medianRatio(window, bare), goal);
}

// Times the bare link transfer, then the window's receive with the events it leaves, once each.
template <class Bare, class Window>
void TimeBoth(Bare bare, std::vector<double>& bareMs, Window window,
              std::vector<double>& windowMs) {
    auto t0 = bench::Clock::now();
    bare();
    bareMs.push_back(bench::millisSince(t0));
    t0 = bench::Clock::now();
    window();
    QApplication::processEvents();
    windowMs.push_back(bench::millisSince(t0));
}

}  // namespace

int main(int argc, char** argv) {
    bench::OffscreenApp app(argc, argv);
    const bench::LinkHome h = bench::makeLinkHome("ostelin-bench-maint-", 190, 47000);
    UnitSimulator sim(h.base, h.ports);
    if (!bench::addUnits(sim, 1)) return 1;
    SimUnit& unit = *sim.unit(1);
    SimCommands commands(unit);
    unit.write('R', 10, 10244);
    // A full alarm ring: 100 entries, the next one to be written at 37.
    for (int e = 0; e < 100; ++e) {
        const uint32_t w = 500000 + 6 * uint32_t(e);
        unit.write('R', w, uint16_t(1 + e % 40));
        unit.write('R', w + 1, 0x1603);
        unit.write('R', w + 2, 0x0921);
        unit.write('R', w + 3, uint16_t(0x0500 + e % 60));
        unit.write32('R', w + 4, uint32_t(e % 3 ? 16 : 0));
    }
    unit.write('R', 47233, 37);
    unit.write32('R', 100, 38400);
    unit.write32('R', 102, 0x2000B);
    sim.start();

    // The shipped text tables, so that the alarm rows look their texts up as the program does.
    TShippedFiles::InstallMissing();
    if (!bench::openLink()) return 1;
    DBase->OperationHistoryOn = false;
    DBase->UserLevel = 1;
    bench::AnsweredMessages messages(TMsge::IDYES);
    const TOperationTiming& t = WinComms->Timing;
    const double imposed = t.CheckCommandWait + 3.0 * t.MailboxWait;
    const int runs = 20;

    auto* info = new TCMainI(nullptr, false);
    CMainI = info;
    info->show();
    auto* alarms = new TCAlar(nullptr);
    CAlar = alarms;
    alarms->show();
    auto* ports = new TCOFmt(nullptr);
    COFmt = ports;
    ports->show();
    QApplication::processEvents();

    std::vector<double> infoWindow, infoBare, alarmWindow, alarmBare, portWindow, portBare;
    for (int i = 0; i < runs; ++i) {
        MaintenanceInfoRecord r;
        TimeBoth([&] { WinComms->TransferMaintenanceInfo(1, r, 0); }, infoBare,
                 [&] { info->BitBtnClick(1); }, infoWindow);
        AlarmHistoryRecord a;
        TimeBoth([&] { WinComms->TransferAlarmHistory(1, a, 0); }, alarmBare,
                 [&] { alarms->BitBtnClick(1); }, alarmWindow);
        PortSettingsBlock p;
        TimeBoth([&] { WinComms->TransferPortSettings(1, p, 0); }, portBare,
                 [&] { ports->Receive(); }, portWindow);
    }
    std::printf("unit maintenance windows, one prompt simulated unit, %d receives each\n", runs);
    std::printf(
        "maintenance information: waits the protocol imposes %.0f ms (command 15 %d ms, "
        "3 mailbox items x %d ms)\n",
        imposed, t.CheckCommandWait, t.MailboxWait);
    char goal[96];
    std::snprintf(goal, sizeof goal, "(goal <= %.0f ms, 1.1 x waits; %.2f x waits)", 1.1 * imposed,
                  bench::median(infoWindow) / imposed);
    Report("maintenance information", infoWindow, infoBare, goal);
    std::printf("alarm history rows shown: %d\n", alarms->List()->topLevelItemCount());
    Report("alarm history (100 rows)", alarmWindow, alarmBare, "(goal < 40 ms)");
    Report("port settings", portWindow, portBare, "(goal < 40 ms)");

    delete info;
    delete alarms;
    delete ports;
    bench::closeLink(sim, h);
    return 0;
}
