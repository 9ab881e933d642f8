/*
 * Packs byte buffers with TCompress and inflates them again, checking both the restored bytes and
 * the returned length. Success gives the number of bytes written, and any failure gives -1,
 * whether the destination is too small or the stream is cut or damaged. Two generators supply the
 * input: a repeating pattern that packs well and random bytes that do not.
 */
#include "results/TCompress.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Values stay between 0 and 16 and repeat every 13 bytes, with a shift at each hundred, so the
// data shrinks well.
std::vector<uint8_t> patterned(int n) {
    std::vector<uint8_t> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[size_t(i)] = uint8_t((i * 7) % 13 + (i / 100) % 5);
    return v;
}

// The fixed seed gives the same bytes in each run, so the length limits tested with them hold
// every time.
std::vector<uint8_t> randomBytes(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(static_cast<size_t>(n));
    for (auto& b : v) b = uint8_t(rng());
    return v;
}

}  // namespace

// Lengths around the window size, including exact multiples (finished by an empty chunk).
class CompressRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(CompressRoundTrip, InflateRestoresEveryByte) {
    TCompress c;
    const int n = GetParam();
    std::vector<uint8_t> src = patterned(n);
    std::vector<uint8_t> packed(20000);
    int len = c.Deflate(src.data(), n, packed.data(), int(packed.size()));
    ASSERT_GT(len, 0);
    // Ten spare bytes of 0xEE make a write past the end visible. Length 0 still packs to a
    // non-empty stream and inflates to 0 bytes.
    std::vector<uint8_t> out(size_t(n) + 10, 0xEE);
    ASSERT_EQ(c.Inflate(packed.data(), len, out.data(), n), n);
    EXPECT_TRUE(std::equal(src.begin(), src.end(), out.begin()));
    EXPECT_EQ(out[size_t(n)], 0xEE);  // nothing written beyond the output
}

INSTANTIATE_TEST_SUITE_P(Lengths, CompressRoundTrip,
                         ::testing::Values(0, 1, 1023, 1024, 1025, 2048, 3000, 16108, 16384));

TEST(TCompress, RandomDataOverCapacityFails) {
    TCompress c;
    std::vector<uint8_t> src = randomBytes(16108, 1);
    std::vector<uint8_t> packed(12800);
    EXPECT_EQ(c.Deflate(src.data(), 16108, packed.data(), 12800), -1);
    // With room it goes through and comes back.
    std::vector<uint8_t> big(20000);
    int len = c.Deflate(src.data(), 16108, big.data(), int(big.size()));
    ASSERT_GT(len, 12800);
    std::vector<uint8_t> out(16108);
    EXPECT_EQ(c.Inflate(big.data(), len, out.data(), 16108), 16108);
    EXPECT_EQ(out, src);
}

TEST(TCompress, TruncatedOrDamagedStreamFails) {
    TCompress c;
    std::vector<uint8_t> src = randomBytes(5000, 2);
    std::vector<uint8_t> packed(8000);
    int len = c.Deflate(src.data(), 5000, packed.data(), int(packed.size()));
    ASSERT_GT(len, 10);
    std::vector<uint8_t> out(5000);
    // Cutting 1 or 4 bytes hits just the checksum at the end, so complete data without its
    // checksum must fail too. A cut at 2 leaves the bare zlib header.
    for (int cut : {len - 1, len - 4, len / 2, 1024, 2, 0})
        EXPECT_EQ(c.Inflate(packed.data(), cut, out.data(), 5000), -1) << "cut at " << cut;
    std::vector<uint8_t> damaged = packed;
    damaged[0] ^= 0xFF;  // header no longer a zlib header
    EXPECT_EQ(c.Inflate(damaged.data(), len, out.data(), 5000), -1);
    damaged = packed;
    damaged[size_t(len - 1)] ^= 0x55;  // checksum no longer matches
    EXPECT_EQ(c.Inflate(damaged.data(), len, out.data(), 5000), -1);
}

TEST(TCompress, OutputBeyondCapacityFails) {
    TCompress c;
    std::vector<uint8_t> src = patterned(16108);
    std::vector<uint8_t> packed(20000);
    int len = c.Deflate(src.data(), 16108, packed.data(), int(packed.size()));
    ASSERT_GT(len, 0);
    std::vector<uint8_t> out(16108);
    EXPECT_EQ(c.Inflate(packed.data(), len, out.data(), 16107), -1);
    // A deflate whose stream is one byte too long for the destination.
    EXPECT_EQ(c.Deflate(src.data(), 16108, packed.data(), len - 1), -1);
    // The exact length is enough, which pins the limit to the byte.
    EXPECT_EQ(c.Deflate(src.data(), 16108, packed.data(), len), len);
}
