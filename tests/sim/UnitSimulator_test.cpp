/*
 * Drives the simulator with real datagrams and compares reply bytes, unit memory, counters and
 * hook calls with exact expectations. A typical test builds its own bench, adds units, sets memory
 * or hooks, starts the simulator and talks to it through a client on the port of the unit's
 * channel. The sequence number of a request comes back in its answer, at byte 6 of a data reply
 * and byte 1 of a write acknowledgement, which ties the two together. Silence is proved
 * indirectly: a good request follows the ignored one, and the first datagram to come back must
 * carry the good one's sequence.
 */
#include "sim/UnitSimulator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "SimTestClient.h"
#include "support/TempHome.h"

namespace {

// The base class is constructed before the member, so the address base and the channel ports exist
// when sim is built from them.
struct Bench : SimTestNet {
    UnitSimulator sim{base, channelPorts()};
};

TEST(UnitSimulator, AnswersReadWithDataReplyFromUnitAddress) {
    Bench b;
    ASSERT_TRUE(b.sim.addUnit(3, 0));
    b.sim.unit(3)->write('R', 10, 0x1234);
    b.sim.unit(3)->write('R', 11, 0xABCD);
    b.sim.start();
    SimTestClient c(b.port0);
    ASSERT_TRUE(c.bound());

    auto r = c.exchange(b.addr(3), b.req('R', 3, 0x42, 'R', 10, 2));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->from, b.addr(3));
    EXPECT_EQ(r->fromPort, b.port0);
    // After the unit, network octet and sequence, 0x00 0x04 matches the four data bytes that
    // follow. Each word travels high byte first, so 0x1234 becomes 0x12, 0x34.
    std::vector<uint8_t> expect = {0x16, 0x16, 0x16, 0x02, 3,   uint8_t(b.octet3), 0x42, 0x00, 0x04,
                                   0x12, 0x34, 0xAB, 0xCD, 0x03};
    // The sum starts at index 3, leaving out the three 0x16 bytes, and keeps only its low eight
    // bits. With octet3 = 10 the bytes add up to 534 (0x216), so the last byte is 0x16.
    unsigned sum = 0;
    for (size_t i = 3; i < expect.size(); ++i) sum += expect[i];
    expect.push_back(uint8_t(sum));
    EXPECT_EQ(r->bytes, expect);

    const auto log = b.sim.unit(3)->frameLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].command, 'R');
    EXPECT_EQ(log[0].area, 'R');
    EXPECT_EQ(log[0].word, 10u);
    EXPECT_EQ(log[0].count, 2);
    EXPECT_EQ(log[0].sequence, 0x42);
}

// The hook calls are checked right after the acknowledgement arrives, so the simulator must store
// the words, run the hooks and only then answer.
TEST(UnitSimulator, WriteStoresWordsAcksAndRunsWriteHooksAfterStoring) {
    Bench b;
    ASSERT_TRUE(b.sim.addUnit(7, 2));
    std::atomic<int> hookCalls{0};
    uint16_t seenInHook = 0;
    b.sim.unit(7)->addWriteHook([&](SimUnit& u, char area, uint32_t word, int count) {
        EXPECT_EQ(area, 'C');
        EXPECT_EQ(word, 324u);
        EXPECT_EQ(count, 3);
        // 326 is the last of the three words 324 to 326; seeing 0xFFFF here means the whole block
        // was stored before the hook ran.
        seenInHook = u.read('C', 326);
        ++hookCalls;
    });
    b.sim.start();
    SimTestClient c(b.port0 + 2);
    const uint16_t data[3] = {18, 0x0102, 0xFFFF};
    auto r = c.exchange(b.addr(7), b.req('W', 7, 255, 'C', 324, 3, data));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->bytes, (std::vector<uint8_t>{0x06, 255}));
    EXPECT_EQ(r->from, b.addr(7));
    EXPECT_EQ(b.sim.unit(7)->readBlock('C', 324, 3), (std::vector<uint16_t>{18, 0x0102, 0xFFFF}));
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(seenInHook, 0xFFFF);
    EXPECT_EQ(b.sim.unit(7)->counters().writes, 1u);
}

TEST(UnitSimulator, FullFrameOf502WordsRoundTrips) {
    Bench b;
    ASSERT_TRUE(b.sim.addUnit(1, 0));
    b.sim.start();
    SimTestClient c(b.port0);
    std::vector<uint16_t> data(502);
    // The values 1, 8, 15 up to 3508 are all different, so a shifted, repeated or swapped word
    // shows up in the comparison.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint16_t(i * 7 + 1);
    auto w = c.exchange(b.addr(1), b.req('W', 1, 1, 'D', 100000, 502, data.data()));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->bytes[0], 0x06);
    auto r = c.exchange(b.addr(1), b.req('R', 1, 2, 'D', 100000, 502));
    ASSERT_TRUE(r);
    // Two bytes for each word plus 11 of framing: nine before the data and two after it, 1015 in
    // all.
    ASSERT_EQ(r->bytes.size(), 2u * 502 + 11);
    for (size_t i = 0; i < 502; ++i)
        ASSERT_EQ(uint16_t((r->bytes[9 + 2 * i] << 8) | r->bytes[10 + 2 * i]), data[i]);
}

// Requests that are out of form get no answer; the next good request is answered normally, so
// the first datagram the client sees is the answer to the good one.
TEST(UnitSimulator, MalformedRequestsAreNotAnswered) {
    Bench b;
    ASSERT_TRUE(b.sim.addUnit(5, 0));
    b.sim.start();
    SimTestClient c(b.port0);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Without data a request is 19 bytes long: index 17 holds the end byte and index 18 the
    // checksum. The altered copies below start from this one.
    auto good = b.req('R', 5, 1, 'R', 0, 4);
    {
        auto f = good;
        f.back() += 1;
        cases.push_back({"checksum", f});
    }
    {
        auto f = good;
        f[0] = 0x15;
        cases.push_back({"syn", f});
    }
    {
        auto f = good;
        f[17] = 0x04;
        // The checksum is computed again after the change, so the wrong end byte is what gets the
        // frame refused.
        f[18] = UnitSimulator::checksum(f.data(), 17);
        cases.push_back({"etx", f});
    }
    cases.push_back({"other unit", b.req('R', 6, 1, 'R', 0, 4)});
    cases.push_back({"unit 255 to unit address", b.req('W', 255, 1, 'R', 0, 0)});
    // Built directly because the bench's own helper takes no network octet.
    cases.push_back(
        {"other network", UnitSimulator::buildRequest('R', 5, b.octet3 + 1, 1, 'R', 0, 4)});
    cases.push_back({"unknown command", b.req('X', 5, 1, 'R', 0, 4)});
    cases.push_back({"503 words", b.req('R', 5, 1, 'R', 0, 503)});
    {
        auto f = good;
        f.push_back(0);
        cases.push_back({"trailing byte", f});
    }
    cases.push_back({"short", std::vector<uint8_t>(good.begin(), good.begin() + 10)});

    // The good requests use 100 to 109 while the bad ones carry 1, so an answer to a bad frame
    // could not pass for the expected one.
    uint8_t seq = 100;
    for (auto& k : cases) {
        c.send(b.addr(5), k.bytes);
        auto r = c.exchange(b.addr(5), b.req('R', 5, seq, 'R', 0, 1));
        ASSERT_TRUE(r) << k.what;
        EXPECT_EQ(r->bytes[6], seq) << k.what;
        ++seq;
    }
    // Ten bad frames and ten good ones: a refused frame raises badFrames but not frames.
    EXPECT_EQ(b.sim.unit(5)->counters().badFrames, cases.size());
    EXPECT_EQ(b.sim.unit(5)->counters().frames, cases.size());
}

TEST(UnitSimulator, BroadcastWriteReachesEveryUnitAndIsNotAnswered) {
    Bench b;
    ASSERT_TRUE(b.sim.addUnit(1, 0));
    ASSERT_TRUE(b.sim.addUnit(2, 0));
    ASSERT_TRUE(b.sim.addUnit(9, 3));
    std::atomic<int> hooks{0};
    for (int n : {1, 2, 9})
        b.sim.unit(n)->addWriteHook([&](SimUnit&, char, uint32_t, int) { ++hooks; });
    b.sim.start();
    SimTestClient c(b.port0);
    // Cuts the last octet off the base and appends two of 255, so a base of 127.100.7 gives
    // 127.100.255.255.
    const std::string bcast = b.base.substr(0, b.base.rfind('.')) + ".255.255";
    const uint16_t v[2] = {0x0A0B, 0x0C0D};
    c.send(bcast, b.req('W', 255, 9, 'C', 500, 2, v));
    // The next datagram is the answer to this read, not anything for the broadcast.
    auto r = c.exchange(b.addr(2), b.req('R', 2, 10, 'C', 500, 2));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->bytes[6], 10);
    EXPECT_EQ(r->bytes[9], 0x0A);
    // Unit 9 sits on channel 3, yet the broadcast sent to channel 0's port must have reached it by
    // the time unit 2 answers.
    for (int n : {1, 2, 9}) {
        EXPECT_EQ(b.sim.unit(n)->readBlock('C', 500, 2), (std::vector<uint16_t>{0x0A0B, 0x0C0D}))
            << n;
        EXPECT_EQ(b.sim.unit(n)->counters().broadcasts, 1u) << n;
    }
    EXPECT_EQ(hooks, 3);
}

// No unit sits on channel 0 here, so the simulator has to listen for broadcasts on that port even
// without a unit there. The ignored broadcast read is counted as one stray datagram.
TEST(UnitSimulator, BroadcastOnChannelZeroPortReachesUnitsOfOtherChannelsOnly) {
    Bench b;
    ASSERT_TRUE(b.sim.addUnit(2, 1));
    ASSERT_TRUE(b.sim.addUnit(3, 2));
    b.sim.start();
    SimTestClient c(b.port0);  // the program's channel 0 socket
    const std::string bcast = b.base.substr(0, b.base.rfind('.')) + ".255.255";
    const uint16_t v = 0x0102;
    c.send(bcast, b.req('W', 255, 1, 'C', 17, 1, &v));
    c.send(bcast, b.req('R', 255, 2, 'C', 17, 1));  // a broadcast read is ignored
    SimTestClient c1(b.port0 + 1);
    auto r = c1.exchange(b.addr(2), b.req('R', 2, 3, 'C', 17, 1));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->bytes[6], 3);
    EXPECT_EQ(b.sim.unit(2)->read('C', 17), 0x0102);
    EXPECT_EQ(b.sim.unit(3)->read('C', 17), 0x0102);
    EXPECT_EQ(b.sim.strayDatagrams(), 1u);
}

// A broadcast sent before a request is applied before that request is served: also on a port
// whose broadcast socket came with a unit added while running, and also when the broadcast
// arrives while another request is being served.
TEST(UnitSimulator, BroadcastIsAppliedBeforeTheRequestThatFollowsIt) {
    Bench b;
    ASSERT_TRUE(b.sim.addUnit(1, 0));
    b.sim.start();
    ASSERT_TRUE(b.sim.addUnit(6, 2));  // the first unit on channel 2's port
    const std::string bcast = b.base.substr(0, b.base.rfind('.')) + ".255.255";
    SimTestClient c2(b.port0 + 2);
    // Each round writes a new value, so a read served ahead of its broadcast would return the
    // previous round's number and fail.
    for (uint16_t round = 1; round <= 20; ++round) {
        c2.send(bcast, b.req('W', 255, uint8_t(round), 'C', 40, 1, &round));
        auto r = c2.exchange(b.addr(6), b.req('R', 6, uint8_t(round), 'C', 40, 1));
        ASSERT_TRUE(r) << round;
        ASSERT_EQ(r->bytes.size(), 13u);
        EXPECT_EQ(r->bytes[6], round);
        EXPECT_EQ((r->bytes[9] << 8) | r->bytes[10], round);
    }

    SimTestClient c0(b.port0);
    std::atomic<int> reads{0};
    const uint16_t v = 0x4242;
    // Only the first read sends the broadcast, from inside the hook, so it arrives while request
    // 51 is still being served. The word in that answer is left unchecked; request 52 must already
    // see 0x4242.
    b.sim.unit(1)->addReadHook([&](SimUnit&, char, uint32_t, int) {
        if (reads++ == 0) c0.send(bcast, b.req('W', 255, 50, 'C', 41, 1, &v));
    });
    auto first = c0.exchange(b.addr(1), b.req('R', 1, 51, 'C', 41, 1));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->bytes[6], 51);
    auto second = c0.exchange(b.addr(1), b.req('R', 1, 52, 'C', 41, 1));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->bytes[6], 52);
    EXPECT_EQ((second->bytes[9] << 8) | second->bytes[10], 0x4242);
    EXPECT_EQ(b.sim.unit(6)->read('C', 41), 0x4242);
    // Twenty rounds sent to channel 2's port plus the one sent from the hook; unit 1 on channel 0
    // counts them all.
    EXPECT_EQ(b.sim.unit(1)->counters().broadcasts, 21u);
}

TEST(UnitSimulator, ReadHookFillsWordsBeforeTheReplyAndTicksRun) {
    Bench b;
    ASSERT_TRUE(b.sim.addUnit(4, 1));
    b.sim.unit(4)->addReadHook([](SimUnit& u, char area, uint32_t word, int count) {
        // Stores the requested count, 3, in the first word read, so reply bytes 9 and 10 are 0 and
        // 3 only if the hook ran before the reply was filled.
        if (area == 'R') u.write('R', word, uint16_t(count));
    });
    std::atomic<int> ticks{0};
    b.sim.unit(4)->addTickHook([&](SimUnit&) { ++ticks; });
    b.sim.start();
    SimTestClient c(b.port0 + 1);
    auto r = c.exchange(b.addr(4), b.req('R', 4, 1, 'R', 77, 3));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->bytes[9], 0);
    EXPECT_EQ(r->bytes[10], 3);
    while (ticks < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    SUCCEED();
}

TEST(UnitSimulator, RefusesNonLoopbackBaseAndDuplicateUnits) {
    const int port = uniquePortBase();
    // Private-range texts only as input to be refused: the simulator keeps no base for them, so
    // no unit socket is ever bound and no answer ever sent; its only socket is the 127.0.0.1 wake.
    for (const char* base : {"192.168.1", "10.0.0", "127.1", "127.1.2.3", "127.300.1"}) {
        // The first two texts are well formed but outside 127, the next two have too few or too
        // many octets, and the last has an octet above 255.
        UnitSimulator s(base, {port, port + 1, port + 2, port + 3});
        EXPECT_FALSE(s.valid()) << base;
        EXPECT_FALSE(s.addUnit(1, 0)) << base;
        EXPECT_EQ(s.base(), "") << base;
        EXPECT_EQ(s.unit(1), nullptr) << base;
    }
    Bench b;
    EXPECT_TRUE(b.sim.addUnit(1, 0));
    // A unit number is taken across all channels, so unit 1 is refused on channel 1 too. Unit 0
    // and channel 4 are out of range, and a refused unit leaves no entry behind.
    EXPECT_FALSE(b.sim.addUnit(1, 1));
    EXPECT_FALSE(b.sim.addUnit(0, 0));
    EXPECT_FALSE(b.sim.addUnit(2, 4));
    EXPECT_EQ(b.sim.unit(2), nullptr);
}

TEST(UnitSimulator, UnitsCanBeAddedWhileRunning) {
    Bench b;
    // Starts with no unit at all, so unit 12 must get its address served without a restart.
    b.sim.start();
    ASSERT_TRUE(b.sim.addUnit(12, 0));
    SimTestClient c(b.port0);
    auto r = c.exchange(b.addr(12), b.req('R', 12, 3, 'R', 0, 1));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->bytes[4], 12);
}

}  // namespace
