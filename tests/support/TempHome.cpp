#include "support/TempHome.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/Home.h"

TempHome::TempHome() {
    static std::atomic<int> counter{0};
    char name[96];
    std::snprintf(name, sizeof name, "ostelin-test-%d-%d", int(getpid()), counter++);
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    home::set(path_);
}

TempHome::~TempHome() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string uniqueLoopbackBase() {
    int pid = int(getpid());
    char b[48];
    // 127.(100..227).(0..199).* : the third octet plus a group index stays below 255.
    std::snprintf(b, sizeof b, "127.%d.%d.*", 100 + (pid / 200) % 128, pid % 200);
    return b;
}

bool udpPortFree(int port) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

int boundUdpSocket(const std::string& address, int port, bool* bound) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    *bound = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    return fd;
}

int uniquePortBase() {
    // Chosen once per test program: four consecutive ports in 10000..29999 (below the kernel's
    // ephemeral range) that nobody holds, starting from a base derived from the process id.
    // The program's sockets take these ports on 127.0.0.1 without sharing them, so two test
    // programs must never land on the same ports.
    static const int base = [] {
        const int first = 10000 + (int(getpid()) % 5000) * 4;
        for (int i = 0; i < 5000; ++i) {
            const int b = 10000 + (first - 10000 + 4 * i) % 20000;
            if (udpPortFree(b) && udpPortFree(b + 1) && udpPortFree(b + 2) && udpPortFree(b + 3))
                return b;
        }
        return first;
    }();
    return base;
}

int spareUdpPort() {
    const int first = int(getpid()) % 2768;
    for (int i = 0; i < 2768; ++i) {
        const int port = 30000 + (first + i) % 2768;
        if (udpPortFree(port)) return port;
    }
    return 0;
}
