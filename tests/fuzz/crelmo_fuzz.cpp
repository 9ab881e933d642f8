// Crelmo's received frames over UDP (target crelmo_udp) or over a serial line (crelmo_serial, a
// pseudo-terminal standing in for the port): data replies to reads of one or more frames and
// answers to writes, scripted per request by the input (see FuzzPeer.h).
//   input: op byte (bit 1 write), word count word, then the peer script
#include <crelmo/Crelmo.h>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "FuzzPeer.h"
#include "support/TempHome.h"

namespace {

struct Transport {
    Crelmo link;
    ScriptedPeer* peer = nullptr;
};

struct Rig {
    TempHome home;
    Transport link;
    Rig() {
        setenv("CRELMO_LOG_DIR", (home.path().string() + "/").c_str(), 1);
        if (CRELMO_FUZZ_SERIAL)
            openSerial();
        else
            openUdp();
    }
    void openUdp() {
        int ip2 = 0, ip3 = 0;
        std::sscanf(uniqueLoopbackBase().c_str(), "127.%d.%d", &ip2, &ip3);
        const int port = uniquePortBase();
        const std::string base = "127." + std::to_string(ip2) + "." + std::to_string(ip3) + ".";
        const int unitFd = unitSocket(base + "1", port);
        const int otherFd = unitSocket(base + "2", port);
        const bool ok1 = unitFd >= 0, ok2 = otherFd >= 0;
        const std::string lanIni = home.file("Lan.ini").string();
        writeFile(lanIni, "[Communication]\r\nMode=1\r\nLAN_IPAddress=" + base +
                              "*\r\nLAN_PortNumber=" + std::to_string(port) +
                              "\r\nLAN_ReadTimeout=3\r\nRetryCount=1\r\nErrorSleepInterval=0\r\n"
                              "PacketSleepInterval=0\r\n");
        if (!ok1 || !ok2 || !link.link.Open(port, 0, lanIni.c_str())) {
            std::fprintf(stderr, "crelmo fuzz: cannot open the loopback link\n");
            std::abort();
        }
        link.peer = new ScriptedPeer(unitFd, otherFd, false);
    }
    void openSerial() {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) std::abort();
        termios t{};
        tcgetattr(master, &t);
        cfmakeraw(&t);
        tcsetattr(master, TCSANOW, &t);
        const std::string serialIni = home.file("Serial.ini").string();
        writeFile(serialIni, std::string("[Communication]\r\nMode=0\r\nPortNumber=1\r\n"
                                         "Serial_Device=") +
                                 ptsname(master) +
                                 // No time per byte: a read waits its fixed 10 ms at most.
                                 "\r\nReadTimeout=0\r\nRetryCount=1\r\nErrorSleepInterval=0\r\n"
                                 "PacketSleepInterval=0\r\n");
        if (!link.link.Open(5000, 0, serialIni.c_str())) {
            std::fprintf(stderr, "crelmo fuzz: cannot open the pseudo-terminal\n");
            std::abort();
        }
        link.peer = new ScriptedPeer(master, -1, true);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Rig* rig = new Rig;
    FuzzInput in(data, size);
    const uint8_t op = in.byte();
    const int count = 1 + in.word() % 1000;  // up to three frames
    Transport& t = rig->link;
    t.peer->setScript(readPeerScript(in));
    std::vector<short> words(size_t(count), 0x0102);
    const bool ok = (op & 2) ? t.link.ZEVWrite(1, 1, words.data(), "D000100", count)
                             : t.link.ZEVRead(1, 1, words.data(), "D000100", count);
    if (std::getenv("OSTELIN_FUZZ_VERBOSE"))
        std::fprintf(stderr, "%s %s of %d words: %s after %zu request(s)\n",
                     CRELMO_FUZZ_SERIAL ? "serial" : "udp", (op & 2) ? "write" : "read", count,
                     ok ? "done" : "failed", t.peer->requests());
    return 0;
}
