// The tool window against 32 simulated units on loopback with the controller's default waits:
//   Receive: click to shown (the window's Receive), beside the bare link receive of the same
//     record (baseline). Goal: under 30 ms.
//   Transmit to the 32 units chosen under "Select": the window's loop, beside the waits the
//     protocol itself imposes (two commands per unit, each waiting CommandFirstWait before its
//     first poll and CommandPoll between polls; the simulated units answer the first poll).
//     Goal: within 1.1 x those waits.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench/BenchEvents.h"
#include "bench/BenchSupport.h"
#include "link/TWinComms.h"
#include "shell/TDBase.h"
#include "shell/ui/TMsge.h"
#include "sim/SimCommands.h"
#include "sim/SimTool.h"
#include "sim/UnitSimulator.h"
#include "tools/ui/TCTool.h"

int main(int argc, char** argv) {
    bench::OffscreenApp app(argc, argv);
    const bench::LinkHome h = bench::makeLinkHome("ostelin-bench-tool-", 180, 46000);
    UnitSimulator sim(h.base, h.ports);
    std::vector<std::unique_ptr<SimCommands>> commands;
    const ToolRecord record = SimDemoToolRecord(0, 1);
    if (!bench::addUnits(sim, 32)) return 1;
    for (int u = 1; u <= 32; ++u) {
        commands.push_back(std::make_unique<SimCommands>(*sim.unit(u)));
        SimStoreToolRecord(*sim.unit(u), record);
    }
    sim.start();
    if (!bench::openLink()) return 1;
    DBase->OperationHistoryOn = false;
    bench::AnsweredMessages messages(TMsge::IDYES);

    auto* tool = new TCTool(nullptr);
    CTool = tool;
    tool->show();
    QApplication::processEvents();
    tool->findChild<QComboBox*>("Sp")->setCurrentIndex(1);

    std::vector<double> bare, window;
    for (int i = 0; i < 30; ++i) {
        ToolRecord r{};
        auto t0 = bench::Clock::now();
        WinComms->TransferTool(1, 1, r, 0);
        bare.push_back(bench::millisSince(t0));
        tool->findChild<QLabel*>("Tty")->clear();
        t0 = bench::Clock::now();
        tool->BitBtnClick(3);
        QApplication::processEvents();
        window.push_back(bench::millisSince(t0));
    }
    std::printf("tool window, 32 simulated units, default waits (first %d ms, poll %d ms)\n",
                WinComms->Timing.CommandFirstWait, WinComms->Timing.CommandPoll);
    std::printf("receive click to shown   median %7.2f ms  worst %7.2f ms  (goal < 30 ms)\n",
                bench::median(window), bench::worst(window));
    std::printf("receive bare link        median %7.2f ms  ratio window/bare %.2f\n",
                bench::median(bare), bench::medianRatio(window, bare));

    tool->findChild<QComboBox*>("Sp")->setCurrentIndex(0);
    for (int i = 0; i < 32; ++i) tool->SpindleFlags()[i] = 1;
    const auto t0 = bench::Clock::now();
    tool->BitBtnClick(2);
    const double loop = bench::millisSince(t0);
    size_t codes = 0;
    for (auto& c : commands) codes += c->commands().size();
    // Each command waits CommandFirstWait and is answered by its first poll.
    const double imposed = double(codes) * WinComms->Timing.CommandFirstWait;
    std::printf(
        "transmit to 32 units     %9.0f ms  commands %zu  protocol waits %9.0f ms  "
        "ratio %.3f (goal <= 1.1)\n",
        loop, codes, imposed, loop / std::max(1.0, imposed));

    delete tool;
    bench::closeLink(sim, h);
    return 0;
}
