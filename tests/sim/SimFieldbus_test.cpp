// The simulated unit's fieldbus and debug-panel behaviours, driven as frames would drive them:
// the PROFINET refresh handshake, the serial loop test, the rotary switch words, the live data
// part and the EEPROM clear.
#include "sim/SimFieldbus.h"

#include <gtest/gtest.h>

#include "sim/SimCommands.h"
#include "sim/SimUnit.h"

namespace {
// Goes through frameRead and not read, because reading by frame can change a word: after a refresh
// request C114 gives 1 once and then 0.
uint16_t FrameRead(SimUnit& u, char area, uint32_t word) {
    return u.frameRead(area, word, 1).at(0);
}
void FrameWrite(SimUnit& u, char area, uint32_t word, uint16_t v) {
    u.frameWrite(area, word, &v, 1);
}
}  // namespace

TEST(SimFieldbus, RefreshHandshakeRotarySwitchAndModuleAddresses) {
    SimUnit u(27, "127.0.0.27", 0);
    SimCommands c(u);
    EXPECT_EQ(u.read('C', 19), 0x27);  // tens 2, ones 7
    EXPECT_EQ(u.read('C', 800), 127 << 8 | 0);
    FrameWrite(u, 'C', 114, 1);
    // The read that returns 1 also completes the refresh, so the next one sees 0. In silent mode,
    // further down, the word stays at 1 over all five reads.
    EXPECT_EQ(FrameRead(u, 'C', 114), 1);
    EXPECT_EQ(FrameRead(u, 'C', 114), 0);
    EXPECT_EQ(c.fieldbus().refreshRequests(), 1);
    c.fieldbus().setRefreshSilent(true);
    FrameWrite(u, 'C', 114, 1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(FrameRead(u, 'C', 114), 1);
    const uint8_t ip[4] = {10, 1, 2, 3}, mask[4] = {255, 0, 0, 0}, gw[4] = {10, 1, 2, 254};
    c.fieldbus().setModuleAddresses(ip, mask, gw);
    // Each word holds two octets, the earlier one in the high byte: 2 << 8 | 3 is 0x0203.
    EXPECT_EQ(u.read('C', 801), 2 << 8 | 3);
    EXPECT_EQ(u.read('C', 805), 2 << 8 | 254);
}

TEST(SimFieldbus, LoopTestCountsWhileRunningAndLogsCodes) {
    SimUnit u(1, "127.0.0.1", 0);
    SimCommands c(u);
    c.fieldbus().setCommLoopTicks(1);
    FrameWrite(u, 'C', 483, 4);
    for (int i = 0; i < 25; ++i) u.tick();
    // Code 4 starts the count, here one per tick, so 25 ticks give 25. Code 24 stops it, and the 5
    // later ticks add nothing.
    EXPECT_EQ(u.read('C', 484), 25);
    EXPECT_EQ(u.read('C', 485), 2);
    FrameWrite(u, 'C', 483, 24);
    for (int i = 0; i < 5; ++i) u.tick();
    EXPECT_EQ(u.read('C', 484), 25);
    EXPECT_EQ(c.fieldbus().commCodes(), (std::vector<uint16_t>{4, 24}));
}

TEST(SimFieldbus, DataPartChangesOnlyWhenSwitchedOnAndClearEmptiesPages) {
    SimUnit u(1, "127.0.0.1", 0);
    SimCommands c(u);
    for (int i = 0; i < 10; ++i) u.tick();
    EXPECT_EQ(u.read('C', 34), 0);
    c.fieldbus().setAreaChanges(2);
    for (int i = 0; i < 4; ++i) u.tick();
    // With a setting of 2 these words step once in two ticks, so 4 ticks give 2.
    EXPECT_EQ(u.read('C', 34), 2);
    EXPECT_EQ(u.read('C', 78), 2);
    EXPECT_EQ(u.read('C', 30), 0x4102);

    // The first byte must not be 0, or the check after the clear would prove nothing.
    const uint8_t page[16] = {1, 2, 3};
    c.setPage(5, page);
    FrameWrite(u, 'C', 324, 16);
    EXPECT_EQ(c.page(5)[0], 0);
    EXPECT_NE(c.page(3)[4], 0);  // the network page stays
}
