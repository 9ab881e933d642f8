// The library's serial transport over a pseudo-terminal, with a simulated unit on the line.
#include <crelmo/Crelmo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>

#include "library/LibraryTestSupport.h"
#include "sim/SerialUnit.h"

using namespace libtest;

namespace {

// Gives each test its own home folder and a simulated unit, number 3 in group 0, at the far end of
// a pseudo-terminal. Tests open the library through make(), then compare what it returned with
// three other views: the unit's frame log, the library's counters and its log file.
class CrelmoSerial : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so no test has to check the
    // pseudo-terminal again.
    void SetUp() override {
        logInto(home.path());
        ASSERT_TRUE(unit.valid());
        unit.start();
    }

    // Writes Serial.ini and opens a new object with it. The result of Open goes into `last`
    // instead of being asserted, because a test may expect a refusal; the object is returned
    // either way. Extra lines follow the fixed ones, and since the first line of a key counts,
    // they can add a key such as RetryCount but not replace one listed here.
    std::unique_ptr<Crelmo> make(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> lines = {"Mode=0", "Serial_Device=" + unit.devicePath(),
                                          // The default: a write answer has 110 ms, so
                                          // a loaded machine does not turn it into a retry.
                                          "ReadTimeout=50", "ErrorSleepInterval=0",
                                          "PacketSleepInterval=0", "LogWriteFlg=1"};
        lines.insert(lines.end(), extra.begin(), extra.end());
        writeIni(home.file("Serial.ini"), lines);
        auto c = std::make_unique<Crelmo>();
        last = c->Open(5000, 1, home.file("Serial.ini").c_str());
        return c;
    }

    // A missing log file means that nothing was logged and gives an empty list. Otherwise every
    // line must also have the expected form, or the calling test fails.
    std::vector<std::string> events() {
        if (!std::filesystem::exists(logFile(home.path()))) return {};
        bool formed = false;
        auto e = logEvents(home.path(), &formed);
        EXPECT_TRUE(formed);
        return e;
    }

    TempHome home;
    SerialUnit unit{3, 0};
    // Whether the latest make() managed to open the port; a further make() overwrites it.
    bool last = false;
};

TEST_F(CrelmoSerial, NoSettingsFileOpensCom1At38400) {
    // Points COM1 at the pseudo-terminal, as there is no settings file to name a device. It has to
    // be set before Open, and is removed afterwards so that later tests in the process do not
    // inherit it.
    setenv("CRELMO_COM1", unit.devicePath().c_str(), 1);
    Crelmo c;
    auto ini = home.file("Fresh.ini");
    ASSERT_TRUE(c.Open(5000, 1, ini.c_str()));
    unsetenv("CRELMO_COM1");
    EXPECT_EQ(c.GetMode(), 0);
    // Open has created the file with its defaults. The whole text is compared, so the order of the
    // keys and the CRLF line ends count too.
    EXPECT_EQ(ReadBytes(ini),
              "[Communication]\r\nSerial_GroupNo=0\r\nRetryCount=2\r\nErrorSleepInterval=50\r\n"
              "PacketSleepInterval=20\r\nLogWriteFlg=0\r\n");
    COMERR e = counters(c);
    EXPECT_EQ(e.Counter[COMERR::SerialOpens], 1);
    // The line is set up raw at 38400 baud, 8 data bits, no parity, one stop bit. A second
    // opener either sees that or is turned away because the port is held exclusively.
    int fd = open(unit.devicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        termios tio{};
        ASSERT_EQ(tcgetattr(fd, &tio), 0);
        EXPECT_EQ(cfgetospeed(&tio), speed_t(B38400));
        // The character size is a field of several bits, so it is masked and compared with CS8;
        // the flags checked below are single bits that must all be clear.
        EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
        EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), 0u);
        close(fd);
    } else {
        EXPECT_EQ(errno, EBUSY);
    }
    short w[2] = {};
    unit.memory().write('R', 10, 10301);
    // Reads through the library after the second opener has come and gone, which shows that the
    // line still carries frames.
    ASSERT_TRUE(c.ZEVRead(3, 1, w, "R000010", 2));
    EXPECT_EQ(w[0], 10301);
}

// A frame carries at most 490 words, so 491 is the smallest count that needs two: words 47210 to
// 47699, then 47700 alone. The log therefore holds four frames, two writes followed by two reads.
TEST_F(CrelmoSerial, WritesAndReads491Words) {
    auto c = make();
    ASSERT_TRUE(last);
    std::vector<short> out(491), in(491, 0);
    // The values cross from positive to negative shorts: i = 255 gives 0x7FFF and i = 256 gives
    // 0x8000, so a mistake in sign or byte order would show.
    for (int i = 0; i < 491; ++i) out[size_t(i)] = short(0x7F00 + i);
    ASSERT_TRUE(c->ZEVWrite(3, 1, out.data(), "R047210", 491));
    ASSERT_TRUE(c->ZEVRead(3, 1, in.data(), "R047210", 491));
    EXPECT_EQ(in, out);
    EXPECT_EQ(unit.memory().read('R', 47700), uint16_t(out[490]));
    auto log = unit.memory().frameLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1].word, 47700u);
    EXPECT_EQ(log[3].count, 1);
    // Compared as bytes, so a step from 255 to 0 also passes. Only frames of the same kind are
    // compared, writes with writes and reads with reads.
    EXPECT_EQ(uint8_t(log[1].sequence), uint8_t(log[0].sequence + 1));
    EXPECT_EQ(uint8_t(log[3].sequence), uint8_t(log[2].sequence + 1));
    COMERR e = counters(*c);
    EXPECT_EQ(e.Counter[COMERR::SerialSends], 4);
    EXPECT_EQ(e.Counter[COMERR::SerialSendErrors], 0);
    // Two, not four: the replies to the two reads count here, the answers to the two writes do
    // not.
    EXPECT_EQ(e.Counter[COMERR::SerialReceives], 2);
    EXPECT_EQ(e.Counter[COMERR::SerialSizeErrors], 0);
    EXPECT_EQ(unit.strayBytes(), 0u);
    EXPECT_TRUE(events().empty());
}

TEST_F(CrelmoSerial, GroupNumberGoesIntoEveryFrame) {
    // A second unit on its own pseudo-terminal, number 4 in group 5. The group differs from the
    // default 0, so a frame that ignored the setting would be noticed.
    SerialUnit other(4, 5);
    ASSERT_TRUE(other.valid());
    other.start();
    writeIni(home.file("G.ini"), {"Serial_Device=" + other.devicePath(), "Serial_GroupNo=5",
                                  "ReadTimeout=50", "PacketSleepInterval=0"});
    Crelmo c;
    ASSERT_TRUE(c.Open(5000, 1, home.file("G.ini").c_str()));
    short w[1] = {42};
    ASSERT_TRUE(c.ZEVWrite(4, 1, w, "D000001", 1));
    auto log = other.memory().frameLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].octet3, 5);
    EXPECT_NE(ReadBytes(home.file("G.ini")).find("Serial_GroupNo=5\r\n"), std::string::npos);
}

// One row of the fault table: the call to make, the fault to arm, and the traces it must leave.
// logLine receives the frame number actually sent, since some messages quote it; counter is a
// COMERR index, or -1 when no further counter is checked.
struct SerialFault {
    const char* name;
    bool write;
    std::function<void(SimFaults&)> fault;
    std::function<std::string(uint8_t)> logLine;
    int counter;
};

TEST_F(CrelmoSerial, FaultsOnTheLine) {
    auto fmt = [](const char* f, int a, int b) {
        char t[96];
        std::snprintf(t, sizeof t, f, a, b);
        return std::string(t);
    };
    const SerialFault cases[] = {
        // Nothing on the line: the cleared reply buffer fails the sum check for want of STX.
        {"no answer to a read", false, [](SimFaults& f) { f.drop.next = 1; },
         [](uint8_t) { return std::string("Checksum CHK(STX doesn't exist)"); },
         COMERR::SerialSizeErrors},
        {"no answer to a write", true, [](SimFaults& f) { f.drop.next = 1; },
         [&](uint8_t) { return fmt("ReadAnser(Length=%d  Code=%02X)", 0, 0); },
         COMERR::BadWriteAnswers},
        {"NAK", true, [](SimFaults& f) { f.nak.next = 1; },
         [&](uint8_t) { return fmt("ReadAnser(Length=%d  Code=%02X)", 2, 0x15); },
         COMERR::BadWriteAnswers},
        {"three-byte answer", true,
         [](SimFaults& f) {
             // One byte on top of the usual two-byte answer, hence the Length=3 expected in the
             // log line.
             f.oversize.next = 1;
             f.oversizeBytes = 1;
         },
         [&](uint8_t) { return fmt("ReadAnser(Length=%d  Code=%02X)", 3, 0x06); },
         COMERR::BadWriteAnswers},
        {"bad sum", false, [](SimFaults& f) { f.badChecksum.next = 1; },
         [](uint8_t) { return std::string("Checksum(Checksum value error)"); },
         COMERR::ChecksumMismatches},
        {"wrong frame number", false, [](SimFaults& f) { f.wrongSequence.next = 1; },
         [&](uint8_t n) { return fmt("ZEVRead(FrameNo Write=%02X Read=%02X", n, uint8_t(n + 1)); },
         -1},
        {"wrong unit", false, [](SimFaults& f) { f.wrongUnit.next = 1; },
         [&](uint8_t) { return fmt("ZEVRead(SpindleNo Write=%d Read=%d", 3, 4); }, -1},
        {"short reply", false, [](SimFaults& f) { f.shortReply.next = 1; },
         [](uint8_t) { return std::string("ZEVRead(ETX doesn't exist)"); },
         COMERR::SerialSizeErrors},
    };
    // One attempt only. With more, a retry would succeed after the single fault and hide the
    // failure being tested.
    auto c = make({"RetryCount=1"});
    ASSERT_TRUE(last);
    unit.memory().writeBlock('R', 500, std::vector<uint16_t>{7, 8, 9, 10});
    short w[4] = {1, 2, 3, 4};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The log file, the frame log and the counters are all cleared for each row, so the counts
        // of one and the single log line belong to this fault alone.
        std::filesystem::remove(logFile(home.path()));
        unit.memory().clearFrameLog();
        SimFaults f;
        k.fault(f);
        unit.memory().setFaults(f);
        c->ClearErrorInfo();
        // Writes go to R 600, away from the words at R 500, so the check after every row still
        // finds 10 in the fourth word.
        bool ok = k.write ? c->ZEVWrite(3, 1, w, "R000600", 4) : c->ZEVRead(3, 1, w, "R000500", 4);
        EXPECT_FALSE(ok);
        auto log = unit.memory().frameLog();
        // The unit logs a request even when it is told to drop it, so each row shows one frame.
        // The assertion also guards the use of log[0] below.
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(events(), std::vector<std::string>{k.logLine(log[0].sequence)});
        COMERR e = counters(*c);
        EXPECT_EQ(e.Counter[k.write ? COMERR::WriteFailures : COMERR::ReadFailures], 1);
        if (k.counter >= 0) {
            EXPECT_EQ(e.Counter[k.counter], 1);
        }
        // Both queues were emptied: the next exchange starts clean and goes through.
        short again[4] = {};
        ASSERT_TRUE(c->ZEVRead(3, 1, again, "R000500", 4));
        EXPECT_EQ(again[3], 10);
    }
}

TEST_F(CrelmoSerial, EveryWriteAnswerAsksTheInputQueue) {
    // After the two answer bytes are read (or their time is up) the input queue is asked for a
    // third byte: one input poll per awaited answer, also when no answer came.
    auto c = make({"RetryCount=1"});
    ASSERT_TRUE(last);
    short w[1] = {7};
    // The counters are cleared once and then run on through both writes, which is why the second
    // set of totals is 2 where the first was 1.
    c->ClearErrorInfo();
    ASSERT_TRUE(c->ZEVWrite(3, 1, w, "R000600", 1));
    COMERR e = counters(*c);
    EXPECT_EQ(e.Counter[COMERR::WriteAnswers], 1);
    EXPECT_EQ(e.Counter[COMERR::SerialInputPolls], 1);
    SimFaults f;
    f.drop.next = 1;
    unit.memory().setFaults(f);
    EXPECT_FALSE(c->ZEVWrite(3, 1, w, "R000600", 1));
    e = counters(*c);
    EXPECT_EQ(e.Counter[COMERR::WriteAnswers], 2);
    EXPECT_EQ(e.Counter[COMERR::BadWriteAnswers], 1);
    EXPECT_EQ(e.Counter[COMERR::SerialInputPolls], 2);
}

TEST_F(CrelmoSerial, IsReceiveLooksAtTheInputQueue) {
    auto c = make();
    ASSERT_TRUE(last);
    // Stopped before the byte is sent, so that the unit's own thread takes no part in what passes
    // over the line.
    unit.stop();  // the test speaks for the unit now
    EXPECT_FALSE(c->IsReceive());
    const char b = 0x55;
    ASSERT_EQ(write(unit.lineFd(), &b, 1), 1);
    bool seen = false;
    // The byte may take a moment to cross the pseudo-terminal, so the queue is asked up to 100
    // times, about a millisecond apart, and the loop ends at the first sight of it.
    for (int i = 0; i < 100 && !seen; ++i) {
        seen = c->IsReceive();
        if (!seen) usleep(1000);
    }
    EXPECT_TRUE(seen);
    COMERR e = counters(*c);
    // How many calls the loop needed varies from run to run, so the two counters are compared with
    // each other: one poll for each call.
    EXPECT_EQ(e.Counter[COMERR::IsReceiveCalls], e.Counter[COMERR::SerialInputPolls]);
}

TEST_F(CrelmoSerial, PortIsExclusiveAndReleasedByTheDestructor) {
    auto first = make();
    ASSERT_TRUE(last);
    // Uses the same device and settings file as the first object. The refused object is kept,
    // because the test opens it again once the port is free.
    auto second = make();
    EXPECT_FALSE(last);  // held by the first object
    COMERR e = counters(*second);
    EXPECT_EQ(e.Counter[COMERR::SerialOpens], 0);
    second->Close();  // a port that is not open: nothing closed, nothing counted
    e = counters(*second);
    EXPECT_EQ(e.Counter[COMERR::SerialCloses], 0);
    EXPECT_EQ(e.Counter[COMERR::CloseCalls], 1);
    first.reset();  // destroyed without Close: the port is closed
    ASSERT_TRUE(second->Open(5000, 1, home.file("Serial.ini").c_str()));
    short w[1];
    EXPECT_TRUE(second->ZEVRead(3, 1, w, "R000001", 1));
    second->Close();
    e = counters(*second);
    // Counted over the object's whole life: the refused attempt added nothing, so only the later
    // Open and its Close appear.
    EXPECT_EQ(e.Counter[COMERR::SerialOpens], 1);
    EXPECT_EQ(e.Counter[COMERR::SerialCloses], 1);
}

}  // namespace
