// The collecting side of the program against 32 simulated units in a child process (so that the
// figures are the program's own): the child's units, a home folder with the units' network and
// ports, the data store with every unit collected, the link and the four receive threads. Used
// by the collection and the storing benchmarks.
#pragma once

#include <signal.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <string>

#include "bench/BenchSupport.h"
#include "link/SpindleReceiveSetting.h"
#include "link/TDataManager.h"
#include "link/TReceiveThread.h"
#include "link/TWinComms.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/TDBase.h"

namespace bench {

struct CollectScenario {
    const char* name;
    double rate;  // results per second per unit (large: as fast as the unit can)
    int waves;    // receive setting: 0 none, 1 two channels, 2 four channels
    int samples;  // wave samples per result
    int seconds;  // production time
    bool drain;   // wait until the program has read everything (else stop at once)
};

class CollectRig {
public:
    // Starts the child's units (waiting for Go) and makes the home folder <parent>/<prefix><pid>-
    // <round>, a 127.x network and four ports from portFloor up, the data store (DBase) with every
    // unit collected (receive setting Enabled = enabled) and the result queue (DataManager).
    CollectRig(const CollectScenario& s, int round, const std::filesystem::path& parent,
               const std::string& prefix, int portFloor, int enabled) {
        const int pid = int(getpid());
        const int o2 = 100 + (pid + round) % 100, o3 = (pid / 100 + round * 7) % 200;
        const std::string base = "127." + std::to_string(o2) + "." + std::to_string(o3);
        const int port0 = portFloor + ((pid * 4 + round * 4) % 8000);
        const std::array<int, 4> ports{port0, port0 + 1, port0 + 2, port0 + 3};
        int go[2], report[2];
        if (pipe(go) != 0 || pipe(report) != 0) return;
        child_ = fork();
        if (child_ == 0) {
            close(go[1]);
            close(report[0]);
            runUnits(base, ports, s.rate, s.waves != 0, s.samples, s.seconds, s.drain, go[0],
                     report[1]);
        }
        close(go[0]);
        close(report[1]);
        go_ = go[1];
        report_ = report[0];

        home_ = parent / (prefix + std::to_string(pid) + "-" + std::to_string(round));
        std::filesystem::remove_all(home_);
        std::filesystem::create_directories(home_ / "Data");
        home::set(home_);
        {
            IniFile ini(home::file("Ostelin.zin"));
            ini.writeString("Communication", "LAN_IPAddress", base + ".*");
            for (int c = 0; c < 4; ++c)
                ini.writeInteger("PortArray", std::to_string(c + 1), ports[size_t(c)]);
        }
        DBase = new TDBase();
        for (int u = 1; u <= 32; ++u) {
            DBase->UnitComm[u - 1].Channel = (u - 1) % 4;
            DBase->SetReceiveValue(u, SpindleReceiveSetting::Numerical, 1);
            DBase->SetReceiveValue(u, SpindleReceiveSetting::Wave, s.waves);
            DBase->SetReceiveValue(u, SpindleReceiveSetting::Enabled, enabled);
        }
        DataManager = new TDataManager();
    }

    ~CollectRig() {
        StopThreads();
        for (auto*& t : ReceiveThread) {
            delete t;
            t = nullptr;
        }
        if (DataManager) DataManager->SetJournal(nullptr);
        delete DataManager;
        DataManager = nullptr;
        if (WinComms) WinComms->CloseSockets();
        delete WinComms;
        WinComms = nullptr;
        delete DBase;
        DBase = nullptr;
        if (child_ > 0) {
            kill(child_, SIGKILL);  // a child still producing (the program gave up early)
            int status = 0;
            waitpid(child_, &status, 0);
        }
        if (go_ >= 0) close(go_);
        if (report_ >= 0) close(report_);
        if (!home_.empty()) std::filesystem::remove_all(home_);
    }

    bool Ok() const { return child_ > 0; }
    const std::filesystem::path& Home() const { return home_; }

    // Opens the link, waits until every simulated unit answers, synchronises the rings and
    // starts the four receive threads.
    void StartCollecting() {
        WinComms = new TWinComms();
        WinComms->OpenSockets();
        for (int u = 1; u <= 32; ++u) {
            int fpga = 0, sw = 0;
            const auto end = Clock::now() + std::chrono::seconds(10);
            while (!WinComms->ReadVersions(u, fpga, sw) && Clock::now() < end) {
            }
        }
        WinComms->CheckRingLayout(0);
        WinComms->SyncRingIndices(0);
        for (int c = 0; c < 4; ++c) {
            ReceiveThread[c] = new TReceiveThread(c);
            ReceiveThread[c]->Prepare(true);
        }
    }

    // The units begin producing.
    bool Go() {
        const char byte = 1;
        return ::write(go_, &byte, 1) == 1;
    }

    // Waits up to micros for the units' totals; true once they have come.
    bool WaitReport(long micros, UnitTotals& totals) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(report_, &set);
        timeval tv{micros / 1000000, micros % 1000000};
        if (select(report_ + 1, &set, nullptr, nullptr, &tv) <= 0) return false;
        return readAll(report_, &totals, sizeof totals);
    }

    // Waits up to micros for the units' totals or a byte on wakeFd (read and discarded).
    enum class Event { Timeout, Wake, Report };
    Event WaitEvent(long micros, int wakeFd, UnitTotals& totals) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(report_, &set);
        FD_SET(wakeFd, &set);
        timeval tv{micros / 1000000, micros % 1000000};
        if (select(std::max(report_, wakeFd) + 1, &set, nullptr, nullptr, &tv) <= 0)
            return Event::Timeout;
        if (FD_ISSET(report_, &set))
            return readAll(report_, &totals, sizeof totals) ? Event::Report : Event::Timeout;
        char bytes[64];
        while (::read(wakeFd, bytes, sizeof bytes) > 0) {
        }
        return Event::Wake;
    }

    void StopThreads() {
        for (auto* t : ReceiveThread)
            if (t) t->Stop();
    }

private:
    pid_t child_ = -1;
    int go_ = -1, report_ = -1;
    std::filesystem::path home_;
};

}  // namespace bench
