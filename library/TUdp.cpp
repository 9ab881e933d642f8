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
constexpr int kOpens = 0, kCloses = 1, kWaits = 2, kSends = 3, kSendErrors = 4, kReceives = 5,
              kReceiveErrors = 6;

bool parseAddress(const char* text, in_addr& out) {
    return text != nullptr && inet_pton(AF_INET, text, &out) == 1;
}
}  // namespace

TUdp::TUdp(int32_t* counters) : counters_(counters) {}

TUdp::~TUdp() = default;

bool TUdp::Open(SocketSet& set, int port, int readTimeoutMs, const char* bindAddress) {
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
    if (set.receiveSocket >= 0) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        local.sin_port = htons(uint16_t(port));
        const bool address = bindAddress == nullptr || parseAddress(bindAddress, local.sin_addr);
        set.bound = address && port > 0 && port < 65536 &&
                    bind(set.receiveSocket, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
    } else {
        set.receiveSocket = -1;
    }
    readTimeout_ = readTimeoutMs;
    Count(kOpens);
    return set.bound;
}

void TUdp::Close(SocketSet& set) {
    if (!started_) return;
    if (set.sendSocket >= 0) close(set.sendSocket);
    if (set.receiveSocket >= 0) close(set.receiveSocket);
    set = SocketSet{};
    Count(kCloses);
}

bool TUdp::Send(SocketSet& set, const char* destination, int port, const char* bytes, int length) {
    if (!started_) return false;
    bool ok = false;
    in_addr addr{};
    if (set.sendSocket >= 0 && parseAddress(destination, addr) && port > 0 && port < 65536 &&
        bytes != nullptr && length >= 0) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr = addr;
        to.sin_port = htons(uint16_t(port));
        ok = sendto(set.sendSocket, bytes, size_t(length), 0, reinterpret_cast<sockaddr*>(&to),
                    sizeof to) >= 0;
    }
    Count(kSends);
    if (!ok) Count(kSendErrors);
    return ok;
}

int TUdp::WaitFor(SocketSet& set, int timeoutMs, int* readyFd) {
    Count(kWaits);
    pollfd fds[2];
    int n = 0;
    if (set.receiveSocket >= 0) fds[n++] = pollfd{set.receiveSocket, POLLIN, 0};
    if (set.sendSocket >= 0) fds[n++] = pollfd{set.sendSocket, POLLIN, 0};
    if (n == 0) {
        if (timeoutMs > 0) poll(nullptr, 0, timeoutMs);
        return 0;
    }
    int r;
    do {
        r = poll(fds, nfds_t(n), timeoutMs < 0 ? 0 : timeoutMs);
    } while (r < 0 && errno == EINTR);
    if (r <= 0) return 0;
    int ready = 0;
    for (int i = 0; i < n; ++i) {
        if (fds[i].revents & (POLLIN | POLLERR)) {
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
    in_addr expected{};
    bool check = from != nullptr && parseAddress(from, expected);
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(readTimeout_ < 0 ? 0 : readTimeout_);
    for (bool first = true;; first = false) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Once the time-out has passed, stray datagrams no longer keep the wait going.
        if (!first && left.count() <= 0) return 0;
        int fd = -1;
        if (WaitFor(set, left.count() < 0 ? 0 : int(left.count()), &fd) <= 0 || fd < 0) return 0;
        sockaddr_in peer{};
        socklen_t peerLen = sizeof peer;
        // MSG_TRUNC gives the datagram's real length, so an oversize one is told apart.
        ssize_t n = recvfrom(fd, buffer, size_t(size), MSG_DONTWAIT | MSG_TRUNC,
                             reinterpret_cast<sockaddr*>(&peer), &peerLen);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        Count(kReceives);
        if (n >= 0 && check && peer.sin_addr.s_addr != expected.s_addr) {
            // Not from the unit asked: drop it and keep waiting.
            std::memset(buffer, 0, size_t(size));
            continue;
        }
        if (n < 0 || n > size) {
            // An oversize datagram leaves its first `size` bytes in the buffer, as the socket
            // layer gives them, so that a caller can still tell what began to arrive.
            Count(kReceiveErrors);
            return -1;
        }
        return int(n);
    }
}

int TUdp::Discard(SocketSet& set, int /*port*/, char* buffer, int size) {
    if (!started_ || buffer == nullptr || size <= 0) return 0;
    for (int fd : {set.receiveSocket, set.sendSocket}) {
        if (fd < 0) continue;
        ssize_t n = recv(fd, buffer, size_t(size), MSG_DONTWAIT);
        if (n >= 0) return int(n);
    }
    return 0;
}

}  // namespace crelmo
