// The monitor windows' logic without windows: the I/O bit buttons, serial message cutting and
// history, LAN frame lines and the display bound, the voltage samples, the connected list's
// texts, and the status and index polls against simulated units.
#include <gtest/gtest.h>

#include <fstream>

#include "link/OpsRig.h"
#include "maintenance/TConnectedList.h"
#include "maintenance/TIndexMonitor.h"
#include "maintenance/TIoPanel.h"
#include "maintenance/TLanMonitor.h"
#include "maintenance/TSerialMonitor.h"
#include "maintenance/TStatusMonitor.h"
#include "maintenance/TVoltageSampler.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "sim/SimResults.h"
#include "support/TempHome.h"

namespace {
std::filesystem::path writeFile(const std::string& name, const std::string& text) {
    const auto p = home::file(name);
    std::ofstream(p) << text;
    return p;
}
}  // namespace

TEST(IoPanel, NamesGroupsAndHiddenButtons) {
    TempHome home;
    TIoPanel p;
    p.LoadNames(writeFile("IOlist.zls",
                          "[Input]\n01=1,Reset\n02=2,\"Start Cycle\"\n05=3\n06=\n17=1,Upper\n"
                          "[Output]\n01=0,Ready\n"));
    EXPECT_TRUE(p.bits[0][0].visible);
    EXPECT_EQ(p.bits[0][0].caption, "Reset");
    EXPECT_EQ(p.bits[0][1].caption, "Start Cycle");
    // A value of one item shows the button with an empty caption in that group.
    EXPECT_TRUE(p.bits[0][4].visible);
    EXPECT_EQ(p.bits[0][4].group, 3);
    EXPECT_EQ(p.bits[0][4].caption, "");
    EXPECT_FALSE(p.bits[0][5].visible);  // empty value
    EXPECT_FALSE(p.bits[0][6].visible);  // no key
    EXPECT_TRUE(p.bits[1][0].visible);
    EXPECT_FALSE(p.bits[1][1].visible);
    // No file: every button hidden.
    TIoPanel none;
    none.LoadNames(home::file("missing.zls"));
    for (const auto& kind : none.bits)
        for (const auto& b : kind) EXPECT_FALSE(b.visible);
}

TEST(IoPanel, GroupsReleaseEachOtherWithinOneBoxAndGroupZeroNeverStaysDown) {
    TIoPanel p;
    for (int i = 0; i < 32; ++i) p.bits[0][i].group = i + 1;
    p.bits[0][2].group = p.bits[0][3].group = 7;  // Inp3 and Inp4 exclude each other
    p.bits[0][18].group = 7;                      // same index in the other box
    p.bits[0][5].group = 0;
    p.ShowWord(0, 0b101100u | (1u << 18));  // Inp3, Inp4, Inp6 and Inp19 set
    EXPECT_FALSE(p.bits[0][2].down);        // released by Inp4, shown after it
    EXPECT_TRUE(p.bits[0][3].down);
    EXPECT_FALSE(p.bits[0][5].down);  // group 0
    EXPECT_TRUE(p.bits[0][18].down);  // other box: not released
    EXPECT_EQ(p.Word(0), 0b1000u | (1u << 18));
    uint32_t word = 0;
    EXPECT_EQ(p.Clicked(0, 2, 1, word), TIoPanel::Click::Write);
    EXPECT_EQ(word, 0b100u | (1u << 18));  // Inp3 down released Inp4
    EXPECT_EQ(p.Clicked(0, 5, 1, word), TIoPanel::Click::Write);
    EXPECT_FALSE(p.bits[0][5].down);
    EXPECT_EQ(p.Clicked(0, 2, 0, word), TIoPanel::Click::Ignored);  // mode "No"
}

TEST(IoPanel, InterlocksRefuseByTagWhicheverKind) {
    struct Case {
        std::vector<int> inputsDown;  // button indexes
        int kind, index;
        bool refused;
    } cases[] = {
        {{0}, 0, 2, true},     // Inp1 down: Inp3 (Tag 4)
        {{0}, 1, 2, true},     // ... Out3 (Tag 4)
        {{0}, 0, 3, true},     // ... Inp4 (Tag 8)
        {{0}, 0, 18, true},    // ... Inp19 (Tag 4 in its half)
        {{0}, 0, 4, false},    // ... Inp5 (Tag 16)
        {{7, 8}, 0, 9, true},  // Inp8 and Inp9: Tag 512
        {{7, 9}, 0, 8, true},  // Inp8 and Inp10: Tag 256
        {{7}, 0, 9, false},   {{}, 0, 2, false},
    };
    for (const Case& c : cases) {
        TIoPanel p;
        for (int k = 0; k < 2; ++k)
            for (int i = 0; i < 32; ++i) p.bits[k][i].group = i % 16 + 1;
        for (int i : c.inputsDown) p.SetDown(0, i, true);
        const uint32_t before = p.Word(c.kind);
        uint32_t word = 0xDEAD;
        const auto r = p.Clicked(c.kind, c.index, 1, word);
        EXPECT_EQ(r == TIoPanel::Click::Refused, c.refused) << c.kind << " " << c.index;
        if (c.refused) {
            EXPECT_FALSE(p.bits[c.kind][c.index].down);
            EXPECT_EQ(word, 0xDEADu);
            EXPECT_EQ(p.Word(c.kind), before);
        } else {
            EXPECT_EQ(word, p.Word(c.kind));
        }
    }
}

TEST(SerialMonitor, CutsOneMessageByHeaderAndTerminalCodes) {
    SerialCodes def;
    const uint8_t heads[3] = {0x02, 0x06, 0x15};
    std::copy(heads, heads + 3, def.header);
    def.headerCount = 3;
    def.terminal[0] = 0x0A;
    def.terminalCount = 1;
    SerialCodes noHeader = def;
    noHeader.headerCount = 0;
    struct Case {
        std::vector<uint8_t> in;
        const SerialCodes* codes;
        std::vector<uint8_t> out;
    } cases[] = {
        {{0x41, 0x02, 0x31, 0x32, 0x0A, 0x33}, &def, {0x02, 0x31, 0x32, 0x0A}},
        {{0x41, 0x42, 0x0A}, &def, {}},
        {{0x41, 0x02, 0x31, 0x0A}, &noHeader, {0x41, 0x02, 0x31, 0x0A}},
        {{0x06, 0x31, 0x32}, &def, {0x06, 0x31, 0x32}},  // no terminal: to the end
    };
    for (const Case& c : cases)
        EXPECT_EQ(TSerialMonitor::CutMessage(c.in.data(), c.in.size(), *c.codes), c.out);
}

TEST(SerialMonitor, LinesHistoryAndCodes) {
    TSerialMonitor m;
    EXPECT_FALSE(m.Store({0x02, 0x31, 0x32, 0x0A}, 0));
    const SerialEntry& e = m.Entries().front();
    EXPECT_EQ(TSerialMonitor::Line(e, "IN", false),
              "IN:\xC2\xB7"
              "12\xC2\xB7");
    EXPECT_EQ(TSerialMonitor::Line(e, "IN", true), "IN:02 31 32 0A ");
    SerialEntry high;
    high.data[0] = 0x80;
    high.data[1] = 0x7F;
    high.length = 2;
    EXPECT_EQ(TSerialMonitor::Line(high, "OUT", false), "OUT:\xC2\xB7\x7F");
    // The 101st message drops the first.
    for (int i = 1; i < 100; ++i) EXPECT_FALSE(m.Store({uint8_t(i)}, 1));
    EXPECT_TRUE(m.Store({0xEE}, 1));
    ASSERT_EQ(m.Entries().size(), 100u);
    EXPECT_EQ(m.Entries().front().data[0], 1);
    EXPECT_EQ(m.Entries().back().data[0], 0xEE);

    // Dialog text and back: 17 items keep 16; a non-number is 0.
    uint8_t codes[16] = {};
    EXPECT_EQ(TSerialMonitor::ParseCodes("02,06 15,zz", codes), 4);
    EXPECT_EQ(TSerialMonitor::CodesText(codes, 4), "02,06,15,00");
    EXPECT_EQ(TSerialMonitor::ParseCodes("1,2,3,4,5,6,7,8,9,A,B,C,D,E,F,10,11", codes), 16);
    EXPECT_EQ(codes[15], 0x10);
    EXPECT_EQ(TSerialMonitor::ParseCodes("", codes), 0);
}

TEST(SerialMonitor, CodeSettingsDefaultAndClamp) {
    TempHome home;
    IniFile ini(home::file("Forms.zin"));
    SerialCodes c;
    TSerialMonitor::LoadCodes(ini, "CSemo", c);
    EXPECT_EQ(c.headerCount, 3);
    EXPECT_EQ(TSerialMonitor::CodesText(c.header, c.headerCount), "02,06,15");
    EXPECT_EQ(TSerialMonitor::CodesText(c.terminal, c.terminalCount), "0A");
    // An empty header list saved is the default again at the next load.
    c.headerCount = 0;
    c.terminal[1] = 0x0D;
    c.terminalCount = 2;
    TSerialMonitor::SaveCodes(ini, "CSemo", c);
    EXPECT_EQ(ini.readString("CSemo", "HTCode_Ter2", ""), "0x0D");
    SerialCodes back;
    TSerialMonitor::LoadCodes(ini, "CSemo", back);
    EXPECT_EQ(back.headerCount, 3);
    EXPECT_EQ(back.terminalCount, 2);
    EXPECT_EQ(back.terminal[1], 0x0D);
    // A count past 16 in the file is cut.
    ini.writeInteger("CSemo", "HTCode_HedCnt", 40);
    TSerialMonitor::LoadCodes(ini, "CSemo", back);
    EXPECT_EQ(back.headerCount, 16);
}

TEST(LanMonitor, FramesAndLines) {
    std::vector<uint8_t> bytes = {0x55};  // outside any frame
    auto frame = [](uint8_t fill, int L) {
        std::vector<uint8_t> f(size_t(L) + 11, fill);
        const uint8_t head[9] = {0x16, 0x16, 0x16, 0x02, 1, 35, 7, uint8_t(L >> 8), uint8_t(L)};
        std::copy(head, head + 9, f.begin());
        return f;
    };
    const auto a = frame(0xAA, 8), b = frame(0xBB, 0xA0);
    bytes.insert(bytes.end(), a.begin(), a.end());
    bytes.insert(bytes.end(), b.begin(), b.end());
    const auto spans = TLanMonitor::Frames(bytes.data(), bytes.size());
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].offset, 1u);
    EXPECT_EQ(spans[0].length, 19u);
    EXPECT_EQ(spans[1].length, 171u);  // length bytes 00 A0: 160 + 11
    const auto lines = TLanMonitor::FetchLines(bytes.data(), bytes.size(), true);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 12), "16 16 16 02 ");
    EXPECT_EQ(lines[1].size(), 171u * 3);
    // A frame cut by the end of the fetch runs to the last byte.
    const auto cut = TLanMonitor::Frames(b.data(), 50);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].length, 50u);
    // Raw: one line of every byte.
    const auto raw = TLanMonitor::FetchLines(bytes.data(), 3, false);
    ASSERT_EQ(raw.size(), 1u);
    EXPECT_EQ(raw[0], "55 16 16 ");
}

TEST(LanMonitor, DisplayKeepsWithinLinesAndBytes) {
    TLanMonitor m;
    size_t dropped = 0;
    for (int i = 0; i < 5003; ++i) dropped += m.AddOnTop(10);
    EXPECT_EQ(dropped, 3u);
    EXPECT_EQ(m.Lines(), 5000u);
    m.Clear();
    dropped = 0;
    for (int i = 0; i < 100; ++i) dropped += m.AddOnTop(49152);  // a full 16 KB fetch each
    EXPECT_LE(m.Bytes(), TLanMonitor::kMaxBytes);
    EXPECT_EQ(m.Lines(), TLanMonitor::kMaxBytes / 49152);
    EXPECT_EQ(dropped + m.Lines(), 100u);
    // One line larger than the bound still stays, alone.
    m.AddOnTop(TLanMonitor::kMaxBytes + 1);
    EXPECT_EQ(m.Lines(), 1u);
}

TEST(VoltageSampler, AverageCountsUnfilledPlacesAsZeroAndExtremesFollowIt) {
    TVoltageSampler s;
    s.Start();
    std::vector<double> shown;
    for (int i = 0; i < 5; ++i) shown.push_back(s.Add(24.0, 1));
    EXPECT_EQ(shown, (std::vector<double>{6.0, 12.0, 18.0, 24.0, 24.0}));
    EXPECT_EQ(s.Min, 6.0);
    EXPECT_EQ(s.Max, 24.0);
    s.ResetMin();
    EXPECT_EQ(s.Add(20.0, 0), 20.0);
    EXPECT_EQ(s.Min, 20.0);
    // Ten seconds: the mean of all 40 places.
    s.Start();
    for (int i = 0; i < 39; ++i) s.Add(40.0, 10);
    EXPECT_DOUBLE_EQ(s.Add(40.0, 10), 40.0);
}

TEST(ConnectedList, VersionTextMarkAndPlaces) {
    EXPECT_EQ(TConnectedList::VersionText(10244), "1.02.44");
    EXPECT_EQ(TConnectedList::Mark(10244), 1);
    EXPECT_EQ(TConnectedList::VersionText(19912), "1.99.12");
    EXPECT_EQ(TConnectedList::Mark(19912), 2);
    EXPECT_EQ(TConnectedList::Row(17), 1);
    EXPECT_EQ(TConnectedList::FirstColumn(17), 4);
    EXPECT_EQ(TConnectedList::UnitAt(15, 4), 31);
    EXPECT_EQ(TConnectedList::UnitAt(16, 4), 0);  // the right block's last place is empty
    EXPECT_EQ(TConnectedList::UnitAt(16, 0), 16);
    for (int u = 1; u <= 31; ++u)
        EXPECT_EQ(TConnectedList::UnitAt(TConnectedList::Row(u), TConnectedList::FirstColumn(u)),
                  u);
}

TEST_F(OpsTest, StatusMonitorTextsAndErrorTextOnlyOnChange) {
    std::ofstream(home::file("ErrorCode.zls"))
        << "[Application]\ndefault=Unit error\n14=Step error\n6=No program\n"
           "[Driver]\ndefault=Driver error\n9=Encoder lost\n";
    SimResults results(sim);
    ASSERT_TRUE(results.attach(1, SimResultConfig{}));
    TStatusMonitor m;
    m.Poll(*wc, 1);
    EXPECT_EQ(m.State, "Standby");
    EXPECT_EQ(m.Error, "");
    results.setAlarm(1, 17);
    m.Poll(*wc, 1);
    EXPECT_EQ(m.State, "Standby(017)");
    EXPECT_EQ(m.Error, "Unit error");
    results.setAlarm(1, 14, 0, 5);  // D008550 = 4
    m.Poll(*wc, 1);
    EXPECT_EQ(m.State, "Alarm(014)");
    EXPECT_EQ(m.Error, "Step error (Step:5)");
    unit(1).write('D', 8550, 8);  // the same error: the text stays as it was built
    m.Poll(*wc, 1);
    EXPECT_EQ(m.Error, "Step error (Step:5)");
    results.setAlarm(1, 0);
    m.Poll(*wc, 1);
    EXPECT_EQ(m.Error, "");
    results.setAlarm(1, 6);
    unit(1).write('D', 10, 7);  // the program word of layout 1
    m.Poll(*wc, 1);
    EXPECT_EQ(m.Error, "No program (Prg:7)");
    results.setAlarm(1, 14, 9, 2);  // a driver code replaces the text
    m.Poll(*wc, 1);
    EXPECT_EQ(m.Error, "Encoder lost");
    // No unit chosen: nothing sent, empty texts. A silent unit: "Error", no error text.
    const auto frames = unit(1).counters().frames;
    m.Poll(*wc, 0);
    EXPECT_EQ(m.State, "");
    EXPECT_EQ(unit(1).counters().frames, frames);
    m.Poll(*wc, 9);
    EXPECT_EQ(m.State, "Error");
    EXPECT_EQ(m.Error, "");
}

TEST_F(OpsTest, IndexPollReadsOnlyChosenUnits) {
    int32_t flags[32] = {};
    std::string texts[32];
    texts[0] = "stale";
    const auto frames = sim.totalCounters().frames;
    TIndexMonitor::Poll(*wc, flags, texts);
    EXPECT_EQ(sim.totalCounters().frames, frames);
    EXPECT_EQ(texts[0], "");
    unit(2).write('D', 220, 0xFFFE);
    flags[1] = flags[16] = 1;  // unit 17 does not answer
    TIndexMonitor::Poll(*wc, flags, texts);
    EXPECT_EQ(texts[1], "65534");
    EXPECT_EQ(texts[16], "Error");
    int v = 0;
    EXPECT_TRUE(TIndexMonitor::Editable("65534", v));
    EXPECT_EQ(v, 65534);
    EXPECT_FALSE(TIndexMonitor::Editable("Error", v));
    EXPECT_FALSE(TIndexMonitor::Editable("", v));
    EXPECT_EQ(TIndexMonitor::UnitAt(3, 0), 17);
    EXPECT_EQ(TIndexMonitor::UnitAt(1, 15), 16);
}
