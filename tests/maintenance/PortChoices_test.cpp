// The port settings choices: a received block shown as list choices, the refusal of a block
// with a missing choice, and the words a complete set of choices sends.
#include <gtest/gtest.h>

#include "maintenance/TPortChoices.h"

namespace {

// Each channel takes four words, the rate in the first two and the device in the next two. The two
// trigger words follow at 12 and 13.
PortSettingsBlock Block(int32_t baud1, int32_t dev1, int32_t baud2, int32_t dev2, int32_t baud3,
                        int32_t dev3, int t1, int t2) {
    PortSettingsBlock b;
    const int32_t baud[3] = {baud1, baud2, baud3}, dev[3] = {dev1, dev2, dev3};
    for (int i = 0; i < 3; ++i) {
        b.setPortValue(i, baud[i]);
        // The high word goes first: device 0x2000B becomes 0x0002 and 0x000B.
        b.words[4 * i + 2] = uint16_t(uint32_t(dev[i]) >> 16);
        b.words[4 * i + 3] = uint16_t(dev[i]);
    }
    // A trigger of -1 is stored as 0xFFFF, which has to come back as no choice and not as a list
    // index.
    b.words[12] = uint16_t(t1);
    b.words[13] = uint16_t(t2);
    return b;
}

}  // namespace

TEST(PortChoices, ReceivedValuesOutsideTheListsGiveNoChoiceButRatesAreKept) {
    struct Case {
        const char* what;
        PortSettingsBlock block;
        // These are positions in the lists, not codes, and -1 means no choice. Rates 19200, 38400
        // and 76800 are positions 0 to 2, and position 3 is the entry for a rate outside the list.
        int baud[3], device[3], trigger[2];
        bool complete;
    };
    const Case cases[] = {
        {"LED display at 38400 on CH1",
         Block(38400, 0x2000B, 19200, 0x20001, 76800, 0x20007, 0, 2),
         {1, 0, 2},
         {2, 1, 4},
         {0, 2},
         true},
        {"9600 baud on CH1: shown as the other rate",
         Block(9600, 0, 19200, 0, 19200, 0, 1, 1),
         {3, 0, 0},
         {0, 0, 0},
         {1, 1},
         true},
        {"no rate (0) on CH2",
         Block(19200, 0, 0, 0, 19200, 0, 1, 1),
         {0, -1, 0},
         {0, 0, 0},
         {1, 1},
         false},
        {"printer code on RS-485",
         Block(19200, 0, 19200, 0x20005, 19200, 0x20005, 1, 1),
         {0, 0, 0},
         {0, -1, 1},
         {1, 1},
         false},
        {"trigger word 3 and -1",
         Block(19200, 0, 19200, 0, 19200, 0, 3, -1),
         {0, 0, 0},
         {0, 0, 0},
         {-1, -1},
         false},
    };
    for (const Case& c : cases) {
        const PortChoices p = TPortChoices::FromBlock(c.block);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(p.Channel[i].Baud, c.baud[i]) << c.what << " channel " << i + 1;
            EXPECT_EQ(p.Channel[i].Device, c.device[i]) << c.what << " channel " << i + 1;
        }
        EXPECT_EQ(p.Trigger[0], c.trigger[0]) << c.what;
        EXPECT_EQ(p.Trigger[1], c.trigger[1]) << c.what;
        EXPECT_EQ(TPortChoices::Complete(p), c.complete) << c.what;
        PortSettingsBlock out;
        // The marker shows whether ToBlock writes anything before it finds that a choice is
        // missing.
        out.words[0] = 0xBEEF;
        EXPECT_EQ(TPortChoices::ToBlock(p, 7, out), c.complete) << c.what;
        if (!c.complete) {
            EXPECT_EQ(out.words[0], 0xBEEF) << c.what << ": block untouched";
        } else {
            // What the unit holds goes back unchanged, a rate outside the list included.
            for (int n = 1; n <= 3; ++n)
                EXPECT_EQ(TPortChoices::BaudOf(out, n), TPortChoices::BaudOf(c.block, n))
                    << c.what << " channel " << n;
        }
    }
}

TEST(PortChoices, CompleteChoicesSendTheirCodesHighWordFirstAndTheKeptWord) {
    // A device choice is a position in its own channel's list, so the same position can mean
    // different codes: 0x20005 is position 1 on channel 3, while position 2 on channel 2 is
    // 0x10007.
    PortChoices c;
    c.Channel[0] = {1, 4};  // 38400, "Analog Out"
    c.Channel[1] = {2, 2};  // 76800, RS-485 "PC App(ASCII)"
    c.Channel[2] = {0, 1};  // 19200, "Printer"
    c.Trigger[0] = 2;
    c.Trigger[1] = 0;
    PortSettingsBlock b;
    ASSERT_TRUE(TPortChoices::ToBlock(c, 0x1234, b));
    EXPECT_EQ(TPortChoices::BaudOf(b, 1), 38400);
    EXPECT_EQ(TPortChoices::BaudOf(b, 2), 76800);
    EXPECT_EQ(TPortChoices::BaudOf(b, 3), 19200);
    EXPECT_EQ(b.words[2], 0x0002);
    EXPECT_EQ(b.words[3], 0x0007);
    EXPECT_EQ(b.words[6], 0x0001);
    EXPECT_EQ(b.words[7], 0x0007);
    EXPECT_EQ(TPortChoices::DeviceOf(b, 3), 0x20005);
    EXPECT_EQ(b.words[12], 2);
    EXPECT_EQ(b.words[13], 0);
    // The word passed to ToBlock goes into word 14 as it is, and word 15 is set to 0.
    EXPECT_EQ(b.words[14], 0x1234);
    EXPECT_EQ(b.words[15], 0);
    // And what it sends reads back as the same choices.
    const PortChoices back = TPortChoices::FromBlock(b);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.Channel[i].Baud, c.Channel[i].Baud);
        EXPECT_EQ(back.Channel[i].Device, c.Channel[i].Device);
    }
}

TEST(PortChoices, FixedRatesBelongToTheLedDisplayAndTheAnalogOutput) {
    // FromBlock does not impose these rates: the first case of the test above receives the LED
    // display at 38400 and keeps it.
    EXPECT_EQ(TPortChoices::FixedBaud(0x2000B), 19200);
    EXPECT_EQ(TPortChoices::FixedBaud(0x20007), 38400);
    // For a device without a fixed rate the result is 0, and that holds for the whole channel 2
    // list.
    for (const PortDevice& d : TPortChoices::Devices(2))
        EXPECT_EQ(TPortChoices::FixedBaud(d.Code), 0);
    // Channels run from 1 to 3. Code 0 is in each of their lists, so the -1 comes from the channel
    // number.
    EXPECT_EQ(TPortChoices::DeviceIndex(4, 0), -1);
}
