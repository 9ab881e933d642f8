#include "sim/SimUnit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Blocks are served page by page: runs that start, end or cross a page edge, that touch pages
// never written, and that wrap past the last word number must read and write exactly what
// single-word accesses see.
TEST(SimUnit, BlocksMatchSingleWordsAcrossPagesGapsAndTheWrap) {
    struct Case {
        const char* what;
        uint32_t first;
        int count;
    };
    const Case cases[] = {
        {"inside one page", 10, 20},
        {"ends on a page edge", 200, 56},
        {"starts on a page edge", 256, 3},
        {"crosses one edge", 250, 12},
        {"full frame over three pages", 100000, 502},
        {"wraps past the last word", 0xFFFFFFF0u, 40},
    };
    for (const Case& c : cases) {
        SimUnit u(1, "127.0.0.2", 0);
        // Every third word set one by one (the pages between stay unwritten where far apart).
        for (int i = 0; i < c.count; i += 3)
            u.write('D', c.first + uint32_t(i), uint16_t(0x1000 + i));
        u.write('C', c.first, 0x7777);  // another area at the same word number

        std::vector<uint16_t> expect(size_t(c.count));
        for (int i = 0; i < c.count; ++i) expect[size_t(i)] = u.read('D', c.first + uint32_t(i));
        EXPECT_EQ(u.readBlock('D', c.first, c.count), expect) << c.what;
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(expect[size_t(i)], i % 3 == 0 ? 0x1000 + i : 0) << c.what << " " << i;

        // One word on each side of the block stays untouched by a block write.
        u.write('D', c.first - 1, 0xBEEF);
        u.write('D', c.first + uint32_t(c.count), 0xCAFE);
        std::vector<uint16_t> data(size_t(c.count));
        for (int i = 0; i < c.count; ++i) data[size_t(i)] = uint16_t(0x8000 + i);
        u.writeBlock('D', c.first, data);
        for (int i = 0; i < c.count; ++i)
            ASSERT_EQ(u.read('D', c.first + uint32_t(i)), 0x8000 + i) << c.what << " " << i;
        EXPECT_EQ(u.read('D', c.first - 1), 0xBEEF) << c.what;
        EXPECT_EQ(u.read('D', c.first + uint32_t(c.count)), 0xCAFE) << c.what;
        EXPECT_EQ(u.read('C', c.first), 0x7777) << c.what;
        EXPECT_EQ(u.readBlock('C', c.first + 1, 2), (std::vector<uint16_t>{0, 0})) << c.what;
    }
}

TEST(SimUnit, FrameLogKeepsTheNewestRecordsOldestFirst) {
    SimUnit u(3, "127.0.0.3", 0);
    for (uint32_t i = 0; i < 5000; ++i) u.noteFrame({'R', 'D', i, 1, uint8_t(i), 0, false});
    auto log = u.frameLog();
    ASSERT_EQ(log.size(), 4096u);
    for (size_t i = 0; i < log.size(); ++i) ASSERT_EQ(log[i].word, 5000 - 4096 + i) << i;
    EXPECT_EQ(u.counters().frames, 5000u);

    u.clearFrameLog();
    EXPECT_TRUE(u.frameLog().empty());
    u.noteFrame({'W', 'C', 7, 2, 9, 0, true});
    u.noteFrame({'R', 'C', 8, 1, 10, 0, false});
    log = u.frameLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].word, 7u);
    EXPECT_TRUE(log[0].broadcast);
    EXPECT_EQ(log[1].word, 8u);
}

// Hooks added while a frame runs its hooks (here by a hook itself) take effect from the next
// frame on; the frame under way runs the hooks it started with, each once.
TEST(SimUnit, HooksAddedDuringAFrameRunFromTheNextFrame) {
    SimUnit u(4, "127.0.0.4", 0);
    std::vector<int> order;
    u.addReadHook([&](SimUnit& self, char, uint32_t, int) {
        order.push_back(1);
        if (order.size() == 1)
            self.addReadHook([&](SimUnit&, char, uint32_t, int) { order.push_back(2); });
    });
    u.frameRead('D', 0, 1);
    EXPECT_EQ(order, (std::vector<int>{1}));
    u.frameRead('D', 0, 1);
    EXPECT_EQ(order, (std::vector<int>{1, 1, 2}));

    std::vector<int> writes;
    u.addWriteHook([&](SimUnit&, char, uint32_t, int) { writes.push_back(2); });
    u.addWriteHookFirst([&](SimUnit& self, char, uint32_t, int) {
        writes.push_back(1);
        EXPECT_EQ(self.read('D', 5), 0x55);  // stored before the hooks run
    });
    const uint16_t v = 0x55;
    u.frameWrite('D', 5, &v, 1);
    EXPECT_EQ(writes, (std::vector<int>{1, 2}));

    EXPECT_FALSE(u.hasFrameHooks());
    u.frameSeen({1}, {2});  // no hook: nothing happens
    std::vector<std::vector<uint8_t>> seen;
    u.addFrameHook(
        [&](SimUnit&, const std::vector<uint8_t>& request, const std::vector<uint8_t>& answer) {
            seen.push_back(request);
            seen.push_back(answer);
        });
    EXPECT_TRUE(u.hasFrameHooks());
    u.frameSeen({1, 2}, {});
    EXPECT_EQ(seen, (std::vector<std::vector<uint8_t>>{{1, 2}, {}}));
}

}  // namespace
