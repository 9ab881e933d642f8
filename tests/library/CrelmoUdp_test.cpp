// The library over UDP against the simulated units on loopback: frames, addressing, byte order,
// frame numbers, retries, faults with their log lines and counters, broadcasts and flushing.
#include <arpa/inet.h>
#include <crelmo/Crelmo.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include "library/LibraryTestSupport.h"
#include "platform/Endian.h"
#include "sim/UnitSimulator.h"

using namespace libtest;

// Reaches the library object's flush for the flush tests.
class CrelmoProbe {
public:
    static void flush(Crelmo& c) { c.Flush(); }
};

namespace {

// Sends `count` small datagrams from 127.0.0.1 to the given loopback port.
void sendJunk(int port, int count) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    for (int i = 0; i < count; ++i) {
        char b[4] = {char(i), 1, 2, 3};
        sendto(fd, b, sizeof b, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    close(fd);
}

// A unit that answers the way the controllers do: to the LAN port at the sender's address,
// whatever port the request came from. Reads give the words (word number + i).
class LanPortUnit {
public:
    LanPortUnit(const std::string& address, int port) : port_(port) {
        fd_ = boundUdpSocket(address, port, &bound_);
        timeval tv{0, 10000};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        thread_ = std::thread([this] { run(); });
    }
    ~LanPortUnit() {
        stop_ = true;
        thread_.join();
        close(fd_);
    }
    bool bound() const { return bound_; }
    int answered() const { return answered_; }

private:
    void run() {
        uint8_t in[2048];
        while (!stop_) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            ssize_t n = recvfrom(fd_, in, sizeof in, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n < 19) continue;
            const std::vector<uint8_t> out = answerTo(in);
            from.sin_port = htons(uint16_t(port_));  // to the LAN port, not the sending port
            // Counted before the answer leaves: once the client has it, the count shows it.
            ++answered_;
            sendto(fd_, out.data(), out.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
        }
    }

    int port_;
    int fd_ = -1;
    bool bound_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<int> answered_{0};
    std::thread thread_;
};

class CrelmoUdp : public ::testing::Test {
protected:
    void SetUp() override {
        logInto(home.path());
        ASSERT_TRUE(sim.valid());
        ASSERT_TRUE(sim.addUnit(3, 0));
        ASSERT_TRUE(sim.addUnit(4, 0));
        sim.start();
    }

    // Opens a fresh object on the simulator's first port with the given extra settings.
    Crelmo& open(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> lines = {"Mode=1", "LAN_IPAddress=" + uniqueLoopbackBase(),
                                          "LAN_PortNumber=" + std::to_string(port),
                                          // Only the fault cases wait it out; a reply
                                          // held up on a loaded machine must not turn into
                                          // a retry that the exact frame counts would see.
                                          "LAN_ReadTimeout=1000", "ErrorSleepInterval=0",
                                          "PacketSleepInterval=0", "LogWriteFlg=1"};
        // A key given by the test replaces the fixture's line (the first line of a key counts).
        for (const auto& e : extra) {
            const std::string key = e.substr(0, e.find('=') + 1);
            std::erase_if(lines, [&](const std::string& l) { return l.rfind(key, 0) == 0; });
        }
        lines.insert(lines.end(), extra.begin(), extra.end());
        writeIni(home.file("Crelmo.ini"), lines);
        link = std::make_unique<Crelmo>();
        EXPECT_TRUE(link->Open(5000, 1, home.file("Crelmo.ini").c_str()));
        return *link;
    }

    std::vector<std::string> events() {
        bool formed = false;
        auto e = logEvents(home.path(), &formed);
        EXPECT_TRUE(formed);
        return e;
    }

    uint8_t thirdOctet() const {
        const std::string net = loopbackNet();
        return uint8_t(std::stoi(net.substr(net.rfind('.') + 1)));
    }

    TempHome home;
    int port = uniquePortBase();
    UnitSimulator sim{loopbackNet(), {port, port + 1, port + 2, port + 3}};
    std::unique_ptr<Crelmo> link;
};

TEST_F(CrelmoUdp, WritesAndReads491WordsInTwoFrames) {
    Crelmo& c = open();
    std::vector<short> out(491), in(491, 0);
    for (int i = 0; i < 491; ++i) out[size_t(i)] = short(i * 37 - 9000);
    ASSERT_TRUE(c.ZEVWrite(3, 1, out.data(), "R047210", 491));
    ASSERT_TRUE(c.ZEVRead(3, 1, in.data(), "R047210", 491));
    EXPECT_EQ(in, out);
    EXPECT_EQ(sim.unit(3)->read('R', 47210), uint16_t(out[0]));
    EXPECT_EQ(sim.unit(3)->read('R', 47700), uint16_t(out[490]));

    auto log = sim.unit(3)->frameLog();
    ASSERT_EQ(log.size(), 4u);
    const std::pair<uint32_t, int> frames[] = {{47210, 490}, {47700, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(log[size_t(i)].command, i < 2 ? 'W' : 'R');
        EXPECT_EQ(log[size_t(i)].area, 'R');
        EXPECT_EQ(log[size_t(i)].word, frames[i % 2].first);
        EXPECT_EQ(log[size_t(i)].count, frames[i % 2].second);
        EXPECT_EQ(log[size_t(i)].octet3, thirdOctet());  // the group byte
    }
    // The second frame of each kind carries the next frame number.
    EXPECT_EQ(uint8_t(log[1].sequence), uint8_t(log[0].sequence + 1));
    EXPECT_EQ(uint8_t(log[3].sequence), uint8_t(log[2].sequence + 1));

    COMERR e = counters(c);
    EXPECT_EQ(e.Counter[COMERR::WriteCalls], 1);
    EXPECT_EQ(e.Counter[COMERR::ReadCalls], 1);
    EXPECT_EQ(e.Counter[COMERR::WriteFailures] + e.Counter[COMERR::ReadFailures], 0);
    EXPECT_EQ(e.Counter[COMERR::UdpSends], 4);
    EXPECT_EQ(e.Counter[COMERR::WriteAnswers], 2);
    EXPECT_EQ(e.Counter[COMERR::ChecksumVerifications], 2);
    EXPECT_FALSE(std::filesystem::exists(logFile(home.path())));  // nothing went wrong
}

TEST_F(CrelmoUdp, RepliesToTheLanPortAreTaken) {
    LanPortUnit unit(loopbackNet() + ".7", port);
    ASSERT_TRUE(unit.bound());
    Crelmo& c = open();
    short w[3] = {9, 9, 9};
    ASSERT_TRUE(c.ZEVWrite(7, 1, w, "R000100", 3));
    ASSERT_TRUE(c.ZEVRead(7, 2, w, "R000100", 3));
    EXPECT_EQ(w[0], 103);
    EXPECT_EQ(w[2], 105);
    EXPECT_EQ(unit.answered(), 2);
}

TEST_F(CrelmoUdp, BlockAddressingAndZeroCount) {
    Crelmo& c = open();
    sim.unit(3)->write('D', 47220, 0x0102);
    short w[10] = {};
    ASSERT_TRUE(c.ZEVRead(3, 2, w, "D047210", 10));  // block 2 of 10 words starts 10 further
    EXPECT_EQ(w[0], 0x0102);
    EXPECT_TRUE(c.ZEVWrite(3, 1, nullptr, "C000324", 0));
    EXPECT_TRUE(c.ZEVRead(3, 1, nullptr, "C000324", 0));
    auto log = sim.unit(3)->frameLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].word, 47220u);
    EXPECT_EQ(log[0].area, 'D');
    EXPECT_EQ(log[1].command, 'W');
    EXPECT_EQ(log[1].count, 0);
    EXPECT_EQ(log[2].command, 'R');
    EXPECT_EQ(log[2].count, 0);
    // A word number beyond the 32-bit range is held at its end, as a 32-bit strtol gives it.
    sim.unit(3)->clearFrameLog();
    c.ZEVRead(3, 1, w, "R99999999999", 1);
    log = sim.unit(3)->frameLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].word, 0x7FFFFFFFu);
}

TEST_F(CrelmoUdp, ByteOrderFollowsByteReplace) {
    Crelmo& c = open({"ByteReplace=0"});
    short out[2] = {0x1234, short(0xABCD)};
    ASSERT_TRUE(c.ZEVWrite(3, 1, out, "R000100", 2));
    // The unit takes data words high byte first, so it sees them swapped.
    EXPECT_EQ(sim.unit(3)->read('R', 100), 0x3412);
    EXPECT_EQ(sim.unit(3)->read('R', 101), 0xCDAB);
    short in[2] = {};
    ASSERT_TRUE(c.ZEVRead(3, 1, in, "R000100", 2));
    EXPECT_EQ(in[0], out[0]);
    EXPECT_EQ(in[1], out[1]);
    // Switched back at run time: the words travel high byte first again.
    c.ByteReplace(true);
    ASSERT_TRUE(c.ZEVWrite(3, 1, out, "R000100", 2));
    EXPECT_EQ(sim.unit(3)->read('R', 100), 0x1234);
}

TEST_F(CrelmoUdp, FrameNumbersAdvanceAfterEveryAttempt) {
    Crelmo& c = open({"RetryCount=3"});
    SimFaults f;
    f.drop.next = 1;  // the first read request goes unanswered
    sim.setFaults(3, f);
    short w[1];
    ASSERT_TRUE(c.ZEVRead(3, 1, w, "R000010", 1));
    f = SimFaults{};
    f.nak.next = 1;  // the first write frame is refused
    sim.setFaults(3, f);
    ASSERT_TRUE(c.ZEVWrite(3, 1, w, "R000010", 1));
    ASSERT_TRUE(c.ZEVRead(3, 1, w, "R000010", 1));
    ASSERT_TRUE(c.ZEVWrite(3, 1, w, "R000010", 1));

    auto log = sim.unit(3)->frameLog();
    ASSERT_EQ(log.size(), 6u);  // R R W W R W
    EXPECT_EQ(uint8_t(log[1].sequence), uint8_t(log[0].sequence + 1));
    EXPECT_EQ(uint8_t(log[4].sequence), uint8_t(log[1].sequence + 1));
    EXPECT_EQ(uint8_t(log[3].sequence), uint8_t(log[2].sequence + 1));
    EXPECT_EQ(uint8_t(log[5].sequence), uint8_t(log[3].sequence + 1));
    COMERR e = counters(c);
    EXPECT_EQ(e.Counter[COMERR::ReadsRetried], 1);
    EXPECT_EQ(e.Counter[COMERR::WritesRetried], 1);
    EXPECT_EQ(e.Counter[COMERR::ReadFailures] + e.Counter[COMERR::WriteFailures], 0);
    EXPECT_EQ(e.Counter[COMERR::BadWriteAnswers], 1);
}

TEST_F(CrelmoUdp, FrameNumberWrapsAfter256Attempts) {
    Crelmo& c = open();
    short w[1];
    for (int i = 0; i < 257; ++i) ASSERT_TRUE(c.ZEVRead(4, 1, w, "R000010", 1)) << i;
    auto log = sim.unit(4)->frameLog();
    ASSERT_EQ(log.size(), 257u);
    EXPECT_EQ(log[256].sequence, log[0].sequence);
    EXPECT_EQ(uint8_t(log[255].sequence), uint8_t(log[0].sequence - 1));
}

struct FaultCase {
    const char* name;
    bool write;
    std::function<void(SimFaults&)> fault;
    // The log line expected, formed from the frame number sent; "" for none.
    std::function<std::string(uint8_t frameNo)> logLine;
    int counter;  // a COMERR counter that must have counted one, or -1
    // A further log line after the first: an answer of another frame is passed over and the
    // attempt then fails for want of its own answer.
    std::string thenLogged = {};
};

TEST_F(CrelmoUdp, FaultsFailTheAttemptWithTheirLogLineAndCounter) {
    auto fmt = [](const char* f, int a, int b) {
        char t[96];
        std::snprintf(t, sizeof t, f, a, b);
        return std::string(t);
    };
    const FaultCase cases[] = {
        {"no answer to a read", false, [](SimFaults& f) { f.drop.next = 1; },
         [](uint8_t) { return std::string(); }, -1},
        {"no answer to a write", true, [](SimFaults& f) { f.dropReply.next = 1; },
         [&](uint8_t) { return fmt("ReadAnser(Length=%d  Code=%02X)", 0, 0); },
         COMERR::BadWriteAnswers},
        {"bad sum", false, [](SimFaults& f) { f.badChecksum.next = 1; },
         [](uint8_t) { return std::string("Checksum(Checksum value error)"); },
         COMERR::ChecksumMismatches},
        {"wrong frame number in a reply", false, [](SimFaults& f) { f.wrongSequence.next = 1; },
         [&](uint8_t n) { return fmt("ZEVRead(FrameNo Write=%02X Read=%02X", n, uint8_t(n + 1)); },
         -1},
        {"wrong frame number in an answer", true, [](SimFaults& f) { f.wrongSequence.next = 1; },
         [&](uint8_t n) {
             return fmt("ReadAnser(FrameNo Write=%02X Read=%02X", n, uint8_t(n + 1));
         },
         COMERR::BadWriteAnswers, fmt("ReadAnser(Length=%d  Code=%02X)", 0, 0)},
        {"wrong unit", false, [](SimFaults& f) { f.wrongUnit.next = 1; },
         [&](uint8_t) { return fmt("ZEVRead(SpindleNo Write=%d Read=%d", 3, 4); }, -1},
        {"NAK", true, [](SimFaults& f) { f.nak.next = 1; },
         [&](uint8_t) { return fmt("ReadAnser(Length=%d  Code=%02X)", 2, 0x15); },
         COMERR::BadWriteAnswers},
        {"short reply", false, [](SimFaults& f) { f.shortReply.next = 1; },
         [](uint8_t) { return std::string("ZEVRead(ETX doesn't exist)"); }, -1},
        {"oversize reply", false, [](SimFaults& f) { f.oversize.next = 1; },
         [](uint8_t) { return std::string(); }, COMERR::UdpReceiveErrors},
        {"oversize answer", true,
         [](SimFaults& f) {
             f.oversize.next = 1;
             f.oversizeBytes = 200;  // longer than the 128-byte answer buffer
         },
         // The log shows the first byte that began to arrive: the ACK before the junk.
         [&](uint8_t) { return fmt("ReadAnser(Length=%d  Code=%02X)", -1, 0x06); },
         COMERR::UdpReceiveErrors},
        {"reply from another address", false, [](SimFaults& f) { f.otherAddress.next = 1; },
         [](uint8_t) { return std::string(); }, -1},
        {"answer from another address", true, [](SimFaults& f) { f.otherAddress.next = 1; },
         [&](uint8_t) { return fmt("ReadAnser(Length=%d  Code=%02X)", 0, 0); },
         COMERR::BadWriteAnswers},
    };
    Crelmo& c = open({"RetryCount=1"});
    short w[4] = {1, 2, 3, 4};
    sim.unit(3)->writeBlock('R', 500, std::vector<uint16_t>{7, 8, 9, 10});
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        std::filesystem::remove(logFile(home.path()));
        sim.unit(3)->clearFrameLog();
        SimFaults f;
        k.fault(f);
        sim.setFaults(3, f);
        c.ClearErrorInfo();
        bool ok = k.write ? c.ZEVWrite(3, 1, w, "R000600", 4) : c.ZEVRead(3, 1, w, "R000500", 4);
        EXPECT_FALSE(ok);
        auto log = sim.unit(3)->frameLog();
        ASSERT_EQ(log.size(), 1u);
        std::string expected = k.logLine(log[0].sequence);
        auto ev =
            std::filesystem::exists(logFile(home.path())) ? events() : std::vector<std::string>{};
        if (expected.empty()) {
            EXPECT_TRUE(ev.empty());
        } else if (k.thenLogged.empty()) {
            EXPECT_EQ(ev, std::vector<std::string>{expected});
        } else {
            EXPECT_EQ(ev, (std::vector<std::string>{expected, k.thenLogged}));
        }
        COMERR e = counters(c);
        EXPECT_EQ(e.Counter[k.write ? COMERR::WriteFailures : COMERR::ReadFailures], 1);
        if (k.counter >= 0) {
            EXPECT_EQ(e.Counter[k.counter], 1);
        }
        // The fault is used up: the next call goes through.
        short again[4] = {};
        ASSERT_TRUE(c.ZEVRead(3, 1, again, "R000500", 4));
        EXPECT_EQ(again[3], 10);
    }
}

// No input is flushed before a frame: a reply or answer that comes late to an earlier request,
// whether it waits before the frame goes or arrives while its answer is awaited, is passed over
// and the wait goes on, so it costs no attempt.
TEST_F(CrelmoUdp, LateRepliesAndAnswersArePassedOverWithoutAnotherAttempt) {
    Crelmo& c = open({"RetryCount=1", "LAN_ReadTimeout=100"});
    sim.unit(3)->writeBlock('R', 500, std::vector<uint16_t>{7, 8, 9, 10, 11, 12});
    short w[6] = {};
    ASSERT_TRUE(c.ZEVRead(3, 1, w, "R000500", 4));
    // The earlier 4-word reply goes out again just before this 6-word read's own reply.
    SimFaults f;
    f.staleReply.next = 1;
    sim.setFaults(3, f);
    sim.unit(3)->clearFrameLog();
    ASSERT_TRUE(c.ZEVRead(3, 1, w, "R000500", 6));
    EXPECT_EQ(w[5], 12);
    auto log = sim.unit(3)->frameLog();
    ASSERT_EQ(log.size(), 1u);
    // The reply passed over is logged with its frame number.
    EXPECT_EQ(events(), std::vector<std::string>{[&] {
                  char t[96];
                  std::snprintf(t, sizeof t, "ZEVRead(FrameNo Write=%02X Read=%02X",
                                uint8_t(log[0].sequence), uint8_t(log[0].sequence - 1));
                  return std::string(t);
              }()});

    // An answer and a reply that miss their time-out arrive later and wait in the socket.
    f = SimFaults{};
    f.delay.next = 2;
    f.delayMs = 250;
    sim.setFaults(3, f);
    EXPECT_FALSE(c.ZEVWrite(3, 1, w, "R000600", 2));
    EXPECT_FALSE(c.ZEVRead(3, 1, w, "R000500", 6));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    c.ClearErrorInfo();
    sim.unit(3)->clearFrameLog();
    ASSERT_TRUE(c.ZEVRead(3, 1, w, "R000500", 2));
    ASSERT_TRUE(c.ZEVWrite(3, 1, w, "R000600", 2));
    EXPECT_EQ(sim.unit(3)->frameLog().size(), 2u);
    COMERR e = counters(c);
    EXPECT_EQ(e.Counter[COMERR::ReadFailures] + e.Counter[COMERR::WriteFailures], 0);
    EXPECT_EQ(e.Counter[COMERR::UdpReceiveErrors], 0);
}

TEST_F(CrelmoUdp, RetryCountZeroSendsNothing) {
    Crelmo& c = open({"RetryCount=0"});
    short w[1] = {5};
    EXPECT_FALSE(c.ZEVWrite(3, 1, w, "R000010", 1));
    EXPECT_FALSE(c.ZEVRead(3, 1, w, "R000010", 1));
    COMERR e = counters(c);
    EXPECT_EQ(e.Counter[COMERR::UdpSends], 0);
    EXPECT_EQ(e.Counter[COMERR::WriteFailures], 1);
    EXPECT_EQ(e.Counter[COMERR::ReadFailures], 1);
    EXPECT_TRUE(sim.unit(3)->frameLog().empty());
}

TEST_F(CrelmoUdp, BroadcastWriteIsDoneOnceSent) {
    Crelmo& c = open({"RetryCount=1"});
    short w[2] = {0x55, 0x66};
    ASSERT_TRUE(c.ZEVWrite(255, 1, w, "R000300", 2));
    COMERR e = counters(c);
    EXPECT_EQ(e.Counter[COMERR::WriteAnswers], 0);  // no answer awaited
    EXPECT_EQ(e.Counter[COMERR::UdpSends], 1);
    // Both units take it (the simulator applies it on its own thread).
    for (int i = 0; i < 1000 && sim.unit(4)->read('R', 301) != 0x66; ++i) usleep(5000);
    EXPECT_EQ(sim.unit(3)->read('R', 300), 0x55);
    EXPECT_EQ(sim.unit(4)->read('R', 301), 0x66);
}

TEST_F(CrelmoUdp, FlushTakesAtMostFiftyDatagrams) {
    Crelmo& c = open({"LAN_ReadTimeout=200"});
    sendJunk(port, 60);
    ASSERT_TRUE(c.IsReceive());
    c.ClearErrorInfo();
    CrelmoProbe::flush(c);
    COMERR e = counters(c);
    EXPECT_EQ(e.Counter[COMERR::UdpWaits], 50);  // 50 polls, each finding one
    CrelmoProbe::flush(c);
    e = counters(c);
    EXPECT_EQ(e.Counter[COMERR::UdpWaits], 50 + 11);  // the 10 left and one empty poll
    CrelmoProbe::flush(c);
    e = counters(c);
    EXPECT_EQ(e.Counter[COMERR::UdpWaits], 50 + 11 + 1);
    EXPECT_EQ(e.Counter[COMERR::UdpReceives], 0);  // discarding is not counted
}

TEST_F(CrelmoUdp, IsReceiveWaitsForInput) {
    Crelmo& c = open({"LAN_ReadTimeout=20"});
    EXPECT_FALSE(c.IsReceive());
    sendJunk(port, 1);
    EXPECT_TRUE(c.IsReceive());
    COMERR e = counters(c);
    EXPECT_EQ(e.Counter[COMERR::IsReceiveCalls], 2);
    EXPECT_EQ(e.Counter[COMERR::UdpWaits], 2);
}

TEST_F(CrelmoUdp, PortHeldElsewhereFailsOpenButSendsStillGo) {
    // Another program holds a port without sharing it.
    const int held = port + 3;
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(held));
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    writeIni(home.file("Held.ini"), {"Mode=1", "LAN_IPAddress=" + loopbackNet() + ".9",
                                     "LAN_PortNumber=" + std::to_string(held), "RetryCount=1",
                                     "ErrorSleepInterval=0", "PacketSleepInterval=0"});
    Crelmo c;
    EXPECT_FALSE(c.Open(5000, 1, home.file("Held.ini").c_str()));
    COMERR e = counters(c);
    EXPECT_EQ(e.Counter[COMERR::UdpOpens], 1);
    short w[1] = {1};
    EXPECT_TRUE(c.ZEVWrite(255, 1, w, "R000010", 1));  // a broadcast needs no answer
    e = counters(c);
    EXPECT_EQ(e.Counter[COMERR::UdpSends], 1);
    EXPECT_EQ(e.Counter[COMERR::UdpSendErrors], 0);
    c.Close();
    close(fd);
}

TEST_F(CrelmoUdp, DestructorClosesTheSockets) {
    // A socket that does not share its port can bind it only while no link holds it.
    const int own = port + 2;
    writeIni(home.file("Own.ini"), {"Mode=1", "LAN_IPAddress=" + uniqueLoopbackBase(),
                                    "LAN_PortNumber=" + std::to_string(own)});
    auto c = std::make_unique<Crelmo>();
    ASSERT_TRUE(c->Open(5000, 1, home.file("Own.ini").c_str()));
    EXPECT_FALSE(udpPortFree(own));
    c.reset();  // destroyed without Close
    EXPECT_TRUE(udpPortFree(own));
}

}  // namespace
