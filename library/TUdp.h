// The library's UDP transport. Frames leave from the send socket (its local port chosen by the
// system) and replies are taken from the receive socket, bound to the LAN port on every local
// address; a reply that comes back to the send socket's own port is taken as well. Each event is
// counted in the seven counters handed over at construction:
//   0 opens, 1 closes, 2 readiness waits, 3 sends, 4 send errors, 5 receives, 6 receive errors.
#pragma once

#include <crelmo/Crelmo.h>

#include <chrono>
#include <cstdint>

#include "library/TWinSocket.h"

namespace crelmo {

class TUdp : public TWinSocket {
public:
    explicit TUdp(int32_t* counters);
    ~TUdp() override;

    // Creates both sockets and binds the receive socket to port on every local address, or on
    // bindAddress when given (127.0.0.1 for units on loopback, which hold the same port on
    // their own addresses). The port is not shared: while another program holds it the bind
    // fails. False when a socket cannot be created or the bind fails; the sockets that exist
    // stay until Close.
    bool Open(SocketSet& set, int port, int readTimeoutMs, const char* bindAddress = nullptr);
    void Close(SocketSet& set);
    // One datagram to the dotted IPv4 destination and port; false on a bad address or error.
    // While the receive socket is bound, frames leave from it (from the LAN port), so that the
    // answers come back to the one socket a receive waits on; else from the send socket.
    bool Send(SocketSet& set, const char* destination, int port, const char* bytes, int length);
    // The same to an address already resolved (network byte order).
    bool SendTo(SocketSet& set, uint32_t destination, int port, const char* bytes, int length);
    // The IPv4 address (network byte order) of a dotted text; false when it is none.
    static bool Resolve(const char* text, uint32_t& address);
    // The resolved destination of a spindle (0..255) as kept by Remember; false when none is.
    bool Remembered(int spindle, uint32_t& address) const;
    void Remember(int spindle, uint32_t address);
    // Waits up to the read time-out for input; the number of ready sockets.
    int Wait(SocketSet& set);
    // The same without waiting.
    int Poll(SocketSet& set);
    // One datagram into buffer after a wait: the bytes taken, 0 when nothing came in time, -1
    // on an error (a datagram longer than size is one; its first size bytes stay in buffer,
    // nothing beyond). When from is given, datagrams from
    // any other IPv4 address are dropped and the wait goes on for the rest of the time-out.
    int Receive(SocketSet& set, int port, char* buffer, int size, const char* from = nullptr);
    // One datagram taken within the time left until deadline (one already there when none is
    // left): datagrams from any other IPv4 address than from (network byte order; 0 takes any)
    // are dropped and the wait goes on. Returns the datagram's whole length (above size when it
    // was longer than the buffer, whose size bytes then hold its beginning), 0 when nothing came
    // in time, -1 on a receive error (counted). Counts each wait and each datagram taken. While
    // the receive socket is bound the wait is a single receive with the socket's time-out.
    int ReceiveUntil(SocketSet& set, char* buffer, int size, uint32_t from,
                     std::chrono::steady_clock::time_point deadline);
    void CountReceiveError() { Count(kReceiveErrorCounter); }
    // One datagram taken at once, without waiting or counting (after Poll found one).
    int Discard(SocketSet& set, int port, char* buffer, int size);

    int ReadTimeout() const { return readTimeout_; }

private:
    int WaitFor(SocketSet& set, int timeoutMs, int* readyFd);
    int WaitForUncounted(SocketSet& set, int timeoutMs, int* readyFd);
    void Count(int index) {
        if (counters_ != nullptr) ++counters_[index];
    }

    static constexpr int kReceiveErrorCounter = 6;

    int32_t* counters_;
    int readTimeout_ = 100;
    int receiveTimeoutMs_ = -1;  // the receive socket's time-out now (-1: none set)
    bool remembered_[256] = {};
    uint32_t destinations_[256] = {};
};

}  // namespace crelmo
