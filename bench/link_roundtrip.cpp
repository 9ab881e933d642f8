// Round trip of TWinComms::ReadWords against the unit simulator on loopback, next to a bare UDP
// ping-pong of the same datagram sizes (19-byte request, 2n + 11-byte reply) and a bare client
// sending real read frames to the simulator. The three are measured round by round in turn, so
// that the load of the machine weighs on each alike; once where the scheduler places the
// threads and once with the whole process on one CPU, each ratio against the baseline measured
// in the same placement.
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "link/TWinComms.h"
#include "shell/TDBase.h"
#include "sim/UnitSimulator.h"

namespace {

using bench::Clock;
using bench::microsSince;

// A minimal unit: blocking receive, answers every read frame with a valid reply of the words
// asked for. Shows the link's own cost apart from the simulator's turnaround.
class MinimalUnit {
public:
    MinimalUnit(const std::string& address, int port)
        : side_(address, port, [this](const uint8_t* in, size_t n) { return answer(in, n); }) {}
    bool ok() const { return side_.ok(); }

private:
    bench::UdpResponder::Reply answer(const uint8_t* in, size_t n) {
        if (n != 19 || in[9] != 'R') return {nullptr, 0};
        const int words = (in[15] << 8) | in[16];
        const int L = 2 * words;
        out_[0] = out_[1] = out_[2] = 0x16;
        out_[3] = 0x02;
        out_[4] = in[4];
        out_[5] = in[5];
        out_[6] = in[6];
        out_[7] = uint8_t(L >> 8);
        out_[8] = uint8_t(L);
        std::fill(out_.begin() + 9, out_.begin() + 9 + L, uint8_t(0x11));
        out_[size_t(9 + L)] = 0x03;
        out_[size_t(10 + L)] = UnitSimulator::checksum(out_.data(), size_t(9 + L));
        return {out_.data(), size_t(L + 11)};
    }
    std::vector<uint8_t> out_ = std::vector<uint8_t>(2048);  // used by the side's thread only
    bench::UdpResponder side_;  // last: its thread stops before out_ goes
};

// Puts every thread of the process on the first CPU it may use; that CPU, or -1.
int pinProcessToOneCpu() {
    cpu_set_t allowed;
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return -1;
    int cpu = 0;
    while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &allowed)) ++cpu;
    if (cpu == CPU_SETSIZE) return -1;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    bool ok = true;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        const pid_t tid = pid_t(std::stol(task.path().filename().string()));
        if (::sched_setaffinity(tid, sizeof one, &one) != 0) ok = false;
    }
    return ok ? cpu : -1;
}

}  // namespace

int main() {
    const bench::LinkHome h = bench::makeLinkHome("ostelin-bench-link-", 230, 40000);
    const std::string& base = h.base;
    const int b = h.octet3;
    const int portBase = h.ports[0];

    UnitSimulator sim(base, h.ports);
    if (!bench::addUnits(sim, 1)) return 1;
    std::vector<uint16_t> words(502);
    for (size_t i = 0; i < words.size(); ++i) words[i] = uint16_t(i);
    sim.unit(1)->writeBlock('R', 47210, words);
    sim.start();

    if (!bench::openLink()) return 1;
    DBase->GroupIndex = 0;

    // Bare sides: an echo per reply size on addresses of the same loopback network, one client.
    bench::Echo echo1(base + ".201", portBase + 8, 2 * 1 + 11);
    bench::Echo echo502(base + ".202", portBase + 8, 2 * 502 + 11);
    int client = bench::boundUdpSocket("127.0.0.1", portBase + 9);
    MinimalUnit minimal(base + ".3", portBase);
    if (!echo1.ok() || !echo502.ok() || client < 0 || !minimal.ok()) {
        std::printf("cannot open the bare sockets\n");
        return 1;
    }
    const sockaddr_in to1 = bench::endpoint(base + ".201", portBase + 8);
    const sockaddr_in to502 = bench::endpoint(base + ".202", portBase + 8);
    const sockaddr_in toSim = bench::endpoint(base + ".1", portBase);
    std::vector<char> request(19, 0x16), buf(2048);

    const int rounds = 3000, warmup = 200;
    int failures = 0;
    std::vector<short> words502(502);
    // One measurement in the process's current placement: medians per read size of the link to
    // the simulator, the bare ping-pong, the bare client to the simulator and the link to the
    // minimal unit.
    struct Medians {
        double link, bare, bareSim, linkMinimal;
    };
    auto measure = [&](Medians(&out)[2]) {
        std::vector<double> link[2], bare[2], bareSim[2], linkMinimal[2];
        for (int i = 0; i < warmup + rounds; ++i) {
            for (int k = 0; k < 2; ++k) {
                const int n = k == 0 ? 1 : 502;
                auto t0 = Clock::now();
                if (!WinComms->ReadWords(1, 1, words502.data(), "R047210", n)) ++failures;
                double tl = microsSince(t0);

                const sockaddr_in& to = k == 0 ? to1 : to502;
                t0 = Clock::now();
                ::sendto(client, request.data(), request.size(), 0,
                         reinterpret_cast<const sockaddr*>(&to), sizeof to);
                ::recv(client, buf.data(), buf.size(), 0);
                double tb = microsSince(t0);

                auto frame = UnitSimulator::buildRequest('R', 1, b, uint8_t(i), 'R', 47210, n);
                t0 = Clock::now();
                ::sendto(client, frame.data(), frame.size(), 0,
                         reinterpret_cast<const sockaddr*>(&toSim), sizeof toSim);
                ::recv(client, buf.data(), buf.size(), 0);
                double ts = microsSince(t0);

                t0 = Clock::now();
                if (!WinComms->ReadWords(3, 1, words502.data(), "R047210", n)) ++failures;
                double tm = microsSince(t0);

                if (i >= warmup) {
                    linkMinimal[k].push_back(tm);
                    link[k].push_back(tl);
                    bare[k].push_back(tb);
                    bareSim[k].push_back(ts);
                }
            }
        }
        for (int k = 0; k < 2; ++k)
            out[k] = {bench::median(link[k]), bench::median(bare[k]), bench::median(bareSim[k]),
                      bench::median(linkMinimal[k])};
    };

    // First where the scheduler puts the threads, then with every thread of the process on one
    // CPU (the first the process may use).
    Medians unpinned[2], pinned[2];
    measure(unpinned);
    const int cpu = pinProcessToOneCpu();
    if (cpu >= 0) measure(pinned);
    ::close(client);
    WinComms->CloseSockets();

    std::printf("link round trip, %d rounds each, medians in microseconds\n", rounds);
    std::printf("%-9s %-10s %10s %10s %7s %10s %7s %11s %7s\n", "placement", "read", "bare ping",
                "ReadWords", "ratio", "bare->sim", "ratio", "ReadWords", "ratio");
    std::printf("%-9s %-10s %10s %10s %7s %10s %7s %11s %7s\n", "", "", "pong", "to sim", "", "",
                "", "min unit", "");
    auto print = [](const char* placement, const Medians(&m)[2]) {
        for (int k = 0; k < 2; ++k)
            std::printf("%-9s %-10s %10.1f %10.1f %7.2f %10.1f %7.2f %11.1f %7.2f\n", placement,
                        k == 0 ? "1 word" : "502 words", m[k].bare, m[k].link,
                        m[k].link / m[k].bare, m[k].bareSim, m[k].link / m[k].bareSim,
                        m[k].linkMinimal, m[k].linkMinimal / m[k].bare);
    };
    print("unpinned", unpinned);
    if (cpu >= 0) {
        char label[16];
        std::snprintf(label, sizeof label, "CPU %d", cpu);
        print(label, pinned);
    } else {
        std::printf("pinned: the process could not be placed on one CPU\n");
    }
    std::printf(
        "ratios: ReadWords to sim / bare ping-pong (goals on one CPU: within 1.2 for 1 word,\n"
        "        within 1.5 for 502 words), ReadWords to\n"
        "        sim / bare client to sim, ReadWords to a minimal blocking unit / bare ping-pong;\n"
        "        each against its baseline in the same placement\n");
    std::printf("failed reads: %d\n", failures);

    bench::closeLink(sim, h);
    return failures == 0 ? 0 : 1;
}
