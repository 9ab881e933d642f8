// Pieces the benchmark programs share: timing, medians, loopback UDP sockets, an echo side and
// the home folder of a benchmark against the unit simulator.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "link/TWinComms.h"
#include "link/ZEVWAVE.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "results/TDBModule.h"
#include "shell/TDBase.h"
#include "sim/SimResults.h"
#include "sim/UnitSimulator.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double microsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

inline double millisSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The middle value (the upper one of an even count); 0 for none.
inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The largest value; 0 for none.
inline double worst(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// The median of a over the median of the baseline b; 0 when the baseline's median is 0.
inline double medianRatio(const std::vector<double>& a, const std::vector<double>& b) {
    const double base = median(b);
    return base > 0 ? median(a) / base : 0;
}

// Prints "<what>: median m ms, longest l ms; <baseline> b ms (ratio r); <goal>" for the times a
// (ms) against the baseline times b, the milliseconds with the given decimals.
inline void printAgainst(const std::string& what, const std::vector<double>& a,
                         const std::string& baseline, const std::vector<double>& b,
                         const char* goal, int decimals) {
    std::printf("%s: median %.*f ms, longest %.*f ms; %s %.*f ms (ratio %.2f); %s\n", what.c_str(),
                decimals, median(a), decimals, worst(a), baseline.c_str(), decimals, median(b),
                medianRatio(a, b), goal);
}

// The value below which the share p (0..1) of the values lies; 0 for none.
inline double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(double(v.size()) * p))];
}

// A UDP socket bound to address:port (not shared); -1 when the bind fails.
inline int boundUdpSocket(const std::string& address, int port) {
    int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

inline sockaddr_in endpoint(const std::string& address, int port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, address.c_str(), &to.sin_addr);
    return to;
}

// A UDP side bound to address:port that answers, on its own thread, every datagram it receives
// with the bytes answer gives for it (none when answer gives an empty span).
class UdpResponder {
public:
    using Reply = std::pair<const uint8_t*, size_t>;
    using Answer = std::function<Reply(const uint8_t* in, size_t n)>;
    UdpResponder(const std::string& address, int port, Answer answer)
        : fd_(boundUdpSocket(address, port)), answer_(std::move(answer)) {
        if (fd_ < 0) return;
        timeval tv{0, 100000};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        thread_ = std::thread([this] {
            std::vector<uint8_t> in(2048);
            while (!stop_) {
                sockaddr_in from{};
                socklen_t len = sizeof from;
                ssize_t n = ::recvfrom(fd_, in.data(), in.size(), 0,
                                       reinterpret_cast<sockaddr*>(&from), &len);
                if (n <= 0) continue;
                const Reply r = answer_(in.data(), size_t(n));
                if (r.second > 0)
                    ::sendto(fd_, r.first, r.second, 0, reinterpret_cast<sockaddr*>(&from), len);
            }
        });
    }
    ~UdpResponder() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    UdpResponder(const UdpResponder&) = delete;
    UdpResponder& operator=(const UdpResponder&) = delete;
    bool ok() const { return fd_ >= 0; }

private:
    int fd_;
    Answer answer_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// An echo side that answers every datagram with replyBytes bytes.
class Echo {
public:
    Echo(const std::string& address, int port, int replyBytes)
        : reply_(size_t(replyBytes), 0x5A), side_(address, port, [this](const uint8_t*, size_t) {
              return UdpResponder::Reply{reply_.data(), reply_.size()};
          }) {}
    bool ok() const { return side_.ok(); }

private:
    const std::vector<uint8_t> reply_;
    UdpResponder side_;  // last: its thread stops before reply_ goes
};

// Makes the empty home folder <temp>/<name><pid> (what an earlier run left there removed) and
// sets it as the program's home; returns it.
inline std::filesystem::path freshHome(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / (name + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    home::set(dir);
    return dir;
}

// The home folder of a benchmark that drives the program's link against the unit simulator.
struct LinkHome {
    std::filesystem::path dir;  // the home folder, removed by the caller at the end
    std::string base;           // "127.a.b", the network of the simulated units
    int octet3 = 0;             // b
    std::array<int, 4> ports{};
};

// Makes the home folder <temp>/<name><pid>, a loopback network 127.(secondOctet + pid % 20).
// (pid % 200) and four ports from firstPort + (pid % 1000) * 4, and writes both to Ostelin.zin,
// with unit u on channel (u - 1) % 4 (as addUnits places the units when spread) for the units
// 1..spreadUnits.
inline LinkHome makeLinkHome(const std::string& name, int secondOctet, int firstPort,
                             int spreadUnits = 0) {
    const int pid = int(getpid());
    LinkHome h;
    h.dir = std::filesystem::temp_directory_path() / (name + std::to_string(pid));
    home::set(h.dir);
    h.octet3 = pid % 200;
    h.base = "127." + std::to_string(secondOctet + pid % 20) + "." + std::to_string(h.octet3);
    const int portBase = firstPort + (pid % 1000) * 4;
    h.ports = {portBase, portBase + 1, portBase + 2, portBase + 3};
    IniFile ini(home::file("Ostelin.zin"));
    ini.writeString("Communication", "LAN_IPAddress", h.base + ".*");
    for (int c = 0; c < 4; ++c) ini.writeInteger("PortArray", std::to_string(c + 1), h.ports[c]);
    for (int u = 1; u <= spreadUnits; ++u) {
        char key[12];
        std::snprintf(key, sizeof key, "%02d", u);
        ini.writeString("Communication", key, std::to_string((u - 1) % 4));
    }
    return h;
}

// True when a socket that does not share its port can bind 127.0.0.1 at each of ports now: the
// channel sockets of a program collecting from units on 127/8 take them there.
inline bool programPortsFree(const std::array<int, 4>& ports) {
    for (int p : ports) {
        const int fd = boundUdpSocket("127.0.0.1", p);
        if (fd < 0) return false;
        ::close(fd);
    }
    return true;
}

// Starts the simulated units 1..units of h, unit u on channel (u - 1) % 4, on the first of a
// few port blocks (h's own first) that nobody holds, at the units' addresses and on 127.0.0.1;
// h's ports and its Ostelin.zin follow the block taken. Prints why and gives nullptr when every
// block is held.
inline std::unique_ptr<UnitSimulator> startUnitsOnFreePorts(LinkHome& h, int units) {
    constexpr int kAttempts = 16;
    const std::array<int, 4> first = h.ports;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int p0 = first[0] + attempt * 4 * 97;
        const std::array<int, 4> ports{p0, p0 + 1, p0 + 2, p0 + 3};
        if (ports[3] > 65535 || !programPortsFree(ports)) continue;
        auto sim = std::make_unique<UnitSimulator>(h.base, ports);
        bool bound = sim->valid();
        for (int u = 1; bound && u <= units; ++u) bound = sim->addUnit(u, (u - 1) % 4);
        if (!bound) continue;
        h.ports = ports;
        IniFile ini(home::file("Ostelin.zin"));
        for (int c = 0; c < 4; ++c)
            ini.writeInteger("PortArray", std::to_string(c + 1), ports[size_t(c)]);
        return sim;
    }
    std::printf("no free ports for the simulated units on %s (%d blocks from %d tried)\n",
                h.base.c_str(), kAttempts, first[0]);
    return nullptr;
}

// Removes the home folder h and everything in it (what cannot be removed stays).
inline void removeLinkHome(const LinkHome& h) {
    std::error_code ec;
    std::filesystem::remove_all(h.dir, ec);
}

// Makes the folder Data in the home folder h and sets it as the home's data folder.
inline void makeDataFolder(const LinkHome& h) {
    const auto data = h.dir / "Data";
    std::filesystem::create_directories(data);
    IniFile(home::file("FolderSetting.zin")).writeString("Folder", "DataSave", data.string() + "/");
}

// Makes the home h one that collects from its start: the numerical CSV file on, Collect on at
// start, and units 1..units enabled with every numerical result and the wave setting wave (every
// wave, without a judge filter, when it is not 0).
inline void writeCollectingHome(const LinkHome& h, int units, int wave) {
    IniFile(home::file("Ostelin.zin")).writeString("CSV save", "Numerical", "1");
    makeDataFolder(h);
    IniFile(home::file("Forms.zin")).writeBool("StartDisplay", "Collect", true);
    auto db = std::make_unique<TDBase>();
    for (int u = 1; u <= units; ++u) {
        db->SetReceiveValue(u, SpindleReceiveSetting::Enabled, 1);
        db->SetReceiveValue(u, SpindleReceiveSetting::Numerical, 1);
        db->SetReceiveValue(u, SpindleReceiveSetting::NumericalJudge, 0);
        db->SetReceiveValue(u, SpindleReceiveSetting::Wave, wave);
        if (wave != 0) db->SetReceiveValue(u, SpindleReceiveSetting::WaveJudge, 0);
    }
    db->ReceiveSettings(1);
}

// Adds the simulated units 1..count, all on ring 0 or, when spread, unit u on ring (u - 1) % 4.
// Prints the first unit that cannot start and returns false then.
inline bool addUnits(UnitSimulator& sim, int count, bool spread = false) {
    for (int u = 1; u <= count; ++u) {
        if (!sim.addUnit(u, spread ? (u - 1) % 4 : 0)) {
            std::printf("cannot start simulated unit %d\n", u);
            return false;
        }
    }
    return true;
}

// Makes the program's link globals: DBase with unit u on channel (u - 1) % 4 when spread (as
// addUnits places the units), else every unit on channel 0, and WinComms with its sockets open.
// Prints and returns false when the sockets cannot be opened.
inline bool openLink(bool spread = false) {
    DBase = new TDBase();
    for (size_t u = 0; u < std::size(DBase->UnitComm); ++u)
        DBase->UnitComm[u].Channel = spread ? int(u % 4) : 0;
    WinComms = new TWinComms();
    if (!WinComms->OpenSockets()) {
        std::printf("cannot open the channels\n");
        return false;
    }
    return true;
}

// Deletes the link globals made by openLink, stops the simulator and removes the home folder.
inline void closeLink(UnitSimulator& sim, const LinkHome& h) {
    delete WinComms;
    WinComms = nullptr;
    delete DBase;
    DBase = nullptr;
    sim.stop();
    removeLinkHome(h);
}

// A wave of unit with 1000 samples 2 ms apart: the torque rising along a parabola with a ripple
// and an offset of seed % 7, the angle rising straight to 720.
inline ZEVWAVE curveWave(int unit, int seed) {
    ZEVWAVE w;
    w.Nume.SpNo = int16_t(unit);
    w.HeaderWords[ZEVWAVE::SampleCountWord] = 1000;
    w.HeaderWords[ZEVWAVE::IntervalWord] = 2;
    for (int i = 0; i < 1000; ++i) {
        const float x = float(i) / 999.0f;
        w.Ch[ZEVWAVE::Torque][i] = 40.0f * x * x + float(seed % 7) + std::sin(float(i) * 0.05f);
        w.Ch[ZEVWAVE::Angle][i] = 720.0f * x;
    }
    return w;
}

// A day file made afresh with rows results: fill sets the record of row i (it holds what the
// row before left). Written in one transaction, or in one every commitEvery rows when above 0.
inline bool writeDayFile(TDBModule& db, const std::string& file, int rows,
                         const std::function<void(ZEVWAVE&, int)>& fill, int commitEvery = 0) {
    db.PrepareFile(file);
    MDBFIND table;
    bool ok = db.OpenTable(file, table) && db.ExecuteOn(table, {"BEGIN", {}});
    auto w = std::make_unique<ZEVWAVE>();
    for (int i = 0; ok && i < rows; ++i) {
        fill(*w, i);
        ok = db.ExecuteOn(table, db.BuildInsertSql(*w));
        if (ok && commitEvery > 0 && i % commitEvery == commitEvery - 1)
            ok = db.ExecuteOn(table, {"COMMIT", {}}) && db.ExecuteOn(table, {"BEGIN", {}});
    }
    ok = ok && db.ExecuteOn(table, {"COMMIT", {}});
    db.CloseTable(table);
    return ok;
}

// CPU time of this process so far (user and system), in seconds.
inline double cpuSeconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

inline bool readAll(int fd, void* p, size_t n) {
    auto* b = static_cast<char*>(p);
    while (n > 0) {
        ssize_t k = ::read(fd, b, n);
        if (k <= 0) return false;
        b += k;
        n -= size_t(k);
    }
    return true;
}

// What the simulated units of a child process made.
struct UnitTotals {
    long long produced = 0;
    long long overruns = 0;
};

// The child of a collection benchmark: 32 simulated units (half of them in each ring layout).
// Waits for the go byte on goFd, produces at rate results per second per unit for seconds,
// stops, waits (bounded, when drain) until the program has read everything and writes its
// UnitTotals to reportFd.
[[noreturn]] inline void runUnits(const std::string& base, std::array<int, 4> ports, double rate,
                                  bool waves, int samples, int seconds, bool drain, int goFd,
                                  int reportFd) {
    UnitSimulator sim(base, ports);
    for (int u = 1; u <= 32; ++u) sim.addUnit(u, (u - 1) % 4);
    SimResults results(sim);
    for (int u = 1; u <= 32; ++u) {
        SimResultConfig cfg;
        cfg.layout = (u - 1) % 4 < 2 ? 0 : 1;
        cfg.waves = waves;
        cfg.minSamples = cfg.maxSamples = samples;
        cfg.seed = uint32_t(u);
        cfg.logLimit = 16;
        results.attach(u, cfg);
    }
    sim.start();
    char go = 0;
    if (::read(goFd, &go, 1) != 1) _exit(1);
    for (int u = 1; u <= 32; ++u) results.setRate(u, rate);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    for (int u = 1; u <= 32; ++u) results.setRate(u, 0);
    auto end = Clock::now() + std::chrono::seconds(drain ? 30 : 0);
    while (Clock::now() < end) {
        int unread = 0;
        for (int u = 1; u <= 32; ++u) unread += results.unread(u);
        if (unread == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    UnitTotals t;
    for (int u = 1; u <= 32; ++u) {
        t.produced += (long long)results.produced(u);
        t.overruns += (long long)results.overruns(u);
    }
    if (::write(reportFd, &t, sizeof t) != sizeof t) _exit(1);
    sim.stop();
    _exit(0);
}

}  // namespace bench
