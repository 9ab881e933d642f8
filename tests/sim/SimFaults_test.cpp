/*
 * Arms faults on simulated units and checks over loopback UDP what the program's side would then
 * see. Each test builds its own Bench, sets faults on one unit or on all, sends read or write
 * frames and judges the answers by their bytes, sender and sequence number. Where a frame must get
 * no answer, the proof is the next datagram to arrive or the unit's memory and counters. A fault
 * set with next is used up by that many frames, while one set with percent goes on until it is
 * cleared.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "SimTestClient.h"
#include "sim/UnitSimulator.h"
#include "support/TempHome.h"

namespace {

// The base class is built first, so its address and ports are ready when sim and client take them.
// D0 to D2 get distinct values that an answer's data bytes can be checked against.
struct Bench : SimTestNet {
    UnitSimulator sim;
    SimTestClient client;

    Bench() : sim(base, channelPorts()), client(port0) {
        EXPECT_TRUE(sim.addUnit(1, 0));
        EXPECT_TRUE(sim.addUnit(2, 0));
        sim.unit(1)->write('D', 0, 0x1111);
        sim.unit(1)->write('D', 1, 0x2222);
        sim.unit(1)->write('D', 2, 0x3333);
        sim.start();
    }
    std::vector<uint8_t> read(int unit, uint8_t seq, int count = 3) const {
        // The default of 3 words gives an answer of 2 * 3 + 11 = 17 bytes, the size the checks
        // below build on.
        return UnitSimulator::buildRequest('R', unit, octet3, seq, 'D', 0, count);
    }
    std::vector<uint8_t> write(int unit, uint8_t seq, uint16_t v) const {
        // D50 lies outside the words that read() fetches and starts at 0, so its value alone shows
        // whether a write was applied.
        return UnitSimulator::buildRequest('W', unit, octet3, seq, 'D', 50, 1, &v);
    }
    // Sends a plain read to unit 2 (never faulted here) and returns the first datagram seen:
    // whatever unit 1 answered before it arrives first.
    std::optional<SimDatagram> nextWithMarker(uint8_t markerSeq) {
        client.send(addr(2), read(2, markerSeq, 1));
        return client.receive(2000);
    }
};

// The length passed to checksum leaves out the last two bytes, so it is 15 for a 17-byte answer.
// The size test must come first: an answer without data words already has 11 bytes, and on a much
// shorter one size() - 2 would wrap or back() would have nothing to read.
bool checksumOk(const std::vector<uint8_t>& r) {
    if (r.size() < 11) return false;
    return UnitSimulator::checksum(r.data(), r.size() - 2) == r.back();
}

TEST(SimFaults, DropNextNFramesLosesExactlyThoseRequests) {
    Bench b;
    SimFaults f;
    f.drop.next = 2;
    b.sim.setFaults(1, f);
    b.client.send(b.addr(1), b.write(1, 1, 0xAAAA));  // dropped: not applied
    b.client.send(b.addr(1), b.read(1, 2));           // dropped
    // exchange() returns the first datagram to arrive, so sequence 3 also proves that frames 1 and
    // 2 got no answer.
    auto r = b.client.exchange(b.addr(1), b.read(1, 3));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->bytes[6], 3);
    EXPECT_EQ(b.sim.unit(1)->read('D', 50), 0);
    EXPECT_EQ(b.sim.unit(1)->counters().faults, 2u);
    // Dropped frames still count as received: 2 dropped and 1 answered make 3.
    EXPECT_EQ(b.sim.unit(1)->counters().frames, 3u);
}

TEST(SimFaults, DropReplyAppliesTheWriteButSendsNothing) {
    Bench b;
    SimFaults f;
    f.dropReply.next = 1;
    b.sim.setFaults(1, f);
    b.client.send(b.addr(1), b.write(1, 1, 0xBEEF));
    // Frames to one unit are served in order: the first answer is the read's.
    auto r = b.client.exchange(b.addr(1), b.read(1, 2, 1));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->bytes[6], 2);
    EXPECT_EQ(b.sim.unit(1)->read('D', 50), 0xBEEF);
}

TEST(SimFaults, NakCountsOnlyWritesAndLeavesMemoryUntouched) {
    Bench b;
    SimFaults f;
    f.nak.next = 2;
    b.sim.setFaults(1, f);
    auto r0 = b.client.exchange(b.addr(1), b.read(1, 1));  // a read does not use up the NAK
    ASSERT_TRUE(r0);
    EXPECT_EQ(r0->bytes[0], 0x16);
    // The two armed NAKs go to writes 2 and 3, which get 0x15 and their own sequence; write 4 is
    // then applied and gets 0x06.
    for (uint8_t seq : {2, 3}) {
        auto r = b.client.exchange(b.addr(1), b.write(1, seq, 0x5555));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->bytes, (std::vector<uint8_t>{0x15, seq}));
        EXPECT_EQ(b.sim.unit(1)->read('D', 50), 0);
    }
    auto r = b.client.exchange(b.addr(1), b.write(1, 4, 0x5555));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->bytes, (std::vector<uint8_t>{0x06, 4}));
    EXPECT_EQ(b.sim.unit(1)->read('D', 50), 0x5555);
}

// Each reply-shaping fault hits exactly the next frame, and the frame after it is clean.
TEST(SimFaults, ReplyShapingFaultsHitExactlyTheNextFrame) {
    struct Case {
        const char* what;
        void (*arm)(SimFaults&);
        // Returns void because the ASSERT macros need it. A fatal failure leaves only the check,
        // and the loop goes on to the next frame.
        void (*check)(const SimDatagram&, const Bench&);
    };
    const Case cases[] = {
        {"bad checksum", [](SimFaults& f) { f.badChecksum.next = 1; },
         [](const SimDatagram& d, const Bench&) {
             ASSERT_EQ(d.bytes.size(), 17u);
             EXPECT_FALSE(checksumOk(d.bytes));
             EXPECT_EQ(uint8_t(UnitSimulator::checksum(d.bytes.data(), 15) + 1), d.bytes[16]);
         }},
        {"wrong sequence", [](SimFaults& f) { f.wrongSequence.next = 1; },
         [](const SimDatagram& d, const Bench&) {
             EXPECT_EQ(d.bytes[6], 11);
             EXPECT_TRUE(checksumOk(d.bytes));
         }},
        {"wrong unit", [](SimFaults& f) { f.wrongUnit.next = 1; },
         [](const SimDatagram& d, const Bench&) {
             EXPECT_EQ(d.bytes[4], 2);
             EXPECT_TRUE(checksumOk(d.bytes));
         }},
        {"short reply",
         [](SimFaults& f) {
             f.shortReply.next = 1;
             f.shortBy = 2;
         },
         [](const SimDatagram& d, const Bench&) {
             // shortBy counts words: 3 - 2 leaves one, so the answer has 2 * 1 + 11 = 13 bytes.
             // The closing 0x03 moves up from index 15 to 11, and the checksum fits the shortened
             // answer.
             ASSERT_EQ(d.bytes.size(), 13u);
             EXPECT_EQ(d.bytes[8], 2);
             EXPECT_EQ(d.bytes[9], 0x11);
             EXPECT_EQ(d.bytes[11], 0x03);
             EXPECT_TRUE(checksumOk(d.bytes));
         }},
        {"oversize",
         [](SimFaults& f) {
             f.oversize.next = 1;
             f.oversizeBytes = 3000;
         },
         [](const SimDatagram& d, const Bench&) {
             // The extra bytes follow the complete 17-byte answer, so the 0x03 keeps its place at
             // index 15.
             ASSERT_EQ(d.bytes.size(), 17u + 3000);
             EXPECT_EQ(d.bytes[15], 0x03);
         }},
        {"other address", [](SimFaults& f) { f.otherAddress.next = 1; },
         [](const SimDatagram& d, const Bench& b) {
             EXPECT_EQ(d.from, b.base + ".254");
             EXPECT_EQ(d.fromPort, b.port0);
             EXPECT_TRUE(checksumOk(d.bytes));
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // A fresh Bench for each case starts the counters at 0, which the final check for exactly
        // 1 fault needs.
        Bench b;
        SimFaults f;
        k.arm(f);
        b.sim.setFaults(1, f);
        auto r = b.client.exchange(b.addr(1), b.read(1, 10));
        ASSERT_TRUE(r);
        k.check(*r, b);
        auto clean = b.client.exchange(b.addr(1), b.read(1, 20));
        ASSERT_TRUE(clean);
        EXPECT_EQ(clean->bytes.size(), 17u);
        EXPECT_EQ(clean->bytes[4], 1);
        EXPECT_EQ(clean->bytes[6], 20);
        EXPECT_EQ(clean->from, b.addr(1));
        EXPECT_TRUE(checksumOk(clean->bytes));
        EXPECT_EQ(b.sim.unit(1)->counters().faults, 1u);
    }
}

TEST(SimFaults, WrongSequenceAndOversizeAlsoShapeWriteAnswers) {
    Bench b;
    SimFaults f;
    f.wrongSequence.next = 1;
    f.oversize.next = 1;
    f.oversizeBytes = 5;
    b.sim.setFaults(1, f);
    auto r = b.client.exchange(b.addr(1), b.write(1, 255, 7));
    ASSERT_TRUE(r);
    // A write answer has 2 bytes, and both faults act on the same frame: 2 + 5 = 7.
    ASSERT_EQ(r->bytes.size(), 7u);
    EXPECT_EQ(r->bytes[0], 0x06);
    EXPECT_EQ(r->bytes[1], 0);  // 255 + 1 wraps
}

TEST(SimFaults, DelayedAnswerDoesNotHoldUpOtherUnits) {
    Bench b;
    SimFaults f;
    f.delay.next = 1;
    f.delayMs = 400;
    b.sim.setFaults(1, f);
    b.client.send(b.addr(1), b.read(1, 1));
    auto first = b.nextWithMarker(2);
    ASSERT_TRUE(first);
    // Only the order is checked: with unit 1 held back for 400 ms, unit 2 must answer first
    // although it was asked later.
    EXPECT_EQ(first->from, b.addr(2));
    auto late = b.client.receive(5000);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->from, b.addr(1));
    EXPECT_EQ(late->bytes[6], 1);
}

TEST(SimFaults, PercentFaultsRepeatWithTheSameSeed) {
    // Returns one character per frame, 'x' for dropped and '.' for answered. Each call has its own
    // Bench, so two calls with one seed start from the same state.
    auto pattern = [](uint32_t seed) {
        Bench b;
        SimFaults f;
        f.drop.percent = 50;
        f.seed = seed;
        b.sim.setFaults(1, f);
        std::string hits;
        uint64_t faults = 0;
        for (int i = 0; i < 40; ++i) {
            b.client.send(b.addr(1), b.read(1, uint8_t(i)));
            // Wait until the unit has judged this frame, then see whether it was dropped.
            while (b.sim.unit(1)->counters().frames < uint64_t(i + 1))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const uint64_t now = b.sim.unit(1)->counters().faults;
            if (now > faults) {
                hits += 'x';
            } else {
                hits += '.';
                // The answer must be taken here, or it would be the first datagram at a later
                // receive and fail the sequence check there.
                auto r = b.client.receive(2000);
                EXPECT_TRUE(r);
                if (r) {
                    EXPECT_EQ(r->bytes[6], uint8_t(i));
                }
            }
            faults = now;
        }
        return hits;
    };
    const std::string a = pattern(7), again = pattern(7);
    EXPECT_EQ(a, again);
    EXPECT_NE(a.find('x'), std::string::npos);
    EXPECT_NE(a.find('.'), std::string::npos);
}

TEST(SimFaults, SetFaultsAllAndClear) {
    Bench b;
    SimFaults f;
    f.wrongUnit.percent = 100;
    b.sim.setFaultsAll(f);
    for (int u : {1, 2}) {
        auto r = b.client.exchange(b.addr(u), b.read(u, 1, 1));
        ASSERT_TRUE(r);
        // At 100 percent each answer carries the unit number plus 1: unit 1 answers as 2, unit 2
        // as 3.
        EXPECT_EQ(r->bytes[4], u + 1);
    }
    b.sim.clearFaultsAll();
    auto r = b.client.exchange(b.addr(2), b.read(2, 2, 1));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->bytes[4], 2);
}

}  // namespace
