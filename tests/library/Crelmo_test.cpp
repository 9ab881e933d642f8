// The library object without a unit: version, address splitting, settings written on a first
// Open in either mode, counters, frame helpers and the log lines of the checksum.
#include <crelmo/Crelmo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "library/LibraryTestSupport.h"

using namespace libtest;

TEST(Crelmo, VersionText) {
    Crelmo c;
    char text[16];
    std::memset(text, 'x', sizeof text);
    c.Version(text);
    EXPECT_STREQ(text, "0.99.20");
}

TEST(Crelmo, DissolutionIP) {
    Crelmo c;
    struct Case {
        const char* text;
        int a, b, c, d;
    } cases[] = {
        {"127.0.1.*", 127, 0, 1, 999},  // a pattern ending in "*" gives 999
        {"127.12.34.7", 127, 12, 34, 7},
        {" 127.-2.3x.4", 127, -2, 3, 4},  // leading blanks, signs, digits up to a non-digit
        {"1.2.3.", 1, 2, 3, 0},
        {"1.2", 1, 2, 0, 0},  // fewer than three dots: the missing parts are 0
        {"abc", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        // Out of range: held at the ends of the 32-bit range, as a 32-bit strtol holds them.
        {"99999999999.-99999999999.4294967299.7", INT32_MAX, INT32_MIN, INT32_MAX, 7},
    };
    for (const auto& k : cases) {
        int a = -1, b = -1, cc = -1, d = -1;
        c.DissolutionIP(k.text, a, b, cc, d);
        EXPECT_EQ(a, k.a) << k.text;
        EXPECT_EQ(b, k.b) << k.text;
        EXPECT_EQ(cc, k.c) << k.text;
        EXPECT_EQ(d, k.d) << k.text;
    }
}

TEST(Crelmo, FrameHelpers) {
    Crelmo c;
    EXPECT_EQ(c.RepB2W(char(0x12), char(0x34)), short(0x1234));
    EXPECT_EQ(c.RepB2W(char(0xFF), char(0x80)), short(-128));
    EXPECT_EQ(c.RepB2W2(char(0x12), char(0x34)), short(0x1234));  // high byte first by default
    c.ByteReplace(false);
    EXPECT_EQ(c.RepB2W2(char(0x12), char(0x34)), short(0x3412));
    EXPECT_EQ(c.RepB2D(char(0x81), char(0x02), char(0x03), char(0xFE)), int(0x810203FEu));
}

TEST(Crelmo, ChecksumSetsAndVerifies) {
    TempHome home;
    logInto(home.path());
    const int port = uniquePortBase();
    writeIni(home.file("c.ini"), {"Mode=1", "LAN_IPAddress=" + uniqueLoopbackBase(),
                                  "LAN_PortNumber=" + std::to_string(port), "LogWriteFlg=1"});
    Crelmo c;
    ASSERT_TRUE(c.Open(port, 1, home.file("c.ini").c_str()));
    c.ClearErrorInfo();
    // A read request: SYN x3 STX unit group seq L=8 'R' 'R' word(4) count(2) ETX sum.
    char f[19] = {0x16, 0x16, 0x16, 0x02, 3, 1, 9, 0, 8, 'R', 'R', 0, 0, 0, 10, 0, 5, 0x03, 0};
    EXPECT_TRUE(c.Checksum(f, 1));
    int sum = 0;
    for (int i = 3; i <= 17; ++i) sum += uint8_t(f[i]);
    EXPECT_EQ(uint8_t(f[18]), uint8_t(sum));
    EXPECT_TRUE(c.Checksum(f, 0));
    f[18] = char(f[18] + 1);
    EXPECT_FALSE(c.Checksum(f, 0));
    COMERR e = counters(c);
    EXPECT_EQ(e.Counter[COMERR::ChecksumVerifications], 2);
    EXPECT_EQ(e.Counter[COMERR::ChecksumMismatches], 1);

    // No STX among the first ten bytes; ETX not where the length puts it; a negative length.
    char noStx[32] = {};
    EXPECT_FALSE(c.Checksum(noStx, 0));
    EXPECT_FALSE(c.Checksum(noStx, 1));
    char noEtx[32] = {0x16, 0x16, 0x16, 0x02, 3, 1, 9, 0, 8, 'R'};
    EXPECT_FALSE(c.Checksum(noEtx, 0));
    EXPECT_FALSE(c.Checksum(noEtx, 1));
    char negative[32] = {0x02, 3, 1, 9, char(0xFF), char(0xFA), 0x03};  // L = -6
    EXPECT_FALSE(c.Checksum(negative, 0));
    e = counters(c);
    EXPECT_EQ(e.Counter[COMERR::ChecksumVerifications], 2);  // only frames with their ETX

    bool formed = false;
    auto events = logEvents(home.path(), &formed);
    EXPECT_TRUE(formed);
    std::vector<std::string> expected = {
        "Checksum(Checksum value error)",  "Checksum CHK(STX doesn't exist)",
        "Checksum SET(STX doesn't exist)", "Checksum CHK(ETX doesn't exist)",
        "Checksum SET(ETX doesn't exist)", "Checksum CHK(ETX doesn't exist)"};
    EXPECT_EQ(events, expected);
}

TEST(Crelmo, NoLogFileWhileLogSwitchIsOff) {
    TempHome home;
    logInto(home.path());
    Crelmo c;
    char noStx[16] = {};
    EXPECT_FALSE(c.Checksum(noStx, 0));  // before Open: LogWriteFlg not on
    EXPECT_FALSE(std::filesystem::exists(logFile(home.path())));
}

TEST(Crelmo, FirstOpenInSerialModeWritesItsKeys) {
    TempHome home;
    // COM1 is steered to a device that does not exist: the open fails, the settings are
    // read and written back all the same.
    setenv("CRELMO_COM1", home.file("no-such-tty").c_str(), 1);
    Crelmo c;
    auto ini = home.file("Crelmo.ini");
    EXPECT_FALSE(c.Open(5000, 1, ini.c_str()));
    EXPECT_EQ(c.GetMode(), 0);
    std::string text = ReadBytes(ini);
    EXPECT_EQ(text,
              "[Communication]\r\nSerial_GroupNo=0\r\nRetryCount=2\r\nErrorSleepInterval=50\r\n"
              "PacketSleepInterval=20\r\nLogWriteFlg=0\r\n");
    COMERR e = counters(c);
    EXPECT_EQ(e.Counter[COMERR::SerialOpens], 0);  // a port that cannot be opened is not counted
    EXPECT_EQ(e.Counter[COMERR::OpenCalls], 1);
    EXPECT_EQ(e.Counter[COMERR::RetryCountInForce], 2);
    EXPECT_EQ(e.Counter[COMERR::ErrorSleepInForce], 50);
    EXPECT_EQ(e.Counter[COMERR::PacketSleepInForce], 20);
    // Nothing open: reads and writes fail, IsReceive is false, Close only counts the call.
    short w[2] = {};
    EXPECT_FALSE(c.ZEVRead(1, 1, w, "R000010", 2));
    EXPECT_FALSE(c.IsReceive());
    char ip[16];
    EXPECT_FALSE(c.GetSelfIP(ip));
    c.Close();
    e = counters(c);
    EXPECT_EQ(e.Counter[COMERR::SerialCloses], 0);
    EXPECT_EQ(e.Counter[COMERR::CloseCalls], 1);
    EXPECT_EQ(e.Counter[COMERR::ReadCalls], 1);
    EXPECT_EQ(e.Counter[COMERR::ReadFailures], 1);
    EXPECT_EQ(e.Counter[COMERR::IsReceiveCalls], 1);
    unsetenv("CRELMO_COM1");
}

// A first open in LAN mode writes the keys it found missing, with their defaults, after the
// ones given. The address is given as a 127.x base: a missing one would take the shipped
// default "192.168.<group>.*", and no test opens a socket for a base outside loopback.
TEST(Crelmo, FirstOpenInLanModeWritesItsKeys) {
    TempHome home;
    auto ini = home.file("Crelmo.ini");
    const std::string base = uniqueLoopbackBase();
    writeIni(ini, {"Mode=1", "LAN_IPAddress=" + base});
    const int port = uniquePortBase();
    Crelmo c;
    EXPECT_TRUE(c.Open(port, 3, ini.c_str()));
    EXPECT_EQ(c.GetMode(), 1);
    EXPECT_EQ(ReadBytes(ini),
              "[Communication]\r\nMode=1\r\nLAN_IPAddress=" + base +
                  "\r\n"
                  "LAN_PortNumber=" +
                  std::to_string(port) +
                  "\r\nLAN_ReadTimeout=100\r\nRetryCount=2\r\n"
                  "ErrorSleepInterval=50\r\nPacketSleepInterval=20\r\nLogWriteFlg=0\r\n");
    COMERR e = counters(c);
    EXPECT_EQ(e.Counter[COMERR::UdpOpens], 1);
    EXPECT_EQ(e.Counter[COMERR::OpenCalls], 1);
    char ip[16] = {};
    if (c.GetSelfIP(ip)) {
        int a = -1, b = -1, cc = -1, d = -1;
        c.DissolutionIP(ip, a, b, cc, d);
        EXPECT_GE(a, 1) << ip;
        EXPECT_LE(d, 255) << ip;
    }
}

TEST(Crelmo, SettingsInForceAreReadAndKept) {
    TempHome home;
    auto ini = home.file("Crelmo.ini");
    writeIni(ini, {"Mode=7", "LAN_IPAddress=" + uniqueLoopbackBase(),
                   "LAN_PortNumber=" + std::to_string(uniquePortBase()), "LAN_ReadTimeout=30",
                   "RetryCount=4", "ErrorSleepInterval=3", "PacketSleepInterval= 2abc",
                   "LogWriteFlg=1", "ByteReplace=0"});
    Crelmo c;
    ASSERT_TRUE(c.Open(5000, 1, ini.c_str()));
    EXPECT_EQ(c.GetMode(), 7);  // any non-zero mode is LAN
    COMERR e = counters(c);
    EXPECT_EQ(e.Counter[COMERR::RetryCountInForce], 4);
    EXPECT_EQ(e.Counter[COMERR::ErrorSleepInForce], 3);
    EXPECT_EQ(e.Counter[COMERR::PacketSleepInForce], 2);  // digits up to the first non-digit
    std::string text = ReadBytes(ini);
    EXPECT_NE(text.find("PacketSleepInterval=2\r\n"), std::string::npos);
    EXPECT_NE(text.find("ByteReplace=0\r\n"), std::string::npos);  // not written, left alone
    EXPECT_EQ(c.RepB2W2(char(1), char(2)), short(0x0201));         // ByteReplace=0 in force
}

TEST(Crelmo, SettingOutOfRangeIsHeldAtTheEndOfTheRange) {
    TempHome home;
    auto ini = home.file("Crelmo.ini");
    const int port = uniquePortBase();
    writeIni(ini, {"Mode=1", "LAN_IPAddress=" + uniqueLoopbackBase(),
                   "LAN_PortNumber=" + std::to_string(port), "RetryCount=99999999999",
                   "PacketSleepInterval=-4294967297"});
    Crelmo c;
    ASSERT_TRUE(c.Open(5000, 1, ini.c_str()));
    COMERR e = counters(c);
    EXPECT_EQ(e.Counter[COMERR::RetryCountInForce], INT32_MAX);
    EXPECT_EQ(e.Counter[COMERR::PacketSleepInForce], INT32_MIN);
    std::string text = ReadBytes(ini);
    EXPECT_NE(text.find("RetryCount=2147483647\r\n"), std::string::npos);
    EXPECT_NE(text.find("PacketSleepInterval=-2147483648\r\n"), std::string::npos);
}

TEST(Crelmo, CountersAfterClearErrorInfoAndClose) {
    TempHome home;
    auto ini = home.file("Crelmo.ini");
    writeIni(ini, {"Mode=1", "LAN_IPAddress=" + uniqueLoopbackBase(),
                   "LAN_PortNumber=" + std::to_string(uniquePortBase())});
    Crelmo c;
    ASSERT_TRUE(c.Open(5000, 1, ini.c_str()));
    c.ClearErrorInfo();
    COMERR e = counters(c);
    for (int i = 0; i < COMERR::Count; ++i) EXPECT_EQ(e.Counter[i], 0) << i;  // 21..23 too
    c.Close();
    c.Close();
    e = counters(c);
    EXPECT_EQ(e.Counter[COMERR::CloseCalls], 2);
    EXPECT_EQ(e.Counter[COMERR::UdpCloses], 1);  // the second Close had nothing to close
    EXPECT_EQ(e.Counter[COMERR::RetryCountInForce], 0);
    // Open again: the settings are in force again, and the object works as before.
    ASSERT_TRUE(c.Open(5000, 1, ini.c_str()));
    e = counters(c);
    EXPECT_EQ(e.Counter[COMERR::RetryCountInForce], 2);
    EXPECT_EQ(e.Counter[COMERR::UdpOpens], 1);
    // Open on an open object releases the old sockets first (the port is free to bind again).
    ASSERT_TRUE(c.Open(5000, 1, ini.c_str()));
    e = counters(c);
    EXPECT_EQ(e.Counter[COMERR::UdpCloses], 2);
    EXPECT_EQ(e.Counter[COMERR::UdpOpens], 2);
}

TEST(Crelmo, NegativeCountIsRefused) {
    TempHome home;
    auto ini = home.file("Crelmo.ini");
    writeIni(ini, {"Mode=1", "LAN_IPAddress=" + uniqueLoopbackBase(),
                   "LAN_PortNumber=" + std::to_string(uniquePortBase()), "ErrorSleepInterval=0"});
    Crelmo c;
    ASSERT_TRUE(c.Open(5000, 1, ini.c_str()));
    short w[4] = {};
    EXPECT_FALSE(c.ZEVRead(1, 1, w, "R000010", -1));
    EXPECT_FALSE(c.ZEVWrite(1, 1, w, "R000010", -5));
    COMERR e = counters(c);
    EXPECT_EQ(e.Counter[COMERR::UdpSends], 0);
    EXPECT_EQ(e.Counter[COMERR::ReadFailures], 1);
    EXPECT_EQ(e.Counter[COMERR::WriteFailures], 1);
}
