// Monitor, wave and debug operations against simulated units.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "link/OpsRig.h"

namespace {

// Puts ring bytes as the unit keeps them: ring byte k in the high byte of word k / 2 for even k.
void PutRing(SimUnit& u, char area, uint32_t word, const std::vector<uint8_t>& bytes) {
    SimPutSwappedText(u, area, word, bytes.data(), int(bytes.size()));
}

// A trace entry is four shorts with its value in shorts 2 and 3, so the float of entry 1 begins at
// short 6. Copying the bytes with memcpy avoids reading a short array through a float pointer,
// which the aliasing rules forbid.
float TraceValue(const short* block, int entry) {
    float v;
    std::memcpy(&v, block + 4 * entry + 2, 4);
    return v;
}

}  // namespace

TEST_F(OpsTest, VoltageWaveRead) {
    auto record = std::make_unique<VoltageWaveRecord>();
    // Word 536001 holds the number of points. A count of 4001 gives 2 and a count of 0 gives 3, so
    // both stay apart from the 1 returned for a unit that does not answer.
    unit(1).write('R', 536001, 4001);
    EXPECT_EQ(wc->ReadVoltageWave(1, *record), 2);
    unit(1).write('R', 536001, 0);
    EXPECT_EQ(wc->ReadVoltageWave(1, *record), 3);
    unit(1).write('R', 536000, 0);  // interval 0 becomes 1
    unit(1).write('R', 536001, 3);
    unit(1).write('R', 536002, 0x1607);
    // Points are signed 32-bit values in steps of 1/65536, two words each from 536008: 0x18000 /
    // 65536 = 1.5, and 0xFFFF0000 is -65536, so -1. With a count of 3, points[3] lies past the
    // recording and stays 0.
    unit(1).write32('R', 536008, 0x00018000);  // 1.5
    unit(1).write32('R', 536010, 0xFFFF0000);  // -1
    unit(1).write32('R', 536012, 0x00000000);
    ASSERT_EQ(wc->ReadVoltageWave(1, *record), 0);
    EXPECT_EQ(record->header[0], 1);
    EXPECT_EQ(record->header[1], 3);
    EXPECT_EQ(record->header[2], 0x1607);
    EXPECT_FLOAT_EQ(record->points[0], 1.5f);
    EXPECT_FLOAT_EQ(record->points[1], -1.0f);
    EXPECT_EQ(record->points[3], 0);
    EXPECT_EQ(wc->ReadVoltageWave(9, *record), 1);
}

TEST_F(OpsTest, VoltageWaveStart) {
    commands(1).setVoltageWave({10, 2}, {0x10000, 0x20000});
    ASSERT_EQ(wc->StartVoltageWave(1), 0);
    EXPECT_EQ(unit(1).read('D', 8594), 0);
    auto record = std::make_unique<VoltageWaveRecord>();
    ASSERT_EQ(wc->ReadVoltageWave(1, *record), 0);
    EXPECT_FLOAT_EQ(record->points[1], 2.0f);
    commands(1).setVoltageWaveTicks(-1);  // never finishes
    // The rig's limit is 3000; 200 keeps the wait short for a recording that never ends. Giving up
    // returns 2, while a unit that does not answer returns 1.
    wc->Timing.VoltageWaveLimit = 200;
    EXPECT_EQ(wc->StartVoltageWave(1), 2);
    EXPECT_EQ(wc->StartVoltageWave(9), 1);
    int setting = 5;
    ASSERT_TRUE(wc->TransferVoltageWaveSetting(1, setting, 1));
    // A stored setting of 0 comes back as 1, the same rule that the recording's interval follows.
    unit(1).write('R', 536005, 0);
    ASSERT_TRUE(wc->TransferVoltageWaveSetting(1, setting, 0));
    EXPECT_EQ(setting, 1);
}

// The pause follows every read of the start word, also the read that found the recording
// done, so the call cannot end before one pause has passed (a lower bound only).
TEST_F(OpsTest, VoltageWaveStartPausesAfterTheFinishingRead) {
    // The hook clears the start word whenever a read covers it, whether that word is read alone or
    // inside a block, so the recording ends without depending on the simulated recording time.
    unit(1).addReadHook([](SimUnit& u, char area, uint32_t word, int count) {
        if (area == 'D' && word <= 8594 && 8594 < word + uint32_t(count)) u.write('D', 8594, 0);
    });
    wc->Timing.VoltageWavePoll = 300;
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(wc->StartVoltageWave(1), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(300));
}

// The window side keeps processing its messages through the poll's pauses (not only between
// frames), and a unit holds a default recording before any start.
TEST_F(OpsTest, VoltageWaveStartProcessesMessagesInItsPauses) {
    struct Counting : TLinkUi {
        int calls = 0;
        void ProcessMessages() override { ++calls; }
    } ui;
    SetLinkUi(&ui);
    unit(1).addReadHook([](SimUnit& u, char area, uint32_t word, int count) {
        if (area == 'D' && word <= 8594 && 8594 < word + uint32_t(count)) u.write('D', 8594, 0);
    });
    wc->Timing.VoltageWavePoll = 100;
    const int result = wc->StartVoltageWave(1);
    // The counter is a local object, so the link must let go of it before an ASSERT can leave the
    // function. That is why the result is kept in a variable and checked only afterwards.
    SetLinkUi(nullptr);
    ASSERT_EQ(result, 0);
    // 100 ms in slices of 10 ms would make about ten calls; asking for five leaves room for coarse
    // timers.
    EXPECT_GE(ui.calls, 5);  // one pause of 100 ms in slices of 10 ms

    auto record = std::make_unique<VoltageWaveRecord>();
    ASSERT_EQ(wc->ReadVoltageWave(2, *record), 0);
    EXPECT_EQ(record->header[0], 1);
    EXPECT_EQ(record->header[1], 1000);
    EXPECT_NEAR(record->points[0], 48.0f, 1e-4);
    EXPECT_NEAR(record->points[349], 48.0f * std::exp(-1.0f), 1e-3);
    EXPECT_LT(record->points[999], 0.25f);
}

TEST_F(OpsTest, WaveChannelsAndParameters) {
    // The first channel goes into the high byte and only the low byte of the second is kept: 3 x
    // 256 = 0x0300 and 0x105 & 0xFF = 0x05 give 0x0305. Adding the second channel unmasked would
    // give 0x0405.
    int exp1 = 3, exp2 = 0x105;
    ASSERT_TRUE(wc->TransferWaveChannels(1, exp1, 1, exp2));
    EXPECT_EQ(unit(1).read('R', 47145), 0x0305);
    unit(1).write('R', 47145, 0x8A0C);
    ASSERT_TRUE(wc->TransferWaveChannels(1, exp1, 0, exp2));
    EXPECT_EQ(exp1, 0x8A);
    EXPECT_EQ(exp2, 0x0C);
    exp1 = exp2 = -1;
    EXPECT_FALSE(wc->TransferWaveChannels(9, exp1, 0, exp2));
    EXPECT_EQ(exp1, -1);  // untouched after a failed read
    // Direction 5 is neither read nor write: the call returns true even for unit 9, where a read
    // fails.
    EXPECT_TRUE(wc->TransferWaveChannels(9, exp1, 5, exp2));
    // Values whose multiple of 256 leaves the int range are refused and nothing is written.
    unit(1).write('R', 47145, 0x1234);
    // The first two values are the nearest ones outside the range: 8388608 x 256 is 2^31, one
    // above the largest int, and -8388609 x 256 lies 256 below the smallest.
    for (int bad : {8388608, -8388609, INT32_MAX, INT32_MIN}) {
        exp1 = bad;
        exp2 = 1;
        EXPECT_FALSE(wc->TransferWaveChannels(1, exp1, 1, exp2)) << bad;
    }
    EXPECT_EQ(unit(1).read('R', 47145), 0x1234);
    // The largest value accepted: 8388607 x 256 = 0x7FFFFF00, whose low word 0xFF00 with the
    // second channel 1 gives 0xFF01.
    exp1 = 8388607;
    ASSERT_TRUE(wc->TransferWaveChannels(1, exp1, 1, exp2));
    EXPECT_EQ(unit(1).read('R', 47145), 0xFF01);

    short p[4] = {1, 32, 2, 1000};
    ASSERT_TRUE(wc->TransferWaveParameters(1, p, 1));
    short q[4] = {};
    ASSERT_TRUE(wc->TransferWaveParameters(1, q, 0));
    EXPECT_EQ(0, std::memcmp(p, q, sizeof p));
}

TEST_F(OpsTest, TraceValues) {
    short block[128] = {};
    // Entry e has its flag in word 4e + 1 and its 32-bit value in words 4e + 2 and 4e + 3, high
    // half first. Here 0xFFFF, 0xFFFE is -2, which bit 7 leaves unscaled.
    unit(1).write('D', 8702 + 1, 0x0080);  // entry 0: only bit 7
    unit(1).write('D', 8702 + 2, 0xFFFF);
    unit(1).write('D', 8702 + 3, 0xFFFE);
    unit(1).write('D', 8702 + 5, 0x0001);  // entry 1: bit 0
    // Bit 0 divides by 100, so 12345 becomes 123.45. With flag byte 0 (entry 2) the two words are
    // passed on as they are, hence the checks on block[10] and block[11] instead of a float.
    unit(1).write32('D', 8702 + 6, 12345);
    unit(1).write('D', 8702 + 9, 0x1200);  // entry 2: flag byte 0 (high byte ignored)
    unit(1).write32('D', 8702 + 10, 777);
    ASSERT_TRUE(wc->ReadTrace(1, block));
    EXPECT_FLOAT_EQ(TraceValue(block, 0), -2.0f);
    EXPECT_FLOAT_EQ(TraceValue(block, 1), 123.45f);
    EXPECT_EQ(block[10], 0);
    EXPECT_EQ(block[11], 777);
    EXPECT_FALSE(wc->ReadTrace(9, block));
}

TEST_F(OpsTest, SerialMonitorRingWrap) {
    std::vector<uint8_t> ring(256);
    // Each byte equals its own index, so the text read shows which ring positions it came from.
    // The second ring, 128 words further on, holds the inverted values, so mixing up the channels
    // would show.
    for (int k = 0; k < 256; ++k) ring[size_t(k)] = uint8_t(k);
    PutRing(unit(1), 'C', 1003, ring);
    for (auto& b : ring) b = uint8_t(255 - b);
    PutRing(unit(1), 'C', 1131, ring);
    unit(1).write('C', 1001, 4);    // channel 1 write position
    unit(1).write('C', 1002, 200);  // channel 2
    char text[257];
    unsigned position = 0;
    // From position 250 to write position 4 the read takes 6 bytes up to the ring's end and 4 from
    // its start, 10 in all, and hands back 4 as the next position.
    ASSERT_EQ(wc->ReadSerialMonitor(1, 1, text, position, 250), 10);
    const uint8_t expect[10] = {250, 251, 252, 253, 254, 255, 0, 1, 2, 3};
    EXPECT_EQ(0, std::memcmp(text, expect, 10));
    EXPECT_EQ(text[10], 0);
    EXPECT_EQ(position, 4u);
    // Equal positions mean nothing new and give 0 bytes.
    EXPECT_EQ(wc->ReadSerialMonitor(1, 1, text, position, 4), 0);
    ASSERT_EQ(wc->ReadSerialMonitor(1, 2, text, position, 198), 2);
    EXPECT_EQ(uint8_t(text[0]), 255 - 198);
    // The same position from both sides reads the whole ring.
    EXPECT_EQ(wc->ReadSerialMonitor(1, 2, text, position, 200), 0);
    // A write position outside the ring is refused.
    unit(1).write('C', 1001, 300);
    EXPECT_EQ(wc->ReadSerialMonitor(1, 1, text, position, 0), -1);
    // Channel 0 leaves 2, its last argument, in word 1000 and sets both write positions to 0,
    // which also removes the 300 written above.
    ASSERT_EQ(wc->ReadSerialMonitor(1, 0, text, position, 2), 1);
    EXPECT_EQ(unit(1).readBlock('C', 1000, 3), (std::vector<uint16_t>{2, 0, 0}));
    EXPECT_EQ(wc->ReadSerialMonitor(1, 3, text, position, 0), 1);
    EXPECT_EQ(wc->ReadSerialMonitor(1, 7, text, position, 0), -1);
}

TEST_F(OpsTest, LanMonitorRingWrapAndPeek) {
    std::vector<uint8_t> ring(16384);
    // Because 7 is odd, 256 neighbouring bytes all differ, so a wrap that is a few bytes off
    // cannot pass.
    for (size_t k = 0; k < ring.size(); ++k) ring[k] = uint8_t(k * 7);
    PutRing(unit(1), 'D', 17010, ring);
    std::vector<char> text(16385);
    ASSERT_EQ(wc->ReadLanMonitor(1, 0, text.data()), 0);
    EXPECT_EQ(unit(1).read('D', 17003), 1);
    // The read position lives in the TWinComms object, not in the unit. From 16380 to write
    // position 2 there are 4 + 2 = 6 bytes; mode 6 returns them without moving the position, and
    // mode 1 then returns the same six and moves it to 2.
    wc->LanMonitorPosition = 16380;
    unit(1).write('D', 17000, 2);
    ASSERT_EQ(wc->ReadLanMonitor(1, 6, text.data()), 6);  // peek
    EXPECT_EQ(wc->LanMonitorPosition, 16380u);
    ASSERT_EQ(wc->ReadLanMonitor(1, 1, text.data()), 6);
    const size_t idx[6] = {16380, 16381, 16382, 16383, 0, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(uint8_t(text[size_t(i)]), ring[idx[i]]) << i;
    EXPECT_EQ(text[6], 0);
    EXPECT_EQ(wc->LanMonitorPosition, 2u);
    EXPECT_EQ(wc->ReadLanMonitor(1, 1, text.data()), 0);
    unit(1).write('D', 17000, 20000);  // outside the ring
    EXPECT_EQ(wc->ReadLanMonitor(1, 1, text.data()), -1);
    // Modes 2, 5 and 4 still succeed with the write position 20000 in the unit, which mode 1
    // refused; mode 4 sets it back to 0.
    EXPECT_EQ(wc->ReadLanMonitor(1, 2, text.data()), 0);
    EXPECT_EQ(wc->ReadLanMonitor(1, 5, text.data()), 0);
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(wc->ReadLanMonitor(1, 4, text.data()), 0);
    EXPECT_EQ(unit(1).read('D', 17000), 0);
    EXPECT_EQ(wc->ReadLanMonitor(9, 3, text.data()), -1);
}

TEST_F(OpsTest, SmallDebugOperations) {
    // Word 19 holds two switches, one per hex digit: 0x37 gives 3 and 7. Word 18 is passed on
    // whole as the third value.
    unit(1).write('C', 18, 0x00A5);
    unit(1).write('C', 19, 0x0037);
    int sw[3] = {};
    ASSERT_TRUE(wc->ReadRotarySwitch(1, sw));
    EXPECT_EQ(sw[0], 3);
    EXPECT_EQ(sw[1], 7);
    EXPECT_EQ(sw[2], 0xA5);

    // The value 2 is stored as 3 in mode 0 and as 23 in mode 1. Mode 2 reads the words 484 and 485
    // into the array, mode 3 clears 484, and mode 4 is refused.
    short test[2] = {2, 0};
    ASSERT_TRUE(wc->TransferCommTest(1, test, 0));
    EXPECT_EQ(unit(1).read('C', 483), 3);
    ASSERT_TRUE(wc->TransferCommTest(1, test, 1));
    EXPECT_EQ(unit(1).read('C', 483), 23);
    unit(1).write('C', 484, 100);
    unit(1).write('C', 485, 2);
    ASSERT_TRUE(wc->TransferCommTest(1, test, 2));
    EXPECT_EQ(test[0], 100);
    EXPECT_EQ(test[1], 2);
    ASSERT_TRUE(wc->TransferCommTest(1, test, 3));
    EXPECT_EQ(unit(1).read('C', 484), 0);
    EXPECT_FALSE(wc->TransferCommTest(1, test, 4));

    int led = 0xFFFF;
    // Mode 2 sends the word and mode 1 reads it back. The word is sign-extended on the way into
    // the int, so 0xFFFF returns as -1.
    ASSERT_TRUE(wc->TransferLedTest(1, led, 2));
    led = 0;
    ASSERT_TRUE(wc->TransferLedTest(1, led, 1));
    EXPECT_EQ(led, -1);

    // Same 1/65536 scale as the wave points: 0x00180000 / 65536 = 24.
    unit(1).write32('C', 294, 0x00180000);
    double volts = 0;
    ASSERT_TRUE(wc->ReadVoltage(1, volts));
    EXPECT_DOUBLE_EQ(volts, 24.0);
}
