// A fresh home folder per test, removed afterwards.
#pragma once

#include <filesystem>
#include <string>

class TempHome {
public:
    TempHome();
    ~TempHome();
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path file(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// A loopback base for LAN_IPAddress ("127.X.Y.*") that differs between test programs
// running at the same time, so parallel tests never answer each other.
std::string uniqueLoopbackBase();
// A port base (four consecutive free ports), fixed for the whole test program.
int uniquePortBase();
// True when no socket of any program holds the UDP port on any address: a wildcard bind that
// does not share its port succeeds only then.
bool udpPortFree(int port);
// A UDP port nobody holds outside the blocks uniquePortBase hands out and below the kernel's
// ephemeral range (30000..32767), for a test that moves a channel to a new port: no other test
// program claims it meanwhile. 0 when every one is held.
int spareUdpPort();
// A UDP socket bound to address:port (a unit's own loopback address; the program takes the same
// port on 127.0.0.1); bound tells whether the bind succeeded. The caller closes the socket.
int boundUdpSocket(const std::string& address, int port, bool* bound);
