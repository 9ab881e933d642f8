/*
 * Checks the link object from its settings up to real transfers with simulated units, and its
 * number and text conversions without any link. The tests share a settings file and the global
 * DBase, whose unit table decides which of the four channels serves a unit. The constructor reads
 * ports, timeout, retries, ring sizes and the wave selection, so a test writes its settings before
 * it creates the object. The address functions are static and read the LAN address from the file
 * at each call. Transfers then pass through the unit's channel, guarded by its busy flag and its
 * mutex.
 */
#include "link/TWinComms.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "link/LinkTestRig.h"
#include "sim/UnitSimulator.h"

namespace {

// The rig supplies the settings file, the ports and the unit addresses. Members are built in the
// order of declaration and destroyed in reverse, so the rig is there for the whole life of the
// database. The link object is left to each test, because it must not exist before the settings
// are written.
class WinCommsTest : public ::testing::Test {
protected:
    LinkRig rig;
    ScopedDBase db;
};

// Units 1..16 on channel 0, 17..32 on channel 2.
void splitUnitsOverChannels0And2() {
    // The table is indexed from 0, so unit 17 is entry 16 and the first one on channel 2. Channels
    // 1 and 3 get no unit, which lets the tests check that they stay closed.
    for (int u = 0; u < 32; ++u) DBase->UnitComm[u].Channel = u < 16 ? 0 : 2;
}

void writeLines(const std::string& name, const std::vector<std::string>& lines) {
    // Binary mode keeps the CR LF endings exactly as written on every platform. An empty list of
    // lines still creates the file, with no content.
    std::ofstream f(home::file(name), std::ios::binary);
    for (const auto& l : lines) f << l << "\r\n";
}

}  // namespace

TEST_F(WinCommsTest, SettingsAreReadAndWrittenBack) {
    IniFile ini(home::file("Ostelin.zin"));
    ini.writeInteger("TWinComms", "Timeout", 35);
    {
        TWinComms wc;
        EXPECT_EQ(wc.RetryCount, 3);
        EXPECT_EQ(wc.Timeout, 35);
        EXPECT_EQ(wc.ZEVNumeCount[0], 2700);
        EXPECT_EQ(wc.ZEVWaveCount[0], 25);
        EXPECT_EQ(wc.ZEVNumeCount[1], 4000);
        EXPECT_EQ(wc.ZEVWaveCount[1], 25);
        for (int c = 0; c < 4; ++c) {
            // Attempts count the first send as well: 1 + RetryCount 3 = 4.
            EXPECT_EQ(wc.Channel(c)->Attempts(), 4);
            EXPECT_EQ(wc.Channel(c)->TimeoutMs(), 35);
            EXPECT_EQ(wc.Port(c), rig.ports[size_t(c)]);
            EXPECT_FALSE(wc.Channel(c)->IsOpen());
        }
        // Channels count from 0 but the PortArray keys from 1, so the port of channel 3 is found
        // again under key 4.
        wc.SetPort(3, 6123);
        wc.LoadSavePortArray(true);
    }
    // The link object wrote through its own access to the file; the copy held here must be read
    // anew to show those values.
    ini.reload();
    EXPECT_EQ(ini.readString("TWinComms", "RetryCount", ""), "3");
    EXPECT_EQ(ini.readString("TWinComms", "Timeout", ""), "35");
    EXPECT_EQ(ini.readString("TWinComms", "ZEV_ZEVNumeCount", ""), "2700");
    EXPECT_EQ(ini.readString("TWinComms", "ZEV_ZEVWaveCount", ""), "25");
    EXPECT_EQ(ini.readInteger("PortArray", "4", 0), 6123);
    EXPECT_EQ(ini.readInteger("PortArray", "1", 0), rig.ports[0]);
}

// One bad value must not spoil its neighbours: each falls back to its own default and is reported
// with file, section, key and text. The last check reads the file while the link object still
// exists, so the defaults are written back on loading and not on destruction.
TEST_F(WinCommsTest, BadSettingsAreNamedAndTheirDefaultsUsed) {
    IniFile ini(home::file("Ostelin.zin"));
    ini.writeString("TWinComms", "Timeout", "-5");
    ini.writeString("TWinComms", "RetryCount", "abc");
    ini.writeString("TWinComms", "ZEV_ZEVWaveCount", "30");
    ini.writeString("PortArray", "2", "99999");
    ini.writeString("Communication", "LAN_IPAddress", "12x.zz.44");
    TWinComms wc;
    EXPECT_EQ(wc.Timeout, 50);
    EXPECT_EQ(wc.RetryCount, 3);
    EXPECT_EQ(wc.ZEVWaveCount[0], 30);  // in range: kept
    // Key 2 belongs to channel 1, whose default port is 5000 + 1.
    EXPECT_EQ(wc.Port(1), 5001);
    std::string all;
    for (const std::string& p : wc.SettingProblems) all += p + "\n";
    // Exactly four, so the valid ring size of 30 is not reported along with the bad values.
    EXPECT_EQ(wc.SettingProblems.size(), 4u) << all;
    for (const char* key : {"[TWinComms] Timeout=-5", "[TWinComms] RetryCount=abc",
                            "[PortArray] 2=99999", "[Communication] LAN_IPAddress=12x.zz.44"})
        EXPECT_NE(all.find(std::string("Ostelin.zin ") + key), std::string::npos) << key;
    // The defaults are written back in place of the bad values.
    EXPECT_EQ(IniFile(home::file("Ostelin.zin")).readInteger("TWinComms", "Timeout", 0), 50);
}

// Ring sizes are numbered by 16-bit words: sizes outside 1 to 65535 give the default.
TEST_F(WinCommsTest, RingSizesOutOfRangeGiveTheDefault) {
    // 40000 and 32768 would turn negative in a signed 16-bit number and must come through
    // unchanged. The limits 1 and 65535 are still accepted, 0 and 65536 just miss them, and the
    // eleven-digit text does not even fit 32 bits.
    struct Case {
        const char* numerical;
        const char* wave;
        int wantNumerical, wantWave;
    } cases[] = {{"40000", "32768", 40000, 32768},
                 {"65535", "1", 65535, 1},
                 {"65536", "0", 2700, 25},
                 {"-1", "99999999999", 2700, 25}};
    for (const Case& c : cases) {
        IniFile ini(home::file("Ostelin.zin"));
        ini.writeString("TWinComms", "ZEV_ZEVNumeCount", c.numerical);
        ini.writeString("TWinComms", "ZEV_ZEVWaveCount", c.wave);
        TWinComms wc;
        EXPECT_EQ(wc.ZEVNumeCount[0], c.wantNumerical) << c.numerical;
        EXPECT_EQ(wc.ZEVWaveCount[0], c.wantWave) << c.wave;
    }
}

TEST_F(WinCommsTest, DefaultPortsWithoutPortArray) {
    IniFile(home::file("Ostelin.zin")).eraseSection("PortArray");
    TWinComms wc;
    for (int c = 0; c < 4; ++c) EXPECT_EQ(wc.Port(c), 5000 + c);
}

// The fourth part is a number or a star, and a star is returned as 999, even with text after it.
// Three parts alone, or a part above 255 such as 300, make the address malformed. For refused
// texts this table compares the return value only.
TEST_F(WinCommsTest, LanAddressParts) {
    struct Case {
        const char* text;
        bool ok;
        int ip1, ip2, ip3, fourth;
    };
    const Case cases[] = {
        {"127.1.5.*", true, 127, 1, 5, 999},
        {"127.100.7.12", true, 127, 100, 7, 12},
        {"127.168.35.*x", true, 127, 168, 35, 999},
        {"127.1.5", false, 127, 1, 5, 999},
        {"127.1.300.*", false, 127, 1, 300 % 1000, 999},
        {"abc", false, 0, 0, 0, 999},
    };
    IniFile ini(home::file("Ostelin.zin"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ini.writeString("Communication", "LAN_IPAddress", c.text);
        int a = -1, b = -1, d = -1, f = -1;
        EXPECT_EQ(TWinComms::ReadLanAddress(a, b, d, &f), c.ok);
        if (c.ok) {
            EXPECT_EQ(a, c.ip1);
            EXPECT_EQ(b, c.ip2);
            EXPECT_EQ(d, c.ip3);
            EXPECT_EQ(f, c.fourth);
        }
    }
    // A malformed text is not used as far as it reads: the default network stands in.
    ini.writeString("Communication", "LAN_IPAddress", "12x.zz.44");
    // Starting from -1 shows that all four outputs are set even though the call returns false.
    int x = -1, y = -1, z = -1, w = -1;
    EXPECT_FALSE(TWinComms::ReadLanAddress(x, y, z, &w));
    EXPECT_EQ(std::vector<int>({x, y, z, w}), std::vector<int>({192, 168, 35, 999}));
    // A missing key is not an error: the default network 192.168.35 is returned with true. The
    // caller may pass null for the fourth part when it has no use for it.
    ini.deleteKey("Communication", "LAN_IPAddress");
    int a, b, d;
    EXPECT_TRUE(TWinComms::ReadLanAddress(a, b, d, nullptr));
    EXPECT_EQ(a, 192);
    EXPECT_EQ(b, 168);
    EXPECT_EQ(d, 35);
}

TEST_F(WinCommsTest, ChannelSocketsBindLoopbackOnlyForUnitsOnLoopback) {
    struct Case {
        int ip1, ip2, octet3;
        bool ok;
        const char* local;
    } cases[] = {{192, 168, 35, true, ""},
                 {10, 0, 0, true, ""},
                 {127, 77, 35, true, "127.0.0.1"},
                 {127, 0, 1, true, "127.0.0.1"},
                 {127, 0, 0, false, ""}};  // unit 1 would be 127.0.0.1
    for (const Case& c : cases) {
        // The text is filled beforehand to show that a refusal also clears it.
        std::string local = "x";
        EXPECT_EQ(TWinComms::LocalBindAddress(c.ip1, c.ip2, c.octet3, local), c.ok) << c.ip1;
        EXPECT_EQ(local, c.local) << c.ip1 << "." << c.ip2 << "." << c.octet3;
    }
}

TEST_F(WinCommsTest, UnitAddressTextCarriesTheGroupIndex) {
    DBase->GroupIndex = 2;
    std::string a;
    EXPECT_TRUE(TWinComms::UnitAddressText(7, a));
    EXPECT_EQ(a, rig.unitAddress(7, 2));
    EXPECT_FALSE(TWinComms::UnitAddressText(0, a));
    EXPECT_FALSE(TWinComms::UnitAddressText(33, a));
    // The group index is added to the third octet, here ip3 + (256 - ip3) = 256, one more than an
    // octet can hold.
    DBase->GroupIndex = 256 - rig.ip3;  // third octet would pass 255
    EXPECT_FALSE(TWinComms::UnitAddressText(7, a));
}

TEST_F(WinCommsTest, ChannelMapAndPortBinding) {
    splitUnitsOverChannels0And2();
    DBase->GroupIndex = 1;
    TWinComms wc;
    int group = -1;
    EXPECT_EQ(wc.ChannelOfUnit(1, &group), 0);
    EXPECT_EQ(group, 1);
    EXPECT_EQ(wc.ChannelOfUnit(17, nullptr), 2);
    EXPECT_EQ(wc.ChannelOfUnit(32, nullptr), 2);
    // 255 addresses all units at once and has no table entry of its own; it is answered with
    // channel 0. Other numbers outside 1 to 32 give -1.
    EXPECT_EQ(wc.ChannelOfUnit(255, nullptr), 0);
    for (int bad : {0, 33, 254, -1, 1000}) EXPECT_EQ(wc.ChannelOfUnit(bad, nullptr), -1) << bad;
    // A channel outside 0 to 3 in the table gives -1 too, so it can't be used as an array index.
    // Entry 4 is unit 5, and it is put back before the sockets are opened.
    DBase->UnitComm[4].Channel = 7;
    EXPECT_EQ(wc.ChannelOfUnit(5, nullptr), -1);
    DBase->UnitComm[4].Channel = 0;

    // Only channels that serve at least one unit are opened, here 0 and 2.
    EXPECT_TRUE(wc.OpenSockets());
    EXPECT_TRUE(wc.Channel(0)->IsOpen());
    EXPECT_FALSE(wc.Channel(1)->IsOpen());
    EXPECT_TRUE(wc.Channel(2)->IsOpen());
    EXPECT_FALSE(wc.Channel(3)->IsOpen());
    EXPECT_EQ(wc.Channel(0)->Port(), rig.ports[0]);
    EXPECT_EQ(wc.Channel(2)->Port(), rig.ports[2]);
    wc.CloseSockets();
    for (int c = 0; c < 4; ++c) EXPECT_FALSE(wc.Channel(c)->IsOpen());
}

TEST_F(WinCommsTest, BindFailureIsReportedAndOtherChannelsStillOpen) {
    splitUnitsOverChannels0And2();
    TWinComms wc;
    wc.SetPort(2, 70000);  // no such port
    // The result is false as soon as one channel fails, yet the loop over the channels goes on. A
    // later transfer to unit 17 then ends with a send error on channel 2, while channel 0 stays
    // usable.
    EXPECT_FALSE(wc.OpenSockets());
    EXPECT_TRUE(wc.Channel(0)->IsOpen());
    EXPECT_FALSE(wc.Channel(2)->IsOpen());
    short w = 0;
    EXPECT_FALSE(wc.ReadWords(17, 1, &w, "R000000", 1));
    EXPECT_EQ(wc.LastCode(2), TWinSocket::kSendFailed);
}

class WinCommsSimTest : public WinCommsTest {
protected:
    // The order matters: the channel map and the timeout must be set before the link object reads
    // them, and the units must be known to the simulator before it starts. That is why wc is a
    // pointer filled here and not a plain member.
    void SetUp() override {
        splitUnitsOverChannels0And2();
        IniFile(home::file("Ostelin.zin")).writeInteger("TWinComms", "Timeout", 40);
        wc = std::make_unique<TWinComms>();
        ASSERT_TRUE(sim.valid());
        ASSERT_TRUE(sim.addUnit(1, 0));
        ASSERT_TRUE(sim.addUnit(17, 2));
        sim.start();
        ASSERT_TRUE(wc->OpenSockets());
    }
    // The link object goes first, while the simulator, the database and the rig it worked with
    // still exist.
    void TearDown() override { wc.reset(); }
    UnitSimulator sim{rig.simBase(), rig.ports};
    std::unique_ptr<TWinComms> wc;
};

TEST_F(WinCommsSimTest, ReadAndWriteGoOverTheUnitsChannel) {
    // Seen from the unit while the request is served: which request flags are up.
    std::atomic<int> flagsSeen{-1};
    // The hook runs while the simulator serves the read, so it sees the flags in the middle of the
    // transfer. Channel 0 counts as tens and channel 2 as ones: the expected 1 means that only
    // channel 2 has its request flag up. After the transfer the flag is down again.
    sim.unit(17)->addReadHook([&](SimUnit&, char, uint32_t, int) {
        flagsSeen = wc->RequestFlag[0] * 10 + wc->RequestFlag[2];
    });
    wc->BusyFlag[0] = 1;  // a poll on channel 0 must not hold up a transfer on channel 2
    sim.unit(17)->write('R', 10, 10301);
    short w = 0;
    EXPECT_TRUE(wc->ReadWords(17, 1, &w, "R000010", 1));
    EXPECT_EQ(w, 10301);
    EXPECT_EQ(flagsSeen.load(), 1);
    EXPECT_EQ(wc->RequestFlag[2].load(), 0);
    EXPECT_EQ(wc->LastCode(2), 0);
    wc->BusyFlag[0] = 0;

    const short data[3] = {1, -2, 3};
    // A block is as long as the word count, so block 2 of 3 words begins at 100 + (2 - 1) * 3 =
    // 103. The -2 arrives as 0xFFFE.
    EXPECT_TRUE(wc->WriteWords(1, 2, data, "D000100", 3));  // block 2: D000103
    EXPECT_EQ(sim.unit(1)->readBlock('D', 103, 3), (std::vector<uint16_t>{1, 0xFFFE, 3}));
    EXPECT_EQ(sim.unit(1)->counters().frames, 1u);
    EXPECT_EQ(sim.unit(17)->counters().frames, 1u);
}

TEST_F(WinCommsSimTest, RefusedUnitsSendNothing) {
    short w = 0;
    for (int bad : {0, 33, 254, -5}) {
        EXPECT_FALSE(wc->ReadWords(bad, 1, &w, "R000000", 1)) << bad;
        EXPECT_FALSE(wc->WriteWords(bad, 1, &w, "R000000", 1)) << bad;
    }
    // Unit 255 is good for writing only: a read needs one unit to answer. The frame count shows
    // that the refusal comes before anything is sent.
    EXPECT_FALSE(wc->ReadWords(255, 1, &w, "R000000", 1));
    EXPECT_EQ(sim.totalCounters().frames, 0u);
}

TEST_F(WinCommsSimTest, RetryCountThreeMeansFourSends) {
    SimFaults f;
    // Dropped frames still count at the unit. With four dropped, the first send and all three
    // retries are lost and the read fails; with three dropped, the fourth send is answered. The
    // counters are reset in between so that each read is counted alone.
    f.drop.next = 4;
    sim.setFaults(1, f);
    short w = 0;
    EXPECT_FALSE(wc->ReadWords(1, 1, &w, "R000000", 1));
    EXPECT_EQ(wc->LastCode(0), TWinSocket::kNoReply);
    EXPECT_EQ(sim.unit(1)->counters().frames, 4u);
    f.drop.next = 3;
    sim.setFaults(1, f);
    sim.unit(1)->resetCounters();
    EXPECT_TRUE(wc->ReadWords(1, 1, &w, "R000000", 1));
    EXPECT_EQ(sim.unit(1)->counters().frames, 4u);
}

TEST_F(WinCommsSimTest, BroadcastWriteReachesUnitsOnEveryChannel) {
    const short data[2] = {18, 0};
    // No unit acknowledges a broadcast, so true only means that it was sent. The units take it in
    // later on their own, hence the wait of up to 400 * 5 ms = 2 seconds for each.
    EXPECT_TRUE(wc->WriteWords(255, 1, data, "C000324", 2));
    for (int u : {1, 17}) {
        int tries = 0;
        while (sim.unit(u)->read('C', 324) != 18 && tries++ < 400)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(sim.unit(u)->read('C', 324), 18) << u;
    }
}

TEST_F(WinCommsSimTest, TransferWaitsForTheBusyFlag) {
    wc->BusyFlag[0] = 1;
    std::thread poll([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        wc->BusyFlag[0] = 0;
    });
    // The first wait ends when the other thread drops the flag after about 30 ms. The second finds
    // the flag already down.
    EXPECT_TRUE(wc->WaitChannelFree(0));
    poll.join();
    EXPECT_TRUE(wc->WaitChannelFree(0));
}

TEST_F(WinCommsSimTest, TransferNeverInterleavesWithARunningPoll) {
    // A poll holds the channel lock (its busy flag already dropped, as after a 3000 ms wait
    // ran out): the transfer must wait for the poll's frames to end.
    std::atomic<bool> pollHasLock{false};
    std::atomic<bool> pollOk{true};
    std::thread poll([&] {
        // The lock is held over all 20 reads. ReadWords of the link object takes the same mutex,
        // so its single frame can only follow them.
        std::lock_guard<std::mutex> lock(wc->ChannelMutex(0));
        pollHasLock = true;
        // The poll uses the channel's socket directly, where 0 means success, unlike the true of
        // the link object's own calls.
        TWinSocket* s = wc->Channel(0);
        short buf[8];
        for (int i = 0; i < 20; ++i)
            if (s->ReadWords(1, 0, 1, buf, "R047000", 8) != 0) pollOk = false;
    });
    while (!pollHasLock) std::this_thread::yield();
    short w = 0;
    // Reading from area D marks this frame in the unit's log: entries 0 to 19 must be the poll's R
    // frames and entry 20 this one.
    EXPECT_TRUE(wc->ReadWords(1, 1, &w, "D000001", 1));
    poll.join();
    EXPECT_TRUE(pollOk.load());
    auto log = sim.unit(1)->frameLog();
    ASSERT_EQ(log.size(), 21u);
    for (size_t i = 0; i < 20; ++i) EXPECT_EQ(log[i].area, 'R') << i;
    EXPECT_EQ(log[20].area, 'D');
}

TEST_F(WinCommsTest, WaveSelectFileLines) {
    writeLines("WaveSelect_s.zls", {
                                       "; comment line that is long enough",
                                       "1,2,abc",             // nine characters: skipped
                                       "12,3,Current A",      // name keeps its blank
                                       "x5,1,Not a number",   // item not a number: skipped
                                       "-4,1,Negative item",  // not non-negative: skipped
                                       "7,zz,Speed rpm",      // factor not a number: 0
                                       "8,1,\"Torque, Nm\"",  // quoted name with a comma
                                       "12,9,Second twelve",  // first entry wins on lookup
                                   });
    // Both files exist, so the failed search for item 99 further down proves that the other file
    // is not read without the Debug menu.
    writeLines("WaveSelect.zls", {"99,1,Debug only item"});
    TWinComms wc;
    // Items 12, 7, 8 and the second 12 are kept. The duplicate stays in the list, but a search
    // stops at the first match.
    ASSERT_EQ(wc.WaveSelect.size(), 4u);
    // The lines left out are named.
    ASSERT_EQ(wc.SettingProblems.size(), 1u);
    EXPECT_EQ(wc.SettingProblems[0], "WaveSelect_s.zls: 3 line(s) could not be read and are left out");
    int factor = -1;
    std::string name;
    ASSERT_TRUE(wc.FindWaveSelect(12, &factor, &name));
    EXPECT_EQ(factor, 3);
    EXPECT_EQ(name, "Current A");
    ASSERT_TRUE(wc.FindWaveSelect(7, &factor, &name));
    EXPECT_EQ(factor, 0);
    EXPECT_EQ(name, "Speed rpm");
    ASSERT_TRUE(wc.FindWaveSelect(8, &factor, &name));
    EXPECT_EQ(name, "Torque, Nm");
    // Item 1 exists in the shipped table, so this also shows that a file with usable lines
    // replaces that table and is not merged with it.
    EXPECT_FALSE(wc.FindWaveSelect(1, &factor, &name));
    EXPECT_FALSE(wc.FindWaveSelect(99, &factor, &name));

    // With the Debug menu the other file is read.
    IniFile(home::file("Forms.zin")).writeBool("Main", "MainMenu_Debug", true);
    // The file is chosen in the constructor, so the changed setting needs a new object.
    TWinComms debug;
    ASSERT_EQ(debug.WaveSelect.size(), 1u);
    EXPECT_TRUE(debug.FindWaveSelect(99, &factor, &name));
    EXPECT_EQ(name, "Debug only item");
}

// A file without any usable line, whether empty or garbage, leads to the built-in table, so the
// item names are never simply missing. Exactly one problem is reported, and it names both the file
// and the substitute.
TEST_F(WinCommsTest, EmptyOrDamagedWaveSelectFallsBackToTheShippedTableAndSaysSo) {
    const std::vector<std::vector<std::string>> files = {{}, {"\x01\x02\xff garbage line here"}};
    for (const auto& lines : files) {
        writeLines("WaveSelect_s.zls", lines);
        TWinComms wc;
        int factor = -1;
        std::string name;
        ASSERT_TRUE(wc.FindWaveSelect(1, &factor, &name));
        EXPECT_EQ(factor, 3);
        EXPECT_EQ(name, "Speed(rpm)");
        ASSERT_TRUE(wc.FindWaveSelect(2, &factor, &name));
        EXPECT_EQ(name, "Current(A)");
        ASSERT_EQ(wc.SettingProblems.size(), 1u);
        EXPECT_NE(wc.SettingProblems[0].find("WaveSelect_s.zls"), std::string::npos);
        EXPECT_NE(wc.SettingProblems[0].find("the shipped table is used"), std::string::npos);
    }
}

TEST(WinCommsCodecs, WorkedValues) {
    short w[2] = {};
    float v = 1.15f;
    // Direction 1 turns the value into words, 0 turns words back. The scaled value is a signed
    // 32-bit number, high word first, and the returned pointer stands behind the two words used.
    EXPECT_EQ(TWinComms::ConvertScaled(&v, w, 100, 1), w + 2);
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(w[1], 115);
    v = -1.15f;
    TWinComms::ConvertScaled(&v, w, 100, 1);
    // -115 is 0xFFFFFF8D: the high word carries only the sign, the low word reads as -115.
    EXPECT_EQ(uint16_t(w[0]), 0xFFFF);
    EXPECT_EQ(w[1], -115);
    float back = 0;
    TWinComms::ConvertScaled(&back, w, 100, 0);
    EXPECT_FLOAT_EQ(back, -1.15f);
    // 1000000.5 x 1000 is beyond 32 bits: 0.
    v = 3e6f;
    // 3000000 * 1000 = 3000000000 exceeds the signed limit of 2147483647, so both words become 0
    // rather than a wrapped number.
    TWinComms::ConvertScaled(&v, w, 1000, 1);
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(w[1], 0);
    // 70000 / 1000, high half first.
    w[0] = 0x0001;
    // 0x00011170 is 65536 + 4464 = 70000, which divided by 1000 gives 70.
    w[1] = 0x1170;
    TWinComms::ConvertScaled(&back, w, 1000, 0);
    EXPECT_FLOAT_EQ(back, 70.0f);

    v = -1.5f;
    // The value is scaled by 65536: -1.5 * 65536 = -98304, or 0xFFFE8000 in 32 bits.
    EXPECT_EQ(TWinComms::ConvertQ16(&v, w, 1), w + 2);
    EXPECT_EQ(uint16_t(w[0]), 0xFFFE);
    EXPECT_EQ(uint16_t(w[1]), 0x8000);
    TWinComms::ConvertQ16(&back, w, 0);
    EXPECT_FLOAT_EQ(back, -1.5f);

    v = 1.0f;
    // Here the IEEE bit pattern itself is split, with no scaling: 1.0 is 0x3F800000, and
    // 0xC0480000 reads back as -3.125.
    TWinComms::ConvertFloatBits(&v, w, 1);
    EXPECT_EQ(uint16_t(w[0]), 0x3F80);
    EXPECT_EQ(w[1], 0);
    w[0] = short(0xC048);
    w[1] = 0;
    TWinComms::ConvertFloatBits(&back, w, 0);
    EXPECT_FLOAT_EQ(back, -3.125f);

    short s = 1234;
    short word = 0;
    EXPECT_EQ(TWinComms::ConvertWord(&s, &word, 1), &word + 1);
    EXPECT_EQ(word, 1234);
    // Another direction does nothing but still steps on.
    s = 9;
    EXPECT_EQ(TWinComms::ConvertWord(&s, &word, 2), &word + 1);
    EXPECT_EQ(word, 1234);
    EXPECT_EQ(s, 9);
}

TEST(WinCommsCodecs, TextsAreByteSwappedInTheController) {
    char text[16] = "TOOL-A12";
    short words[8] = {};
    EXPECT_EQ(TWinComms::ConvertText(text, words, 16, 1), words + 8);
    // ConvertText leaves the characters in memory order, two per word. On a little-endian machine
    // the first one is then in the low byte, and the swap moves it to the high byte.
    TWinComms::SwapBytes(reinterpret_cast<char*>(words), 16);
    // Words as the controller holds them: first character in the high byte.
    EXPECT_EQ(uint16_t(words[0]), uint16_t(('T' << 8) | 'O'));
    char back[16] = {};
    // Swapping twice restores the original, so the same call prepares the words for reading. It
    // must come before ConvertText, or each pair of letters would be reversed.
    TWinComms::SwapBytes(reinterpret_cast<char*>(words), 16);
    TWinComms::ConvertText(back, words, 16, 0);
    EXPECT_STREQ(back, "TOOL-A12");
    char odd[3] = {'a', 'b', 'c'};
    // With an odd length the last byte has no partner and stays where it is.
    TWinComms::SwapBytes(odd, 3);
    EXPECT_EQ(std::string(odd, 3), "bac");
}
