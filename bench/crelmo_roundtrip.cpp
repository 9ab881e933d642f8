// Round trip of Crelmo::ZEVRead (100 words, no pauses) against the unit simulator on loopback,
// next to reading 100 holding registers with libmodbus from a libmodbus TCP server on loopback
// (served by a thread of this program), a bare UDP ping-pong of the same datagram sizes
// (19-byte request, 211-byte reply, answered by an echo thread) and the same read request sent
// bare to the simulator. The four take turns in blocks of rounds (each block a steady ping-pong,
// the turns spreading any change in the machine's load over all four). Prints medians and ratios.
// Run it pinned (taskset -c N, or two CPUs) for the figures the goals name.
#include <arpa/inet.h>
#include <crelmo/Crelmo.h>
#include <modbus.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "sim/UnitSimulator.h"

namespace {

constexpr int kWords = 100;
constexpr int kBlocks = 25;
constexpr int kBlockRounds = 200;  // measured rounds per block
constexpr int kBlockWarmup = 20;   // rounds run before each block's measured ones

// True when no socket holds the port (UDP or TCP) on any address.
bool portFree(int port) {
    bool ok = true;
    for (int type : {SOCK_DGRAM, SOCK_STREAM}) {
        int s = socket(AF_INET, type, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        ok = ok && s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        if (s >= 0) close(s);
    }
    return ok;
}

// Four consecutive ports below the kernel's ephemeral range (where no client socket lands)
// and above the test programs' ports, free right now; the search starts from the process id.
int freePortBase(int pid) {
    constexpr int kFirst = 30000, kBases = 680;  // 30000..32719
    for (int i = 0; i < kBases; ++i) {
        const int base = kFirst + ((pid + i) % kBases) * 4;
        if (portFree(base) && portFree(base + 1) && portFree(base + 2) && portFree(base + 3))
            return base;
    }
    return -1;
}

// A libmodbus TCP server with 100 holding registers, serving one client in a thread.
class ModbusServer {
public:
    explicit ModbusServer(int port) {
        ctx_ = modbus_new_tcp("127.0.0.1", port);
        map_ = modbus_mapping_new(0, 0, kWords, 0);
        if (ctx_ == nullptr || map_ == nullptr) return;
        for (int i = 0; i < kWords; ++i) map_->tab_registers[i] = uint16_t(i);
        listen_ = modbus_tcp_listen(ctx_, 1);
        if (listen_ < 0) return;
        thread_ = std::thread([this] {
            int fd = listen_;
            if (modbus_tcp_accept(ctx_, &fd) < 0) return;
            uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
            for (;;) {
                int rc = modbus_receive(ctx_, query);
                if (rc > 0)
                    modbus_reply(ctx_, query, rc, map_);
                else if (rc == -1)
                    break;  // the client closed
            }
        });
    }
    ~ModbusServer() {
        if (thread_.joinable()) thread_.join();
        if (listen_ >= 0) close(listen_);
        if (map_ != nullptr) modbus_mapping_free(map_);
        if (ctx_ != nullptr) modbus_free(ctx_);
    }
    bool ok() const { return listen_ >= 0; }

private:
    modbus_t* ctx_ = nullptr;
    modbus_mapping_t* map_ = nullptr;
    int listen_ = -1;
    std::thread thread_;
};

struct Runner {
    const char* name;
    std::function<bool()> round;  // one round trip; false when it failed
    std::vector<double> times = {};
};

void print(const Runner& r) {
    std::printf("  %-42s median %7.1f us   p90 %7.1f us   (%zu rounds)\n", r.name,
                bench::median(r.times), bench::percentile(r.times, 0.9), r.times.size());
}

}  // namespace

int main() {
    const int pid = int(getpid());
    char netText[32];
    std::snprintf(netText, sizeof netText, "127.%d.%d", 230 + pid % 20, pid % 200);  // loopback
    const std::string net = netText;
    const int octet3 = pid % 200;
    const int port = freePortBase(pid);
    if (port < 0) {
        std::fprintf(stderr, "no free ports\n");
        return 1;
    }
    auto dir = std::filesystem::temp_directory_path() / ("crelmo-bench-" + std::to_string(pid));
    std::filesystem::create_directories(dir);
    setenv("CRELMO_LOG_DIR", dir.c_str(), 1);

    // The simulated units: 1 for Crelmo, 2 for the bare request.
    UnitSimulator sim(net, {port, port + 1, port + 2, port + 3});
    if (!sim.addUnit(1, 0) || !sim.addUnit(2, 0)) {
        std::fprintf(stderr, "cannot start the unit simulator\n");
        return 1;
    }
    for (int i = 0; i < kWords; ++i) {
        sim.unit(1)->write('R', 47210 + uint32_t(i), uint16_t(i));
        sim.unit(2)->write('R', 47210 + uint32_t(i), uint16_t(i));
    }
    sim.start();

    auto ini = dir / "Bench.ini";
    std::ofstream(ini, std::ios::binary)
        << "[Communication]\r\nMode=1\r\nLAN_IPAddress=" << net << ".*\r\nLAN_PortNumber=" << port
        << "\r\nLAN_ReadTimeout=1000\r\nRetryCount=1\r\nErrorSleepInterval=0\r\n"
           "PacketSleepInterval=0\r\n";
    Crelmo link;
    if (!link.Open(port, 1, ini.c_str())) {
        std::fprintf(stderr, "cannot open the Crelmo link\n");
        return 1;
    }
    short words[kWords];

    ModbusServer modbusServer(port + 1);
    modbus_t* modbus = modbus_new_tcp("127.0.0.1", port + 1);
    if (!modbusServer.ok() || modbus == nullptr || modbus_connect(modbus) != 0) {
        std::fprintf(stderr, "cannot connect the libmodbus client\n");
        return 1;
    }
    uint16_t regs[kWords];

    bench::Echo echo(net + ".9", port + 2, 2 * kWords + 11);
    int client = bench::boundUdpSocket("127.0.0.1", 0);
    if (!echo.ok() || client < 0) return 1;
    // A lost answer fails the round instead of stopping the run.
    timeval clientWait{1, 0};
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &clientWait, sizeof clientWait);
    const sockaddr_in echoTo = bench::endpoint(net + ".9", port + 2);
    const sockaddr_in unitTo = bench::endpoint(net + ".2", port);
    char buf[2048];
    char request[19] = {0x16, 0x16, 0x16, 0x02};
    uint8_t seq = 0;

    std::vector<Runner> runners = {
        {"Crelmo::ZEVRead vs unit simulator",
         [&] { return link.ZEVRead(1, 1, words, "R047210", kWords) && words[99] == 99; }},
        {"libmodbus read_registers vs TCP server",
         [&] {
             return modbus_read_registers(modbus, 0, kWords, regs) == kWords && regs[99] == 99;
         }},
        {"bare UDP ping-pong (19 -> 211 bytes)",
         [&] {
             sendto(client, request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&echoTo),
                    sizeof echoTo);
             return recv(client, buf, sizeof buf, 0) == 2 * kWords + 11;
         }},
        {"bare request to the unit simulator",
         [&] {
             auto req = UnitSimulator::buildRequest('R', 2, octet3, seq++, 'R', 47210, kWords);
             sendto(client, req.data(), req.size(), 0, reinterpret_cast<const sockaddr*>(&unitTo),
                    sizeof unitTo);
             return recv(client, buf, sizeof buf, 0) == 2 * kWords + 11;
         }},
    };

    std::printf("Round trip of a 100-word read on loopback (%s.x, ports from %d), %d rounds each\n",
                net.c_str(), port, kBlocks * kBlockRounds);
    for (int block = 0; block < kBlocks; ++block) {
        for (auto& r : runners) {
            for (int i = 0; i < kBlockWarmup + kBlockRounds; ++i) {
                auto t0 = bench::Clock::now();
                bool ok = r.round();
                double us = bench::microsSince(t0);
                if (!ok) {
                    std::fprintf(stderr, "%s failed in block %d\n", r.name, block);
                    return 1;
                }
                if (i >= kBlockWarmup) r.times.push_back(us);
            }
        }
    }
    for (const auto& r : runners) print(r);
    const double crelmo = bench::median(runners[0].times);
    std::printf("  Crelmo / libmodbus:                     %.2f  (goal <= 0.80, pinned)\n",
                crelmo / bench::median(runners[1].times));
    std::printf("  Crelmo / bare ping-pong:                %.2f  (goal <= 1.50)\n",
                crelmo / bench::median(runners[2].times));
    std::printf("  Crelmo / bare request to the simulator: %.2f  (the library's own share)\n",
                crelmo / bench::median(runners[3].times));

    link.Close();
    modbus_close(modbus);
    modbus_free(modbus);
    close(client);
    std::filesystem::remove_all(dir);
    return 0;
}
