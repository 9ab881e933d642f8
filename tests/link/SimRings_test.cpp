// The simulated rings as the monitor, alarm and history operations see them.
#include "sim/SimRings.h"

#include "link/OpsRig.h"
#include "link/RawRecordBuilder.h"

// The serial ring holds 256 bytes, and text leaves room for one terminator more. The unit puts in
// 250 bytes, then 8 more, so the second read runs across the end of the ring: 250 + 8 = 258, and
// 258 - 256 leaves position at 2. The position returned by one read is the start of the next.
TEST_F(OpsTest, SerialAndLanRingsFilledByTheUnit) {
    std::vector<uint8_t> bytes(300);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i);
    SimRings::AppendSerial(unit(1), 1, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 250));
    char text[257];
    unsigned position = 0;
    ASSERT_EQ(wc->ReadSerialMonitor(1, 1, text, position, 0), 250);
    SimRings::AppendSerial(unit(1), 1, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'});
    ASSERT_EQ(wc->ReadSerialMonitor(1, 1, text, position, int(position)), 8);
    EXPECT_STREQ(text, "abcdefgh");
    EXPECT_EQ(position, 2u);

    std::vector<char> lan(16385);
    EXPECT_FALSE(SimRings::AppendLan(unit(1), bytes));  // not recording yet
    // Mode 0 delivers nothing but starts the recording: the append before it is refused, the one
    // after it is taken. Mode 1 reads and mode 2 stops again.
    ASSERT_EQ(wc->ReadLanMonitor(1, 0, lan.data()), 0);
    ASSERT_TRUE(SimRings::AppendLan(unit(1), {'x', 'y', 'z'}));
    ASSERT_EQ(wc->ReadLanMonitor(1, 1, lan.data()), 3);
    EXPECT_STREQ(lan.data(), "xyz");
    ASSERT_EQ(wc->ReadLanMonitor(1, 2, lan.data()), 0);  // switch off
    EXPECT_FALSE(SimRings::AppendLan(unit(1), {'!'}));
}

TEST_F(OpsTest, AlarmHistoryFilledByTheUnitWraps) {
    const uint16_t date[3] = {0x1607, 0x3121, 0x0509};
    // The history keeps 100 alarms, so 103 appends leave the write index at 3 and overwrite alarms
    // 1 to 3. The transfer returns the newest first: entry 0 is alarm 103 and entry 99 is alarm
    // 103 - 99 = 4.
    for (int i = 1; i <= 103; ++i) SimRings::AppendAlarm(unit(1), uint16_t(i), date, i * 10);
    EXPECT_EQ(unit(1).read('R', 47233), 3);
    AlarmHistoryRecord r;
    ASSERT_TRUE(wc->TransferAlarmHistory(1, r, 0));
    EXPECT_EQ(r.entries[0].code, 103);
    EXPECT_EQ(r.entries[0].value, 1030);
    EXPECT_EQ(r.entries[99].code, 4);  // the oldest kept
}

TEST_F(OpsTest, HistoryIndexMirroredFromTheLayoutZeroBlock) {
    SimRings::MirrorHistoryIndex(unit(1));
    unit(1).write('R', 10, 10250);
    for (int e : {2698, 2699, 0, 1}) {
        rawbuild::Fields f;
        f.unit = 1;
        f.index = uint16_t(e);
        std::vector<short> w = rawbuild::numerical(f, 0);
        // Each record takes 80 registers, so record 2699 starts at 50000 + 80 * 2699 = 265920,
        // which is beyond 16 bits.
        unit(1).writeBlock('R', 50000 + 80 * uint32_t(e),
                           reinterpret_cast<const uint16_t*>(w.data()), 80);
    }
    unit(1).write('D', 133, 2699);
    std::vector<ZEVNUME> out(3);
    ASSERT_EQ(wc->ReadNumericalHistory(1, out.data(), nullptr, 1, 3), 1);
    EXPECT_EQ(out[0].Indx, 2698);
    EXPECT_EQ(unit(1).read('R', 47212), 0);  // not wrapped yet
    // D133 names the slot after the newest record. With 2 there, the last three are 2699, 0 and 1,
    // delivered oldest first across the end of the 2700-slot ring.
    unit(1).write('D', 133, 2);              // the ring wrapped
    ASSERT_EQ(wc->ReadNumericalHistory(1, out.data(), nullptr, 3, 3), 3);
    EXPECT_EQ(out[0].Indx, 2699);
    EXPECT_EQ(out[1].Indx, 0);
    EXPECT_EQ(out[2].Indx, 1);
    EXPECT_EQ(unit(1).read('R', 47212), 1);
}

TEST_F(OpsTest, HistoryWrapFlagOfALayoutOneUnit) {
    SimRings::MirrorHistoryIndex(unit(1));
    DBase->SetReceiveValue(1, SpindleReceiveSetting::RingLayout, 1);
    unit(1).write('R', 10, 10350);
    unit(1).write('R', 47213, 24);
    std::vector<ZEVWAVE> out(25);
    ASSERT_TRUE(wc->ReadWaveHistory(1, out.data(), 0, nullptr, nullptr, 25));
    EXPECT_EQ(ui.maxima[1], 24);
    // Before the wrap only the records below the index count, so 24 gives a maximum of 24. After
    // the wrap all 25 slots hold records, although the index is just 1.
    unit(1).write('R', 47213, 1);  // the unit went on past the end of its ring
    ASSERT_TRUE(wc->ReadWaveHistory(1, out.data(), 0, nullptr, nullptr, 25));
    EXPECT_EQ(ui.maxima[1], 25);
    EXPECT_EQ(unit(1).read('R', 47215), 1);
}
