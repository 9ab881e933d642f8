// Helpers shared by the library's tests: settings files, log files, counters and unit answers.
#pragma once

#include <crelmo/Crelmo.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Endian.h"
#include "sim/UnitSimulator.h"
#include "support/FileBytes.h"
#include "support/TempHome.h"

namespace libtest {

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
    std::string all = ReadBytes(logFile(dir));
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

// The answer of a unit to the request frame `in` (at least 19 bytes): ACK with the request's
// sequence byte for a write; for a read, the reply frame with the words (word number + i).
inline std::vector<uint8_t> answerTo(const uint8_t* in) {
    std::vector<uint8_t> out;
    if (in[9] == 'W') {
        out = {0x06, in[6]};
    } else {
        const uint32_t word = endian::getU32BE(in + 11);
        const int count = endian::getU16BE(in + 15);
        out.assign(size_t(2 * count + 11), 0);
        out[0] = out[1] = out[2] = 0x16;
        out[3] = 0x02;
        out[4] = in[4];
        out[5] = in[5];
        out[6] = in[6];
        endian::putU16BE(&out[7], uint16_t(2 * count));
        for (int i = 0; i < count; ++i)
            endian::putU16BE(&out[9 + 2 * size_t(i)], uint16_t(word + uint32_t(i)));
        out[9 + 2 * size_t(count)] = 0x03;
        out[10 + 2 * size_t(count)] = UnitSimulator::checksum(out.data(), 9 + 2 * count);
    }
    return out;
}

// "127.a.b" of the test's unique loopback base ("127.a.b.*").
inline std::string loopbackNet() {
    std::string base = uniqueLoopbackBase();
    return base.substr(0, base.size() - 2);
}

}  // namespace libtest
