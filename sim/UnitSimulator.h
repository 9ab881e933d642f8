// A set of simulated controller units answering the framed word protocol over loopback UDP.
//
//   UnitSimulator sim("127.12.34", {5000, 5001, 5002, 5003});
//   sim.addUnit(1, 0);          // unit 1 at 127.12.34.1, port 5000
//   sim.addUnit(2, 1);          // unit 2 at 127.12.34.2, port 5001
//   sim.start();
//   sim.unit(1)->write('R', 10, 10301);
//
// Each unit has its own UDP socket bound to its address and its channel's port (the program
// takes the same port numbers on 127.0.0.1, so no unit may be 127.0.0.1; ports are never
// shared on one address);
// channel 0's port and every used port also get a socket on 127.a.255.255 that takes unit-255
// broadcasts: a broadcast write is applied to every unit of this simulator (whatever its
// channel, whatever the third-octet byte of the frame) and never answered; a broadcast read is
// ignored (counted in strayDatagrams()).
//
// A request is answered from the unit's own address to the sender's address and port:
//   'R'  data reply  16 16 16 02 unit octet3 seq L(2) words(2n) 03 sum
//   'W'  after the words are stored: 06 seq
// A datagram that fails the frame check (header, length, ETX, checksum, command, word count
// over 502, unit byte not this unit, octet3 not the unit's third octet) is not answered.
//
// Only 127.0.0.0/8 bases are accepted. Each socket has its own receive thread blocking in
// recvfrom (so a request wakes it as fast as it wakes a unit that does nothing else); a timer
// thread runs the tick hooks about every 5 ms and sends delayed answers. Frames, broadcasts and
// ticks are served one at a time (hooks never overlap), and a broadcast that arrived before a
// unit's request is applied before the request is served. Units may be added before or after
// start(); they are never removed before the simulator is destroyed, so SimUnit pointers stay
// valid.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sim/SimFaults.h"
#include "sim/SimUnit.h"

class UnitSimulator {
public:
    // base: the units' first three octets as text, "127.a.b" (b already includes the group
    // index); "127.a.b.*" (the form uniqueLoopbackBase() gives) is taken as well. An invalid or
    // non-loopback base makes every addUnit fail (see valid()).
    UnitSimulator(const std::string& base, std::array<int, 4> ports);
    ~UnitSimulator();
    UnitSimulator(const UnitSimulator&) = delete;
    UnitSimulator& operator=(const UnitSimulator&) = delete;

    bool valid() const { return valid_; }
    const std::string& base() const { return base_; }
    int port(int channel) const { return ports_[size_t(channel & 3)]; }

    // Adds unit 1..254 on channel 0..3 and binds its socket; false when the number is taken,
    // out of range, or a bind fails.
    bool addUnit(int unit, int channel);
    void start();
    void stop();
    bool running() const { return running_; }

    SimUnit* unit(int n);  // nullptr when there is no such unit
    std::vector<int> unitNumbers() const;

    // Faults for one unit, or for every unit present now.
    bool setFaults(int unit, const SimFaults& f);
    void setFaultsAll(const SimFaults& f);
    void clearFaultsAll() { setFaultsAll(SimFaults{}); }

    // Counters summed over all units; datagrams the server could not attribute to any unit.
    SimCounters totalCounters() const;
    uint64_t strayDatagrams() const { return stray_; }

    // Frame helpers (also used by tests to build requests the way the program does).
    static uint8_t checksum(const uint8_t* frame, size_t etxOffset);
    static std::vector<uint8_t> buildRequest(char command, int unit, int octet3, uint8_t seq,
                                             char area, uint32_t word, int count,
                                             const uint16_t* data = nullptr);

private:
    struct Endpoint {
        int fd = -1;
        int port = 0;
        SimUnit* unit = nullptr;  // nullptr: the broadcast socket of this port
    };
    struct Pending {
        std::chrono::steady_clock::time_point due;
        int fd = -1;              // send from this socket, or
        std::string fromAddress;  // from a fresh socket on this address (port `fromPort`)
        int fromPort = 0;
        std::vector<uint8_t> bytes;
        uint32_t toAddr = 0;  // network order
        uint16_t toPort = 0;  // network order
    };

    static int bindSocket(const std::string& address, int port);
    void startReceiverLocked(const Endpoint& ep);  // mutex_ held
    void receive(Endpoint ep);                     // one socket's receive thread
    void timers();                                 // tick hooks and delayed answers
    void serveBroadcastsLocked();                  // serveMutex_ held
    // Serves one datagram to ep's unit (serveMutex_ held). An answer to send at once from
    // ep.fd is built in `out` (at least 2048 bytes; grown for junk bytes) and its size
    // returned; 0 when there is none now: none at all, one queued for later, or one that
    // leaves from another address (in `other`).
    size_t handleDatagram(const Endpoint& ep, const uint8_t* data, size_t len, uint32_t fromAddr,
                          uint16_t fromPort, std::vector<uint8_t>& out,
                          std::optional<Pending>& other);
    void handleBroadcast(const uint8_t* data, size_t len);
    static void sendBytes(int fd, const uint8_t* bytes, size_t size, uint32_t toAddr,
                          uint16_t toPort);
    void sendNow(const Pending& p);
    void wakeReceiver(int fd) const;

    std::string base_;
    int octet3_ = 0;
    bool valid_ = false;
    std::array<int, 4> ports_;

    // Lock order: serveMutex_, then mutex_, then timerMutex_ (only ever taken last).
    mutable std::mutex mutex_;  // units_, endpoints_, pending_, receivers_, serving_
    std::map<int, std::unique_ptr<SimUnit>> units_;
    std::vector<Endpoint> endpoints_;
    std::vector<Pending> pending_;
    std::vector<std::thread> receivers_;
    bool serving_ = false;

    std::mutex serveMutex_;              // one frame, broadcast or tick at a time
    std::vector<uint8_t> broadcastBuf_;  // serveMutex_
    // The broadcast sockets' descriptors, read by every frame without mutex_ (addUnit stores
    // the descriptor before it raises the count).
    static constexpr size_t kMaxBroadcastSockets = 8;
    std::array<std::atomic<int>, kMaxBroadcastSockets> broadcastFds_{};
    std::atomic<int> broadcastCount_{0};

    // stop() wakes each blocked receive thread by a datagram from this socket (ignored by its
    // sender address); a receive time-out ends the wait as well should one be lost.
    int wakeFd_ = -1;
    uint32_t wakeAddr_ = 0;  // network order
    uint16_t wakePort_ = 0;  // network order

    std::mutex timerMutex_;
    std::condition_variable timerCv_;
    std::thread timerThread_;

    std::mutex runMutex_;  // start() and stop() one at a time
    std::atomic<bool> running_{false};
    std::atomic<bool> stopFlag_{false};
    std::atomic<uint64_t> stray_{0};
};
