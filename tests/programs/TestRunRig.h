// A link to simulated units for the test-run and motor tests: a private home and network, a
// data store, units 1..n on channel 0 with their command register, results and motor, and a
// log of every word the units were written (area, word, values, time), broadcasts included.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "link/LinkTestRig.h"
#include "link/TWinComms.h"
#include "sim/SimCommands.h"
#include "sim/SimMotor.h"
#include "sim/SimResults.h"
#include "sim/UnitSimulator.h"

struct WrittenWords {
    int unit = 0;
    char area = 0;
    uint32_t word = 0;
    std::vector<uint16_t> values;
    std::chrono::steady_clock::time_point at;
};

struct TestRunRig {
    LinkRig rig;
    ScopedDBase db;
    UnitSimulator sim{rig.simBase(), rig.ports};
    std::vector<std::unique_ptr<SimCommands>> commands;
    std::vector<std::unique_ptr<SimMotor>> motors;
    std::unique_ptr<SimResults> results;
    std::unique_ptr<TWinComms> wc;
    mutable std::mutex mutex;
    std::vector<WrittenWords> writes;

    explicit TestRunRig(int units = 1, int runMs = 150) {
        IniFile(home::file("Ostelin.zin")).writeInteger("TWinComms", "Timeout", 30);
        results = std::make_unique<SimResults>(sim);
        for (int u = 1; u <= units; ++u) {
            sim.addUnit(u, 0);
            commands.push_back(std::make_unique<SimCommands>(*sim.unit(u)));
            motors.push_back(std::make_unique<SimMotor>(*sim.unit(u)));
            SimResultConfig cfg;
            cfg.runMs = runMs;
            cfg.ngPercent = 0;
            cfg.seed = uint32_t(u);
            results->attach(u, cfg);
            // First of all hooks: the words as they came, before a behaviour answers them.
            sim.unit(u)->addWriteHookFirst(
                [this, u](SimUnit& s, char area, uint32_t word, int count) {
                    std::lock_guard l(mutex);
                    writes.push_back({u, area, word, s.readBlock(area, word, count),
                                      std::chrono::steady_clock::now()});
                });
        }
        sim.start();
        wc = std::make_unique<TWinComms>();
        WinComms = wc.get();
        wc->OpenSockets();
    }
    ~TestRunRig() {
        WinComms = nullptr;
        wc.reset();
        sim.stop();
    }
    std::vector<WrittenWords> written(int unit) const {
        std::lock_guard l(mutex);
        std::vector<WrittenWords> out;
        for (const auto& w : writes)
            if (w.unit == unit) out.push_back(w);
        return out;
    }
    void clearWritten() {
        std::lock_guard l(mutex);
        writes.clear();
    }
};
