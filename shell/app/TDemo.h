// The demonstration set-up of --demo: a home folder whose settings point the program at
// simulated units on loopback, and the simulated units themselves, running in-process.
#pragma once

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
    static constexpr const char* Base = "127.77.35";
    static constexpr int FirstPort = 47100;
    // The tool kinds the demo units hold in turn: unit u holds kind (u - 1) % ToolKinds.
    static constexpr int ToolKinds = 3;
    // The tool type of a kind (unit 1 holds kind 0).
    static std::string ToolTypeOfKind(int kind);

    // Writes the demo's settings into the home folder (communication, receive settings, start
    // display), so that collection starts at once and the numerical monitor opens.
    static void PrepareHome(int units);
    // Writes a tool table for each tool type the demo units hold, and their motor type file,
    // into the home folder's ToolTable folder, each only when missing.
    static void WriteExampleToolTable();
    // Starts units 1..units on loopback, each producing ratePerSecond results.
    bool Start(int units, double ratePerSecond);
    void Stop();
    TDemo();
    ~TDemo();

private:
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
