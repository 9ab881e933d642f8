/*
 * Checks the built-in wave and multi-wave setting blocks by reading little-endian 32-bit words at
 * fixed offsets, then checks the loaders that use those blocks as a fallback. A loader given a
 * missing or short file returns false yet leaves the defaults in its output, so the second test
 * keeps one default block and compares against it after each failed load.
 */
#include "waves/WaveSettingDefaults.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/Endian.h"
#include "support/TempHome.h"

using D = WaveSettingDefaults;

TEST(WaveSettingDefaults, WaveBlockFields) {
    const D::WaveBlock b = D::WaveSettings();
    // Slot 0 colour RGB(255,128,128), slot 31 RGB(128,0,255); widths and display flags 0.
    EXPECT_EQ(endian::getU32LE(b.data() + 4), 0x8080FFu);
    // Each slot takes 12 bytes with its colour 4 bytes in, so slot 31 reads at 376. Red sits in
    // the low byte: RGB(128,0,255) is 0xFF0080.
    EXPECT_EQ(endian::getU32LE(b.data() + 31 * 12 + 4), 0xFF0080u);
    for (int slot = 0; slot < 32; ++slot) {
        EXPECT_EQ(endian::getU32LE(b.data() + slot * 12), 0u);
        EXPECT_EQ(endian::getU32LE(b.data() + slot * 12 + 8), 0u);
    }
    EXPECT_EQ(endian::getU32LE(b.data() + 532), 1u) << "first kept word";
    EXPECT_EQ(endian::getU32LE(b.data() + 536), 0u);
    EXPECT_EQ(endian::getU32LE(b.data() + 808), 0x00FF00u) << "post-judge colour 1";
    EXPECT_EQ(endian::getU32LE(b.data() + 848), 0xFF8000u) << "post-judge colour 11";
    for (int i = 0; i < 11; ++i) EXPECT_EQ(endian::getU32LE(b.data() + 852 + 4 * i), 1u);
    EXPECT_EQ(endian::getU32LE(b.data() + 896), 0u) << "black background";
}

TEST(WaveSettingDefaults, MultiBlockColoursAndLoading) {
    TempHome home;
    const D::MultiBlock m = D::WaveMultiSettings();
    EXPECT_EQ(endian::getU32LE(m.data() + 1064), 65535u);
    EXPECT_EQ(endian::getU32LE(m.data() + 1068), 65280u);
    EXPECT_EQ(endian::getU32LE(m.data() + 1072), 16776960u);
    EXPECT_EQ(endian::getU32LE(m.data() + 1076), 16711935u);
    int nonZero = 0;
    for (uint8_t byte : m) nonZero += byte != 0;
    // Non-zero bytes per colour: 0xFFFF has two, 0xFF00 one, 0xFFFF00 two and 0xFF00FF two.
    EXPECT_EQ(nonZero, 2 + 1 + 2 + 2) << "only the four colours are set";

    D::MultiBlock loaded{};
    EXPECT_FALSE(D::LoadWaveMultiSettings(home.file("missing.zdt"), loaded));
    EXPECT_EQ(loaded, m);
    // A short file gives the defaults; a longer one its first 1848 bytes.
    std::vector<char> bytes(1847, 7);
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // load.
    std::ofstream(home.file("short.zdt"), std::ios::binary).write(bytes.data(), 1847);
    EXPECT_FALSE(D::LoadWaveMultiSettings(home.file("short.zdt"), loaded));
    EXPECT_EQ(loaded, m);
    bytes.assign(1900, 7);
    std::ofstream(home.file("long.zdt"), std::ios::binary).write(bytes.data(), 1900);
    EXPECT_TRUE(D::LoadWaveMultiSettings(home.file("long.zdt"), loaded));
    EXPECT_EQ(loaded[1847], 7);
    D::WaveBlock w{};
    EXPECT_FALSE(D::LoadWaveSettings(home.file("missing.zdt"), w));
    EXPECT_EQ(w, D::WaveSettings());
}
