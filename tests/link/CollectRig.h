// Set-up of the collection tests: a private home, the data store, the command layer, the
// result queue and a unit simulator with result rings, all on a private loopback network.
#pragma once

#include <chrono>
#include <memory>
#include <thread>

#include "LinkTestRig.h"
#include "link/TDataManager.h"
#include "link/TReceiveThread.h"
#include "link/TWinComms.h"
#include "shell/SpindleReceiveSetting.h"
#include "sim/SimResults.h"
#include "sim/UnitSimulator.h"

struct CollectRig {
    LinkRig rig;
    ScopedDBase db;
    UnitSimulator sim;
    SimResults results;

    CollectRig() : sim(rig.simBase(), rig.ports), results(sim) {
        WinComms = new TWinComms();
        DataManager = new TDataManager();
    }
    ~CollectRig() {
        for (auto*& t : ReceiveThread) {
            delete t;
            t = nullptr;
        }
        delete DataManager;
        DataManager = nullptr;
        if (WinComms) WinComms->CloseSockets();
        delete WinComms;
        WinComms = nullptr;
        sim.stop();
    }

    // A unit on a channel with its receive settings: numerical on, waves 0 none, 1 two
    // channels, 2 four channels. The unit is simulated with rings of the layout (waves in the
    // rings whenever simWaves, each named waveDelayMs after its numerical entry).
    SimUnit* addUnit(int unit, int channel, int layout, int waves, bool simWaves, double rate = 0,
                     int minSamples = 50, int maxSamples = 300, int waveDelayMs = 0) {
        if (!sim.addUnit(unit, channel)) return nullptr;
        DBase->UnitComm[unit - 1].Channel = channel;
        DBase->SetReceiveValue(unit, SpindleReceiveSetting::Numerical, 1);
        DBase->SetReceiveValue(unit, SpindleReceiveSetting::Wave, waves);
        DBase->SetReceiveValue(unit, SpindleReceiveSetting::Enabled, 1 + (waves ? 1 : 0));
        SimResultConfig cfg;
        cfg.layout = layout;
        cfg.waves = simWaves;
        cfg.ratePerSecond = rate;
        cfg.minSamples = minSamples;
        cfg.maxSamples = maxSamples;
        cfg.seed = uint32_t(unit);
        cfg.waveIndexDelayMs = waveDelayMs;
        results.attach(unit, cfg);
        return sim.unit(unit);
    }

    // Starts the simulator, opens the sockets and prepares collection as the Collect command
    // does (layouts, index synchronisation).
    bool start() {
        sim.start();
        if (!WinComms->OpenSockets()) return false;
        WinComms->CheckRingLayout(0);
        return WinComms->SyncRingIndices(0);
    }

    TWinSocket& channel(int unit) { return *WinComms->Channel(DBase->UnitComm[unit - 1].Channel); }

    // One poll of a unit as its receive thread makes it.
    int poll(int unit, UnitStatus* status, short* raw) {
        int c = DBase->UnitComm[unit - 1].Channel;
        std::lock_guard<std::mutex> lock(WinComms->ChannelMutex(c));
        int layout = DBase->ReceiveValue(unit, SpindleReceiveSetting::RingLayout);
        int waves = DBase->ReceiveValue(unit, SpindleReceiveSetting::Wave);
        int mode = waves == 1 ? 2 : waves == 2 ? 3 : 1;
        return WinComms->Channel(c)->CollectStep(unit, DBase->GroupIndex, status, raw, layout,
                                                 mode);
    }
};

template <class F>
bool waitUntil(F cond, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return cond();
}
