// Shared set-up of the link tests: a fresh home folder whose Ostelin.zin points the units'
// network at a private 127.x base and the channels at a private port range.
#pragma once

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/TDBase.h"
#include "support/TempHome.h"

struct LinkRig {
    TempHome home;
    std::string lan;  // "127.X.Y.*"
    int ip1 = 127, ip2 = 0, ip3 = 0;
    std::array<int, 4> ports{};

    LinkRig() {
        lan = uniqueLoopbackBase();
        std::sscanf(lan.c_str(), "%d.%d.%d", &ip1, &ip2, &ip3);
        int base = uniquePortBase();
        for (int c = 0; c < 4; ++c) ports[size_t(c)] = base + c;
        IniFile ini(home::file("Ostelin.zin"));
        ini.writeString("Communication", "LAN_IPAddress", lan);
        for (int c = 0; c < 4; ++c)
            ini.writeInteger("PortArray", std::to_string(c + 1), ports[size_t(c)]);
    }
    // The simulator's base for a group index: "127.X.(Y + group)".
    std::string simBase(int group = 0) const {
        return "127." + std::to_string(ip2) + "." + std::to_string(ip3 + group);
    }
    std::string unitAddress(int unit, int group = 0) const {
        return simBase(group) + "." + std::to_string(unit);
    }
};

// Installs a fresh global data store for one test and removes it afterwards.
struct ScopedDBase {
    ScopedDBase() { DBase = new TDBase(); }
    ~ScopedDBase() {
        delete DBase;
        DBase = nullptr;
    }
};

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

// A bare UDP endpoint on a loopback address and port, standing in for a unit whose answers a
// test writes by hand.
class RawPeer {
public:
    RawPeer(const std::string& address, int port) { fd_ = boundUdpSocket(address, port, &ok_); }
    ~RawPeer() { ::close(fd_); }
    bool ok() const { return ok_; }
    // One datagram within waitMs (empty when none); remembers its sender for Reply.
    std::vector<uint8_t> Receive(int waitMs) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0) return {};
        std::vector<uint8_t> buf(2048);
        socklen_t len = sizeof from_;
        ssize_t n =
            ::recvfrom(fd_, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from_), &len);
        buf.resize(n > 0 ? size_t(n) : 0);
        return buf;
    }
    void Reply(const std::vector<uint8_t>& bytes) {
        ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from_),
                 sizeof from_);
    }
    // Sends from this endpoint to the sender of another peer's last datagram.
    void ReplyTo(const RawPeer& other, const std::vector<uint8_t>& bytes) {
        ::sendto(fd_, bytes.data(), bytes.size(), 0,
                 reinterpret_cast<const sockaddr*>(&other.from_), sizeof other.from_);
    }

private:
    int fd_ = -1;
    bool ok_ = false;
    sockaddr_in from_{};
};

// A read reply as a unit builds it.
inline std::vector<uint8_t> MakeReadReply(int unit, uint8_t seq, const std::vector<uint16_t>& w) {
    std::vector<uint8_t> r{0x16, 0x16, 0x16, 0x02, uint8_t(unit), 0, seq};
    size_t L = 2 * w.size();
    r.push_back(uint8_t(L >> 8));
    r.push_back(uint8_t(L));
    for (uint16_t v : w) {
        r.push_back(uint8_t(v >> 8));
        r.push_back(uint8_t(v));
    }
    r.push_back(0x03);
    unsigned sum = 0;
    for (size_t i = 3; i < r.size(); ++i) sum += r[i];
    r.push_back(uint8_t(sum));
    return r;
}
