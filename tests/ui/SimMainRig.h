// A main window over simulated units on a private loopback network: units 1..n, unit u on
// channel channels[u - 1] (default 0), numerical results collected, the simulator's rings in
// layout 1 and each unit's command behaviours (page mailbox, command register) attached.
#pragma once

#include <QAction>
#include <QApplication>
#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "UiTestSupport.h"
#include "link/TDataManager.h"
#include "link/TWinComms.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/SpindleReceiveSetting.h"
#include "shell/TDBase.h"
#include "shell/ui/TMain.h"
#include "sim/SimCommands.h"
#include "sim/SimResults.h"
#include "sim/UnitSimulator.h"
#include "support/TempHome.h"

// Events are processed between the checks so that window timers and queued signals keep running
// during the wait. The last check after the deadline catches a condition met during the final
// sleep. cond may have side effects: it runs repeatedly, but not again once it has returned true.
template <class F>
bool waitFor(F cond, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (cond()) return true;
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return cond();
}

// Construct it, call start(), then collect(), which needs the window that start() makes. Member
// order matters: results and commands are built on sim and are destroyed before it, and home goes
// last.
struct SimMainRig {
    TempHome home;
    MessageRecorder messages{TMsge::IDYES};
    std::string base = uniqueLoopbackBase();
    std::array<int, 4> ports{};
    std::unique_ptr<UnitSimulator> sim;
    std::unique_ptr<SimResults> results;
    std::vector<std::unique_ptr<SimCommands>> commands;
    std::unique_ptr<TMain> main;
    std::vector<std::string> order;

    // waves: every result also gets a wave entry.
    explicit SimMainRig(int units = 2, std::vector<int> channels = {0, 1}, bool waves = false) {
        IniFile ini(home::file("Ostelin.zin"));
        ini.writeString("Communication", "LAN_IPAddress", base);
        ini.writeInteger("TWinComms", "Timeout", 40);
        // Four consecutive ports are used. Channels count from 0 but the PortArray keys from 1, so
        // channel 2 gets key "3" and port p + 2.
        const int p = uniquePortBase();
        for (int c = 0; c < 4; ++c) {
            ports[size_t(c)] = p + c;
            ini.writeInteger("PortArray", std::to_string(c + 1), p + c);
        }
        // Padding to 32 entries keeps channels[u - 1] in range for units 1 to 32; units not given
        // a channel get 0.
        channels.resize(32, 0);
        WriteUnitChannels(ini, [&](int u) { return channels[size_t(u - 1)]; });
        WriteDataFolder(home.path() / "Data");
        sim = std::make_unique<UnitSimulator>(base, ports);
        results = std::make_unique<SimResults>(*sim);
        // Each unit has to exist in the simulator before its commands and results are attached,
        // and all are in place before sim->start().
        for (int u = 1; u <= units; ++u) {
            sim->addUnit(u, channels[size_t(u - 1)]);
            commands.push_back(std::make_unique<SimCommands>(*sim->unit(u)));
            SimResultConfig cfg;
            cfg.layout = 1;
            cfg.seed = uint32_t(u);
            cfg.waves = waves;
            cfg.minSamples = cfg.maxSamples = 50;
            results->attach(u, cfg);
        }
        sim->start();
        TMain::ClearRegistrations();
    }
    void start(int collected) {
        main = ShowMain();
        WinComms->Timing.CommandFirstWait = 2;
        WinComms->Timing.CommandPoll = 2;
        WinComms->Timing.MailboxWait = 1;
        // Units above the count are switched off explicitly: start(2) sets 1 for units 1 and 2 and
        // 0 for 3 to 32.
        for (int u = 1; u <= 32; ++u) {
            DBase->SetReceiveValue(u, SpindleReceiveSetting::Numerical, u <= collected ? 1 : 0);
            DBase->SetReceiveValue(u, SpindleReceiveSetting::Enabled, u <= collected ? 1 : 0);
        }
        TMain::RestartOrderHook = [this](const char* s) { order.push_back(s); };
    }
    ~SimMainRig() {
        // The hook captures this rig, so it is cleared before anything is torn down. The window
        // then goes while the simulated units are still running, and the simulator stops last.
        TMain::RestartOrderHook = nullptr;
        main.reset();
        TMain::ClearRegistrations();
        sim->stop();
    }
    void collect(bool on) {
        QAction* item = main->ActionByTag(TMain::CollectTag);
        // Triggering toggles the action, so it is done only when the state differs; otherwise a
        // second collect(true) would switch collecting off.
        if (item->isChecked() != on) item->trigger();
    }
    // Pops every waiting result; the count.
    int drain() {
        int n = 0;
        ZEVWAVE r;
        while (DataManager->PopResult(&r)) ++n;
        return n;
    }
};
