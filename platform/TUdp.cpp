/*
 * Sends and receives IPv4 datagrams on one socket, with two ways of waiting for input. address_
 * holds the local address after OpenPort and then serves as the destination: a send replaces its
 * IP and keeps the port. ReceiveWithin waits through the socket's own receive time-out, while Recv
 * and RecvFrom wait in select through WaitData. ClosePort resets all of this state, and OpenPort
 * calls it first.
 */
#include "platform/TUdp.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

TUdp::TUdp() {
    FD_ZERO(&readSet_);
}

TUdp::~TUdp() {
    ClosePort();
}

bool TUdp::OpenPort(int port, const char* bindAddress) {
    // Comes before the port check, so a refused port also leaves the object closed.
    ClosePort();
    if (port < 0 || port > 65535) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bindAddress && ::inet_pton(AF_INET, bindAddress, &a.sin_addr) != 1) return false;
    int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    // No address reuse: a second program on the same port would take every reply.
    int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(s);
        return false;
    }
    // The members are set only once bind has succeeded; every earlier return leaves the closed
    // state from ClosePort.
    socket_ = s;
    address_ = a;
    port_ = port;
    open_ = true;
    receiveTimeoutMs_ = -1;
    return true;
}

void TUdp::ClosePort() {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
    address_ = sockaddr_in{};
    open_ = false;
    port_ = 0;
    FD_ZERO(&readSet_);
    timeout_ = timeval{};
    receiveTimeoutMs_ = -1;
}

bool TUdp::SendTo(const char* address, const char* data, int length) {
    if (!open_ || address == nullptr || length < 0 || (data == nullptr && length > 0)) return false;
    in_addr ip{};
    // A malformed text must not become 255.255.255.255 (what inet_addr would give).
    if (::inet_pton(AF_INET, address, &ip) != 1) return false;
    return SendToAddress(ip.s_addr, data, length);
}

bool TUdp::SendToAddress(uint32_t address, const char* data, int length) {
    if (!open_ || length < 0 || (data == nullptr && length > 0)) return false;
    address_.sin_addr.s_addr = address;
    ssize_t n;
    do {
        n = ::sendto(socket_, data, size_t(length), 0, reinterpret_cast<sockaddr*>(&address_),
                     sizeof address_);
    } while (n < 0 && errno == EINTR);
    return n >= 0;
}

int TUdp::ReceiveWithin(char* buffer, int size, int waitMs, uint32_t* fromAddress) {
    if (fromAddress) *fromAddress = 0;
    if (!open_ || buffer == nullptr || size < 0) return -1;
    int flags = 0;
    if (waitMs <= 0) {
        // A zero SO_RCVTIMEO would mean waiting without limit, so a poll uses the flag and leaves
        // the stored time-out alone.
        flags = MSG_DONTWAIT;
    } else if (waitMs != receiveTimeoutMs_) {
        timeval tv{};
        // 1500 ms becomes 1 s and 500000 us.
        tv.tv_sec = waitMs / 1000;
        tv.tv_usec = (waitMs % 1000) * 1000;
        if (::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) return -1;
        receiveTimeoutMs_ = waitMs;
    }
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n =
        ::recvfrom(socket_, buffer, size_t(size), flags, reinterpret_cast<sockaddr*>(&from), &len);
    // A time-out set by SO_RCVTIMEO shows up as EAGAIN or EWOULDBLOCK. An empty datagram also
    // returns 0, but through the last line, with its sender stored.
    if (n < 0) return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
    if (fromAddress) *fromAddress = from.sin_addr.s_addr;
    return int(n);
}

bool TUdp::WaitData(int ms) {
    if (!open_) return false;
    if (ms < 0) ms = 0;
    // select overwrites the set, and on Linux the time-out as well, so both are filled again for
    // each call.
    FD_ZERO(&readSet_);
    FD_SET(socket_, &readSet_);
    timeout_.tv_sec = ms / 1000;
    timeout_.tv_usec = (ms % 1000) * 1000;
    int r = ::select(socket_ + 1, &readSet_, nullptr, nullptr, &timeout_);
    return r > 0 && FD_ISSET(socket_, &readSet_);
}

int TUdp::Recv(char* buffer, int size, int waitMs) {
    return RecvFrom(buffer, size, waitMs, nullptr);
}

int TUdp::RecvFrom(char* buffer, int size, int waitMs, uint32_t* fromAddress) {
    if (fromAddress) *fromAddress = 0;
    if (!open_) return -1;
    // A wait of 0 skips select and goes straight to a recvfrom without MSG_DONTWAIT, which can
    // block; it is not a poll. A negative wait is the poll here, as WaitData raises it to 0. A
    // failed select also ends as 0.
    if (waitMs != 0 && !WaitData(waitMs)) return 0;
    if (buffer == nullptr || size < 0) return -1;
    sockaddr_in from{};
    socklen_t len = sizeof from;
    ssize_t n;
    do {
        n = ::recvfrom(socket_, buffer, size_t(size), 0, reinterpret_cast<sockaddr*>(&from), &len);
    } while (n < 0 && errno == EINTR);
    if (n >= 0 && fromAddress) *fromAddress = from.sin_addr.s_addr;
    return int(n);
}
