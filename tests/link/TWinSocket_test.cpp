#include "link/TWinSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <thread>

#include "link/LinkTestRig.h"
#include "sim/UnitSimulator.h"

namespace {

std::vector<uint8_t> bytesOf(const uint8_t* p, int n) {
    return std::vector<uint8_t>(p, p + n);
}

class WinSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sock.OpenPort(rig.ports[0], "127.0.0.1"));
        sock.SetAddress(0, rig.ip1, rig.ip2, rig.ip3);
        sock.SetRetryTimeout(4, 40);
    }
    LinkRig rig;
    TWinSocket sock;
};

class WinSocketSimTest : public WinSocketTest {
protected:
    void SetUp() override {
        WinSocketTest::SetUp();
        ASSERT_TRUE(sim.valid());
        ASSERT_TRUE(sim.addUnit(1, 0));
        ASSERT_TRUE(sim.addUnit(2, 0));
        sim.start();
    }
    UnitSimulator sim{rig.simBase(), rig.ports};
};

}  // namespace

TEST(FrameLayout, ReadRequestByteForByte) {
    uint8_t f[32] = {};
    int n = TWinSocket::BuildFrame(f, 'R', 3, 35, 7, 'D', 130, nullptr, 10);
    // STX..ETX: 02 03 23 07 00 08 52 44 00 00 00 82 00 0A 03 -> sum 0x15C -> 0x5C
    std::vector<uint8_t> want{0x16, 0x16, 0x16, 0x02, 0x03, 0x23, 0x07, 0x00, 0x08, 0x52,
                              0x44, 0x00, 0x00, 0x00, 0x82, 0x00, 0x0A, 0x03, 0x5C};
    EXPECT_EQ(n, 19);
    EXPECT_EQ(bytesOf(f, n), want);
}

TEST(FrameLayout, WriteRequestByteForByte) {
    uint8_t f[32] = {};
    const short data[2] = {0x1234, -1};
    int n = TWinSocket::BuildFrame(f, 'W', 32, 255, 0xFF, 'R', 47210, data, 2);
    // 47210 = 0x0000B86A; L = 2*2 + 8 = 12
    std::vector<uint8_t> want{0x16, 0x16, 0x16, 0x02, 0x20, 0xFF, 0xFF, 0x00, 0x0C, 0x57, 0x52,
                              0x00, 0x00, 0xB8, 0x6A, 0x00, 0x02, 0x12, 0x34, 0xFF, 0xFF, 0x03};
    unsigned sum = 0;
    for (size_t i = 3; i < want.size(); ++i) sum += want[i];
    want.push_back(uint8_t(sum));
    EXPECT_EQ(n, 2 * 2 + 19);
    EXPECT_EQ(bytesOf(f, n), want);
}

TEST(FrameLayout, ChecksumChecks) {
    struct Case {
        const char* what;
        int length;
        int corrupt;  // offset to spoil, -1 none
        bool valid;
    };
    const Case cases[] = {
        {"good", 8, -1, true},
        {"length 0", 0, -1, false},
        {"length 1013", 1013, -1, false},
        {"length 1012", 1012, -1, true},
        {"bad SYN", 8, 1, false},
        {"bad STX", 8, 3, false},
        {"bad ETX", 8, 17, false},
        {"bad sum", 8, 18, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<char> f(1100, 0);
        f[0] = f[1] = f[2] = 0x16;
        f[3] = 0x02;
        f[7] = char(c.length >> 8);
        f[8] = char(c.length);
        for (int i = 9; i < 9 + c.length; ++i) f[size_t(i)] = char(i * 7);
        if (c.length >= 1 && c.length <= 1012) f[size_t(9 + c.length)] = 0x03;
        if (c.length >= 1 && c.length <= 1012) TWinSocket::FrameChecksum(f.data(), true);
        if (c.corrupt >= 0) f[size_t(c.corrupt)] ^= 0x40;
        EXPECT_EQ(TWinSocket::FrameChecksum(f.data(), false), c.valid);
    }
}

TEST_F(WinSocketTest, ReadRequestOnTheWireAndReplyCopied) {
    RawPeer unit(rig.unitAddress(3), rig.ports[0]);
    ASSERT_TRUE(unit.ok());
    std::vector<uint8_t> seen;
    std::thread t([&] {
        seen = unit.Receive(2000);
        if (!seen.empty()) unit.Reply(MakeReadReply(3, seen[6], {0x1234, 0xABCD}));
    });
    short buf[2] = {};
    // Block 2 of 2-word blocks starts two words after D000130.
    int code = sock.ReadWords(3, 0, 2, buf, "D000130", 2);
    t.join();
    std::vector<uint8_t> want{0x16, 0x16, 0x16, 0x02, 0x03, uint8_t(rig.ip3),
                              0x00, 0x00, 0x08, 'R',  'D',  0x00,
                              0x00, 0x00, 0x84, 0x00, 0x02, 0x03};
    unsigned sum = 0;
    for (size_t i = 3; i < want.size(); ++i) sum += want[i];
    want.push_back(uint8_t(sum));
    EXPECT_EQ(seen, want);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(uint16_t(buf[0]), 0x1234);
    EXPECT_EQ(uint16_t(buf[1]), 0xABCD);
    EXPECT_EQ(sock.ReadSequence(), 1);
    EXPECT_STREQ(sock.Destination(), rig.unitAddress(3).c_str());
}

TEST_F(WinSocketTest, ReplyFromAnotherAddressIsNotTaken) {
    RawPeer unit(rig.unitAddress(3), rig.ports[0]);
    RawPeer stranger(rig.unitAddress(200), rig.ports[0]);
    ASSERT_TRUE(unit.ok());
    ASSERT_TRUE(stranger.ok());
    // Only the stranger answers: no reply at all for the program.
    std::thread t([&] {
        for (int i = 0; i < 4; ++i) {
            auto req = unit.Receive(2000);
            if (!req.empty()) stranger.ReplyTo(unit, MakeReadReply(3, req[6], {7}));
        }
    });
    short buf[1] = {0};
    EXPECT_EQ(sock.ReadWords(3, 0, 1, buf, "R000010", 1), TWinSocket::kNoReply);
    t.join();
    EXPECT_EQ(buf[0], 0);

    // The stranger's datagram does not use up the attempt: the real answer after it counts.
    sock.SetRetryTimeout(1, 1000);
    std::thread t2([&] {
        auto req = unit.Receive(2000);
        if (req.empty()) return;
        stranger.ReplyTo(unit, MakeReadReply(3, req[6], {7}));
        unit.Reply(MakeReadReply(3, req[6], {42}));
    });
    EXPECT_EQ(sock.ReadWords(3, 0, 1, buf, "R000010", 1), TWinSocket::kDone);
    t2.join();
    EXPECT_EQ(buf[0], 42);
}

TEST_F(WinSocketTest, RequestToAnUnservedAddressIsNotItsOwnReply) {
    // Nobody serves unit 77: the request comes back to the channel's own socket and must not
    // pass for a reply (a 4-word read request has exactly the shape of a 4-word reply).
    short buf[4] = {1, 2, 3, 4};
    EXPECT_EQ(sock.ReadWords(77, 0, 1, buf, "R000000", 4), TWinSocket::kNoReply);
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(buf[3], 4);
}

TEST_F(WinSocketTest, OwnRequestFromTheAskedAddressIsNotAReply) {
    // Unit 1 of 127.0.0.* is 127.0.0.1: the looped-back request even comes from the address
    // it was sent to, and only its being our own request keeps it from passing as a reply.
    sock.SetAddress(0, 127, 0, 0);
    sock.SetRetryTimeout(2, 40);
    short buf[4] = {1, 2, 3, 4};
    EXPECT_EQ(sock.ReadWords(1, 0, 1, buf, "R000000", 4), TWinSocket::kNoReply);
    EXPECT_EQ(buf[0], 1);
}

TEST_F(WinSocketTest, ClosedChannelAndBadDestinationFailWithCode1) {
    short buf[1] = {};
    // ip3 + group beyond 255 is no address at all.
    sock.SetAddress(0, rig.ip1, rig.ip2, 250);
    EXPECT_EQ(sock.ReadWords(1, 10, 1, buf, "R000000", 1), TWinSocket::kSendFailed);
    EXPECT_EQ(sock.WriteWords(1, 6, 1, buf, "R000000", 1), TWinSocket::kSendFailed);
    EXPECT_EQ(sock.WriteWords(255, 6, 1, buf, "R000000", 1), TWinSocket::kSendFailed);
    sock.SetAddress(0, rig.ip1, rig.ip2, rig.ip3);
    // A read has no broadcast form.
    EXPECT_EQ(sock.ReadWords(255, 0, 1, buf, "R000000", 1), TWinSocket::kSendFailed);
    sock.ClosePort();
    EXPECT_EQ(sock.ReadWords(1, 0, 1, buf, "R000000", 1), TWinSocket::kSendFailed);
    EXPECT_EQ(sock.WriteWords(1, 0, 1, buf, "R000000", 1), TWinSocket::kSendFailed);
    EXPECT_EQ(sock.WriteWords(255, 0, 1, buf, "R000000", 1), TWinSocket::kSendFailed);
}

TEST_F(WinSocketSimTest, ReadOf1000WordsIsTwoFramesInOrder) {
    std::vector<uint16_t> mem(1000);
    std::iota(mem.begin(), mem.end(), uint16_t(1));
    sim.unit(1)->writeBlock('R', 47210, mem);
    std::vector<short> buf(1000, 0);
    EXPECT_EQ(sock.ReadWords(1, 0, 1, buf.data(), "R047210", 1000), 0);
    for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(uint16_t(buf[i]), mem[i]) << i;
    auto log = sim.unit(1)->frameLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].word, 47210u);
    EXPECT_EQ(log[0].count, 502);
    EXPECT_EQ(log[1].word, 47210u + 502);
    EXPECT_EQ(log[1].count, 498);
    // Each frame of the call has a sequence byte of its own.
    EXPECT_EQ(uint8_t(log[1].sequence), uint8_t(log[0].sequence + 1));
    EXPECT_EQ(log[0].octet3, uint8_t(rig.ip3));
}

TEST_F(WinSocketSimTest, LateReplyOfOneFrameIsNeverTakenForTheNext) {
    // Two frames of the same length with different words. Frame 0's first two answers leave
    // 60 ms late (the time-out is 50 ms): the first is taken for frame 0 while its second is
    // still under way, and arrives while frame 1 waits. It has frame 1's length, unit and
    // call, so only its own sequence byte tells it apart.
    std::vector<uint16_t> mem(1004);
    std::iota(mem.begin(), mem.end(), uint16_t(100));
    sim.unit(1)->writeBlock('R', 2000, mem);
    sock.SetRetryTimeout(4, 50);
    SimFaults f;
    f.delay.next = 3;
    f.delayMs = 60;
    sim.unit(1)->setFaults(f);
    std::vector<short> buf(1004, 0);
    EXPECT_EQ(sock.ReadWords(1, 0, 1, buf.data(), "R002000", 1004), TWinSocket::kDone);
    for (size_t i = 0; i < buf.size(); ++i) ASSERT_EQ(uint16_t(buf[i]), mem[i]) << i;
}

TEST_F(WinSocketSimTest, WriteOf1452WordsIsThreeFrames) {
    std::vector<short> data(1452);
    for (size_t i = 0; i < data.size(); ++i) data[i] = short(i * 3 - 700);
    EXPECT_EQ(sock.WriteWords(2, 0, 1, data.data(), "R001000", 1452), 0);
    auto log = sim.unit(2)->frameLog();
    ASSERT_EQ(log.size(), 3u);
    const int counts[3] = {502, 502, 448};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(log[size_t(i)].command, 'W');
        EXPECT_EQ(log[size_t(i)].word, 1000u + 502u * unsigned(i));
        EXPECT_EQ(log[size_t(i)].count, counts[i]);
    }
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(uint8_t(log[size_t(i)].sequence), uint8_t(log[0].sequence + i));
    auto mem = sim.unit(2)->readBlock('R', 1000, 1452);
    for (size_t i = 0; i < data.size(); ++i) ASSERT_EQ(mem[i], uint16_t(data[i])) << i;
    EXPECT_EQ(sock.WriteSequence(), 3);  // the next call goes on after the last frame's byte
}

TEST_F(WinSocketSimTest, SequenceBytesWrap) {
    short w = 5;
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(sock.ReadWords(1, 0, 1, &w, "D000000", 1), 0);
        ASSERT_EQ(sock.WriteWords(1, 0, 1, &w, "D000000", 1), 0);
    }
    EXPECT_EQ(sock.ReadSequence(), 0);
    EXPECT_EQ(sock.WriteSequence(), 0);
    sim.unit(1)->clearFrameLog();
    EXPECT_EQ(sock.ReadWords(1, 0, 1, &w, "D000000", 1), 0);
    auto log = sim.unit(1)->frameLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].sequence, 0);
}

TEST_F(WinSocketSimTest, ResultCodesThroughFaults) {
    struct Case {
        const char* what;
        bool write;
        SimFault SimFaults::*fault;
        int next;
        int code;
        uint64_t frames;  // request frames the unit saw
    };
    const Case cases[] = {
        {"no reply", false, &SimFaults::drop, 4, TWinSocket::kNoReply, 4},
        {"bad checksum", false, &SimFaults::badChecksum, 4, TWinSocket::kBadFrame, 4},
        {"short reply", false, &SimFaults::shortReply, 4, TWinSocket::kBadFrame, 4},
        {"read sequence", false, &SimFaults::wrongSequence, 4, TWinSocket::kBadSequence, 4},
        {"other unit", false, &SimFaults::wrongUnit, 4, TWinSocket::kOtherUnit, 4},
        {"read from another address", false, &SimFaults::otherAddress, 4, TWinSocket::kNoReply, 4},
        {"three lost, fourth answered", false, &SimFaults::drop, 3, TWinSocket::kDone, 4},
        {"oversize read reply taken to its size", false, &SimFaults::oversize, 4, TWinSocket::kDone,
         1},
        {"nak", true, &SimFaults::nak, 4, TWinSocket::kNak, 4},
        {"ack sequence", true, &SimFaults::wrongSequence, 4, TWinSocket::kBadSequence, 4},
        {"no ack", true, &SimFaults::dropReply, 4, TWinSocket::kNothingYet, 4},
        {"ack from another address", true, &SimFaults::otherAddress, 4, TWinSocket::kNothingYet, 4},
        {"two naks then ack", true, &SimFaults::nak, 2, TWinSocket::kDone, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimFaults f;
        (f.*(c.fault)).next = c.next;
        sim.setFaults(1, f);
        sim.unit(1)->resetCounters();
        short w[3] = {11, 12, 13};
        int code = c.write ? sock.WriteWords(1, 0, 1, w, "D000200", 3)
                           : sock.ReadWords(1, 0, 1, w, "D000200", 3);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(sim.unit(1)->counters().frames, c.frames);
        sim.clearFaultsAll();
        // Late answers of this case must not disturb the next one: a reply that comes after
        // the next case began is taken for a stale reply there (code 4).
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sock.DrainInput();
    }
}

TEST_F(WinSocketSimTest, FailedLastFrameIsNotReportedAsDone) {
    // The first frame is answered, every attempt of the second gets no answer: the write must
    // not inherit the first frame's success.
    std::vector<short> data(600, 9);
    // First frame done, then the unit goes silent.
    sock.SetRetryTimeout(2, 30);
    std::atomic<int> seen{0};
    sim.unit(1)->addWriteHook([&](SimUnit& u, char, uint32_t, int) {
        if (++seen == 1) {
            SimFaults silent;
            silent.drop.next = 100;
            u.setFaults(silent);
        }
    });
    EXPECT_EQ(sock.WriteWords(1, 0, 1, data.data(), "D001000", 600), TWinSocket::kNothingYet);
    EXPECT_EQ(seen.load(), 1);
}

TEST_F(WinSocketSimTest, LateAckOfAnEarlierWriteIsPassedOver) {
    SimFaults slow;
    slow.delay.next = 1;
    slow.delayMs = 120;
    sim.setFaults(1, slow);
    short w = 1;
    sock.SetRetryTimeout(1, 30);
    EXPECT_EQ(sock.WriteWords(1, 0, 1, &w, "D000300", 1), TWinSocket::kNothingYet);
    // Let the late ACK (with the previous sequence byte) arrive and wait in the socket.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    sock.SetRetryTimeout(1, 500);
    w = 2;
    EXPECT_EQ(sock.WriteWords(1, 0, 1, &w, "D000300", 1), TWinSocket::kDone);
    EXPECT_EQ(sim.unit(1)->read('D', 300), 2);
}

// Nothing is drained before a frame goes: a late answer and a late reply of another length,
// waiting in the socket, are passed over by the read and the write that follow, each of which
// still needs a single request.
TEST_F(WinSocketSimTest, LateDatagramsWaitingBeforeACallCostNoAttempt) {
    SimFaults slow;
    slow.delay.next = 2;
    slow.delayMs = 100;
    sim.setFaults(1, slow);
    sock.SetRetryTimeout(1, 30);
    short w[3] = {1, 2, 3};
    std::vector<short> big(200);
    EXPECT_NE(sock.WriteWords(1, 0, 1, w, "D000300", 3), TWinSocket::kDone);
    EXPECT_NE(sock.ReadWords(1, 0, 1, big.data(), "D000300", 200), TWinSocket::kDone);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    sim.unit(1)->resetCounters();
    sock.SetRetryTimeout(1, 500);
    EXPECT_EQ(sock.ReadWords(1, 0, 1, big.data(), "D000300", 3), TWinSocket::kDone);
    EXPECT_EQ(big[2], 3);
    EXPECT_EQ(sim.unit(1)->counters().frames, 1u);
    // And the other way round: the late reply of a read, then a write.
    sim.setFaults(1, slow);
    sock.SetRetryTimeout(1, 30);
    EXPECT_NE(sock.ReadWords(1, 0, 1, big.data(), "D000300", 200), TWinSocket::kDone);
    EXPECT_NE(sock.ReadWords(1, 0, 1, big.data(), "D000300", 100), TWinSocket::kDone);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    sim.unit(1)->resetCounters();
    sock.SetRetryTimeout(1, 500);
    w[0] = 9;
    EXPECT_EQ(sock.WriteWords(1, 0, 1, w, "D000300", 3), TWinSocket::kDone);
    EXPECT_EQ(sim.unit(1)->counters().frames, 1u);
    EXPECT_EQ(sim.unit(1)->read('D', 300), 9);
}

TEST_F(WinSocketSimTest, BroadcastGoesToEveryUnitWithoutAnswer) {
    std::vector<short> data(600);
    for (size_t i = 0; i < data.size(); ++i) data[i] = short(i + 100);
    sim.unit(1)->clearFrameLog();
    EXPECT_EQ(sock.WriteWords(255, 0, 1, data.data(), "C000324", 600), TWinSocket::kDone);
    EXPECT_STREQ(sock.Destination(), ("127." + std::to_string(rig.ip2) + ".255.255").c_str());
    // A broadcast does not advance the write sequence byte.
    EXPECT_EQ(sock.WriteSequence(), 0);
    // The simulator applies it asynchronously: read back through the link.
    std::vector<short> back(600, 0);
    for (int unit : {1, 2}) {
        int tries = 0;
        while (sim.unit(unit)->read('C', 324 + 599) != 699 && tries++ < 200)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(sock.ReadWords(unit, 0, 1, back.data(), "C000324", 600), 0);
        EXPECT_EQ(back, data);
    }
    auto log = sim.unit(1)->frameLog();
    int broadcasts = 0;
    for (const auto& r : log)
        if (r.broadcast) {
            ++broadcasts;
            EXPECT_EQ(r.sequence, 0);
        }
    EXPECT_EQ(broadcasts, 2);
}

TEST_F(WinSocketTest, BroadcastWithNoUnitReturnsAtOnce) {
    short w = 3;
    sock.SetRetryTimeout(4, 5000);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(sock.WriteWords(255, 0, 1, &w, "C000324", 1), TWinSocket::kDone);
    // Not a timing assertion on speed: with a 5 s time-out, any wait would show as seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(4));
}

// A reply that belongs to an earlier frame (the unit was sent that frame twice) arrives while
// the next frame waits, and some replies carry a sequence byte damaged to the next value with
// a valid checksum: every word read must still be the unit's own word at its place.
TEST_F(WinSocketSimTest, StaleAndWrongSequenceRepliesNeverPassForAnotherFrame) {
    const int words = 8140;  // a wave record: 17 frames of nearly the same length
    std::vector<uint16_t> memory(words);
    for (int i = 0; i < words; ++i) memory[size_t(i)] = uint16_t(i * 7 + 1);
    sim.unit(1)->writeBlock('R', 266000, memory);
    SimFaults f;
    f.staleReply.percent = 60;
    f.wrongSequence.percent = 20;
    f.seed = 11;
    sim.setFaults(1, f);
    sock.SetRetryTimeout(6, 15);
    int done = 0;
    for (int run = 0; run < 40; ++run) {
        std::vector<short> got(words, 0);
        int code = sock.ReadWords(1, 0, 1, got.data(), "R266000", words);
        if (code != TWinSocket::kDone) continue;
        ++done;
        for (int i = 0; i < words; ++i)
            ASSERT_EQ(uint16_t(got[size_t(i)]), memory[size_t(i)])
                << "run " << run << " word " << i;
    }
    EXPECT_GT(done, 30);
    EXPECT_GT(sim.unit(1)->counters().faults, 100u);
}

// The two cases one by one: a stale reply of the frame before is passed over without a second
// request, and a reply damaged in its sequence byte gives code 4 and another attempt.
TEST_F(WinSocketSimTest, StaleReplyIsSkippedAndDamagedSequenceIsTriedAgain) {
    std::vector<uint16_t> memory(1004);
    for (size_t i = 0; i < memory.size(); ++i) memory[i] = uint16_t(0x4000 + i);
    sim.unit(1)->writeBlock('R', 1000, memory);
    std::vector<short> got(1004, 0);
    SimFaults f;
    f.staleReply.next = 1;
    sim.setFaults(1, f);
    sim.unit(1)->resetCounters();
    // The first frame's answer is the unit's first; the second frame is preceded by a copy of the
    // first frame's answer.
    ASSERT_EQ(sock.ReadWords(1, 0, 1, got.data(), "R001000", 1004), TWinSocket::kDone);
    EXPECT_EQ(sim.unit(1)->counters().reads, 2u);  // no request was sent twice
    for (size_t i = 0; i < memory.size(); ++i) ASSERT_EQ(uint16_t(got[i]), memory[i]) << i;

    SimFaults damaged;
    damaged.wrongSequence.next = 1;
    sim.setFaults(1, damaged);
    sim.unit(1)->resetCounters();
    short w[3] = {};
    ASSERT_EQ(sock.ReadWords(1, 0, 1, w, "R001000", 3), TWinSocket::kDone);
    EXPECT_EQ(sim.unit(1)->counters().reads, 2u);
    EXPECT_EQ(uint16_t(w[2]), memory[2]);
}
