// One UDP socket bound to a local port. A datagram always goes to the same port number as the
// local one, so every channel and every unit of a channel speak on one port.
#pragma once

#include <netinet/in.h>
#include <sys/select.h>

#include <cstdint>

class TUdp {
public:
    TUdp();
    virtual ~TUdp();
    TUdp(const TUdp&) = delete;
    TUdp& operator=(const TUdp&) = delete;

    // Creates an AF_INET datagram socket (broadcast allowed) bound to the given port on every
    // local address, or on bindAddress (a dotted IPv4 text) when given. The port is not shared:
    // while anyone else holds it on that address (or on every address) the bind fails. False
    // when the socket cannot be made or bound.
    bool OpenPort(int port, const char* bindAddress = nullptr);
    // Closes the socket when there is one and clears the whole socket state.
    void ClosePort();
    // Sends one datagram to the dotted IPv4 address and the local port number. False when not
    // open, when the address is not a valid dotted IPv4 text, or when sendto fails.
    bool SendTo(const char* address, const char* data, int length);
    // -1 when not open; with a wait other than 0 waits that many ms and gives 0 when nothing
    // arrived; else the result of one recv (bytes, or -1 on error).
    int Recv(char* buffer, int size, int waitMs);
    // As Recv, and stores the sender's IPv4 address (network byte order) through fromAddress
    // when that is not null (0 when nothing was received).
    int RecvFrom(char* buffer, int size, int waitMs, uint32_t* fromAddress);
    // One datagram by a single receive that waits up to waitMs (0: takes only one already
    // there). The socket's receive time-out is set only when the wait differs from the one set
    // before, so a steady wait costs that one system call. The bytes taken (the first size
    // bytes of a longer datagram), 0 when nothing came in time or a signal cut the wait short,
    // -1 when not open or on an error. fromAddress as RecvFrom.
    int ReceiveWithin(char* buffer, int size, int waitMs, uint32_t* fromAddress);
    // As SendTo, to an IPv4 address already resolved (network byte order).
    bool SendToAddress(uint32_t address, const char* data, int length);
    // False when not open; true when the socket is readable within ms milliseconds (0 polls).
    bool WaitData(int ms);
    bool IsOpen() const { return open_; }
    // The bound local port (0 when closed).
    int Port() const { return open_ ? port_ : 0; }

private:
    int socket_ = -1;
    sockaddr_in address_{};
    bool open_ = false;
    int port_ = 0;
    fd_set readSet_;
    timeval timeout_{};
    int receiveTimeoutMs_ = -1;  // the socket's receive time-out now (-1: none set)
};
