// Unit simulator throughput: request/answer round trips per second over loopback with a bare
// UDP client, and results made per second into the rings.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "sim/SimResults.h"
#include "sim/UnitSimulator.h"

namespace {

using Clock = std::chrono::steady_clock;

// Owns one UDP socket, opened on construction and closed on destruction. One object serves the
// whole run, so socket set-up is not part of the measured time.
struct Client {
    int fd = -1;
    int port = 0;
    explicit Client(int p) : port(p) {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(uint16_t(port));
        // The program's place: the simulated units hold the port on their own addresses.
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    }
    ~Client() { ::close(fd); }
    // Sends one request and blocks until a datagram arrives or a second has passed. Only one
    // request is under way at a time, so the rate measured is that of full round trips, one after
    // another.
    bool exchange(const char* address, const std::vector<uint8_t>& req) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(port));
        ::inet_pton(AF_INET, address, &to.sin_addr);
        ::sendto(fd, req.data(), req.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) return false;
        uint8_t buf[2048];
        return ::recv(fd, buf, sizeof buf, 0) > 0;
    }
};

}  // namespace

int main() {
    // Each process takes a block of four ports picked by its process id: 12345 % 5000 = 2345 gives
    // 39380 to 39383. The blocks lie between 30000 and 49999.
    const int port = 30000 + int(getpid() % 5000) * 4;
    const char* base = "127.91.35";
    UnitSimulator sim(base, {port, port + 1, port + 2, port + 3});
    // All eight units go on index 0, the first port, because the client talks to that port alone.
    for (int u = 1; u <= 8; ++u) sim.addUnit(u, 0);
    SimResults results(sim);
    SimResultConfig cfg;
    cfg.waves = true;
    cfg.waveEntries = 60000;  // no back-pressure while measuring production
    cfg.numericalEntries = 60000;
    results.attach(1, cfg);
    sim.start();
    Client c(port);

    struct Case {
        const char* what;
        char command;
        int count;
    };
    const Case cases[] = {{"read 1 word", 'R', 1},
                          {"read 502 words", 'R', 502},
                          {"write 1 word", 'W', 1},
                          {"write 502 words", 'W', 502}};
    // Must hold as many words as the largest count in the cases, 502; the same buffer is passed
    // for reads too.
    std::vector<uint16_t> data(502, 0x1234);
    for (const auto& k : cases) {
        const int n = 5000;
        int ok = 0;
        const auto t0 = Clock::now();
        for (int i = 0; i < n; ++i) {
            // Takes the units in turn: i = 0 asks unit 1, i = 7 unit 8, i = 8 unit 1 again.
            const int unit = 1 + i % 8;
            char address[32];
            std::snprintf(address, sizeof address, "%s.%d", base, unit);
            ok += c.exchange(address, UnitSimulator::buildRequest(k.command, unit, 35, uint8_t(i),
                                                                  'D', 1000, k.count, data.data()));
        }
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        // An unanswered exchange still counts in n and adds its one-second wait, so the rates hold
        // only when the answered count equals n. For example, 0.25 s for 5000 exchanges prints
        // 20000 per s and 50.0 us each.
        std::printf("%-16s %6d exchanges  %8.0f per s  %6.1f us each  (%d answered)\n", k.what, n,
                    n / s, s / n * 1e6, ok);
    }

    const int made = 2000;
    const auto t0 = Clock::now();
    for (int i = 0; i < made; ++i) results.produceResult(1);
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf("results with waves made: %d in %.3f s, %.0f per s\n", made, s, made / s);
    return 0;
}
