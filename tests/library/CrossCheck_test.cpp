// The library and the program's controller link side by side: the same operations must put the
// same frames on the wire (frame number and sum aside), agree on sums, and move the same words.
#include <arpa/inet.h>
#include <crelmo/Crelmo.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "library/LibraryTestSupport.h"
#include "link/TWinSocket.h"
#include "platform/Endian.h"
#include "sim/UnitSimulator.h"

using namespace libtest;

namespace {

// A unit that records every request frame it gets, raw, and answers it: ACK for a write, and
// for a read the words (word number + i) of the requested block.
class CaptureUnit {
public:
    CaptureUnit(const std::string& address, int port) {
        fd_ = boundUdpSocket(address, port, &bound_);
        thread_ = std::thread([this] { run(); });
    }
    ~CaptureUnit() {
        stop_ = true;
        thread_.join();
        close(fd_);
    }
    bool bound() const { return bound_; }
    std::vector<std::vector<uint8_t>> take() {
        std::lock_guard lock(mutex_);
        auto out = std::move(frames_);
        frames_.clear();
        return out;
    }

private:
    void run() {
        uint8_t in[2048];
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0) continue;
            sockaddr_in from{};
            socklen_t len = sizeof from;
            ssize_t n = recvfrom(fd_, in, sizeof in, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n < 19) continue;
            {
                std::lock_guard lock(mutex_);
                frames_.emplace_back(in, in + n);
            }
            if (in[4] == 255) continue;  // broadcasts are not answered
            const std::vector<uint8_t> out = answerTo(in);
            sendto(fd_, out.data(), out.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
        }
    }

    int fd_ = -1;
    bool bound_ = false;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::vector<uint8_t>> frames_;
    std::thread thread_;
};

// The same frame apart from the frame number (byte 6) and the sum (last byte).
void expectSameFrame(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i + 1 < a.size(); ++i) {
        if (i == 6) continue;
        EXPECT_EQ(a[i], b[i]) << "byte " << i;
    }
}

class CrossCheck : public ::testing::Test {
protected:
    void SetUp() override {
        logInto(home.path());
        DissolveNet();
        program.SetAddress(0, ip1, ip2, ip3);
        program.SetRetryTimeout(1, 500);
        writeIni(home.file("X.ini"),
                 {"Mode=1", "LAN_IPAddress=" + uniqueLoopbackBase(),
                  "LAN_PortNumber=" + std::to_string(port), "LAN_ReadTimeout=500", "RetryCount=1",
                  "ErrorSleepInterval=0", "PacketSleepInterval=0"});
    }
    // Both sides listen on the same port, as they would on a PC; in one process only one of
    // them may hold it at a time, or the other's replies would land on the wrong socket.
    Crelmo& lib() {
        program.ClosePort();
        EXPECT_TRUE(library.Open(5000, 1, home.file("X.ini").c_str()));
        return library;
    }
    TWinSocket& prog() {
        library.Close();
        EXPECT_TRUE(program.OpenPort(port, "127.0.0.1"));
        return program;
    }
    void DissolveNet() {
        int d = 0;
        library.DissolutionIP(uniqueLoopbackBase().c_str(), ip1, ip2, ip3, d);
    }
    std::string unitAddress(int unit) const {
        return std::to_string(ip1) + "." + std::to_string(ip2) + "." + std::to_string(ip3) + "." +
               std::to_string(unit);
    }

    TempHome home;
    int port = uniquePortBase() + 1;
    int ip1 = 0, ip2 = 0, ip3 = 0;
    TWinSocket program;
    Crelmo library;
};

TEST_F(CrossCheck, WriteAndReadFramesMatch) {
    CaptureUnit unit(unitAddress(3), port);
    ASSERT_TRUE(unit.bound());
    std::vector<short> data(490);
    for (size_t i = 0; i < data.size(); ++i) data[i] = short(i * 131 - 20000);
    struct Op {
        int block;
        const char* address;
        int count;
    } ops[] = {{1, "R047210", 1}, {2, "D000130", 5}, {1, "C000324", 490}};
    // (A count of 0 is left out: the link refuses the empty data reply the library accepts.)
    for (const auto& op : ops) {
        SCOPED_TRACE(op.address);
        ASSERT_EQ(prog().WriteWords(3, 0, op.block, data.data(), op.address, op.count),
                  TWinSocket::kDone);
        ASSERT_TRUE(lib().ZEVWrite(3, op.block, data.data(), op.address, op.count));
        std::vector<short> a(size_t(op.count) + 1, 0), b(size_t(op.count) + 1, 0);
        ASSERT_EQ(prog().ReadWords(3, 0, op.block, a.data(), op.address, op.count),
                  TWinSocket::kDone);
        ASSERT_TRUE(lib().ZEVRead(3, op.block, b.data(), op.address, op.count));
        EXPECT_EQ(a, b);
        auto frames = unit.take();
        ASSERT_EQ(frames.size(), 4u);
        expectSameFrame(frames[0], frames[1]);
        expectSameFrame(frames[2], frames[3]);
        for (auto& f : frames) {
            EXPECT_TRUE(library.Checksum(reinterpret_cast<char*>(f.data()), 0));
            EXPECT_TRUE(TWinSocket::FrameChecksum(reinterpret_cast<char*>(f.data()), false));
        }
    }
}

TEST_F(CrossCheck, BroadcastFramesMatch) {
    CaptureUnit all(std::to_string(ip1) + "." + std::to_string(ip2) + ".255.255", port);
    ASSERT_TRUE(all.bound());
    short data[3] = {1, -2, 3};
    ASSERT_EQ(prog().WriteWords(255, 0, 1, data, "R000040", 3), TWinSocket::kDone);
    ASSERT_TRUE(lib().ZEVWrite(255, 1, data, "R000040", 3));
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < 2500 && frames.size() < 2; ++i) {
        auto more = all.take();
        frames.insert(frames.end(), more.begin(), more.end());
        if (frames.size() < 2) usleep(2000);
    }
    ASSERT_EQ(frames.size(), 2u);
    expectSameFrame(frames[0], frames[1]);
}

TEST_F(CrossCheck, SumsAgreeOnRandomFrames) {
    std::mt19937 rng(7);
    std::vector<short> data(490);
    for (int round = 0; round < 200; ++round) {
        const int n = int(rng() % 491);
        for (int i = 0; i < n; ++i) data[size_t(i)] = short(rng());
        uint8_t a[1024] = {}, b[1024] = {};
        const int len =
            TWinSocket::BuildFrame(a, (rng() & 1) ? 'W' : 'R', int(rng() % 256), int(rng() % 256),
                                   uint8_t(rng()), 'R', uint32_t(rng()), data.data(), n);
        std::copy(a, a + len, b);
        ASSERT_TRUE(library.Checksum(reinterpret_cast<char*>(a), 1));
        ASSERT_TRUE(TWinSocket::FrameChecksum(reinterpret_cast<char*>(b), true));
        ASSERT_EQ(a[len - 1], b[len - 1]) << round;
        a[17] ^= 0x40;  // a changed byte fails both
        b[17] ^= 0x40;
        EXPECT_FALSE(library.Checksum(reinterpret_cast<char*>(a), 0));
        EXPECT_FALSE(TWinSocket::FrameChecksum(reinterpret_cast<char*>(b), false));
    }
}

TEST_F(CrossCheck, EachReadsWhatTheOtherWroteOnTheSimulator) {
    UnitSimulator sim(loopbackNet(), {port, port + 1, port + 2, port + 3});
    ASSERT_TRUE(sim.addUnit(5, 0));
    sim.start();
    short out[40], in[40];
    for (int i = 0; i < 40; ++i) out[i] = short(1000 * i - 7);
    ASSERT_TRUE(lib().ZEVWrite(5, 1, out, "D000130", 40));
    ASSERT_EQ(prog().ReadWords(5, 0, 1, in, "D000130", 40), TWinSocket::kDone);
    EXPECT_TRUE(std::equal(out, out + 40, in));
    for (int i = 0; i < 40; ++i) out[i] = short(-i);
    ASSERT_EQ(prog().WriteWords(5, 0, 1, out, "D000130", 40), TWinSocket::kDone);
    ASSERT_TRUE(lib().ZEVRead(5, 1, in, "D000130", 40));
    EXPECT_TRUE(std::equal(out, out + 40, in));
}

// Neither side shares its port: whoever comes second cannot open it, and the first goes on
// talking to its unit.
TEST_F(CrossCheck, ProgramAndLibraryNeverShareAPort) {
    UnitSimulator sim(loopbackNet(), {port, port + 1, port + 2, port + 3});
    ASSERT_TRUE(sim.addUnit(5, 0));
    sim.start();
    ASSERT_TRUE(program.OpenPort(port, "127.0.0.1"));
    EXPECT_FALSE(library.Open(5000, 1, home.file("X.ini").c_str()));
    TWinSocket second;
    EXPECT_FALSE(second.OpenPort(port, "127.0.0.1"));
    EXPECT_FALSE(second.OpenPort(port));  // nor on every address
    short in[2] = {};
    EXPECT_EQ(program.ReadWords(5, 0, 1, in, "D000130", 2), TWinSocket::kDone);
    library.Close();

    program.ClosePort();
    ASSERT_TRUE(library.Open(5000, 1, home.file("X.ini").c_str()));
    EXPECT_FALSE(program.OpenPort(port, "127.0.0.1"));
    EXPECT_TRUE(library.ZEVRead(5, 1, in, "D000130", 2));
}

// A unit network whose units would include 127.0.0.1, where the library takes its port, is
// refused.
TEST_F(CrossCheck, LibraryRefusesAUnitNetworkHoldingItsOwnAddress) {
    writeIni(home.file("Own.ini"), {"Mode=1", "LAN_IPAddress=127.0.0.*",
                                    "LAN_PortNumber=" + std::to_string(port), "RetryCount=1"});
    EXPECT_FALSE(library.Open(5000, 1, home.file("Own.ini").c_str()));
}

}  // namespace
