// Helpers shared by the library's tests: settings files, log files and counters.
#pragma once

#include <arpa/inet.h>
#include <crelmo/Crelmo.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempHome.h"

namespace libtest {

inline std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes section "Communication" with the given "Key=Value" lines.
inline void writeIni(const std::filesystem::path& p, const std::vector<std::string>& lines) {
    std::ofstream out(p, std::ios::binary);
    out << "[Communication]\r\n";
    for (const auto& l : lines) out << l << "\r\n";
}

// Sends the log of objects constructed from now on into the given folder.
inline void logInto(const std::filesystem::path& dir) {
    setenv("CRELMO_LOG_DIR", dir.string().c_str(), 1);
}

inline std::filesystem::path logFile(const std::filesystem::path& dir) {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return dir / ("CommLog_" + std::to_string(t.tm_year + 1900) + ".txt");
}

// The event texts of the log lines, checking each line's form on the way.
inline std::vector<std::string> logEvents(const std::filesystem::path& dir, bool* wellFormed) {
    std::vector<std::string> events;
    std::string all = readAll(logFile(dir));
    *wellFormed = true;
    size_t pos = 0;
    while (pos < all.size()) {
        size_t end = all.find("\r\n", pos);
        if (end == std::string::npos) {
            *wellFormed = false;
            break;
        }
        std::string line = all.substr(pos, end - pos);
        pos = end + 2;
        // "mm/dd hh:nn:ss<TAB>text"
        bool ok = line.size() > 15 && line[2] == '/' && line[5] == ' ' && line[8] == ':' &&
                  line[11] == ':' && line[14] == '\t';
        for (int i : {0, 1, 3, 4, 6, 7, 9, 10, 12, 13})
            ok = ok && line.size() > size_t(i) && std::isdigit(uint8_t(line[size_t(i)]));
        if (!ok) *wellFormed = false;
        events.push_back(line.size() > 15 ? line.substr(15) : line);
    }
    return events;
}

inline COMERR counters(Crelmo& c) {
    COMERR e{};
    c.GetErrorInfo(e);
    return e;
}

// True when no socket of any program holds the UDP port on any address: a wildcard bind that
// does not share its port succeeds only then.
inline bool udpPortFree(int port) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    bool ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

// Four consecutive ports that nobody holds right now, starting from the process's own port
// base. The base alone is derived from the process id, so two test programs whose ids fall on
// the same base (or a program started from another build folder) would share the LAN port;
// sockets that share a port with SO_REUSEADDR then take each other's replies sent to it.
inline int freePortBase() {
    const int first = uniquePortBase();
    for (int i = 0; i < 5000; ++i) {
        const int base = 10000 + (first - 10000 + 4 * i) % 20000;
        if (udpPortFree(base) && udpPortFree(base + 1) && udpPortFree(base + 2) &&
            udpPortFree(base + 3))
            return base;
    }
    return first;
}

// "127.a.b" of the test's unique loopback base ("127.a.b.*").
inline std::string loopbackNet() {
    std::string base = uniqueLoopbackBase();
    return base.substr(0, base.size() - 2);
}

}  // namespace libtest
