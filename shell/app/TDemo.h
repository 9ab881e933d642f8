// The demonstration set-up of --demo: a home folder whose settings point the program at
// simulated units on loopback, and the simulated units themselves, running in-process.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

class UnitSimulator;
class SimCommands;
class SimMotor;
class SimMonitors;
class SimResults;
class SimToolMcu;

class TDemo {
public:
    // The first choice of the units' network and the channels' ports; when any of them is
    // held, Start tries other blocks.
    static constexpr const char* Base = "127.77.35";
    static constexpr int FirstPort = 47100;
    // How many network and port blocks Start tries.
    static constexpr int Attempts = 12;
    // The tool kinds the demo units hold in turn: unit u holds kind (u - 1) % ToolKinds.
    static constexpr int ToolKinds = 3;
    // The tool type of a kind (unit 1 holds kind 0).
    static std::string ToolTypeOfKind(int kind);

    // Writes the demo's settings into the home folder (the network and ports Start took,
    // receive settings, start display), so that collection starts at once and the numerical
    // monitor opens. After Start.
    void PrepareHome(int units) const;
    // Writes a tool table for each tool type the demo units hold, and their motor type file,
    // into the home folder's ToolTable folder, each only when missing.
    static void WriteExampleToolTable();
    // Starts units 1..units on loopback, each producing ratePerSecond results, on the first
    // network and port block where the units and the program's channel sockets (127.0.0.1 at
    // the same ports) can all bind. False when none of the first `attempts` blocks is free.
    bool Start(int units, double ratePerSecond, int attempts = Attempts);
    // The network ("127.a.b") and ports taken by Start.
    const std::string& NetworkBase() const { return base_; }
    const std::array<int, 4>& Ports() const { return ports_; }
    // "127.a.b.1-N, ports P-P+3" for the title.
    std::string Where() const;
    void Stop();
    TDemo();
    ~TDemo();

private:
    std::string base_ = Base;
    std::array<int, 4> ports_{FirstPort, FirstPort + 1, FirstPort + 2, FirstPort + 3};
    int units_ = 0;
    std::unique_ptr<UnitSimulator> sim_;
    std::unique_ptr<SimResults> results_;
    // Each unit's command behaviours (command register, voltage wave, ...).
    std::vector<std::unique_ptr<SimCommands>> commands_;
    // Each unit's live values for the monitors (outputs, motor values, serial and LAN rings).
    std::vector<std::unique_ptr<SimMonitors>> monitors_;
    std::vector<std::unique_ptr<SimToolMcu>> toolMcus_;  // the microcontrollers of kind-0 tools
    // Each unit's motor for the manual motor window.
    std::vector<std::unique_ptr<SimMotor>> motors_;
};
