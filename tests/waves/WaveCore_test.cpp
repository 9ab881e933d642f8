// The wave settings block and the sample values by kind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/Endian.h"
#include "support/RunUnprivileged.h"
#include "support/TempHome.h"
#include "waves/TWaveUtil.h"
#include "waves/WaveSettings.h"

namespace {
// Reads a little-endian word whatever the byte order of the host. The caller must keep off + 4
// within the string.
int32_t i32At(const std::string& b, size_t off) {
    return endian::getI32LE(reinterpret_cast<const uint8_t*>(b.data()) + off);
}

void writeFile(const std::filesystem::path& p, const std::string& data) {
    // The stream is a temporary, destroyed at the end of this statement, so the file is closed
    // before the caller reads it.
    std::ofstream(p, std::ios::binary).write(data.data(), std::streamsize(data.size()));
}

// The sample count comes from the angles alone; a torque list of another length would not change
// it.
std::unique_ptr<ZEVWAVE> wave(std::initializer_list<float> angles,
                              std::initializer_list<float> torques, int interval = 10) {
    auto w = std::make_unique<ZEVWAVE>();
    int i = 0;
    for (float a : angles) w->Ch[ZEVWAVE::Angle][i++] = a;
    i = 0;
    for (float t : torques) w->Ch[ZEVWAVE::Torque][i++] = t;
    w->HeaderWords[ZEVWAVE::SampleCountWord] = int16_t(angles.size());
    w->HeaderWords[ZEVWAVE::IntervalWord] = int16_t(interval);
    return w;
}
}  // namespace

// A slot takes 12 bytes with its colour at offset 4, so slot 31 has its colour at 31 x 12 + 4 =
// 376.
TEST(WaveSettings, DefaultBlock) {
    const std::string b = WaveSettings::DefaultBlock(0);
    ASSERT_EQ(b.size(), 904u);
    EXPECT_EQ(i32At(b, 4), 0x008080FF);    // slot 0 colour RGB(255,128,128)
    EXPECT_EQ(i32At(b, 376), 0x00FF0080);  // slot 31 colour RGB(128,0,255)
    EXPECT_EQ(i32At(b, 532), 1);
    EXPECT_EQ(i32At(b, 808), 0x0000FF00);
    // Eleven consecutive words, at 852 to 892, are switched on; the next one, at 896, must stay 0.
    for (int i = 0; i < 11; ++i) EXPECT_EQ(i32At(b, 852 + 4 * size_t(i)), 1) << i;
    // Widths and display flags 0: nothing shown until switched on.
    for (int s = 0; s < 32; ++s) {
        EXPECT_EQ(i32At(b, 12 * size_t(s)), 0);
        EXPECT_EQ(i32At(b, 12 * size_t(s) + 8), 0);
    }
    EXPECT_EQ(i32At(b, 896), 0);
    EXPECT_EQ(b, WaveSettings::DefaultBlock(1));
}

TEST(WaveSettings, FileSizesAndUninterpretedBytesRoundTrip) {
    TempHome home;
    const auto file = home.file(WaveSettings::FileName(0));
    EXPECT_EQ(WaveSettings::Load(file, 0), WaveSettings::Defaults(0));  // missing

    // Every byte distinct, so a field moved or dropped shows.
    std::string block(904, '\0');
    for (size_t i = 0; i < block.size(); ++i) block[i] = char((i * 7 + 3) & 0xFF);
    writeFile(file, block.substr(0, 903));
    EXPECT_EQ(WaveSettings::Load(file, 0), WaveSettings::Defaults(0));  // short
    writeFile(file, block + "extra");
    WaveSettings s = WaveSettings::Load(file, 0);  // longer: its first 904 bytes
    EXPECT_EQ(s.toBytes(), block);

    s.Slot[3] = {2, 0x123456, 1};
    // Scale entries follow the 32 slots at 384 and take 20 bytes each, so entry 6 starts at 504.
    // Its four floats fill 16 bytes, which puts the first 16-bit field at 520.
    s.Scale[6] = {-1.5f, 2.5f, 10, 20, 2, 1};
    s.BackColour = 0xC8C800;
    ASSERT_TRUE(s.Save(file));
    EXPECT_EQ(std::filesystem::file_size(file), 904u);
    // The other file index is passed on purpose: with a complete file the content decides, not the
    // defaults for that index.
    const WaveSettings back = WaveSettings::Load(file, 1);
    EXPECT_EQ(back, s);
    const std::string bytes = back.toBytes();
    // These ranges were not set above, so they must come through loading and saving exactly as
    // they were in the original block.
    EXPECT_EQ(bytes.substr(528, 2), block.substr(528, 2));
    EXPECT_EQ(bytes.substr(532, 260), block.substr(532, 260));
    EXPECT_EQ(bytes.substr(900, 4), block.substr(900, 4));
    EXPECT_EQ(i32At(bytes, 36 + 4), 0x123456);
    EXPECT_FLOAT_EQ(endian::getF32LE(reinterpret_cast<const uint8_t*>(bytes.data()) + 384 + 120),
                    -1.5f);
    EXPECT_EQ(endian::getI16LE(reinterpret_cast<const uint8_t*>(bytes.data()) + 384 + 136), 2);
}

TEST(WaveSettings, FailedWriteKeepsTheOldFile) {
    TempHome home;
    namespace fs = std::filesystem;
    const auto dir = home.file("settings");
    fs::create_directories(dir);
    const auto file = dir / WaveSettings::FileName(1);
    WaveSettings old = WaveSettings::Defaults(1);
    old.BackColour = 0x808080;
    ASSERT_TRUE(old.Save(file));
    // A folder nobody may write to: the temporary file cannot be made.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    // Run without privileges because root may write to a folder whatever its permission bits say,
    // and the save would then succeed.
    ASSERT_TRUE(runUnprivileged(home.path(), [&] {
        WaveSettings s = old;
        s.BackColour = 5;
        // Ends the process at once without running exit handlers; status 3 marks a save that
        // should have failed.
        if (s.Save(file)) ::_exit(3);
    }));
    // Write permission has to come back before the folder's content can be deleted.
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(WaveSettings::Load(file, 1), old);
    // One entry, the settings file itself, so the failed save left no temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// Torque is interpolated linearly between neighbouring samples: 15 lies halfway between 10 and 20,
// so the result is halfway between 5 and 10. 99999 means that the angle is outside the wave or
// that there are no samples.
TEST(TWaveUtil, TorqueAtAngle) {
    struct Case {
        std::unique_ptr<ZEVWAVE> w;
        float angle, torque;
    };
    Case cases[] = {
        {wave({0, 10, 20}, {0, 5, 10}), 15, 7.5f},
        {wave({0, 10, 20}, {0, 5, 10}), -1, 99999},
        {wave({0, 10, 20}, {0, 5, 10}), 10, 5},
        {wave({0, 10, 20}, {0, 5, 10}), 25, 99999},
        {wave({10, 10, 20}, {3, 4, 8}), 10, 4},  // equal angles: the later sample
        {wave({20, 10, 0}, {9, 5, 1}), 5, 3},    // falling only: no range test
        {wave({}, {}), 0, 99999},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(TWaveUtil::TorqueAtAngle(*c.w, c.angle), c.torque) << c.angle;
}

// Kind 0 is torque, 1 angle, 2 time as index x interval, and 3 and 4 the further channels. Only
// angle and time serve as x, time has no y and gives 99999, and an index outside the samples gives
// 0 for both.
TEST(TWaveUtil, ValuesByKindAndOutOfRange) {
    TWaveUtil u;
    auto w = wave({0, 10, 20}, {1, 2, 3}, 10);
    w->Ch[ZEVWAVE::Channel3][1] = 7;
    w->Ch[ZEVWAVE::Channel4][1] = 8;
    struct Case {
        int i, kind;
        float x, y;
    };
    const Case cases[] = {
        {1, 0, 0, 2},      {1, 1, 10, 10}, {1, 2, 10, 99999}, {1, 3, 0, 7}, {1, 4, 0, 8},
        {2, 2, 20, 99999}, {-1, 1, 0, 0},  {3, 1, 0, 0},      {3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(u.GetXValue(c.i, *w, c.kind), c.x) << c.i << "/" << c.kind;
        EXPECT_FLOAT_EQ(u.GetYValue(c.i, *w, c.kind), c.y) << c.i << "/" << c.kind;
    }
    // Interval and count are unsigned 16-bit words; the count is limited to 1000.
    w->HeaderWords[ZEVWAVE::IntervalWord] = int16_t(uint16_t(40000));
    // 2 x 40000; read as a signed word, the interval would be -25536 and the time negative.
    EXPECT_FLOAT_EQ(u.GetXValue(2, *w, 2), 80000.0f);
    w->HeaderWords[ZEVWAVE::SampleCountWord] = int16_t(uint16_t(60000));
    EXPECT_EQ(TWaveUtil::SampleCount(*w), 1000);
    EXPECT_FLOAT_EQ(u.GetYValue(999, *w, 0), 0.0f);
    EXPECT_FLOAT_EQ(u.GetYValue(1000, *w, 0), 0.0f);
    // Seven graph types pair an x kind with a y kind: type 0 is torque over time, type 1 torque
    // over angle and type 2 angle over time. A type outside the table has x kind -1.
    const int xk[] = {2, 1, 2, 2, 2, 1, 1}, yk[] = {0, 0, 1, 3, 4, 3, 4};
    for (int g = 0; g < 7; ++g) {
        EXPECT_EQ(TWaveUtil::XKind(g), xk[g]);
        EXPECT_EQ(TWaveUtil::YKind(g), yk[g]);
    }
    EXPECT_EQ(TWaveUtil::XKind(7), -1);
}

TEST(TWaveUtil, AxisTextColour) {
    // Red is in the lowest byte and blue in the third.
    auto rgb = [](int r, int g, int b) { return int32_t(r | (g << 8) | (b << 16)); };
    EXPECT_TRUE(TWaveUtil::BlackTextOn(rgb(200, 200, 0)));
    EXPECT_FALSE(TWaveUtil::BlackTextOn(rgb(200, 0, 0)));
    // Three channels at 190 are not enough, while 191 and 255 in the next case are, so the limit
    // lies between 190 and 191. Two bright channels call for black text; a single one, as in 200,
    // 0, 0, does not.
    EXPECT_FALSE(TWaveUtil::BlackTextOn(rgb(190, 190, 190)));
    EXPECT_TRUE(TWaveUtil::BlackTextOn(rgb(0, 191, 255)));
    EXPECT_FALSE(TWaveUtil::BlackTextOn(0));
}
