// The collect step of the receive threads against a simulated unit whose index words, status
// words and ring entries the input sets: any read and write index, any ring size (also the
// sizes a settings file could give), either layout and every collect mode, several polls in a
// row so that write-backs, passed-over entries and waves named before their numbers meet.
//   input: layout byte, mode byte, four ring size words, then steps: a count byte of word
//          writes (base byte, entry word, offset word, count word, data piece) and one poll
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <tuple>
#include <vector>

#include "FuzzSupport.h"
#include "FuzzUnitWords.h"
#include "link/TWinSocket.h"
#include "link/UnitStatus.h"
#include "sim/UnitSimulator.h"
#include "support/TempHome.h"

namespace {

struct Base {
    char area;
    uint32_t word;
    int entryWords;  // words from one ring entry to the next (0: no ring)
};
// Where the collect step reads: status words, the layout-0 index block, the layout-1 index
// words, the version word, and both rings of both layouts.
const Base kBases[] = {{'D', 0, 0},         {'D', 130, 0},       {'R', 47210, 0},
                       {'R', 10, 0},        {'R', 50000, 80},    {'R', 50000, 54},
                       {'R', 266000, 8140}, {'R', 266000, 8130}, {'C', 7, 0}};

struct Rig {
    std::unique_ptr<UnitSimulator> sim;
    FuzzUnitWords words{nullptr};
    std::string base;
    int ip2 = 0, ip3 = 0;
    std::array<int, 4> ports{};
    Rig() {
        std::sscanf(uniqueLoopbackBase().c_str(), "127.%d.%d", &ip2, &ip3);
        const int p = uniquePortBase();
        for (int c = 0; c < 4; ++c) ports[size_t(c)] = p + c;
        base = "127." + std::to_string(ip2) + "." + std::to_string(ip3);
        sim = std::make_unique<UnitSimulator>(base, ports);
        if (!sim->addUnit(1, 0)) {
            std::fprintf(stderr, "collect fuzz: cannot bind the simulated unit\n");
            std::abort();
        }
        words = FuzzUnitWords(sim->unit(1));
        sim->start();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Rig* rig = new Rig;
    rig->words.clear();

    FuzzInput in(data, size);
    const int layout = in.byte() & 1;
    const int mode = in.byte() % 4;
    const int n0 = in.word(), w0 = in.word(), n1 = in.word(), w1 = in.word();
    TWinSocket socket;
    socket.SetAddress(0, 127, rig->ip2, rig->ip3);
    if (!socket.OpenPort(rig->ports[0], "127.0.0.1")) return 0;
    socket.SetRetryTimeout(1, 20);
    socket.SetRingSizes(n0, w0, n1, w1);
    UnitStatus status[32];
    static short raw[TWinSocket::kCollectedWords];
    for (int step = 0; step < 8 && in.left() > 0; ++step) {
        const int writes = in.byte() % 8;
        for (int i = 0; i < writes; ++i) {
            const Base& b = kBases[in.byte() % (sizeof kBases / sizeof kBases[0])];
            const uint32_t entry = b.entryWords ? in.word() : 0;
            const uint32_t word = b.word + entry * uint32_t(b.entryWords) + in.word() % 200;
            const int count = 1 + in.word() % 300;
            std::string_view bytes = in.piece(600);
            rig->words.write(b.area, word, count, bytes);
        }
        const int r = socket.CollectStep(1, 0, status, raw, layout, mode);
        if (r != TWinSocket::kPollFailed && r != TWinSocket::kPollNothing &&
            r != TWinSocket::kPollNewData)
            __builtin_trap();
    }
    return 0;
}
