// Round trip of Crelmo::ZEVRead (100 words, no pauses) against the unit simulator on loopback,
// next to reading 100 holding registers with libmodbus from a libmodbus TCP server on loopback
// (served by a thread of this program) and a bare UDP ping-pong of the same datagram sizes
// (19-byte request, 211-byte reply). Prints medians and ratios.
#include <arpa/inet.h>
#include <crelmo/Crelmo.h>
#include <modbus.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "sim/UnitSimulator.h"

namespace {

using clock_type = std::chrono::steady_clock;
constexpr int kWords = 100;
constexpr int kRounds = 5000;
constexpr int kWarmup = 200;

double since(clock_type::time_point t0) {
    return std::chrono::duration<double, std::micro>(clock_type::now() - t0).count();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(double(v.size()) * p))];
}

int boundSocket(const char* address, int port) {
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    int on = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, address, &a.sin_addr);
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(s);
        return -1;
    }
    return s;
}

// Crelmo reading 100 words of a simulated unit.
std::vector<double> crelmoRounds(const std::string& net, int port,
                                 const std::filesystem::path& dir) {
    std::vector<double> times;
    UnitSimulator sim(net, {port, port + 1, port + 2, port + 3});
    if (!sim.addUnit(1, 0)) return times;
    for (int i = 0; i < kWords; ++i) sim.unit(1)->write('R', 47210 + uint32_t(i), uint16_t(i));
    sim.start();
    auto ini = dir / "Bench.ini";
    std::ofstream(ini, std::ios::binary)
        << "[Communication]\r\nMode=1\r\nLAN_IPAddress=" << net << ".*\r\nLAN_PortNumber=" << port
        << "\r\nLAN_ReadTimeout=1000\r\nRetryCount=1\r\nErrorSleepInterval=0\r\n"
           "PacketSleepInterval=0\r\n";
    Crelmo link;
    if (!link.Open(port, 1, ini.c_str())) return times;
    short words[kWords];
    for (int i = 0; i < kWarmup + kRounds; ++i) {
        auto t0 = clock_type::now();
        bool ok = link.ZEVRead(1, 1, words, "R047210", kWords);
        double us = since(t0);
        if (!ok || words[kWords - 1] != kWords - 1) {
            std::fprintf(stderr, "crelmo read failed at round %d\n", i);
            return {};
        }
        if (i >= kWarmup) times.push_back(us);
    }
    link.Close();
    return times;
}

// libmodbus reading 100 holding registers from a libmodbus TCP server in a thread.
std::vector<double> modbusRounds(int port) {
    std::vector<double> times;
    modbus_t* server = modbus_new_tcp("127.0.0.1", port);
    modbus_mapping_t* map = modbus_mapping_new(0, 0, kWords, 0);
    if (server == nullptr || map == nullptr) return times;
    for (int i = 0; i < kWords; ++i) map->tab_registers[i] = uint16_t(i);
    int listenFd = modbus_tcp_listen(server, 1);
    if (listenFd < 0) return times;
    std::thread serve([&] {
        int fd = listenFd;
        if (modbus_tcp_accept(server, &fd) < 0) return;
        uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
        for (;;) {
            int rc = modbus_receive(server, query);
            if (rc > 0)
                modbus_reply(server, query, rc, map);
            else if (rc == -1)
                break;  // the client closed
        }
    });
    modbus_t* client = modbus_new_tcp("127.0.0.1", port);
    if (client != nullptr && modbus_connect(client) == 0) {
        uint16_t regs[kWords];
        for (int i = 0; i < kWarmup + kRounds; ++i) {
            auto t0 = clock_type::now();
            int n = modbus_read_registers(client, 0, kWords, regs);
            double us = since(t0);
            if (n != kWords || regs[kWords - 1] != kWords - 1) {
                std::fprintf(stderr, "modbus read failed at round %d\n", i);
                times.clear();
                break;
            }
            if (i >= kWarmup) times.push_back(us);
        }
        modbus_close(client);
    }
    if (client != nullptr) modbus_free(client);
    serve.join();
    close(listenFd);
    modbus_mapping_free(map);
    modbus_free(server);
    return times;
}

// Bare UDP ping-pong: 19 bytes out, 211 bytes back from an echo thread.
std::vector<double> bareRounds(const std::string& serverAddress, int port) {
    std::vector<double> times;
    int server = boundSocket(serverAddress.c_str(), port);
    int client = boundSocket("127.0.0.1", 0);
    if (server < 0 || client < 0) return times;
    std::atomic<bool> stop{false};
    std::thread echo([&] {
        char in[2048];
        std::vector<char> out(2 * kWords + 11, 0x5A);
        timeval tv{0, 100000};
        setsockopt(server, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        while (!stop) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            ssize_t n =
                recvfrom(server, in, sizeof in, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n > 0)
                sendto(server, out.data(), out.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
        }
    });
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, serverAddress.c_str(), &to.sin_addr);
    char req[19] = {0x16, 0x16, 0x16, 0x02};
    char buf[2048];
    for (int i = 0; i < kWarmup + kRounds; ++i) {
        auto t0 = clock_type::now();
        sendto(client, req, sizeof req, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        ssize_t n = recv(client, buf, sizeof buf, 0);
        double us = since(t0);
        if (n != 2 * kWords + 11) break;
        if (i >= kWarmup) times.push_back(us);
    }
    stop = true;
    echo.join();
    close(server);
    close(client);
    return times;
}

// The same read request sent bare (no library) to the unit simulator: what the server costs.
std::vector<double> rawSimRounds(const std::string& net, int port) {
    std::vector<double> times;
    UnitSimulator sim(net, {port, port + 1, port + 2, port + 3});
    if (!sim.addUnit(2, 0)) return times;
    sim.start();
    int client = boundSocket("127.0.0.1", 0);
    if (client < 0) return times;
    const std::string unit = net + ".2";
    const int octet3 = std::stoi(net.substr(net.rfind('.') + 1));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, unit.c_str(), &to.sin_addr);
    char buf[2048];
    for (int i = 0; i < kWarmup + kRounds; ++i) {
        auto req = UnitSimulator::buildRequest('R', 2, octet3, uint8_t(i), 'R', 47210, kWords);
        auto t0 = clock_type::now();
        sendto(client, req.data(), req.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        ssize_t n = recv(client, buf, sizeof buf, 0);
        double us = since(t0);
        if (n != 2 * kWords + 11) break;
        if (i >= kWarmup) times.push_back(us);
    }
    close(client);
    return times;
}

void print(const char* name, const std::vector<double>& t) {
    std::printf("  %-44s median %8.1f us   p90 %8.1f us   (%zu rounds)\n", name, median(t),
                percentile(t, 0.9), t.size());
}

}  // namespace

int main() {
    const int pid = int(getpid());
    char net[32];
    std::snprintf(net, sizeof net, "127.%d.%d", 230 + pid % 20, pid % 200);  // loopback only
    const int port = 40000 + (pid % 2000) * 4;
    auto dir = std::filesystem::temp_directory_path() / ("crelmo-bench-" + std::to_string(pid));
    std::filesystem::create_directories(dir);
    setenv("CRELMO_LOG_DIR", dir.c_str(), 1);

    std::printf("Round trip of a 100-word read on loopback (%s.x, ports from %d)\n", net, port);
    auto crelmo = crelmoRounds(net, port, dir);
    auto modbus = modbusRounds(port + 1);
    auto bare = bareRounds(std::string(net) + ".9", port + 2);
    auto raw = rawSimRounds(net, port + 3);
    print("Crelmo::ZEVRead vs unit simulator", crelmo);
    print("libmodbus read_registers vs TCP server", modbus);
    print("bare UDP ping-pong (19 -> 211 bytes)", bare);
    print("bare request to the unit simulator", raw);
    if (!crelmo.empty() && !modbus.empty() && !bare.empty()) {
        std::printf("  Crelmo / libmodbus:       %.2f  (goal <= 1.00)\n",
                    median(crelmo) / median(modbus));
        std::printf("  Crelmo / bare ping-pong:  %.2f  (goal <= 1.50)\n",
                    median(crelmo) / median(bare));
    }
    if (!crelmo.empty() && !raw.empty())
        std::printf("  Crelmo / bare request to the simulator: %.2f  (the library's own share)\n",
                    median(crelmo) / median(raw));
    std::filesystem::remove_all(dir);
    return crelmo.empty() || modbus.empty() || bare.empty() ? 1 : 0;
}
