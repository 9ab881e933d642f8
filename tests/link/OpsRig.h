// Shared set-up of the tests of the typed controller operations: a private home folder and
// network, a data store, a simulator with units 1 and 2 on channel 0 (each with the command
// behaviours attached) and a TWinComms with short waits (the simulated units answer promptly).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "link/LinkTestRig.h"
#include "link/LinkUi.h"
#include "link/TWinComms.h"
#include "sim/SimCommands.h"
#include "sim/UnitSimulator.h"

// Records what the link asks of the user interface; can press Cancel after some steps.
struct RecordingUi : TLinkUi {
    std::vector<int> warnings;
    int steps[3] = {};
    int maxima[3] = {};
    int opens = 0, closes = 0;
    int cancelAfterSteps = -1;  // press Cancel once bar 1 has stepped this often
    void ShowWarning(int message) override { warnings.push_back(message); }
    void WaitOpen(void*, bool, int firstMax) override {
        ++opens;
        maxima[1] = firstMax;
        steps[1] = steps[2] = 0;
    }
    void WaitSetMax(int bar, int max) override { maxima[bar & 3] = max; }
    void WaitStep(int bar) override { ++steps[bar & 3]; }
    bool WaitCancelled() override { return cancelAfterSteps >= 0 && steps[1] >= cancelAfterSteps; }
    void WaitClose() override { ++closes; }
    std::string WindowCaption(void*) override { return "Test window"; }
};

class OpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        IniFile(home::file("Ostelin.zin")).writeInteger("TWinComms", "Timeout", 30);
        wc = std::make_unique<TWinComms>();
        TOperationTiming& t = wc->Timing;
        t.CommandFirstWait = 2;
        t.CommandPoll = 2;
        t.CheckCommandWait = 2;
        t.MailboxWait = 1;
        t.AmpLatchWait = 1;
        t.PortApplyWait = 1;
        t.AnybusPoll = 2;
        t.VoltageWavePoll = 5;
        t.VoltageWaveLimit = 3000;
        ASSERT_TRUE(sim.valid());
        for (int u = 1; u <= 2; ++u) {
            ASSERT_TRUE(sim.addUnit(u, 0));
            cmd.push_back(std::make_unique<SimCommands>(*sim.unit(u)));
        }
        sim.start();
        ASSERT_TRUE(wc->OpenSockets());
        SetLinkUi(&ui);
    }
    void TearDown() override {
        SetLinkUi(nullptr);
        wc.reset();
    }
    SimUnit& unit(int n) { return *sim.unit(n); }
    SimCommands& commands(int n) { return *cmd[size_t(n - 1)]; }
    // Write frames the unit was sent.
    int writesTo(int n) { return int(unit(n).counters().writes); }

    LinkRig rig;
    ScopedDBase db;
    RecordingUi ui;
    UnitSimulator sim{rig.simBase(), rig.ports};
    std::vector<std::unique_ptr<SimCommands>> cmd;
    std::unique_ptr<TWinComms> wc;
};
