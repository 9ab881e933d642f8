// Programs on 32 simulated units on loopback, with the link's default time-out:
//   Transmit from the program window to all 32 units chosen under "Select" (the tool check and
//     the transfer of each unit, the history lines written in one go, the wait dialog's steps),
//     beside the bare link doing the same reads and writes (baseline). Goals: under 1 s, and
//     within 2x the bare link's time. The history lines reach the disk on the history's own
//     thread; the time until they are there is printed apart, waited for before the baseline.
//   Cancel: the longest stretch between two looks at the wait dialog's Cancel during that loop
//     (one unit's tool check and transfer). Goal: under 100 ms.
//   One unit's program list (31 programs stored): the list dialog's reload, beside the bare
//     link's ReadProgramList. Goal: under 50 ms.
// Prints medians over a few runs and the frames each run sent.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "bench/BenchEvents.h"
#include "bench/BenchSupport.h"
#include "link/LinkUi.h"
#include "link/TWinComms.h"
#include "programs/ui/TCProg.h"
#include "programs/ui/TCProgR.h"
#include "shell/TDBase.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TShippedFiles.h"
#include "sim/SimCommands.h"
#include "sim/SimProgram.h"
#include "sim/SimTool.h"
#include "sim/UnitSimulator.h"

namespace {

// Records when the loop looks at Cancel; everything else does nothing (no dialog headless).
struct CancelProbe : TLinkUi {
    std::vector<bench::Clock::time_point> looks;
    bool WaitCancelled() override {
        looks.push_back(bench::Clock::now());
        return false;
    }
    void ProcessMessages() override { QApplication::processEvents(); }
};

size_t frames(UnitSimulator& sim) {
    size_t n = 0;
    for (int u = 1; u <= 32; ++u) {
        n += sim.unit(u)->frameLog().size();
        sim.unit(u)->clearFrameLog();
    }
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    bench::OffscreenApp app(argc, argv);
    const bench::LinkHome h = bench::makeLinkHome("ostelin-bench-program-", 190, 47000);
    // The shipped tables, as the program has them (the history looks up its action texts).
    TShippedFiles::InstallMissing();
    UnitSimulator sim(h.base, h.ports);
    std::vector<std::unique_ptr<SimCommands>> commands;
    ToolRecord record = SimDemoToolRecord(0, 1);
    const std::string tool(record.Tool_type_name,
                           strnlen(record.Tool_type_name, sizeof record.Tool_type_name));
    if (!bench::addUnits(sim, 32)) return 1;
    for (int u = 1; u <= 32; ++u) {
        commands.push_back(std::make_unique<SimCommands>(*sim.unit(u)));
        SimStoreToolRecord(*sim.unit(u), record);
        sim.unit(u)->write('R', 10, 10233);
    }
    for (int p = 1; p <= 31; ++p)
        SimStoreProgram(*sim.unit(1), p, SimDemoProgram(float(p), 300), tool.c_str(), 46000.5);
    sim.start();
    if (!bench::openLink()) return 1;
    DBase->OperationHistoryOn = true;
    bench::AnsweredMessages messages(TMsge::IDYES);

    auto* w = new TCProg(nullptr);
    w->show();
    QApplication::processEvents();
    w->Editor.Tty = tool;
    w->Editor.MaxTorque = 100;
    w->Editor.MaxSpeed = 1000;
    w->Editor.Sg5.SetRow(1, {"", "0", "300", "1", "", "00", "5.00", "HCA00"});
    w->Editor.Sg5.SetRow(2, {"", "4", "100", "0", "", "00", "25.00", "HEN00"});
    w->Editor.Spindle = 0;
    w->Editor.Program = 12;
    w->Refresh();
    for (int i = 0; i < 32; ++i) w->TransmitFlags[i] = 1;
    frames(sim);

    CancelProbe probe;
    SetLinkUi(&probe);
    std::printf("programs, 32 simulated units, time-out %d ms\n", WinComms->Timeout);
    // With the operation history on (a line per unit, as shipped, written at the end) and off.
    for (const bool history : {true, false}) {
        DBase->OperationHistoryOn = history;
        std::vector<double> loop, bare, gaps, flush;
        size_t loopFrames = 0, bareFrames = 0;
        for (int run = 0; run < 5; ++run) {
            probe.looks.clear();
            auto t0 = bench::Clock::now();
            w->BitBtnClick(2);
            loop.push_back(bench::millisSince(t0));
            // The history lines go to the disk on the history's own thread after the operation;
            // they are waited for here, outside both timings, so that the bare link below runs
            // alone as it did before.
            const auto f0 = bench::Clock::now();
            TDBase::FlushOperationHistory();
            flush.push_back(bench::millisSince(f0));
            loopFrames = frames(sim);
            for (size_t i = 1; i < probe.looks.size(); ++i)
                gaps.push_back(
                    std::chrono::duration<double, std::milli>(probe.looks[i] - probe.looks[i - 1])
                        .count());
            ProgramImage image{};
            w->ExchangeValues(image, 1);
            t0 = bench::Clock::now();
            for (int u = 1; u <= 32; ++u) {
                ToolRecord r{};
                WinComms->TransferTool(u, 1, r, 0);
                WinComms->TransferProgram(u, 12, image, 1);
            }
            bare.push_back(bench::millisSince(t0));
            bareFrames = frames(sim);
        }
        std::printf("operation history %s\n", history ? "on (a line per unit, one write)" : "off");
        std::printf(
            "  Select transmit to 32 units  median %7.1f ms  worst %7.1f ms  frames %zu  "
            "(goal < 1000 ms)\n",
            bench::median(loop), bench::worst(loop), loopFrames);
        std::printf(
            "  bare link, same transfers    median %7.1f ms  frames %zu  ratio "
            "window/bare %.2f (goal <= 2.00)\n",
            bench::median(bare), bareFrames, bench::medianRatio(loop, bare));
        std::printf(
            "  Cancel looked at every       median %7.2f ms  worst %7.2f ms  (goal < 100 "
            "ms)\n",
            bench::median(gaps), bench::worst(gaps));
        if (history)
            std::printf(
                "  history on the disk after    median %7.1f ms  worst %7.1f ms  (its own "
                "thread)\n",
                bench::median(flush), bench::worst(flush));
    }
    SetLinkUi(nullptr);

    std::vector<double> list, listBare;
    size_t listFrames = 0;
    {
        int chosen = 0;
        TCProgR dialog(1, nullptr, &chosen);
        dialog.show();
        QApplication::processEvents();
        frames(sim);
        for (int i = 0; i < 30; ++i) {
            auto t0 = bench::Clock::now();
            dialog.Reload();
            list.push_back(bench::millisSince(t0));
            listFrames = frames(sim);
            ProgramList pl;
            t0 = bench::Clock::now();
            WinComms->ReadProgramList(1, pl);
            listBare.push_back(bench::millisSince(t0));
            frames(sim);
        }
    }
    std::printf(
        "program list of 31 programs  median %7.2f ms  worst %7.2f ms  frames %zu  (goal < 50 "
        "ms)\n",
        bench::median(list), bench::worst(list), listFrames);
    std::printf("bare ReadProgramList         median %7.2f ms  ratio dialog/bare %.2f\n",
                bench::median(listBare), bench::medianRatio(list, listBare));

    delete w;
    bench::closeLink(sim, h);
    return 0;
}
