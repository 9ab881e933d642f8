/*
 * Carries frames as IPv4 datagrams over a pair of sockets held in a caller-owned SocketSet. Open
 * fills the set and Close empties it; in between, the bound flag steers both directions. With a
 * bound receive socket, sending and receiving share that one descriptor and a blocking receive
 * does the waiting. Otherwise frames leave from the send socket and poll watches both. The object
 * itself keeps the read time-out, the cached socket time-out and the table of resolved
 * destinations.
 */
#include "library/TUdp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace crelmo {

namespace {
// These index the array given to the constructor, so their order is fixed by its owner; the header
// repeats the value 6 as kReceiveErrorCounter, and the two must agree.
constexpr int kOpens = 0, kCloses = 1, kWaits = 2, kSends = 3, kSendErrors = 4, kReceives = 5,
              kReceiveErrors = 6;

// inet_pton takes only the full dotted form, so a host name or a short form such as "10.1" fails.
bool parseAddress(const char* text, in_addr& out) {
    return text != nullptr && inet_pton(AF_INET, text, &out) == 1;
}
}  // namespace

// The array is neither copied nor owned: it has to outlive this object, and a null pointer turns
// counting off.
TUdp::TUdp(int32_t* counters) : counters_(counters) {}

TUdp::~TUdp() = default;

bool TUdp::Open(SocketSet& set, int port, int readTimeoutMs, const char* bindAddress) {
    // Descriptors still in the set are overwritten, not closed, so a set in use must go through
    // Close first.
    set = SocketSet{};
    if (!started_) return false;
    set.sendSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (set.sendSocket < 0) {
        set.sendSocket = -1;
        return false;
    }
    int on = 1;
    // Unit 255 goes out as a directed broadcast.
    setsockopt(set.sendSocket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    set.receiveSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // A new socket has no receive time-out. A value kept from an earlier socket could match the
    // next wait, skip the setsockopt in ReceiveUntil and let recvfrom block without limit.
    receiveTimeoutMs_ = -1;
    if (set.receiveSocket >= 0) {
        // Frames leave from this socket while it is bound (see Send), broadcasts too.
        setsockopt(set.receiveSocket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        local.sin_port = htons(uint16_t(port));
        const bool address = bindAddress == nullptr || parseAddress(bindAddress, local.sin_addr);
        // The range is tested because the uint16_t cast wraps: 65537 would otherwise bind port 1.
        set.bound = address && port > 0 && port < 65536 &&
                    bind(set.receiveSocket, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
    } else {
        set.receiveSocket = -1;
    }
    // Reached after a failed bind too: the time-out is stored and the open counted, because the
    // set can still send and receive unbound.
    readTimeout_ = readTimeoutMs;
    Count(kOpens);
    return set.bound;
}

void TUdp::Close(SocketSet& set) {
    if (!started_) return;
    receiveTimeoutMs_ = -1;
    if (set.sendSocket >= 0) close(set.sendSocket);
    if (set.receiveSocket >= 0) close(set.receiveSocket);
    set = SocketSet{};
    Count(kCloses);
}

bool TUdp::Resolve(const char* text, uint32_t& address) {
    in_addr addr{};
    if (!parseAddress(text, addr)) return false;
    address = addr.s_addr;
    return true;
}

bool TUdp::Remembered(int spindle, uint32_t& address) const {
    if (spindle < 0 || spindle > 255 || !remembered_[spindle]) return false;
    address = destinations_[spindle];
    return true;
}

void TUdp::Remember(int spindle, uint32_t address) {
    if (spindle < 0 || spindle > 255) return;
    destinations_[spindle] = address;
    remembered_[spindle] = true;
}

bool TUdp::Send(SocketSet& set, const char* destination, int port, const char* bytes, int length) {
    if (!started_) return false;
    uint32_t to = 0;
    // An unreadable destination never reaches SendTo, so the failure branch below counts the send
    // and its error itself, as SendTo does for a bad port.
    if (Resolve(destination, to)) return SendTo(set, to, port, bytes, length);
    Count(kSends);
    Count(kSendErrors);
    return false;
}

bool TUdp::SendTo(SocketSet& set, uint32_t destination, int port, const char* bytes, int length) {
    if (!started_) return false;
    bool ok = false;
    const int fd = set.bound && set.receiveSocket >= 0 ? set.receiveSocket : set.sendSocket;
    if (fd >= 0 && port > 0 && port < 65536 && bytes != nullptr && length >= 0) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = destination;
        to.sin_port = htons(uint16_t(port));
        // A datagram is sent whole or not at all, so any non-negative result is success, including
        // 0 for an empty one.
        ok = sendto(fd, bytes, size_t(length), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) >= 0;
    }
    Count(kSends);
    if (!ok) Count(kSendErrors);
    return ok;
}

int TUdp::WaitFor(SocketSet& set, int timeoutMs, int* readyFd) {
    Count(kWaits);
    return WaitForUncounted(set, timeoutMs, readyFd);
}

int TUdp::WaitForUncounted(SocketSet& set, int timeoutMs, int* readyFd) {
    pollfd fds[2];
    int n = 0;
    if (set.receiveSocket >= 0) fds[n++] = pollfd{set.receiveSocket, POLLIN, 0};
    if (set.sendSocket >= 0) fds[n++] = pollfd{set.sendSocket, POLLIN, 0};
    if (n == 0) {
        // With no socket to watch, the time-out is still slept through, so a caller's loop keeps
        // its pace.
        if (timeoutMs > 0) poll(nullptr, 0, timeoutMs);
        return 0;
    }
    int r;
    do {
        // poll would wait forever on a negative time-out; here it means no wait.
        r = poll(fds, nfds_t(n), timeoutMs < 0 ? 0 : timeoutMs);
    } while (r < 0 && errno == EINTR);
    if (r <= 0) return 0;
    int ready = 0;
    for (int i = 0; i < n; ++i) {
        if (fds[i].revents & (POLLIN | POLLERR)) {
            // The first ready descriptor wins, and the receive socket is listed first, so it is
            // preferred when both have input.
            if (ready == 0 && readyFd != nullptr) *readyFd = fds[i].fd;
            ++ready;
        }
    }
    return ready;
}

int TUdp::Wait(SocketSet& set) {
    return WaitFor(set, readTimeout_, nullptr);
}

int TUdp::Poll(SocketSet& set) {
    return WaitFor(set, 0, nullptr);
}

int TUdp::Receive(SocketSet& set, int /*port*/, char* buffer, int size, const char* from) {
    if (!started_ || buffer == nullptr || size <= 0) return 0;
    uint32_t expected = 0;
    if (from != nullptr && !Resolve(from, expected)) expected = 0;
    const int n = ReceiveUntil(set, buffer, size, expected,
                               std::chrono::steady_clock::now() +
                                   std::chrono::milliseconds(readTimeout_ < 0 ? 0 : readTimeout_));
    // The length is the datagram's real one: with size 100, a 120-byte datagram gives 120 here and
    // so becomes -1.
    if (n > size) {
        // An oversize datagram leaves its first `size` bytes in the buffer, as the socket
        // layer gives them, so that a caller can still tell what began to arrive.
        Count(kReceiveErrors);
        return -1;
    }
    return n;
}

int TUdp::ReceiveUntil(SocketSet& set, char* buffer, int size, uint32_t from,
                       std::chrono::steady_clock::time_point deadline) {
    if (!started_ || buffer == nullptr || size <= 0) return 0;
    using Clock = std::chrono::steady_clock;
    const bool single = set.bound && set.receiveSocket >= 0;
    for (bool first = true;; first = false) {
        // The time left, rounded up to whole ms: the first wait is the whole read time-out,
        // the same on every call, so the socket's time-out need not be set again.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        // With a 100 ms time-out the first pass has slightly less left and rounds up to 100; after
        // a stray datagram with 69.6 ms left it waits 70.
        const int waitMs = left.count() > 0 ? int(left.count()) : 0;
        // Once the time-out has passed, stray datagrams no longer keep the wait going.
        if (!first && waitMs == 0) return 0;
        Count(kWaits);
        int fd = set.receiveSocket;
        int flags = MSG_TRUNC;
        if (single) {
            // A zero SO_RCVTIMEO means no time-out at all, so a wait of 0 has to use MSG_DONTWAIT
            // instead.
            if (waitMs == 0) {
                flags |= MSG_DONTWAIT;
            } else if (waitMs != receiveTimeoutMs_) {
                timeval tv{};
                // 1500 ms becomes 1 s and 500000 microseconds; tv_usec has to stay below one
                // million.
                tv.tv_sec = waitMs / 1000;
                tv.tv_usec = (waitMs % 1000) * 1000;
                if (setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) return 0;
                receiveTimeoutMs_ = waitMs;
            }
        } else {
            // Not bound: a reply may come to either socket.
            fd = -1;
            if (WaitForUncounted(set, waitMs, &fd) <= 0 || fd < 0) return 0;
            flags |= MSG_DONTWAIT;
        }
        sockaddr_in peer{};
        socklen_t peerLen = sizeof peer;
        // MSG_TRUNC gives the datagram's real length, so an oversize one is told apart.
        const ssize_t n =
            recvfrom(fd, buffer, size_t(size), flags, reinterpret_cast<sockaddr*>(&peer), &peerLen);
        // A time-out or a signal is no receive error and stays out of the receive counters; only
        // the deadline decides whether to go round again.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (Clock::now() >= deadline) return 0;
            continue;  // a signal cut the wait short: the rest of it
        }
        Count(kReceives);
        if (n < 0) {
            Count(kReceiveErrors);
            return -1;
        }
        // Not from the unit asked: dropped, and the wait goes on.
        if (from != 0 && peer.sin_addr.s_addr != from) continue;
        return int(n);
    }
}

int TUdp::Discard(SocketSet& set, int /*port*/, char* buffer, int size) {
    if (!started_ || buffer == nullptr || size <= 0) return 0;
    // At most one datagram is taken per call, from the receive socket first; an empty queue there
    // moves on to the send socket.
    for (int fd : {set.receiveSocket, set.sendSocket}) {
        if (fd < 0) continue;
        ssize_t n = recv(fd, buffer, size_t(size), MSG_DONTWAIT);
        if (n >= 0) return int(n);
    }
    return 0;
}

}  // namespace crelmo
