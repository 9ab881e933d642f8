// Tool files: the written formats and what the reader stores, a file holding a tool type only,
// unknown keys kept over a save, a save that fails leaving the old file whole, decimal texts,
// the same under a comma-decimal locale, and a record going unit -> file -> unit.
#include "tools/ToolFile.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "link/OpsRig.h"
#include "platform/IniFile.h"
#include "shell/TDBase.h"
#include "sim/SimTool.h"
#include "support/CommaLocale.h"
#include "support/FileBytes.h"
#include "support/TempHome.h"

namespace {

std::string value(const std::filesystem::path& p, const char* section, const char* key) {
    return IniFile(p).readString(section, key, "<none>");
}

// The written texts and the values read back for the formats of the file.
void checkFormats(const std::filesystem::path& file) {
    // Zeroed first: fields not set below must come out as 0, as LoadCorrectionC does with the text
    // "0".
    ToolRecord r{};
    // Held in hundredths: 115 is written as "1.15" and -25, in thousandths of ten, as "-2.50".
    r.CAL_voltage = 115;
    r.Override_rate = -25;
    // The same value goes into two gains because their decimals differ: this one is written as
    // "0.12", kp_omega_Q16 as "0.123".
    r.kp_id_Q16 = 0.1234f;
    r.kp_omega_Q16 = 0.1234f;
    r.orgn_spd_Q16 = 12.6f;
    r.La_Q16 = 0.001234f;
    r.Gear_rate = 25.37f;
    // Set to a value unlike Gear_rate although the file has no key for it, so the checks can show
    // that it is not written and reads back as 0.
    r.Gear_rate_fine = 25.375f;
    r.reserved128[3] = 77;
    // A load correction is a pair, the digits and then the number of decimals: 150 with 2 is
    // written "1.50", -5 with 1 is "-0.5".
    r.LoadCorrectionA[0] = 150;
    r.LoadCorrectionA[1] = 2;
    r.LoadCorrectionB[0] = -5;
    r.LoadCorrectionB[1] = 1;
    r.enc_offset = -1;
    // All bits set in an unsigned field must be written as 65535, while the signed enc_offset
    // above is written as -1.
    r.CAL_alowance = 0xFFFF;
    r.itg_pos_lmt = -70000;
    std::memcpy(r.Tool_type_name, "ABCDEFGHIJKLMNOP", 16);  // no terminator
    // Only two bytes are copied; the zeros already in the record end the text.
    std::memcpy(r.Motor_type_name, "M1", 2);
    ASSERT_TRUE(ToolFile::Write(file, r));

    struct Case {
        const char* section;
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"Tool parametor", "CAL_voltage", "1.15"},
        {"Tool parametor", "Override_rate", "-2.50"},
        {"Tool parametor", "Gear_rate", "25.37"},
        {"Gain parametor", "kp_id_Q16", "0.12"},
        {"Gain parametor", "kp_omega_Q16", "0.123"},
        {"Basic parametor", "orgn_spd_Q16", "13"},
        {"Motor parameter", "La_Q16", "0.00123"},
        {"Tool parametor", "LoadCorrectionA", "1.50"},
        {"Tool parametor", "LoadCorrectionB", "-0.5"},
        {"Tool parametor", "LoadCorrectionC", "0"},
        {"Motor parameter", "enc_offset", "-1"},
        {"Tool parametor", "CAL_alowance", "65535"},
        {"Gain parametor", "itg_pos_lmt", "-70000"},
        {"Tool parametor", "Tool_type_name", "ABCDEFGHIJKLMNOP"},
        {"Tool parametor", "Motor_type_name", "M1"},
    };
    for (const Case& c : cases) EXPECT_EQ(value(file, c.section, c.key), c.text) << c.key;
    EXPECT_EQ(value(file, "Tool parametor", "Gear_rate_fine"), "<none>");

    ToolRecord back;
    // Filled with a pattern so that a field Read leaves alone cannot pass as 0; the last two
    // checks of this function depend on it.
    std::memset(static_cast<void*>(&back), 0x5A, sizeof back);
    ASSERT_TRUE(ToolFile::Read(file, back));
    EXPECT_EQ(back.CAL_voltage, 115);
    EXPECT_EQ(back.Override_rate, -25);
    // What comes back is the rounded text, not the value first set: 0.1234 returns as 0.12, and
    // 12.6 as 13 because that key has no decimals.
    EXPECT_FLOAT_EQ(back.kp_id_Q16, 0.12f);
    EXPECT_FLOAT_EQ(back.kp_omega_Q16, 0.123f);
    EXPECT_FLOAT_EQ(back.orgn_spd_Q16, 13.0f);
    EXPECT_FLOAT_EQ(back.La_Q16, 0.00123f);
    EXPECT_EQ(back.LoadCorrectionA[0], 150);
    EXPECT_EQ(back.LoadCorrectionA[1], 2);
    EXPECT_EQ(back.LoadCorrectionB[0], -5);
    EXPECT_EQ(back.LoadCorrectionB[1], 1);
    EXPECT_EQ(back.enc_offset, -1);
    EXPECT_EQ(back.CAL_alowance, 0xFFFF);
    EXPECT_EQ(back.itg_pos_lmt, -70000);
    EXPECT_EQ(std::memcmp(back.Tool_type_name, "ABCDEFGHIJKLMNOP", 16), 0);
    EXPECT_EQ(back.Gear_rate_fine, 0.0f);
    EXPECT_EQ(back.reserved128[3], 0);
}

}  // namespace

TEST(ToolFile, WrittenFormatsAndValuesReadBack) {
    TempHome home;
    checkFormats(home.file("Tool/a.ztl"));
}

TEST(ToolFile, CommaDecimalLocaleWritesAndReadsPoints) {
    CommaLocale comma;
    // Without such a locale on the machine the checks would run with points anyway and prove
    // nothing, so the test is skipped instead.
    if (!comma.Active()) GTEST_SKIP() << CommaLocale::Missing;
    TempHome home;
    checkFormats(home.file("b.ztl"));
    // Values typed with a point in the file read the same under the comma locale.
    std::ofstream(home.file("c.ztl")) << "[Tool parametor]\r\nCAL_voltage=1.15\r\n"
                                         "Full_scale=12.5\r\n";
    ToolRecord r{};
    ASSERT_TRUE(ToolFile::Read(home.file("c.ztl"), r));
    EXPECT_EQ(r.CAL_voltage, 115);
    EXPECT_FLOAT_EQ(r.Full_scale, 12.5f);
}

TEST(ToolFile, OnlyAToolTypeReadsAsZerosAndUnknownKeysSurviveASave) {
    TempHome home;
    const auto file = home.file("only.ztl");
    std::ofstream(file) << "; my note\r\n[Tool parametor]\r\nTool_type_name=ABC\r\nMyKey=keep\r\n"
                           "CAL_voltage=x12\r\n[Extra]\r\nA=1\r\n";
    ToolRecord r;
    // The pattern makes the byte comparison below strict: Read has to set the whole record,
    // including the fields the file does not name.
    std::memset(static_cast<void*>(&r), 0x33, sizeof r);
    ASSERT_TRUE(ToolFile::Read(file, r));
    ToolRecord expect{};
    std::memcpy(expect.Tool_type_name, "ABC", 3);
    // CAL_voltage=x12 is no number and must count as 0, so only the tool type differs from an
    // all-zero record.
    EXPECT_EQ(std::memcmp(&r, &expect, sizeof r), 0);

    // Saving over the existing file replaces the keys the record knows, here "x12" by "0.00", and
    // keeps foreign keys, foreign sections and the note at the top.
    ASSERT_TRUE(ToolFile::Write(file, r));
    EXPECT_EQ(value(file, "Tool parametor", "MyKey"), "keep");
    EXPECT_EQ(value(file, "Extra", "A"), "1");
    EXPECT_EQ(value(file, "Tool parametor", "CAL_voltage"), "0.00");
    // rfind with position 0 matches only at the very start, so the note must still be the first
    // text of the file.
    EXPECT_EQ(ReadBytes(file).rfind("; my note", 0), 0u);

    // A missing file cannot be read: the record stays as it was.
    ToolRecord keep = r;
    EXPECT_FALSE(ToolFile::Read(home.file("none.ztl"), r));
    EXPECT_EQ(std::memcmp(&r, &keep, sizeof r), 0);
}

TEST(ToolFile, FailedSaveLeavesTheOldFileWhole) {
    // Root may write into a folder whatever its permissions are, so the save would not fail.
    if (geteuid() == 0) GTEST_SKIP() << "running as root: folder permissions do not hold";
    TempHome home;
    const auto dir = home.file("ro");
    std::filesystem::create_directories(dir);
    const auto file = dir / "t.ztl";
    std::ofstream(file) << "[Tool parametor]\r\nTool_type_name=OLD\r\n";
    const std::string before = ReadBytes(file);
    // Read and execute without write: the old file can still be opened, but nothing can be created
    // or renamed in the folder. The file itself keeps its own permissions, so a save that
    // overwrote it in place would succeed and be caught here.
    std::filesystem::permissions(
        dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    ToolRecord r{};
    std::memcpy(r.Tool_type_name, "NEW", 3);
    std::string err;
    EXPECT_FALSE(ToolFile::Write(file, r, &err));
    EXPECT_FALSE(err.empty());
    // The rights are given back before the last check so that the folder and its file can be
    // removed at the end of the test.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    EXPECT_EQ(ReadBytes(file), before);
}

TEST(ToolFile, DecimalTexts) {
    struct In {
        const char* text;
        int digits, decimals;
    };
    // "1.23456" has the digits 123456, too many for 16 bits, so they become 0 while the five
    // decimals are still counted. "$1F" is read as hexadecimal, 31.
    for (const In& c : {In{"1.234", 1234, 3}, In{"12", 12, 0}, In{"-0.5", -5, 1},
                        In{"1.50", 150, 2}, In{" 7.0", 70, 1}, In{"1.23456", 0, 5}, In{"abc", 0, 0},
                        In{"", 0, 0}, In{"$1F", 31, 0}}) {
        std::string t = c.text;
        // Starts at 99, which no case expects, so an output that is never set shows up.
        int16_t d = 99, n = 99;
        // The third argument gives the direction: 0 turns the text into digits and decimals, 1
        // below turns them into a text.
        TDBase::ConvertDecimalText(t, d, 0, n);
        EXPECT_EQ(d, c.digits) << c.text;
        EXPECT_EQ(n, c.decimals) << c.text;
    }
    struct Out {
        int digits, decimals;
        const char* text;
    };
    // 5 with three decimals needs zeros filled in after the point. -32768 has no positive
    // counterpart in 16 bits, so its sign cannot be dropped within int16_t.
    for (const Out& c : {Out{150, 2, "1.50"}, Out{-5, 1, "-0.5"}, Out{7, 0, "7"},
                         Out{5, 3, "0.005"}, Out{-32768, 2, "-327.68"}}) {
        std::string t;
        int16_t d = int16_t(c.digits), n = int16_t(c.decimals);
        TDBase::ConvertDecimalText(t, d, 1, n);
        EXPECT_EQ(t, c.text);
    }
}

using ToolFileUnit = OpsTest;

TEST_F(ToolFileUnit, RoundTripUnitFileUnit) {
    ToolRecord demo = SimDemoToolRecord(1, 4);
    // A reserved word that is not zero, to follow where it gets lost: it survives the transfer
    // from the unit but not the file.
    demo.reserved128[0] = 0x1234;
    SimStoreToolRecord(unit(1), demo);

    ToolRecord got{};
    // The last argument selects the direction: 0 fills the record from the unit, 1 further down
    // sends it.
    ASSERT_EQ(wc->TransferTool(1, 1, got, 0), 0);
    EXPECT_EQ(got.reserved128[0], 0x1234);
    EXPECT_NEAR(got.Gear_rate_fine, 25.37, 1e-4);
    const auto file = home::file("Tool/rt.ztl");
    ASSERT_TRUE(ToolFile::Write(file, got));
    ToolRecord fromFile{};
    ASSERT_TRUE(ToolFile::Read(file, fromFile));
    EXPECT_EQ(fromFile.Gear_rate_fine, 0.0f);
    EXPECT_EQ(fromFile.reserved128[0], 0);

    ASSERT_EQ(wc->TransferTool(2, 1, fromFile, 1), 4);  // another tool type on unit 2
    EXPECT_EQ(unit(2).read('R', 680), 1);
    EXPECT_EQ(unit(2).read('R', 264), 0);  // reserved words go out as 0
    // The high word comes first. fromFile holds 0 in Gear_rate_fine, so the 25370 cannot come from
    // that field and has to be made from the 25.37 of Gear_rate.
    const uint32_t fine = (uint32_t(unit(2).read('R', 254)) << 16) | unit(2).read('R', 255);
    EXPECT_EQ(fine, 25370u);  // Gear_rate x 1000
    ToolRecord again{};
    ASSERT_EQ(wc->TransferTool(2, 1, again, 0), 0);
    EXPECT_EQ(std::memcmp(again.Tool_type_name, got.Tool_type_name, 16), 0);
    EXPECT_EQ(again.enc_offset, got.enc_offset);
    EXPECT_EQ(again.CAL_voltage, got.CAL_voltage);
}
