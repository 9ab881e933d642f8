// Waves of the wave window tests: 50 samples at 10 ms rising in a straight line from 0 to the
// given angle and torque, a program 1 result judged OK; two simulated units making waves and the
// program collecting from them.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "UiTestSupport.h"
#include "link/LinkTestRig.h"
#include "link/ZEVWAVE.h"
#include "shell/ui/TMain.h"
#include "sim/SimResults.h"
#include "sim/UnitSimulator.h"
#include "waves/ui/WaveRegistration.h"

inline std::unique_ptr<ZEVWAVE> RisingWave(int unit, int index, float maxAngle, float maxTorque) {
    auto w = std::make_unique<ZEVWAVE>();
    w->Nume.SpNo = int16_t(unit);
    w->Nume.PrNo = 1;
    w->Nume.Indx = index;
    w->Nume.TJud = 1;
    w->Nume.Dttm = 42500.5 + index * 0.001;
    w->HeaderWords[ZEVWAVE::SampleCountWord] = 50;
    w->HeaderWords[ZEVWAVE::IntervalWord] = 10;
    for (int i = 0; i < 50; ++i) {
        w->Ch[ZEVWAVE::Angle][i] = maxAngle * float(i) / 49.0f;
        w->Ch[ZEVWAVE::Torque][i] = maxTorque * float(i) / 49.0f;
    }
    return w;
}

// Units 1 and 2 on channel 0, each making 20 results a second with waves of 50 to 80 samples,
// started at once.
struct WaveUnits {
    UnitSimulator sim;
    SimResults results{sim};
    WaveUnits(const std::string& base, std::array<int, 4> ports) : sim(base, ports) {
        for (int u = 1; u <= 2; ++u) sim.addUnit(u, 0);
        SimResultConfig cfg;
        cfg.waves = true;
        cfg.ratePerSecond = 20;
        cfg.minSamples = 50;
        cfg.maxSamples = 80;
        for (int u = 1; u <= 2; ++u) results.attach(u, cfg);
        sim.start();
    }
};

// The home (the current home::dir(), its network and ports already written) of the program
// collecting from WaveUnits: every unit on channel 0, Collect switched on at start with the
// result pump every 50 ms, the data folder dataDir, and units 1 and 2 enabled with numerical
// results and four-channel waves.
inline void WriteWaveCollectingHome(const std::filesystem::path& dataDir) {
    IniFile ini(home::file("Ostelin.zin"));
    WriteUnitChannels(ini, [](int) { return 0; });
    IniFile forms(home::file("Forms.zin"));
    forms.writeBool("StartDisplay", "Collect", true);
    forms.writeInteger("Main", "Timer2Interval", 50);
    WriteDataFolder(dataDir);
    WriteReceiveSettings(2, 2);
}

// Runs the event loop until cond holds or 15 s have passed; whether it holds.
template <class F>
bool RunUntil(F cond) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 15000 && !cond()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return cond();
}

// The program collecting from WaveUnits on a private loopback network (its home written by
// WriteWaveCollectingHome), every message answered No. start() starts the units and shows the
// main window with only the wave windows registered; closeMain() closes and deletes it.
struct WaveCollectRig {
    LinkRig link;
    MessageRecorder messages{TMsge::IDNO};
    std::optional<WaveUnits> units;
    std::unique_ptr<TMain> main;

    WaveCollectRig() { WriteWaveCollectingHome(link.home.path() / "Data"); }
    void start() {
        units.emplace(link.simBase(), link.ports);
        TMain::ClearRegistrations();
        RegisterWaveWindows();
        main = std::make_unique<TMain>();
        main->show();
        QApplication::processEvents();
    }
    void closeMain() {
        main->close();
        main.reset();
    }
    ~WaveCollectRig() {
        main.reset();
        TMain::ClearRegistrations();
        if (units) units->sim.stop();
    }
};
