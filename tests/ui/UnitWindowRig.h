// Shared set-up of the unit maintenance and settings window tests: a main window over simulated
// units (SimMainRig) at the "All operations" level with short command waits, a window of the
// test's kind opened as a child, the operation-history line count and screenshots.
#pragma once

#include <QDir>
#include <QMdiSubWindow>
#include <QWidget>
#include <fstream>
#include <string>
#include <vector>

#include "SimMainRig.h"
#include "shell/ui/TFormPosition.h"

inline int HistoryLines() {
    TDBase::FlushOperationHistory();  // the lines handed in are on the disk
    std::ifstream f(home::file("OperationHistory.txt"));
    int n = 0;
    for (std::string line; std::getline(f, line);) n += !line.empty();
    return n;
}

inline std::string LastHistoryLine() {
    TDBase::FlushOperationHistory();  // the lines handed in are on the disk
    std::ifstream f(home::file("OperationHistory.txt"));
    std::string last;
    for (std::string line; std::getline(f, line);)
        if (!line.empty()) last = line;
    return last;
}

inline std::vector<int> MessageNumbers(const MessageRecorder& r) {
    std::vector<int> v;
    for (const auto& b : r.boxes) v.push_back(b.number);
    return v;
}

// W is the window class, global its global pointer.
template <class W>
struct UnitWindowRig : SimMainRig {
    UnitWindowRig(int units, W*& global, int level = 1) : SimMainRig(units), global_(global) {
        start(0);
        WinComms->Timing.CheckCommandWait = 1;
        WinComms->Timing.AmpLatchWait = 1;
        WinComms->Timing.PortApplyWait = 1;
        DBase->UserLevel = level;
    }
    // Makes the window (as the menu does) and shows it.
    W* open() {
        window = new W(main.get());
        global_ = window;
        main->AddChild(window)->show();
        settle();
        return window;
    }
    ~UnitWindowRig() {
        if (global_) TFormPosition::Frame(global_)->close();
        settle();
    }
    SimUnit& unit(int n) { return *sim->unit(n); }
    SimCommands& commands(int n) { return *SimMainRig::commands[size_t(n - 1)]; }
    void silence(int n) {
        SimFaults f;
        f.drop.percent = 100;
        unit(n).setFaults(f);
    }
    W* window = nullptr;

private:
    W*& global_;
};
