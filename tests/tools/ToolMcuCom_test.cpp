// The tool-microcontroller link: frames and their checksums, the codings of the items, and
// the whole record, the A/D value and the total operations through a simulated unit whose
// tool answers behind the tunnel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "link/OpsRig.h"
#include "sim/SimToolMcu.h"
#include "tools/TToolMCUCom.h"

namespace {

class ToolMcuTest : public OpsTest {
protected:
    void SetUp() override {
        OpsTest::SetUp();
        tool = std::make_unique<SimToolMcu>(unit(1), commands(1));
        ASSERT_TRUE(wc->SetToolLinkMode(1, 2));
        ASSERT_TRUE(wc->SetToolLinkFlag(1, 1));
        mcu = TToolMCUCom(wc.get());
        mcu.SetSpindle(1);
    }
    // The request frames the tool saw, oldest first.
    std::vector<std::string> frames() {
        std::vector<std::string> out;
        for (const auto& r : tool->requests()) out.push_back(r.frame);
        return out;
    }
    void silenceAllBut(const std::string& answering) {
        for (char c : std::string("ABCDEFGHIJK"))
            if (answering.find(c) == std::string::npos) tool->setSilentItem(c, true);
    }

    std::unique_ptr<SimToolMcu> tool;
    TToolMCUCom mcu;
};

}  // namespace

TEST(ToolMcuFrame, ChecksumCharactersAndLength) {
    struct Case {
        const char* body;
        const char* frame;
    } cases[] = {
        {"@GA", "@GA<8\n"},  // '@' + 'G' + 'A' = 0xC8
        {"@A", "@A81\n"},
        {"@E", "@E85\n"},
        {"@DC012345", "@DC012345?6\n"}  // 0xF6,
    };
    for (const auto& c : cases) {
        char frame[TToolMCUCom::kFrameMax + 1] = {};
        std::strcpy(frame, c.body);
        ASSERT_TRUE(TToolMCUCom::FrameChecksum(frame, true)) << c.body;
        EXPECT_STREQ(frame, c.frame);
        EXPECT_EQ(TToolMCUCom::FrameLength(frame), int(std::strlen(c.frame)));
        EXPECT_TRUE(TToolMCUCom::FrameChecksum(frame, false)) << c.body;
    }
    // A wrong checksum, a frame too short for '@', letter, checksum and LF, a frame without LF
    // in its 12 characters, a frame ended by a NUL.
    char wrong[13] = "@GA<9\n";
    EXPECT_FALSE(TToolMCUCom::FrameChecksum(wrong, false));
    char shortFrame[13] = "@8\n";
    EXPECT_FALSE(TToolMCUCom::FrameChecksum(shortFrame, false));
    char noLf[13] = "@GA012345678";
    EXPECT_EQ(TToolMCUCom::FrameLength(noLf), 12);
    EXPECT_FALSE(TToolMCUCom::FrameChecksum(noLf, false));
    char cut[13] = "@G\0A<8\n";
    EXPECT_EQ(TToolMCUCom::FrameLength(cut), 2);
    // No room for the checksum: a body of 10 characters would make 13.
    char full[13] = "@DA1234567";
    EXPECT_FALSE(TToolMCUCom::FrameChecksum(full, true));
}

TEST(ToolMcuRecordBytes, FieldsAtTheirOffsets) {
    ToolMcuRecord r;
    std::strcpy(r.toolId, "T1");
    std::strcpy(r.toolType, "TYPE");
    r.fullScale = 0x01020304;
    r.fullScaleOut = 0x0506;
    r.calVoltage = -2;
    std::strcpy(r.date, "241231");
    r.torqueCoefficient = 0xA0B0;
    r.totalOperations = 123456789;
    uint8_t b[ToolMcuRecord::Size];
    r.ToBytes(b);
    EXPECT_EQ(b[0], 'T');
    EXPECT_EQ(b[24], 'T');
    EXPECT_EQ(b[48], 0x04);
    EXPECT_EQ(b[51], 0x01);
    EXPECT_EQ(b[52], 0x06);
    EXPECT_EQ(b[54], 0xFE);
    EXPECT_EQ(b[56], '2');
    EXPECT_EQ(b[68], 0xB0);
    EXPECT_EQ(b[70], 0);
    EXPECT_EQ(b[72], 0x15);  // 123456789 = 0x075BCD15
    b[23] = 'x';             // an unended text is cut
    const ToolMcuRecord back = ToolMcuRecord::FromBytes(b);
    EXPECT_EQ(back.totalOperations, 123456789);
    EXPECT_EQ(back.calVoltage, -2);
    EXPECT_EQ(back.torqueCoefficient, 0xA0B0);
    EXPECT_EQ(back.toolId[23], '\0');
    EXPECT_STREQ(back.date, "241231");
}

TEST_F(ToolMcuTest, RequestFramesAndCodings) {
    std::string text;
    ASSERT_TRUE(mcu.SendReadRequest('G', 'A', false, text));
    EXPECT_EQ(text, "T00001");
    int16_t ad = 0, zero = 0;
    ASSERT_TRUE(mcu.ReadToolAd(ad, zero));
    mcu.CommitToolRecord();
    ToolMcuRecord r;
    std::strcpy(r.toolId, "AB");
    r.fullScale = 12345;
    r.fullScaleOut = 0x1ABC;  // above 4095: only the low 12 bits travel
    tool->clearRequests();
    ASSERT_EQ(mcu.TransferToolRecord(r, 1, false), 0);
    const auto sent = frames();
    ASSERT_GE(sent.size(), 5u);
    EXPECT_EQ(sent[0], SimToolMcu::Frame("@DAAB    "));
    EXPECT_EQ(sent[4], SimToolMcu::Frame("@DC012345"));
    EXPECT_EQ(sent[5], SimToolMcu::Frame("@DD:;<"));
    EXPECT_EQ(tool->item('D'), ":;<");
    EXPECT_EQ(tool->item('C'), "012345");

    tool->clearRequests();
    mcu.SendReadRequest('G', 'A', false, text);
    ASSERT_TRUE(mcu.ReadToolAd(ad, zero));
    mcu.CommitToolRecord();
    const auto reqs = tool->requests();
    ASSERT_EQ(reqs.size(), 3u);
    EXPECT_EQ(reqs[0].frame, "@GA<8\n");
    EXPECT_EQ(reqs[0].mode, 1);
    EXPECT_EQ(reqs[1].frame, "@A81\n");
    EXPECT_EQ(reqs[2].frame, "@E85\n");
    EXPECT_EQ(reqs[2].mode, 21);
    EXPECT_EQ(tool->stores(), 2);
}

TEST_F(ToolMcuTest, WholeRecordReadCountsAnsweringGroups) {
    ToolMcuRecord r;
    ASSERT_EQ(mcu.TransferToolRecord(r, 0, false), 0);
    EXPECT_STREQ(r.toolId, "T00001");
    EXPECT_STREQ(r.toolType, "ZT-MCU50        ");
    EXPECT_EQ(r.fullScale, 5000);
    EXPECT_EQ(r.fullScaleOut, 3686);
    EXPECT_EQ(r.calVoltage, 3276);
    EXPECT_STREQ(r.date, "241201");
    EXPECT_EQ(r.torqueCoefficient, 10000);
    EXPECT_EQ(r.totalOperations, 12345);

    // Only the full scale answers: 1, and a record that is zero except the full scale.
    silenceAllBut("C");
    std::strcpy(r.toolId, "old");
    ASSERT_EQ(mcu.TransferToolRecord(r, 0, false), 1);
    ToolMcuRecord expected;
    expected.fullScale = 5000;
    uint8_t a[76], b[76];
    r.ToBytes(a);
    expected.ToBytes(b);
    EXPECT_EQ(0, std::memcmp(a, b, 76));

    // Nothing answers, or every answer carries a wrong checksum: 2.
    tool->setSilentItem('C', true);
    EXPECT_EQ(mcu.TransferToolRecord(r, 0, false), 2);
    for (char c : std::string("ABCDEFGHIJK")) {
        tool->setSilentItem(c, false);
        tool->setBadChecksumItem(c, true);
    }
    EXPECT_EQ(mcu.TransferToolRecord(r, 0, false), 2);
}

TEST_F(ToolMcuTest, WriteWithASilentGroupStillCommits) {
    ToolMcuRecord r;
    std::strcpy(r.toolId, "ID42");
    std::strcpy(r.toolType, "TYPE-EIGHTEEN-CHAR");  // 18 characters: written whole
    r.fullScale = 2500;
    r.torqueCoefficient = 9950;
    r.totalOperations = 77;
    tool->setSilentItem('F', true);
    commands(1).clearCommands();
    EXPECT_EQ(mcu.TransferToolRecord(r, 1, true), 2);
    EXPECT_EQ(tool->stores(), 1);
    EXPECT_EQ(tool->requests().back().mode, 21);
    EXPECT_EQ(commands(1).commands(), std::vector<uint16_t>{12});  // written, not waited for
    EXPECT_EQ(tool->item('B') + tool->item('H') + tool->item('I'), "TYPE-EIGHTEEN-CHAR");
    EXPECT_EQ(tool->item('G'), "09950");
    EXPECT_EQ(unit(1).read32('R', 47236), 77u);

    tool->setSilentItem('F', false);
    ToolMcuRecord back;
    ASSERT_EQ(mcu.TransferToolRecord(back, 0, false), 0);
    EXPECT_STREQ(back.toolType, "TYPE-EIGHTEEN-CH");
    EXPECT_STREQ(back.toolId, "ID42  ");

    // The store request alone: a tool that does not answer it gets no command 12.
    commands(1).clearCommands();
    wc->SetToolLinkFlag(1, 0);
    mcu.CommitToolRecord();
    EXPECT_TRUE(commands(1).commands().empty());
}

TEST_F(ToolMcuTest, ValuesThatDoNotFitFailTheirRequest) {
    ToolMcuRecord r;
    r.fullScale = 1234567;          // seven digits for a width of six
    r.totalOperations = -5;         // "-00000000005" fits twelve
    std::strcpy(r.toolId, "A\nB");  // no LF inside a frame
    tool->clearRequests();
    EXPECT_EQ(mcu.TransferToolRecord(r, 1, false), 2);
    for (const auto& f : frames()) {
        EXPECT_NE(f.substr(0, 3), "@DC") << f;
        EXPECT_NE(f.substr(0, 3), "@DA") << f;
        EXPECT_LE(f.size(), 12u);
    }
    EXPECT_EQ(tool->item('J'), "-00000");
    EXPECT_EQ(tool->item('K'), "000005");
    // Data too long for a frame.
    EXPECT_FALSE(mcu.SendWriteRequest('D', 'F', 0, "1234567"));
    EXPECT_TRUE(mcu.SendWriteRequest('D', 'F', 0, "123456"));
    // No spindle set: nothing is sent.
    TToolMCUCom none(wc.get());
    std::string text;
    const size_t before = tool->requests().size();
    EXPECT_FALSE(none.SendReadRequest('G', 'A', false, text));
    EXPECT_EQ(tool->requests().size(), before);
}

TEST_F(ToolMcuTest, TotalOperations) {
    struct Case {
        const char* j;
        const char* k;
        int32_t count;
    } cases[] = {
        {"000000", "012345", 12345},
        {"000002", "147483", 2147483},
        {"002147", "483647", 2147483647},
        {"999999", "999999", 0},  // does not fit a signed 32-bit count
        {"00000x", "000001", 0},  // not a number
    };
    for (const auto& c : cases) {
        tool->setItem('J', c.j);
        tool->setItem('K', c.k);
        int32_t count = -1;
        ASSERT_TRUE(mcu.TransferTotalOperations(count, 0)) << c.j << c.k;
        EXPECT_EQ(count, c.count) << c.j << c.k;
    }
    int32_t count = 123456789;
    ASSERT_TRUE(mcu.TransferTotalOperations(count, 1));
    EXPECT_EQ(tool->item('J'), "000123");
    EXPECT_EQ(tool->item('K'), "456789");
    EXPECT_EQ(unit(1).read('R', 47236), 0x075B);
    EXPECT_EQ(unit(1).read('R', 47237), 0xCD15);
    EXPECT_EQ(count, 123456789);
    EXPECT_TRUE(mcu.TransferTotalOperations(count, 7));
    // Outside the tool-link mode the tool finds no request.
    wc->SetToolLinkMode(1, 0);
    EXPECT_FALSE(mcu.TransferTotalOperations(count, 0));
}

TEST_F(ToolMcuTest, AdValueCorrectedByZeroOffsetAndDirection) {
    tool->setSignal(3000 - 2048);
    unit(1).write('C', 466, 50);
    unit(1).write('R', 212, 2);
    int16_t value = 0, zero = 0;
    ASSERT_TRUE(mcu.ReadToolAd(value, zero));
    EXPECT_EQ(value, -902);
    EXPECT_EQ(zero, 50);
    unit(1).write('R', 212, 0);
    unit(1).write('C', 466, uint16_t(-20));
    ASSERT_TRUE(mcu.ReadToolAd(value, zero));
    EXPECT_EQ(value, 972);
    EXPECT_EQ(zero, -20);

    ASSERT_TRUE(mcu.SetToolCal(true));
    EXPECT_TRUE(tool->calOn());
    ASSERT_TRUE(mcu.SetToolCal(false));
    EXPECT_FALSE(tool->calOn());
    wc->SetToolLinkFlag(1, 0);
    EXPECT_FALSE(mcu.ReadToolAd(value, zero));
    EXPECT_FALSE(mcu.SetToolCal(true));
}
