// A unit that answers each request it receives with datagrams (or serial bytes) a fuzz input
// scripts: raw bytes, bytes from another address, the request itself (as a looped-back copy of
// it would come), or a reply or acknowledgement built from the request with fuzzed parts.
//
// Script (FuzzInput): groups, one per request, until the input ends:
//   count byte (0..3 answers), then per answer: kind byte, and
//     kind % 5 == 0: raw bytes (piece)                  from the unit
//     kind % 5 == 1: raw bytes (piece)                  from another address (UDP only)
//     kind % 5 == 2: the request, byte at (word) xored with (byte); xor 0 sends it unchanged
//     kind % 5 == 3: a data reply to the request: flags byte, unit, sequence, length word, data
//                    piece (flags: 1 other unit, 2 other sequence, 4 stated length, 8 bad sum,
//                    16 data fitted to the requested count)
//     kind % 5 == 4: an acknowledgement: flags byte (1 other sequence, 2 NAK), sequence byte
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FuzzSupport.h"

struct PeerAnswer {
    int kind = 0;
    std::string bytes;
    uint8_t flags = 0, unit = 0, sequence = 0, xorValue = 0;
    uint16_t length = 0, at = 0;
};
using PeerScript = std::vector<std::vector<PeerAnswer>>;

inline PeerScript readPeerScript(FuzzInput& in) {
    PeerScript script;
    while (in.left() > 0 && script.size() < 64) {
        std::vector<PeerAnswer> group(in.byte() % 4);
        for (PeerAnswer& a : group) {
            a.kind = in.byte() % 5;
            switch (a.kind) {
                case 0:
                case 1:
                    a.bytes = std::string(in.piece(1100));
                    break;
                case 2:
                    a.at = in.word();
                    a.xorValue = in.byte();
                    break;
                case 3:
                    a.flags = in.byte();
                    a.unit = in.byte();
                    a.sequence = in.byte();
                    a.length = in.word();
                    a.bytes = std::string(in.piece(1100));
                    break;
                default:
                    a.flags = in.byte();
                    a.sequence = in.byte();
                    break;
            }
        }
        script.push_back(std::move(group));
    }
    return script;
}

// The answer bytes for one request (the frame layout both the program and Crelmo speak:
// SYN SYN SYN STX unit group sequence L(2, high first) ... ETX sum; data replies carry L data
// bytes; a read request's word count is at bytes 15 and 16).
inline std::string buildAnswer(const PeerAnswer& a, const std::string& request) {
    auto at = [&](size_t i) { return i < request.size() ? uint8_t(request[i]) : uint8_t(0); };
    switch (a.kind) {
        case 0:
        case 1:
            return a.bytes;
        case 2: {
            std::string r = request;
            if (!r.empty()) r[a.at % r.size()] = char(uint8_t(r[a.at % r.size()]) ^ a.xorValue);
            return r;
        }
        case 3: {
            std::string data = a.bytes;
            if (a.flags & 16) data.resize(size_t(2 * ((at(15) << 8) | at(16))), '\0');
            const uint16_t length = (a.flags & 4) ? a.length : uint16_t(data.size());
            std::string f = {0x16, 0x16, 0x16, 0x02};
            f += char((a.flags & 1) ? a.unit : at(4));
            f += char(at(5));
            f += char((a.flags & 2) ? a.sequence : at(6));
            f += char(length >> 8);
            f += char(length & 0xFF);
            f += data;
            f += char(0x03);
            unsigned sum = 0;
            for (size_t i = 3; i < f.size(); ++i) sum += uint8_t(f[i]);
            f += char(uint8_t(sum + ((a.flags & 8) ? 1 : 0)));
            return f;
        }
        default:
            return std::string{char((a.flags & 2) ? 0x15 : 0x06),
                               char((a.flags & 1) ? a.sequence : at(6))};
    }
}

// A UDP socket on a unit's own loopback address (the program binds the same port on
// 127.0.0.1, as with the unit simulator); -1 when it cannot be bound.
inline int unitSocket(const std::string& address, int port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    if (::inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Serves a script on a UDP socket (the unit's address; other = a socket on another address)
// or on a serial line (the master side of a pseudo-terminal; other = -1). UDP answers go to the
// requester's address and port, as the unit simulator's do, or to replyPort when it is set.
class ScriptedPeer {
public:
    ScriptedPeer(int fd, int other, bool serial, int replyPort = 0)
        : fd_(fd), other_(other), serial_(serial), replyPort_(replyPort) {
        thread_ = std::thread([this] { loop(); });
    }
    ~ScriptedPeer() {
        stop_ = true;
        thread_.join();
    }
    void setScript(PeerScript script) {
        std::lock_guard<std::mutex> lock(mutex_);
        script_ = std::move(script);
        next_ = 0;
    }
    // Requests seen since the last setScript.
    size_t requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return next_;
    }

private:
    void loop() {
        std::vector<char> buf(4096);
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            sockaddr_in from{};
            socklen_t len = sizeof from;
            ssize_t n;
            if (serial_) {
                // A request arrives in pieces: take what comes within a few milliseconds.
                n = ::read(fd_, buf.data(), buf.size());
                while (n > 0 && size_t(n) < buf.size()) {
                    pollfd more{fd_, POLLIN, 0};
                    if (::poll(&more, 1, 2) <= 0) break;
                    const ssize_t k = ::read(fd_, buf.data() + n, buf.size() - size_t(n));
                    if (k <= 0) break;
                    n += k;
                }
            } else {
                n = ::recvfrom(fd_, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from),
                               &len);
            }
            if (n <= 0) continue;
            if (replyPort_ > 0) from.sin_port = htons(uint16_t(replyPort_));
            const std::string request(buf.data(), size_t(n));
            std::vector<PeerAnswer> group;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (next_ < script_.size()) group = script_[next_];
                ++next_;
            }
            for (const PeerAnswer& a : group) {
                const std::string bytes = buildAnswer(a, request);
                if (serial_) {
                    if (!bytes.empty() && ::write(fd_, bytes.data(), bytes.size()) < 0) break;
                } else {
                    const int s = a.kind == 1 && other_ >= 0 ? other_ : fd_;
                    ::sendto(s, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from),
                             sizeof from);
                }
            }
        }
    }

    int fd_, other_;
    bool serial_;
    int replyPort_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    PeerScript script_;
    size_t next_ = 0;
    std::thread thread_;
};
