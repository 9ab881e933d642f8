// The library's UDP transport. Frames leave from the send socket (its local port chosen by the
// system) and replies are taken from the receive socket, bound to the LAN port on every local
// address; a reply that comes back to the send socket's own port is taken as well. Each event is
// counted in the seven counters handed over at construction:
//   0 opens, 1 closes, 2 readiness waits, 3 sends, 4 send errors, 5 receives, 6 receive errors.
#pragma once

#include <crelmo/Crelmo.h>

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
    bool Send(SocketSet& set, const char* destination, int port, const char* bytes, int length);
    // Waits up to the read time-out for input; the number of ready sockets.
    int Wait(SocketSet& set);
    // The same without waiting.
    int Poll(SocketSet& set);
    // One datagram into buffer after a wait: the bytes taken, 0 when nothing came in time, -1
    // on an error (a datagram longer than size is one; its first size bytes stay in buffer,
    // nothing beyond). When from is given, datagrams from
    // any other IPv4 address are dropped and the wait goes on for the rest of the time-out.
    int Receive(SocketSet& set, int port, char* buffer, int size, const char* from = nullptr);
    // One datagram taken at once, without waiting or counting (after Poll found one).
    int Discard(SocketSet& set, int port, char* buffer, int size);

    int ReadTimeout() const { return readTimeout_; }

private:
    int WaitFor(SocketSet& set, int timeoutMs, int* readyFd);
    void Count(int index) {
        if (counters_ != nullptr) ++counters_[index];
    }

    int32_t* counters_;
    int readTimeout_ = 100;
};

}  // namespace crelmo
