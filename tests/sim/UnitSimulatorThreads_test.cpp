// The simulator serves each socket on its own thread: hooks must still run one at a time, and
// stopping and starting again must leave the units serving as before.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "SimTestClient.h"
#include "sim/UnitSimulator.h"
#include "support/TempHome.h"

namespace {

struct Rig : SimTestNet {
    UnitSimulator sim{base, channelPorts()};
};

TEST(UnitSimulatorThreads, HooksNeverOverlapWhileFourChannelsAreServedAtOnce) {
    Rig r;
    std::atomic<int> inside{0}, overlaps{0}, reads{0}, writes{0}, ticks{0};
    // Each hook marks itself inside for a moment; a second hook entering meanwhile is an overlap.
    auto enter = [&] {
        if (inside.fetch_add(1) != 0) ++overlaps;
        std::this_thread::yield();
        inside.fetch_sub(1);
    };
    for (int n = 1; n <= 4; ++n) {
        ASSERT_TRUE(r.sim.addUnit(n, n - 1));
        SimUnit* u = r.sim.unit(n);
        u->addReadHook([&](SimUnit&, char, uint32_t, int) {
            enter();
            ++reads;
        });
        u->addWriteHook([&](SimUnit& self, char, uint32_t word, int) {
            enter();
            // Memory as the frame left it: the hook sees the word the frame wrote.
            if (self.read('D', word) != uint16_t(word)) ++overlaps;
            ++writes;
        });
        u->addTickHook([&](SimUnit&) {
            enter();
            ++ticks;
        });
    }
    r.sim.start();

    constexpr int kRounds = 150;
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int n = 1; n <= 4; ++n) {
        clients.emplace_back([&, n] {
            SimTestClient c(r.port0 + n - 1);
            for (int i = 0; i < kRounds; ++i) {
                const uint16_t word = uint16_t(100 * n + i % 50);
                const uint16_t v = word;
                if (c.exchange(r.addr(n), r.req('W', n, uint8_t(i), 'D', word, 1, &v))) ++answered;
                if (c.exchange(r.addr(n), r.req('R', n, uint8_t(i), 'D', word, 1))) ++answered;
            }
        });
    }
    for (auto& t : clients) t.join();
    while (ticks < 4 * 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    r.sim.stop();

    EXPECT_EQ(answered.load(), 4 * kRounds * 2);
    EXPECT_EQ(reads.load(), 4 * kRounds);
    EXPECT_EQ(writes.load(), 4 * kRounds);
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(r.sim.totalCounters().frames, uint64_t(4 * kRounds * 2));
}

TEST(UnitSimulatorThreads, StopAndStartAgainKeepsServingAndCountsNothingOfItsOwn) {
    Rig r;
    ASSERT_TRUE(r.sim.addUnit(5, 0));
    ASSERT_TRUE(r.sim.addUnit(6, 2));
    r.sim.unit(5)->write('R', 10, 0x5555);
    SimTestClient c0(r.port0), c2(r.port0 + 2);
    for (int round = 0; round < 3; ++round) {
        r.sim.start();
        EXPECT_TRUE(r.sim.running());
        auto a = c0.exchange(r.addr(5), r.req('R', 5, uint8_t(round), 'R', 10, 1));
        ASSERT_TRUE(a) << round;
        EXPECT_EQ(a->bytes[9], 0x55);
        EXPECT_TRUE(c2.exchange(r.addr(6), r.req('R', 6, uint8_t(round), 'R', 10, 1))) << round;
        r.sim.stop();
        EXPECT_FALSE(r.sim.running());
    }
    // A request sent while stopped waits in the unit's socket and is answered after the start.
    c0.send(r.addr(5), r.req('R', 5, 0x77, 'R', 10, 1));
    r.sim.start();
    auto late = c0.receive(2000);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->bytes[6], 0x77);
    // A broadcast write after the restart reaches both units.
    const uint16_t v = 0x0A0B;
    c0.send(r.base.substr(0, r.base.rfind('.')) + ".255.255", r.req('W', 255, 1, 'C', 40, 1, &v));
    ASSERT_TRUE(c2.exchange(r.addr(6), r.req('R', 6, 9, 'C', 40, 1)));
    EXPECT_EQ(r.sim.unit(5)->read('C', 40), 0x0A0B);
    EXPECT_EQ(r.sim.unit(6)->read('C', 40), 0x0A0B);
    r.sim.stop();

    // The wake-ups that ended each stop were neither frames nor strays.
    EXPECT_EQ(r.sim.unit(5)->counters().badFrames, 0u);
    EXPECT_EQ(r.sim.unit(6)->counters().badFrames, 0u);
    EXPECT_EQ(r.sim.strayDatagrams(), 0u);
    EXPECT_EQ(r.sim.unit(5)->counters().frames, 5u);  // 3 reads, the late one, the broadcast
}

}  // namespace
