// The tool-microcontroller link and the torque-adjust curve:
//   Whole ToolMcuRecord read and write through the simulated unit's tunnel (one simulated unit
//     on loopback), beside one bare 15-word mailbox write + 8-word read (baseline: the
//     smallest exchange a request needs). Goal: record read under 100 ms.
//   The correction curve built from 20 used rows, beside copying the 2048-value curve
//     (baseline). Goal: under 2 ms.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "link/TWinComms.h"
#include "shell/TDBase.h"
#include "sim/SimCommands.h"
#include "sim/SimToolMcu.h"
#include "sim/UnitSimulator.h"
#include "tools/TToolMCUCom.h"
#include "tools/TorqueAdjustCurve.h"

int main() {
    const bench::LinkHome h = bench::makeLinkHome("ostelin-bench-toolmcu-", 110, 47000);
    UnitSimulator sim(h.base, h.ports);
    if (!bench::addUnits(sim, 1)) return 1;
    // Unit 1 has to exist before this dereference, which is why a failed addUnits ends the program
    // above. Both simulated parts are attached before the simulator starts.
    SimCommands commands(*sim.unit(1));
    SimToolMcu tool(*sim.unit(1), commands);
    sim.start();
    if (!bench::openLink()) return 1;
    WinComms->SetToolLinkMode(1, 2);
    WinComms->SetToolLinkFlag(1, 1);
    TToolMCUCom mcu;
    mcu.SetSpindle(1);

    const int rounds = 20;
    std::vector<double> bare, reads, writes;
    int badReads = 0, badWrites = 0;
    // The bare exchange, the record read and the record write take turns within each round, so a
    // slow spell of the machine falls on all three series and the ratios stay comparable.
    for (int i = 0; i < rounds; ++i) {
        short block[15] = {}, reply[8] = {};
        auto t0 = bench::Clock::now();
        WinComms->WriteWords(1, 1, block, "C000410", 15);
        WinComms->ReadWords(1, 1, reply, "C000417", 8);
        bare.push_back(bench::millisSince(t0));

        // A new record for each round: the read fills it and the write then sends the same record
        // back, so the order of the two transfers matters.
        ToolMcuRecord r;
        t0 = bench::Clock::now();
        // The second argument picks the direction, 0 to read and 1 to write. A non-zero return
        // counts as one failure, since the comparison adds 0 or 1. The time of a failed transfer
        // still enters the series, so read the medians together with the failed counts.
        badReads += mcu.TransferToolRecord(r, 0, false) != 0;
        reads.push_back(bench::millisSince(t0));
        t0 = bench::Clock::now();
        badWrites += mcu.TransferToolRecord(r, 1, false) != 0;
        writes.push_back(bench::millisSince(t0));
    }
    // The floor keeps the ratios below from dividing by zero.
    const double b = std::max(1e-9, bench::median(bare));
    std::printf("tool-microcontroller link, one simulated unit on loopback, %d rounds\n", rounds);
    std::printf("bare mailbox write+read   median %7.3f ms\n", b);
    std::printf(
        "record read (12 requests) median %7.3f ms  worst %7.3f ms  ratio %.1f  "
        "failed %d  (goal < 100 ms)\n",
        bench::median(reads), bench::worst(reads), bench::median(reads) / b, badReads);
    std::printf(
        "record write (11 + R047236) median %7.3f ms  worst %7.3f ms  ratio %.1f  "
        "failed %d\n",
        bench::median(writes), bench::worst(writes), bench::median(writes) / b, badWrites);

    auto table = std::make_unique<TorqueAdjustTable>();
    table->toolMaxTorque = 100.0f;
    for (int i = 0; i < TorqueAdjustTable::Rows; ++i) {
        // Fills the rows from the bottom up, so the values fall as the row number rises. With 20
        // rows, the last row gets 4.5 and row 0 gets 90, which stays under the tool maximum of
        // 100. The second column is 2 % higher, 91.8 against 90 in row 0.
        table->first[TorqueAdjustTable::Rows - 1 - i] = 4.5f * float(i + 1);
        table->second[TorqueAdjustTable::Rows - 1 - i] = 4.5f * float(i + 1) * 1.02f;
        table->inUse[i] = 1;
    }
    std::vector<double> curve, copy;
    // BuildCurve works in place on this second table, so the rows in the first one stay as they
    // were filled and every run starts from the same input.
    auto work = std::make_unique<TorqueAdjustTable>();
    float sink = 0;
    for (int i = 0; i < 200; ++i) {
        *work = *table;
        auto t0 = bench::Clock::now();
        torqueadjust::BuildCurve(*work);
        curve.push_back(bench::microsSince(t0));
        t0 = bench::Clock::now();
        // Only the curve is copied back, never the rows. The next round's whole-table assignment
        // therefore carries the previous curve into work along with the unchanged rows.
        std::memcpy(table->curve, work->curve, sizeof work->curve);
        copy.push_back(bench::microsSince(t0));
        // Uses one value of every copy, at a different index each round, so the copies have a
        // visible result.
        sink += table->curve[i % 2048];
    }
    // A copy this small can take less time than the clock can resolve. The floor of 0.001 us keeps
    // the ratio finite.
    const double c = std::max(1e-3, bench::median(copy));
    std::printf("curve from 20 rows        median %7.1f us  worst %7.1f us  (goal < 2000 us)\n",
                bench::median(curve), bench::worst(curve));
    std::printf("curve copy (baseline)     median %7.3f us  ratio build/copy %.0f\n", c,
                bench::median(curve) / c);
    if (sink < 0) std::printf("(curve below zero)\n");  // keeps the copies from being dropped

    bench::closeLink(sim, h);
    return 0;
}
