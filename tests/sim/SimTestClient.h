// A bare UDP client that plays the program's side in simulator tests: bound to 127.0.0.1 and the
// channel port, like the program's channel socket when the units are on loopback.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/UnitSimulator.h"
#include "support/TempHome.h"

// The private loopback network and ports of one simulator test: units at "127.a.b.N", the four
// channel ports from port0.
struct SimTestNet {
    std::string base;  // "127.a.b"
    int octet3 = 0;
    int port0 = 0;

    SimTestNet()
        : base(stripStar(uniqueLoopbackBase())),
          octet3(std::stoi(base.substr(base.rfind('.') + 1))),
          port0(uniquePortBase()) {}
    static std::string stripStar(std::string b) {
        b.resize(b.size() - 2);
        return b;
    }
    std::array<int, 4> channelPorts() const { return {port0, port0 + 1, port0 + 2, port0 + 3}; }
    std::string addr(int unit) const { return base + "." + std::to_string(unit); }
    // A request frame to a unit of this network.
    std::vector<uint8_t> req(char cmd, int unit, uint8_t seq, char area, uint32_t word, int count,
                             const uint16_t* data = nullptr) const {
        return UnitSimulator::buildRequest(cmd, unit, octet3, seq, area, word, count, data);
    }
};

struct SimDatagram {
    std::vector<uint8_t> bytes;
    std::string from;
    int fromPort = 0;
};

class SimTestClient {
public:
    explicit SimTestClient(int port) : port_(port) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(uint16_t(port));
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    }
    ~SimTestClient() { ::close(fd_); }
    bool bound() const { return bound_; }

    void send(const std::string& address, const std::vector<uint8_t>& bytes) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(port_));
        ::inet_pton(AF_INET, address.c_str(), &to.sin_addr);
        ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }

    // Waits at most waitMs for one datagram.
    std::optional<SimDatagram> receive(int waitMs) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0) return std::nullopt;
        SimDatagram d;
        d.bytes.resize(65536);
        sockaddr_in from{};
        socklen_t fl = sizeof from;
        const ssize_t n = ::recvfrom(fd_, d.bytes.data(), d.bytes.size(), 0,
                                     reinterpret_cast<sockaddr*>(&from), &fl);
        if (n < 0) return std::nullopt;
        d.bytes.resize(size_t(n));
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        d.from = text;
        d.fromPort = ntohs(from.sin_port);
        return d;
    }

    // Sends and waits for the answer (generous wait: nothing here measures time).
    std::optional<SimDatagram> exchange(const std::string& address,
                                        const std::vector<uint8_t>& bytes, int waitMs = 2000) {
        send(address, bytes);
        return receive(waitMs);
    }

private:
    int port_;
    int fd_ = -1;
    bool bound_ = false;
};
