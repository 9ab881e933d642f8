// Program and tool operations against simulated units.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "link/OpsRig.h"
#include "link/WordFit.h"
#include "platform/DateTime.h"
#include "support/TestDates.h"

namespace {

// A program with values in every kind of field.
ProgramImage SampleProgram() {
    ProgramImage p;
    p.flags = 3;
    p.accThreshold = 1234;
    p.extraWords[0] = 0xBEEF;
    p.extraWords[1] = 7;
    // A quarter is exact both in binary and in two decimals, so these values survive the x100
    // words unchanged. Each of the 4 x 21 limits is different, so a swapped or shifted field shows
    // up.
    for (int b = 0; b < 4; ++b)
        for (int i = 0; i < 21; ++i) p.limits[b].values[i] = float(b * 100 + i) + 0.25f;
    // Most fields vary with s, so a step stored in the wrong place is noticed. The condition
    // number s - 3 is negative for the first three steps, which together with the negative angle
    // and extra1 tests the sign of both 16-bit and 32-bit fields.
    for (int s = 0; s < 32; ++s) {
        ProgramStep& st = p.steps[s];
        st.judge = short(s % 5);
        st.filter = short(s % 2);
        st.speed = 100.5f + s;
        st.torque = 12.34f + s;
        st.torqueCondition = {short(s - 3), uint16_t(0x0120)};
        st.time = 1.5f;
        st.timeCondition = {2, 0x0210};
        st.angle = -45.75f;
        st.trFinalPercent = 99.99f;
        st.outCode = s % 16;
        st.inCode = 15 - s % 16;
        st.inCondition = {-1, 0x0700};
        st.currentLimit = 3.21f;
        st.extra1 = -123456;
        st.extra2 = 0x12345678;
    }
    // Six characters in a 16-byte name, so that the padding on the way out and its removal on the
    // way back both have work to do.
    std::strcpy(p.toolType, "TOOL-A");
    return p;
}

// Compares the 1452 encoded words rather than the structures, because fields outside the body,
// such as version and maxSpeed, are filled in by a read and differ from the sent image.
// ConvertProgramImage takes a non-const image, hence the copies. The field checks at the end would
// catch a field that the encoding leaves out on both sides.
void ExpectSameBody(const ProgramImage& a, const ProgramImage& b) {
    short wa[1452], wb[1452];
    ProgramImage ca = a, cb = b;
    TWinComms::ConvertProgramImage(ca, wa, 1);
    TWinComms::ConvertProgramImage(cb, wb, 1);
    EXPECT_EQ(0, std::memcmp(wa, wb, sizeof wa));
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.steps[31].extra2, b.steps[31].extra2);
    EXPECT_FLOAT_EQ(a.steps[7].torque, b.steps[7].torque);
    EXPECT_EQ(a.steps[4].torqueCondition.number, b.steps[4].torqueCondition.number);
}

}  // namespace

TEST(ProgramCodec, FieldsMapToTheirWords) {
    ProgramImage p;
    p.flags = 0x03;
    p.reserved = 0x01;
    // 0.29f lies slightly below 0.29, so x100 gives about 28.999999 and plain truncation would
    // store 28.
    p.limits[0].values[0] = 0.29f;    // 29, not 28
    p.limits[0].values[1] = -0.005f;  // 0 (truncation of -0.51)
    p.steps[0].judge = 4;
    p.steps[0].torqueCondition = {-5, 0x0105};
    p.steps[0].outCode = 0x00010002;
    p.steps[1].speed = 12.34f;
    short w[1452];
    TWinComms::ConvertProgramImage(p, w, 1);
    // Flags go to the low byte and reserved to the high byte of word 0.
    EXPECT_EQ(uint16_t(w[0]), 0x0103);
    // The limits follow a 4-word head, two words each with the high half first, so 29 is 0 in word
    // 4 and 29 in word 5. The 4 x 21 limits take 168 words, which puts step 1 at word 172. A step
    // is 40 words long, so 172 + 32 x 40 = 1452 is the whole body.
    EXPECT_EQ(w[4], 0);
    EXPECT_EQ(w[5], 29);
    EXPECT_EQ(w[6], 0);
    EXPECT_EQ(w[7], 0);
    EXPECT_EQ(w[172], 4);
    EXPECT_EQ(w[178], -5);
    EXPECT_EQ(w[179], 0x0105);
    EXPECT_EQ(w[200], 1);  // outCode high half
    EXPECT_EQ(w[201], 2);
    EXPECT_EQ(w[212 + 3], 1234);  // step 2 speed x100, low half
    ProgramImage back;
    back.maxSpeed = 77;  // the words do not touch the fields beyond the body
    TWinComms::ConvertProgramImage(back, w, 0);
    EXPECT_FLOAT_EQ(back.limits[0].values[0], 0.29f);
    EXPECT_FLOAT_EQ(back.steps[1].speed, 12.34f);
    EXPECT_EQ(back.steps[0].outCode, 0x00010002);
    EXPECT_EQ(back.reserved, 1);
    EXPECT_EQ(back.maxSpeed, 77);
}

TEST_F(OpsTest, ProgramDatePacksAndReadsBack) {
    const double date = testsupport::at(2016, 7, 31, 13, 5, 9);
    double d = date;
    ASSERT_TRUE(wc->TransferProgramDate(1, 3, d, 1));
    // Year since 2000 in bits 0-5, month from bit 6, day from bit 10, hour from bit 15, minute
    // from bit 20 and second from bit 26. The hour straddles the two words: the date part is
    // 0x7DD0, and the lowest bit of hour 13 makes the low word 0xFDD0.
    const uint32_t v = 16 + 7 * 64 + 31 * 1024 + 13 * 32768u + 5 * 1048576u + 9 * 67108864u;
    // Program n has its date at 47000 + 2 x (n - 1), here 47004, with the low half first, unlike
    // the scaled 32-bit values, whose high half comes first.
    EXPECT_EQ(unit(1).read('R', 47004), uint16_t(v));
    EXPECT_EQ(unit(1).read('R', 47005), uint16_t(v >> 16));
    double back = 0;
    ASSERT_TRUE(wc->TransferProgramDate(1, 3, back, 0));
    EXPECT_NEAR(back, date, 1e-6);
    // Month 13 is no date: 0, and the read still succeeds.
    unit(1).write('R', 47004, uint16_t(16 + 13 * 64 + 1 * 1024));
    unit(1).write('R', 47005, 0);
    // Starts from 5 so that the 0 expected below must come from the read.
    back = 5;
    EXPECT_TRUE(wc->TransferProgramDate(1, 3, back, 0));
    EXPECT_EQ(back, 0);
}

TEST_F(OpsTest, ProgramTransmitVersionGate) {
    // The gate depends on both the unit's version in word 10 and the letters used by the steps:
    // 0x0015 needs 10233, while 0x0014 passes at 10232. Refusal gives 3.
    struct Case {
        short version;
        uint16_t letters;
        int result;
        bool written;
    };
    const Case cases[] = {
        {10232, 0x0015, 3, false},
        {10233, 0x0015, 0, true},
        {10232, 0x0014, 0, true},  // no step needs the gate
    };
    for (const Case& c : cases) {
        // Clears the present flag and program that the row before may have left, so that the flag
        // checked below belongs to this row.
        unit(1).clearMemory();
        unit(1).write('R', 10, uint16_t(c.version));
        ProgramImage p = SampleProgram();
        p.steps[2].torqueCondition.letters = c.letters;
        // Counting write frames shows that a refusal comes before the first write, so the program
        // already in the unit is left as it was.
        const int writesBefore = writesTo(1);
        EXPECT_EQ(wc->TransferProgram(1, 4, p, 1), c.result) << c.version;
        EXPECT_EQ(writesTo(1) > writesBefore, c.written) << c.version;
        EXPECT_EQ(unit(1).read('R', 47068 + 3), c.written ? 1 : 0);
    }
}

TEST_F(OpsTest, ProgramRoundTripThroughUnit) {
    unit(1).write('R', 10, 10233);
    // These words belong to the controller, not to the program, yet a receive adds them to the
    // image as maxTorque (4550 / 100) and maxSpeed.
    unit(1).write32('R', 250, 4550);  // 45.50 Nm
    unit(1).write('R', 253, 1200);
    ProgramImage p = SampleProgram();
    ASSERT_EQ(wc->TransferProgram(1, 31, p, 1), 0);
    // The present flag of program n is at 47068 + n - 1, but its name is at 45704 + 8 x n: one
    // table counts from 0, the other from 1.
    EXPECT_EQ(unit(1).read('R', 47068 + 30), 1);
    // The name lies with the first character in the high byte, blank-padded.
    EXPECT_EQ(unit(1).read('R', 45704 + 8 * 31), uint16_t('T' << 8 | 'O'));
    EXPECT_EQ(unit(1).read('R', 45704 + 8 * 31 + 7), uint16_t(' ' << 8 | ' '));
    ProgramImage back;
    ASSERT_EQ(wc->TransferProgram(1, 31, back, 0), 0);
    // Also shows that the receive turned the blank padding back into the end of the name.
    ExpectSameBody(p, back);
    EXPECT_STREQ(back.toolType, "TOOL-A");
    EXPECT_EQ(back.version, 10233);
    EXPECT_FLOAT_EQ(back.maxTorque, 45.5f);
    EXPECT_EQ(back.maxSpeed, 1200);
    // The transmission date is now.
    double date = 0;
    ASSERT_TRUE(wc->TransferProgramDate(1, 31, date, 0));
    // Dates count in days, so this allows 5 seconds between the transmit and the check.
    EXPECT_NEAR(date, datetime::now(), 5.0 / 86400);
    // Delete, then an empty slot reads as 1 with a cleared image.
    EXPECT_EQ(wc->TransferProgram(1, 31, back, 2), 0);
    // The image still holds the program received above, so the zero torque and empty name prove
    // that the call cleared it.
    EXPECT_EQ(wc->TransferProgram(1, 31, back, 0), 1);
    EXPECT_EQ(back.steps[7].torque, 0);
    EXPECT_EQ(back.toolType[0], 0);
}

TEST_F(OpsTest, ProgramListAndClear) {
    unit(1).write('R', 47068 + 1, 1);  // program 2
    unit(1).write('R', 47068 + 9, 1);  // program 10
    const uint8_t name[] = "SCREW-M8";
    // Only 8 of the 16 name bytes are written, without blank padding, and the name still has to
    // read back correctly.
    SimPutSwappedText(unit(1), 'R', 45704 + 8 * 2, name, 8);
    // A date at midnight fits in the low word, because the hour starts at bit 15.
    unit(1).write('R', 47002, uint16_t(16 + 7 * 64 + 31 * 1024));  // 2016-07-31 00:00:00
    ProgramList list;
    ASSERT_TRUE(wc->ReadProgramList(1, list));
    // Entries are packed together in number order, so program 10 directly follows program 2, and
    // the entry after the last has number 0.
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.entries[0].number, 2);
    EXPECT_STREQ(list.entries[0].name, "SCREW-M8");
    EXPECT_NEAR(list.entries[0].date, testsupport::at(2016, 7, 31, 0, 0, 0), 1e-6);
    EXPECT_EQ(list.entries[1].number, 10);
    EXPECT_EQ(list.entries[1].date, 0);  // date words 0: no valid date
    EXPECT_EQ(list.entries[2].number, 0);

    // A word in the last body block: 700 + 1452 x 31 = 45712 is where the name of program 1
    // starts. A clear that stops too early would leave the 9 standing.
    unit(1).write('R', 700 + 1452 * 30 + 5, 9);
    ASSERT_TRUE(wc->ClearPrograms(1));
    EXPECT_EQ(unit(1).read('R', 47068 + 9), 0);
    EXPECT_EQ(unit(1).read('R', 700 + 1452 * 30 + 5), 0);
}

TEST_F(OpsTest, SendCommandOutcomes) {
    // Few polls, so that the row with the hanging command ends quickly.
    wc->Timing.CommandPolls = 5;
    struct Case {
        SimCommands::CommandMode mode;
        int busyReads;
        int result;
    };
    // Result 0 means the command was taken, 1 that it did not finish within the polls, and 2 that
    // the unit answered with another code, here 99. A failed write also gives 1, as the last check
    // shows.
    const Case cases[] = {
        {SimCommands::CommandMode::Prompt, 0, 0},
        {SimCommands::CommandMode::Prompt, 3, 0},  // still the code for two reads
        {SimCommands::CommandMode::Hang, 0, 1},
        {SimCommands::CommandMode::Fail, 0, 2},
    };
    for (const Case& c : cases) {
        commands(1).setCommandMode(c.mode, 99);
        commands(1).setCommandBusyReads(c.busyReads);
        // Resets the command word so that the outcome of the previous row cannot decide this one.
        unit(1).write('C', 324, 0);
        EXPECT_EQ(wc->SendCommand(1, 3), c.result) << int(c.mode) << " " << c.busyReads;
    }
    // No unit at all: the write fails.
    EXPECT_EQ(wc->SendCommand(9, 3), 1);
}

namespace {

ToolRecord SampleTool(const char* type) {
    ToolRecord t;
    t.Full_scale = 45.5f;
    t.Gear_rate = 12.34f;
    t.CAL_voltage = 500;
    t.Offset_gear = 2;
    // The names are 16-byte fields without a required end mark. The motor name fills all 16, so
    // strcpy would write a 17th byte into the next field.
    std::memcpy(t.Tool_type_name, type, std::min<size_t>(std::strlen(type), 16));
    std::memcpy(t.Motor_type_name, "MOTOR-TYPE-16CHR", 16);
    std::strcpy(t.Model_number, "MDL");
    t.TrqInpMax = 40.25f;
    t.SpdInpMax = 1500;
    t.LoadCorrectionA[0] = -3;
    // The round trip compares the whole record byte by byte, so the reserved words have to come
    // back too.
    t.reserved128[5] = 0x5555;
    // The Q16 values are exact multiples of 1/65536, so they return with identical bits: 1.5 x
    // 65536 = 98304.
    t.orgn_spd_Q16 = 1.5f;
    t.kp_id_Q16 = -0.25f;
    t.itg_pos_lmt = -100000;
    t.max_ratd_crnt_Q16 = 7.75f;
    t.enc_base_reso = 1000;
    t.enc_magnify = 4;
    t.i_Smax_Q16_if = 2.0f;
    return t;
}

}  // namespace

TEST_F(OpsTest, ToolRoundTripAndTypeChange) {
    const uint8_t type[16] = {'T', 'Y', 'P', 'E', '-', '1', ' ', ' ',
                              ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    SimPutSwappedText(unit(1), 'R', 218, type, 16);
    // The unit starts with the same tool type and the same word 12 as the record, so this transmit
    // counts as no change: result 0 and the commands 3 and 12.
    unit(1).write('R', 212, 2);
    ToolRecord t = SampleTool("TYPE-1");
    ASSERT_EQ(wc->TransferTool(1, 1, t, 1), 0);
    EXPECT_EQ(commands(1).commands(), (std::vector<uint16_t>{3, 12}));
    EXPECT_EQ(unit(1).read('R', 680), 1);
    EXPECT_EQ(unit(1).read32('R', 246), 4000u);  // pulses = 1000 x 4 in the copy sent
    ToolRecord back;
    ASSERT_EQ(wc->TransferTool(1, 1, back, 0), 0);
    // The record read back differs from the one sent only in the two fields that the transmit
    // derives: the pulse count and the fine gear rate.
    ToolRecord expect = t;
    expect.Encoder_Pulse = 4000;
    expect.Gear_rate_fine = 12.34f;
    EXPECT_EQ(0, std::memcmp(&back, &expect, sizeof back));
    EXPECT_EQ(t.Encoder_Pulse, 0);  // the caller's record is not changed

    // A changed word 12 gives 4.
    t.Offset_gear = 1;
    EXPECT_EQ(wc->TransferTool(1, 1, t, 1), 4);

    // Another tool type: 4, or 5 while the torque-adjust table is in use; "C001400" instead of
    // the commands.
    struct Case {
        uint16_t inUse;
        int result;
    };
    for (const Case c : {Case{0, 4}, Case{1, 5}}) {
        unit(1).write('R', 503000, c.inUse);
        unit(1).write('C', 1400, 0);
        // Word 12 now matches the record below, so the 4 or 5 can come only from the different
        // tool type.
        unit(1).write('R', 212, 1);
        commands(1).clearCommands();
        ToolRecord other = SampleTool("TYPE-2");
        other.Offset_gear = 1;
        EXPECT_EQ(wc->TransferTool(1, 1, other, 1), c.result);
        EXPECT_EQ(unit(1).read('C', 1400), 1);
        EXPECT_TRUE(commands(1).commands().empty());
        // The transmit stored TYPE-2, so the old type is put back; otherwise the second row would
        // see no change.
        SimPutSwappedText(unit(1), 'R', 218, type, 16);
    }
    // Another tool type and another word 12 while the table is in use: still 5, so that the
    // caller clears the table made for the old tool.
    unit(1).write('R', 503000, 1);
    unit(1).write('R', 212, 2);
    ToolRecord both = SampleTool("TYPE-2");
    both.Offset_gear = 1;
    both.Tool_type_name[5] = '3';
    EXPECT_EQ(wc->TransferTool(1, 1, both, 1), 5);
    unit(1).write('R', 503000, 0);
    unit(1).write('R', 212, 2);
    SimPutSwappedText(unit(1), 'R', 218, type, 16);
    // Command answered with another code: 2 + 1.
    commands(1).setCommandMode(SimCommands::CommandMode::Fail, 99);
    // The record still differs from the unit in word 12, which alone would give 4. The failed
    // command takes precedence, so the caller learns that the unit did not take the tool over.
    EXPECT_EQ(wc->TransferTool(1, 1, t, 1), 3);
    // No tool stored.
    unit(1).write('R', 680, 0);
    // The type words are still in the unit; the stored flag in word 680 alone makes this an empty
    // tool.
    EXPECT_EQ(wc->TransferTool(1, 1, back, 0), 1);
}

TEST_F(OpsTest, TorqueAdjustReceiveCleansRows) {
    // The table has 20 rows. First values start at 503010 and second values at 503050, two words
    // per row; the flags start at 503090 with one word per row, and the curve follows at 503110.
    auto put = [&](uint32_t word, int row, int32_t v) {
        unit(1).write32('R', word + 2 * row, uint32_t(v));
    };
    unit(1).write32('R', 250, 5000);  // controller maximum 50.00
    put(503010, 3, 1000);             // first 10.00
    // A second value must lie within 10 % of the first, and only the second is dropped when it
    // does not. Row 7 shows the accepted case: 20.00 allows 18 to 22, so 21.50 stays.
    put(503050, 3, 1150);             // second 11.50: outside 9..11
    put(503010, 4, -100);             // first -1.00
    put(503010, 5, 2000);
    put(503050, 5, 2100);
    // The values 20.00 and 21.00 would pass on their own, so only the flag can be the cause of the
    // cleared row.
    unit(1).write('R', 503090 + 5, 7);  // a flag other than 0 or 1 clears the row
    put(503010, 6, 6000);               // above the controller maximum
    put(503010, 7, 2000);
    put(503050, 7, 2150);
    unit(1).write('R', 503090 + 7, 1);
    TorqueAdjustTable t;
    ASSERT_TRUE(wc->TransferTorqueAdjustTable(1, &t, 0));
    EXPECT_FLOAT_EQ(t.first[3], 10.0f);
    EXPECT_EQ(t.second[3], 0);
    EXPECT_EQ(t.first[4], 0);
    EXPECT_EQ(t.first[5], 0);
    EXPECT_EQ(t.second[5], 0);
    EXPECT_EQ(t.inUse[5], 0);
    EXPECT_EQ(t.first[6], 0);
    EXPECT_FLOAT_EQ(t.first[7], 20.0f);
    EXPECT_FLOAT_EQ(t.second[7], 21.5f);
    EXPECT_EQ(t.inUse[7], 1);
    EXPECT_FLOAT_EQ(t.controllerMaxTorque, 50.0f);
}

TEST_F(OpsTest, TorqueAdjustTransmitChecksumAndRoundTrip) {
    unit(1).write32('R', 250, 10000);
    TorqueAdjustTable t;
    t.curve[0] = -655.34f;  // words 0xFFFF, 0x0002
    // Only even rows are filled, so the odd ones must come back as 0. The second values lie 0.5
    // above the first, inside the 10 % band even for 10.0, and below the maximum of 100.00, so the
    // cleaning on receive changes nothing.
    for (int i = 0; i < 20; i += 2) {
        t.first[i] = 10.0f + i;
        t.second[i] = 10.5f + i;
        t.inUse[i] = 1;
    }
    ASSERT_TRUE(wc->TransferTorqueAdjustTable(1, &t, 1));
    EXPECT_EQ(unit(1).read('R', 503110), 0xFFFF);
    EXPECT_EQ(unit(1).read('R', 503111), 0x0002);
    // The sum covers the curve and not the rows: 0xFFFF + 0x0002 = 0x10001, cut to 0x0001. Word
    // 503002 holds the number of rows in use.
    EXPECT_EQ(unit(1).read('R', 503001), 0x0001);  // the sum wraps at 16 bits
    EXPECT_EQ(unit(1).read('R', 503002), 10);
    TorqueAdjustTable back;
    ASSERT_TRUE(wc->TransferTorqueAdjustTable(1, &back, 0));
    for (int i = 0; i < 20; ++i) {
        EXPECT_FLOAT_EQ(back.first[i], t.first[i]) << i;
        EXPECT_FLOAT_EQ(back.second[i], t.second[i]) << i;
        EXPECT_EQ(back.inUse[i], t.inUse[i]) << i;
    }
    // Clear: everything but the curve.
    unit(1).write('R', 503000, 1);
    // Mode 2 needs no table, so nullptr is allowed here.
    ASSERT_TRUE(wc->TransferTorqueAdjustTable(1, nullptr, 2));
    EXPECT_EQ(unit(1).read('R', 503000), 0);
    EXPECT_EQ(unit(1).read('R', 503001), 0);
    EXPECT_EQ(unit(1).read32('R', 503010), 0u);
    EXPECT_EQ(unit(1).read('R', 503110), 0xFFFF);
}

TEST_F(OpsTest, ToolMcuTunnel) {
    const char request[12] = {'\n', 'R', '0', '1', '\n'};
    short reply[6] = {};
    ASSERT_TRUE(wc->ExchangeToolMcuFrame(1, request, 1, reply));
    // The first byte lies in the low half of the reply word, the reverse of the names kept in the
    // unit.
    EXPECT_EQ(uint16_t(reply[0]), uint16_t('R' << 8 | '\n'));
    EXPECT_EQ(unit(1).read('C', 416), 5);  // text length
    EXPECT_EQ(wc->ToolMcuCounter[TWinComms::McuRequests], 1);

    // Not ready three times: the attempt ends and the request is written again.
    commands(1).setMcuNotReadyReads(3);
    ASSERT_TRUE(wc->ExchangeToolMcuFrame(1, request, 21, reply));
    EXPECT_EQ(commands(1).mcuRequests(), 3);
    EXPECT_EQ(wc->ToolMcuCounter[TWinComms::McuNotReady], 3);
    EXPECT_EQ(unit(1).read('C', 424), 0);

    // One reply out of step: resynchronised, then taken in the same attempt.
    commands(1).setMcuMismatchReads(1);
    ASSERT_TRUE(wc->ExchangeToolMcuFrame(1, request, 1, reply));
    EXPECT_EQ(wc->ToolMcuCounter[TWinComms::McuMismatches], 1);
    EXPECT_EQ(wc->ToolMcuCounter[TWinComms::McuLateSuccess], 1);
    EXPECT_EQ(commands(1).mcuResyncs(), 1);

    // Never ready: false after three attempts.
    commands(1).setMcuNotReadyReads(100);
    EXPECT_FALSE(wc->ExchangeToolMcuFrame(1, request, 1, reply));
    EXPECT_EQ(wc->ToolMcuCounter[TWinComms::McuRequests], 1 + 2 + 1 + 3);
}

TEST_F(OpsTest, ProofreadAndCalWords) {
    unit(1).write32('R', 200, 5000);  // 50.00 Nm
    unit(1).write('R', 211, 500);     // 5.00 V
    unit(1).write('R', 212, 2);       // reversed torque sensor
    // The sensor word is signed, and word 212 = 2 turns the sign of the torque but leaves the
    // voltage alone.
    unit(1).write('C', 462, uint16_t(int16_t(-1024)));
    ToolProofreadRecord r;
    ASSERT_TRUE(wc->TransferToolProofread(1, r, 0, false));
    EXPECT_FLOAT_EQ(r.voltage, 1.25f);  // (−1024 + 2048) / 4096 × 5
    EXPECT_FLOAT_EQ(r.torque, 25.0f);   // −1024 / 2048 × 50, negated
    r.calAllowance = 7;
    r.overrideRate = 950;
    r.maxTorque = 60;
    r.torqueAdjustUse = 1;
    // With the last argument true the torque scale is not sent: a maxTorque of 60 would have made
    // word 200 6000, but 5000 stays. The other fields are still written, and command 3 makes the
    // unit take them over.
    ASSERT_TRUE(wc->TransferToolProofread(1, r, 2, true));  // keep the scale
    EXPECT_EQ(unit(1).read32('R', 200), 5000u);
    EXPECT_EQ(unit(1).read('R', 205), 7);
    EXPECT_EQ(unit(1).read('R', 210), 950);
    EXPECT_EQ(unit(1).read('R', 503000), 1);
    EXPECT_EQ(commands(1).commands(), (std::vector<uint16_t>{3}));
    short values[4] = {};
    ASSERT_TRUE(wc->TransferToolCalWords(1, values, 0));
    EXPECT_EQ(values[1], 950);
    EXPECT_EQ(values[3], 7);
    // The unit does not take the words over: the failure is reported.
    commands(1).setCommandMode(SimCommands::CommandMode::Fail);
    EXPECT_FALSE(wc->TransferToolCalWords(1, values, 1));
    EXPECT_FALSE(wc->TransferToolProofread(1, r, 4, false));
    EXPECT_FALSE(wc->TransferToolProofread(1, r, 2, true));
    // Back to normal answers, because SwitchCalSignal below needs its command to succeed.
    commands(1).setCommandMode(SimCommands::CommandMode::Prompt);
    MotorParameterBlock m;
    m.SpeedCommand = 1.5f;
    m.TargetPosition = -2;
    m.CommandCode = 0;
    ASSERT_TRUE(wc->WriteMotorParameters(1, m));
    // The speed is sent in steps of 1/65536 (1.5 gives 0x18000), the position as a plain signed
    // integer.
    EXPECT_EQ(unit(1).read32('C', 310), 0x18000u);
    EXPECT_EQ(unit(1).read32('C', 312), 0xFFFFFFFEu);
    ASSERT_TRUE(wc->WriteToolSwitch(1, 0, true));
    EXPECT_EQ(unit(1).read('C', 467), 2);
    ASSERT_TRUE(wc->WriteToolSwitch(1, 37, false));
    EXPECT_EQ(unit(1).read('C', 466), 37);
    ASSERT_TRUE(wc->SetToolLinkMode(1, 2));
    ASSERT_TRUE(wc->SetToolLinkFlag(1, 1));
    EXPECT_EQ(unit(1).read('C', 425), 2);
    EXPECT_EQ(unit(1).read('D', 8616), 1);
    int on = 1;
    ASSERT_TRUE(wc->SwitchCalSignal(1, on, 1));
    // Looks at the last command only, since the failed attempts above are in the list as well.
    EXPECT_EQ(commands(1).commands().back(), 10);
}

// A value its words cannot hold is never written as 0: the tool, proofreading and torque-adjust
// writes refuse it before any word goes out; reads keep the codec's rule (0 when it does not fit).
TEST_F(OpsTest, WritesRefuseValuesTheirWordsCannotHold) {
    unit(1).write32('R', 200, 5000);
    ToolRecord t = SampleTool("TYPE-1");
    t.Full_scale = 3e8f;
    // Reset after the test's own set-up, so that the count of 0 below covers the four refused
    // calls.
    unit(1).resetCounters();
    EXPECT_EQ(wc->TransferTool(1, 1, t, 1), 2);
    t = SampleTool("TYPE-1");
    // A Q16 field reaches just under 32768, so 1e6 is out of range although it would fit a x100
    // field.
    t.kp_omega_Q16 = 1e6f;
    EXPECT_EQ(wc->TransferTool(1, 1, t, 1), 2);
    ToolProofreadRecord r;
    r.maxTorque = 3e38f;
    EXPECT_FALSE(wc->TransferToolProofread(1, r, 2, false));
    TorqueAdjustTable table;
    table.first[3] = -3e9f;
    EXPECT_FALSE(wc->TransferTorqueAdjustTable(1, &table, 1));
    EXPECT_EQ(unit(1).counters().writes, 0u);
    EXPECT_EQ(unit(1).read32('R', 200), 5000u);
    // Kept scale: the full scale is not sent, so it is not checked either.
    EXPECT_TRUE(wc->TransferToolProofread(1, r, 2, true));

    // The limits are those of a signed 32-bit word after scaling: 21474836.47 x 100 = 2147483647
    // fits and one step more does not, while the negative side reaches one step further. NAN
    // compares false with everything, so the check has to accept what is inside the range, not
    // reject what is outside.
    struct Edge {
        double value;
        int divisor;
        bool fits;
    } edges[] = {{21474836.47, 100, true},
                 {21474836.48, 100, false},
                 {-21474836.48, 100, true},
                 {-21474836.49, 100, false},
                 {2147483.647, 1000, true},
                 {2147483.648, 1000, false},
                 {0, 100, true},
                 {NAN, 100, false},
                 {INFINITY, 100, false}};
    for (const Edge& e : edges)
        EXPECT_EQ(wordfit::ScaledFits(e.value, e.divisor), e.fits) << e.value << "/" << e.divisor;
    EXPECT_TRUE(wordfit::Q16Fits(32767.99));
    EXPECT_FALSE(wordfit::Q16Fits(32768.0));
    EXPECT_TRUE(wordfit::Q16Fits(-32768.0));
    EXPECT_EQ(wordfit::ScaledRange(100), "-21474836.48 to 21474836.47");
    EXPECT_EQ(wordfit::ScaledRange(1000), "-2147483.648 to 2147483.647");
}

// A transmit the unit stops answering part way leaves the program absent (never a mix of the
// old and the new program); a second transmit repairs it.
TEST_F(OpsTest, BrokenTransmitLeavesProgramAbsent) {
    unit(1).write('R', 10, 10233);
    ProgramImage oldProgram = SampleProgram();
    std::strcpy(oldProgram.toolType, "OLD-TOOL");
    // Every step's torque differs from the new program's 12.34 + s, so steps left over from the
    // old program would be recognised.
    for (auto& st : oldProgram.steps) st.torque = 1.0f;
    ProgramImage newProgram = SampleProgram();

    // Write frames of one transmit: flag down, name, three body frames, date, flag up.
    std::atomic<int> silenceAfter{-1};
    std::atomic<int> writesSeen{0};
    unit(1).addWriteHook([&](SimUnit& u, char, uint32_t, int) {
        if (silenceAfter >= 0 && ++writesSeen == silenceAfter) {
            SimFaults f;
            f.drop.percent = 100;
            u.setFaults(f);
        }
    });
    // A transmit has seven write frames. Silence after each of the first six leaves the present
    // flag down, as the flag is lowered first and raised last. After the seventh the program would
    // be complete, so 7 is not in the list.
    for (int after : {1, 2, 3, 4, 5, 6}) {
        unit(1).clearFaults();
        silenceAfter = -1;
        ASSERT_EQ(wc->TransferProgram(1, 12, oldProgram, 1), 0);
        // Count from 0 before arming the hook, or the writes of earlier rounds would shift the
        // point of silence.
        writesSeen = 0;
        silenceAfter = after;
        EXPECT_EQ(wc->TransferProgram(1, 12, newProgram, 1), 2) << after;
        // Repeated frames are dropped before they reach the hook, so the count stops at exactly
        // this number.
        EXPECT_EQ(writesSeen.load(), after) << after;
        silenceAfter = -1;
        // The unit must answer again, or the read below would return 2 instead of the 1 that
        // stands for an absent program.
        unit(1).clearFaults();
        ProgramImage back;
        EXPECT_EQ(wc->TransferProgram(1, 12, back, 0), 1) << "silenced after write " << after;
        ProgramList list;
        ASSERT_TRUE(wc->ReadProgramList(1, list));
        EXPECT_EQ(list.count, 0) << after;

        ASSERT_EQ(wc->TransferProgram(1, 12, newProgram, 1), 0) << after;
        ASSERT_EQ(wc->TransferProgram(1, 12, back, 0), 0) << after;
        ExpectSameBody(newProgram, back);
        EXPECT_STREQ(back.toolType, "TOOL-A");
    }
}
