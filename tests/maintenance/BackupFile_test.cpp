// Backup files: the checks and their order (size, header text, version), a refused file
// leaving the image as it was, a written file read back byte for byte, default names, and the
// tool and program slices of an image received from a simulated unit.
#include "maintenance/BackupFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "link/OpsRig.h"
#include "platform/DateTime.h"
#include "sim/SimProgram.h"
#include "sim/SimTool.h"
#include "support/FileBytes.h"
#include "support/TempHome.h"

namespace {

// Word w holds the low 16 bits of w * 31 + seed * 7 + 1, so word 1 of seed 1 is 39. Neighbouring
// words differ by 31, which makes a shifted image show up in a compare, and two of the seeds used
// here differ in every word. The image is kept on the heap because it is over 100 KB.
std::unique_ptr<BackupImage> PatternImage(int seed) {
    auto image = std::make_unique<BackupImage>();
    for (int w = 0; w < BackupImage::Words; ++w)
        image->words[w] = int16_t(uint16_t(w * 31 + seed * 7 + 1));
    return image;
}

TEST(BackupFile, WrittenFileReadsBackWhole) {
    TempHome home;
    auto image = PatternImage(1);
    const auto path = home.file("a.zbk");
    ASSERT_TRUE(BackupFile::Write(path, *image));
    const std::string bytes = ReadBytes(path);
    // The image words start at byte 28, after a 24-byte text field and a 4-byte version, so word w
    // sits at byte 28 + 2 * w and word 1 at bytes 30 and 31.
    ASSERT_EQ(bytes.size(), 129180u);
    EXPECT_EQ(std::string(bytes.data(), 13), "ZEV_GX_BACKUP");
    for (int b = 13; b < 24; ++b) EXPECT_EQ(bytes[size_t(b)], '\0') << b;
    // The version is 100 (0x64), low byte first. The explicit length 4 is needed because a plain
    // literal would end at its first zero byte.
    EXPECT_EQ(bytes.substr(24, 4), std::string("\x64\0\0\0", 4));
    // Word 1 = 32, low byte first.
    EXPECT_EQ(uint8_t(bytes[30]), uint8_t(image->words[1] & 0xFF));
    EXPECT_EQ(uint8_t(bytes[31]), uint8_t(uint16_t(image->words[1]) >> 8));

    auto back = std::make_unique<BackupImage>();
    ASSERT_EQ(BackupFile::Read(path, *back), BackupFile::Done);
    EXPECT_EQ(0, std::memcmp(back->words, image->words, sizeof image->words));

    // A write that cannot be made reports it (the folder is a file).
    WriteBytes(home.file("plain"), "x");
    std::string err;
    EXPECT_FALSE(BackupFile::Write(home.file("plain") / "b.zbk", *image, &err));
    EXPECT_FALSE(err.empty());
    // A file that is not there has its own result, distinct from Refused, which is for a file that
    // was read and failed a check.
    EXPECT_EQ(BackupFile::Read(home.file("missing.zbk"), *back), BackupFile::NotOpened);
}

TEST(BackupFile, RefusedFilesLeaveTheImage) {
    const std::string good = BackupFile::Encode(*PatternImage(2));
    auto withByte = [&](size_t at, char c) {
        std::string s = good;
        s[at] = c;
        return s;
    };
    std::string garbage = good;
    // Filling starts at byte 14 and leaves byte 13 at zero. That zero ends the header text, so
    // what follows it up to byte 23 does not count and the file is still accepted.
    for (size_t b = 14; b < 24; ++b) garbage[b] = char(0xA0 + b);
    std::string lower = good;
    std::memcpy(lower.data(), "zev_gx_backup", 13);
    std::string v101 = good;
    v101[24] = 101;
    // Both the size and the version are wrong here. The expected Refused, not WrongVersion, pins
    // that the size is checked before the version.
    std::string shortAndV101 = v101.substr(0, 129179);
    struct Case {
        const char* what;
        std::string bytes;
        int result;
    } cases[] = {
        {"whole", good, BackupFile::Done},
        {"129,179 bytes", good.substr(0, 129179), BackupFile::Refused},
        {"129,181 bytes", good + '\0', BackupFile::Refused},
        {"garbage after the text", garbage, BackupFile::Done},
        {"lower case", lower, BackupFile::Refused},
        {"byte 13 not zero", withByte(13, 'X'), BackupFile::Refused},
        {"version 101", v101, BackupFile::WrongVersion},
        {"wrong size and version", shortAndV101, BackupFile::Refused},
        {"empty", std::string(), BackupFile::Refused},
    };
    TempHome home;
    for (const Case& c : cases) {
        // Each case starts from a fresh seed 9 image while the files derive from seed 2, so the
        // words left afterwards tell whether Read wrote into the image.
        auto image = PatternImage(9);
        WriteBytes(home.file("t.zbk"), c.bytes);
        EXPECT_EQ(BackupFile::Read(home.file("t.zbk"), *image), c.result) << c.what;
        auto expect = PatternImage(c.result == BackupFile::Done ? 2 : 9);
        EXPECT_EQ(0, std::memcmp(image->words, expect->words, sizeof image->words)) << c.what;
    }
}

TEST(BackupFile, DefaultNames) {
    double d1 = 0, d2 = 0;
    // One time is 30 seconds before midnight and the other one second after it: the name must
    // carry the day itself, with no rounding into the next or previous one.
    ASSERT_TRUE(datetime::encode({2016, 5, 31, 23, 59, 30, 0}, d1));
    ASSERT_TRUE(datetime::encode({2017, 2, 1, 0, 0, 1, 0}, d2));
    EXPECT_EQ(BackupFile::DefaultName(3, d1), "ZEV_03_config_2016_05_31");
    EXPECT_EQ(BackupFile::DefaultName(12, d2), "ZEV_12_config_2017_02_01");
}

// The slices of an image received from a unit decode to what the unit's own tool and program
// reads give.
TEST_F(OpsTest, BackupSlicesMatchTheUnitsRecords) {
    const ToolRecord tool = SimDemoToolRecord(0, 3);
    SimStoreToolRecord(unit(1), tool);
    const ProgramImage p5 = SimDemoProgram(12.5f, 300);
    SimStoreProgram(unit(1), 5, p5, "FIVE", 0);
    SimStoreProgram(unit(1), 31, SimDemoProgram(40, 100), "LAST", 0);
    auto image = std::make_unique<BackupImage>();
    // The records must be stored in the unit before this transfer, since the slices below are cut
    // from the image it receives.
    ASSERT_EQ(wc->TransferBackup(1, nullptr, nullptr, 0, *image), 0);

    ToolRecord fromUnit{};
    ASSERT_EQ(wc->TransferTool(1, 1, fromUnit, 0), 0);
    const ToolRecord slice = BackupFile::ToolSlice(*image);
    EXPECT_EQ(0, std::memcmp(&slice, &fromUnit, sizeof slice));

    // Program 31 is the last one that yields data, since 32 below gives an empty slice. Testing it
    // catches an offset that is right only for low numbers.
    for (int n : {5, 31}) {
        ProgramImage unitProgram{};
        ASSERT_EQ(wc->TransferProgram(1, n, unitProgram, 0), 0) << n;
        const ProgramImage s = BackupFile::ProgramSlice(*image, n);
        // Only the first 2904 bytes are compared with the unit's answer. The next 40 bytes of the
        // slice must be zero whatever the unit's own read holds there.
        EXPECT_EQ(0, std::memcmp(&s, &unitProgram, 2904)) << n;
        const char zeros[40] = {};
        EXPECT_EQ(0, std::memcmp(reinterpret_cast<const char*>(&s) + 2904, zeros, 40)) << n;
    }
    // A number past the last program gives an all-zero program instead of words from whatever
    // follows in the image.
    const ProgramImage none = BackupFile::ProgramSlice(*image, 32);
    const ProgramImage zero{};
    EXPECT_EQ(0, std::memcmp(&none, &zero, sizeof none));
}

}  // namespace
