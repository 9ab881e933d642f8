// Received frames of the program's link: the replies to a read (one or more frames) and the
// answers to a write, scripted per request by the input (see FuzzPeer.h): any bytes, a reply
// from another address, a looped-back copy of the request, replies and acknowledgements built
// from the request with wrong unit, sequence, length or sum.
//   input: op byte (bit 0 write), word count word, attempts byte, then the peer script
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "FuzzPeer.h"
#include "link/TWinSocket.h"
#include "support/TempHome.h"

namespace {

struct Rig {
    int ip2 = 0, ip3 = 0, port = 0;
    TWinSocket socket;
    int unitFd = -1, otherFd = -1;
    ScriptedPeer* peer = nullptr;
    Rig() {
        std::sscanf(uniqueLoopbackBase().c_str(), "127.%d.%d", &ip2, &ip3);
        port = uniquePortBase();
        const std::string base = "127." + std::to_string(ip2) + "." + std::to_string(ip3) + ".";
        unitFd = unitSocket(base + "1", port);
        otherFd = unitSocket(base + "2", port);
        const bool ok1 = unitFd >= 0, ok2 = otherFd >= 0;
        socket.SetAddress(0, 127, ip2, ip3);
        if (!ok1 || !ok2 || !socket.OpenPort(port, "127.0.0.1")) {
            std::fprintf(stderr, "frame fuzz: cannot bind the loopback sockets\n");
            std::abort();
        }
        peer = new ScriptedPeer(unitFd, otherFd, false);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Rig* rig = new Rig;
    FuzzInput in(data, size);
    const bool write = in.byte() & 1;
    const int count = 1 + in.word() % 1100;  // up to three frames
    const int attempts = 1 + in.byte() % 3;
    rig->peer->setScript(readPeerScript(in));
    rig->socket.SetRetryTimeout(attempts, 3);
    std::vector<short> words(size_t(count), 0x1234);
    const int code = write ? rig->socket.WriteWords(1, 0, 1, words.data(), "D000100", count)
                           : rig->socket.ReadWords(1, 0, 1, words.data(), "D000100", count);
    if (code == TWinSocket::kDone && rig->peer->requests() == 0) __builtin_trap();
    if (std::getenv("OSTELIN_FUZZ_VERBOSE"))
        std::fprintf(stderr, "%s of %d words: code %d after %zu request(s)\n",
                     write ? "write" : "read", count, code, rig->peer->requests());
    return 0;
}
