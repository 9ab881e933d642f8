// The memory control window and the Anybus monitor against one simulated unit on loopback,
// offscreen:
//  - a receive of 2000 rows x 100 words through the window (Receive with its message
//    processing every tenth row), against the same 2000 reads made straight (goal: under 2 s);
//  - a full repaint of the grid drawn from the buffer after that receive, against the repaint
//    of the same grid before any receive (empty cells) (goal: under 16 ms);
//  - the Anybus monitor polling at its 100 ms interval: polls per second, counted where the
//    simulated unit sees each poll's first read, against a bare 100 ms timer (goal: 9 or more).
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/BenchEvents.h"
#include "bench/BenchSupport.h"
#include "link/TWinComms.h"
#include "maintenance/ui/FieldbusDebugRegistration.h"
#include "maintenance/ui/TAMemory.h"
#include "maintenance/ui/TCAnybusMoni.h"
#include "shell/ui/TMain.h"
#include "shell/ui/TMsge.h"
#include "sim/SimCommands.h"
#include "sim/UnitSimulator.h"

namespace {

using bench::Clock;

}  // namespace

int main(int argc, char** argv) {
    bench::OffscreenApp app(argc, argv);
    bench::LinkHome h = bench::makeLinkHome("ostelin-bench-memory-", 150, 43000);
    UnitSimulator sim(h.base, h.ports);
    if (!bench::addUnits(sim, 1)) return 1;
    SimCommands commands(*sim.unit(1));
    commands.fieldbus().setAreaChanges(10);  // the data part changes every 50 ms
    for (uint32_t k = 0; k < 200000; ++k) sim.unit(1)->write('R', k, uint16_t(k * 7));
    std::atomic<int> monitorReads{0};
    sim.unit(1)->addReadHook([&](SimUnit&, char a, uint32_t w, int) {
        if (a == 'C' && w == 26) ++monitorReads;
    });
    sim.start();
    TMsge::Hook = [](const TMsge::Box&) { return int(TMsge::IDOK); };
    RegisterFieldbusDebugWindows();
    auto main = std::make_unique<TMain>();
    main->resize(1400, 1000);
    main->show();
    bench::runEvents(50);

    // Memory control: 2000 x 100 words.
    main->ActionByTag(TAMemory::MenuTag)->trigger();
    bench::runEvents(50);
    TAMemory* m = AMemory;
    if (!m) return 1;
    m->resize(1300, 900);
    m->findChild<QComboBox*>("SNo")->setCurrentIndex(1);
    m->findChild<QComboBox*>("Adr")->setCurrentText("R000000");
    m->findChild<QLineEdit*>("Col")->setText("100");
    m->findChild<QLineEdit*>("Row")->setText("2000");
    bench::runEvents(50);
    std::vector<double> emptyPaintMs;
    for (int i = 0; i < 20; ++i) {
        const auto t0 = Clock::now();
        m->Repaint();
        emptyPaintMs.push_back(bench::millisSince(t0));
    }
    constexpr int kReceives = 3;
    std::vector<double> receiveMs, straightMs, paintMs;
    std::vector<short> row(100);
    for (int i = 0; i < kReceives; ++i) {
        auto t0 = Clock::now();
        m->BitBtnClick();
        receiveMs.push_back(bench::millisSince(t0));
        t0 = Clock::now();
        for (int r = 0; r < 2000; ++r) WinComms->ReadWords(1, r + 1, row.data(), "R000000", 100);
        straightMs.push_back(bench::millisSince(t0));
    }
    const int rows = m->Core().Buffer.rows;
    for (int i = 0; i < 20; ++i) {
        const auto t0 = Clock::now();
        m->Repaint();
        paintMs.push_back(bench::millisSince(t0));
    }
    main->ActionByTag(7030)->trigger();  // All close
    bench::runEvents(50);

    // Baseline: a bare 100 ms timer.
    int bareTicks = 0;
    {
        QTimer t;
        t.setTimerType(Qt::PreciseTimer);
        t.setInterval(100);
        QObject::connect(&t, &QTimer::timeout, [&] { ++bareTicks; });
        t.start();
        bench::runEvents(5000);
    }
    // The Anybus monitor at 100 ms for 5 s.
    main->ActionByTag(TCAnybusMoni::MenuTag)->trigger();
    bench::runEvents(50);
    TCAnybusMoni* a = CAnybusMoni;
    if (!a) return 1;
    a->findChild<QComboBox*>("SNo")->setCurrentIndex(0);
    a->findChild<QComboBox*>("ComboBox_Interval")->setCurrentIndex(0);
    emit a->findChild<QComboBox*>("ComboBox_Interval")->activated(0);
    auto* button = a->findChild<QPushButton*>("SpeedButton1");
    monitorReads = 0;
    button->click();
    bench::runEvents(5000);
    const int polls = monitorReads.load();
    const int logged = a->Log().Logged(0);
    button->click();
    main->ActionByTag(7030)->trigger();
    bench::runEvents(50);

    std::printf("Memory control and Anybus monitor, one simulated unit on loopback\n");
    bench::printAgainst("receive of " + std::to_string(rows) + " rows x 100 words", receiveMs,
                        "the same reads made straight", straightMs, "goal under 2000 ms", 0);
    bench::printAgainst("full grid repaint after it", paintMs, "empty grid", emptyPaintMs,
                        "goal under 16 ms", 2);
    std::printf(
        "Anybus monitor at 100 ms: %.1f polls/s (%d in 5 s, %d input samples logged); bare "
        "100 ms timer %.1f ticks/s (ratio %.2f); goal 9 polls/s or more\n",
        polls / 5.0, polls, logged, bareTicks / 5.0,
        bareTicks > 0 ? double(polls) / bareTicks : 0.0);
    main.reset();
    sim.stop();
    TMsge::Hook = nullptr;
    bench::removeLinkHome(h);
    return 0;
}
