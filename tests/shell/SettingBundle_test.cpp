/*
 * Checks that SettingBundle turns its names, three wave blocks and per-unit receive values into
 * one fixed image and back. The first test fills an object, encodes it, probes bytes at set
 * offsets, then decodes into a second object and compares the encodings. SetName cuts a long name
 * when it is stored, so Name shows the cut without any encoding.
 */
#include "shell/SettingBundle.h"

#include <gtest/gtest.h>

TEST(SettingBundle, EncodeDecodeEveryByte) {
    SettingBundle a;
    for (int n = 0; n < 32; ++n) a.SetName(n, "Pos" + std::to_string(n));
    a.SetName(4, "ABCDEFGHIJKLMNOPQRST");  // 20 characters keep 15
    for (size_t i = 0; i < a.Wave.size(); ++i) a.Wave[i] = uint8_t(i * 7);
    for (size_t i = 0; i < a.WaveView.size(); ++i) a.WaveView[i] = uint8_t(i * 3 + 1);
    for (size_t i = 0; i < a.WaveMulti.size(); ++i) a.WaveMulti[i] = uint8_t(i * 5 + 2);
    for (int u = 0; u < 32; ++u)
        for (int e = 0; e < SpindleReceiveSetting::Count; ++e) a.Receive[u][e] = u * 1000 - e;

    const std::vector<uint8_t> bytes = a.Encode();
    // 32 names of 16 bytes make the first 512, and 32 units of 288 bytes from offset 4168 end at
    // 13,384.
    ASSERT_EQ(bytes.size(), 13384u);
    EXPECT_EQ(a.Name(4), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(bytes[4 * 16 + 15], 0) << "name slot ends in NUL";
    EXPECT_EQ(bytes[512 + 1], a.Wave[1]);
    EXPECT_EQ(bytes[1416 + 2], a.WaveView[2]);
    EXPECT_EQ(bytes[2320 + 3], a.WaveMulti[3]);
    // Receive[1][1] is 1 * 1000 - 1 = 999, or 0x3E7, so its lowest byte, 0xE7, comes first.
    EXPECT_EQ(bytes[4168 + 288 + 4], uint8_t(999)) << "unit 2 element 1, little-endian";

    SettingBundle b;
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0xEE);  // 13,385 bytes read their first 13,384
    ASSERT_TRUE(b.Decode(longer.data(), longer.size()));
    EXPECT_EQ(b.Encode(), bytes);

    SettingBundle c;
    c.SetName(0, "kept");
    EXPECT_FALSE(c.Decode(bytes.data(), 13383)) << "a short bundle is refused";
    EXPECT_EQ(c.Name(0), "kept");
}

// Names are cut within the 15 bytes at a character boundary: no half character is stored.
TEST(SettingBundle, NamesCutAtACharacterBoundary) {
    SettingBundle a;
    a.SetName(0, "ABCDEFGHIJKLMN\xC3\xA4xyz");  // "ä" would straddle byte 15
    EXPECT_EQ(a.Name(0), "ABCDEFGHIJKLMN");
    a.SetName(1, "ABCDEFGHIJKLM\xC3\xA4xyz");  // it fits whole
    EXPECT_EQ(a.Name(1), "ABCDEFGHIJKLM\xC3\xA4");
    a.SetName(2, "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC");
    // Each character takes three bytes, so five fill the 15 exactly and the sixth is dropped.
    EXPECT_EQ(a.Name(2), "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC");
    EXPECT_EQ(a.Encode().size(), 13384u);
}
