/*
 * Checks how TDBase loads its settings when built, saves them when destroyed, and shares the
 * receive block between threads. Most tests therefore write the files first, build a TDBase, and
 * destroy it before looking at the files or building a second one. Text settings live in
 * Ostelin.zin and FolderSetting.zin, the receive block in the binary ReceiveSetting.zdt. Unusable
 * input falls back to a default and is named in SettingProblems, while files that cannot be read
 * must stay as they are.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/TDBase.h"
#include "support/FileBytes.h"
#include "support/RunUnprivileged.h"
#include "support/TempHome.h"

namespace {

// Every test points LAN_IPAddress at a loopback base of its own.
void setLoopback(const TempHome& home) {
    IniFile(home.file("Ostelin.zin"))
        .writeString("Communication", "LAN_IPAddress", uniqueLoopbackBase());
}

}  // namespace

TEST(TDBaseSettings, FirstStartDefaults) {
    TempHome home;
    auto db = std::make_unique<TDBase>();
    EXPECT_EQ(db->UserLevel, 0);
    EXPECT_EQ(db->StartUserLevel, 0);
    EXPECT_TRUE(db->OperationHistoryOn);
    EXPECT_EQ(std::string(db->FolderSetting.DataSave), home.path().string() + "/Data/");
    EXPECT_EQ(db->FolderSetting.FileUpdateCheck, 0);
    for (int u = 1; u <= 32; ++u) {
        // Unit numbers passed to ReceiveValue count from 1, while the arrays count from 0, so unit
        // u is UnitComm[u - 1].
        EXPECT_EQ(db->ReceiveValue(u, SpindleReceiveSetting::Enabled), 0) << "every unit off";
        EXPECT_EQ(db->UnitComm[u - 1].Channel, 0);
        EXPECT_STREQ(db->UnitComm[u - 1].Adapter, "");
        EXPECT_STREQ(db->WorkPositionNames[u - 1], "");
    }
    EXPECT_EQ(db->GroupIndex, 0);
    EXPECT_EQ(db->Maintenance.SpecifiedDays, 100);
    EXPECT_EQ(db->Maintenance.TotalFileSize, 10000);
    EXPECT_EQ(db->Maintenance.OptimizationFileType, 1);
    EXPECT_EQ(db->TorqueFormat, "%1.2f");
    EXPECT_EQ(db->AngleFormat, "%1.1f");
    EXPECT_EQ(db->SpeedFormat, "%1.0f");
    EXPECT_STREQ(db->CsvSetting.WaveCSVFileName, "WAV_[YEAR]-[MON]-[DAY]_[SPNO]_[IDX].csv");
    EXPECT_STREQ(db->CsvSetting.Sample[0].Title, "Torque");
    EXPECT_EQ(db->CsvSetting.Sample[0].Decimals, 3);
    EXPECT_EQ(db->CsvSetting.Sample[1].Data, 1);
    EXPECT_EQ(db->CsvSetting.Sample[1].Seconds, 1);
    EXPECT_EQ(db->CsvSetting.Sample[1].Reserved, 0);
    EXPECT_EQ(db->ScaleFactor[3], 1000.0f);
    db.reset();  // saves
    // 32 units x 72 values x 4 bytes = 9216.
    EXPECT_EQ(std::filesystem::file_size(home.file("ReceiveSetting.zdt")), 9216u);
    EXPECT_TRUE(std::filesystem::exists(home.file("FolderSetting.zin")));
}

TEST(TDBaseSettings, SaveAndLoadRoundTrip) {
    TempHome home;
    setLoopback(home);
    {
        auto db = std::make_unique<TDBase>();
        db->OperationHistoryOn = false;
        db->Maintenance.Flg2 = 1;
        db->Maintenance.TotalFileSize = 1234;
        db->TorqueFormat = "%1.3f";
        db->CsvSetting.Numerical = 1;
        // The comma and the blank must survive the way through the text file without cutting the
        // title.
        std::strcpy(db->CsvSetting.Sample[1].Title, "Winkel, deg");
        db->CsvSetting.Sample[1].Seconds = 4;
        std::strcpy(db->CsvSetting.SampleCSV_FileName, "/tmp/x y.csv");
        std::strcpy(db->WorkPositionNames[6], "Station 7");
        std::strcpy(db->FolderSetting.DataSave, "/srv/data/");
        db->FolderSetting.FileUpdateCheck = 1;
        db->FolderSetting.FileUpdateTime = 6;
        SpindleReceiveSetting block[32] = {};
        block[4][SpindleReceiveSetting::Numerical] = 1;
        block[4][SpindleReceiveSetting::Enabled] = 1;
        // A negative number in the last of the 32 program entries checks both the sign and the end
        // of that range.
        block[4][SpindleReceiveSetting::ProgramBase + 31] = -7;
        db->SetReceiveBlock(block);
        db->UserLevel = 1;  // not saved here
    }
    auto db = std::make_unique<TDBase>();
    EXPECT_FALSE(db->OperationHistoryOn);
    EXPECT_EQ(db->Maintenance.Flg2, 1);
    EXPECT_EQ(db->Maintenance.TotalFileSize, 1234);
    EXPECT_EQ(db->TorqueFormat, "%1.3f");
    EXPECT_EQ(db->CsvSetting.Numerical, 1);
    EXPECT_STREQ(db->CsvSetting.Sample[1].Title, "Winkel, deg");
    EXPECT_EQ(db->CsvSetting.Sample[1].Seconds, 4);
    EXPECT_STREQ(db->CsvSetting.SampleCSV_FileName, "/tmp/x y.csv");
    EXPECT_STREQ(db->WorkPositionNames[6], "Station 7");
    EXPECT_STREQ(db->FolderSetting.DataSave, "/srv/data/");
    EXPECT_EQ(db->FolderSetting.FileUpdateTime, 6);
    EXPECT_EQ(db->ReceiveValue(5, SpindleReceiveSetting::Enabled), 1);
    EXPECT_EQ(db->ReceiveValue(5, SpindleReceiveSetting::ProgramBase + 31), -7);
    EXPECT_EQ(db->ReceiveValue(6, SpindleReceiveSetting::Enabled), 0);
    EXPECT_EQ(db->UserLevel, 0);
    // The block is stored little-endian, unit 1 first.
    std::string bytes = ReadBytes(home.file("ReceiveSetting.zdt"));
    ASSERT_EQ(bytes.size(), 9216u);
    // Unit 5 starts at 4 x 288 = 1152 and its value 70 at byte 1432. With the low byte first, that
    // byte alone holds the 1.
    EXPECT_EQ(bytes[4 * 288 + 70 * 4], 1);
}

TEST(TDBaseSettings, TextsAreCutToTheirFieldsAndBadFormatsFallBack) {
    TempHome home;
    IniFile ini(home.file("Ostelin.zin"));
    // The 40 characters come back as 31 and the 20 of the work position as 15.
    ini.writeString("CSV save", "SampleCSV_Title1", std::string(40, 'T'));
    ini.writeString("WorkPositionName", "No03", "ABCDEFGHIJKLMNOPQRST");
    // A usable format has exactly one floating-point conversion; "%%" and plain text around it are
    // allowed. The others would make printf read an argument of another type or one that was not
    // passed, as "%s", "%n", "*" and a second conversion do, or ask for a huge width. Each of them
    // loads as %1.2f.
    struct Case {
        const char* text;
        const char* loaded;
    } cases[] = {
        {"%1.3f", "%1.3f"},
        {"%8.2f Nm", "%8.2f Nm"},
        {"%5.1e", "%5.1e"},
        {"100%% %1.0f", "100%% %1.0f"},
        {"%s", "%1.2f"},
        {"%d", "%1.2f"},
        {"%1.2f%n", "%1.2f"},
        {"%1.2f %1.2f", "%1.2f"},
        {"no conversion", "%1.2f"},
        {"%999.2f", "%1.2f"},
        {"%*.2f", "%1.2f"},
    };
    for (auto& c : cases) {
        ini.writeString("Forms", "TorqueFormat", c.text);
        auto db = std::make_unique<TDBase>();
        EXPECT_EQ(db->TorqueFormat, c.loaded) << c.text;
        // A format not used is named, with the one used instead.
        const bool named =
            !db->SettingProblems.empty() &&
            db->SettingProblems[0] == std::string("Ostelin.zin [Forms] TorqueFormat=") + c.text +
                                          ": not a usable display format; %1.2f is used";
        // Works both ways: a replaced format must be reported, and an accepted one must not be.
        EXPECT_EQ(named, std::string(c.text) != c.loaded) << c.text;
        EXPECT_EQ(std::string(db->CsvSetting.Sample[0].Title), std::string(31, 'T'));
        EXPECT_EQ(std::string(db->WorkPositionNames[2]), "ABCDEFGHIJKLMNO");
        db.reset();
        // Destroying the TDBase saved its settings to the same file, so the helper rereads it
        // before the next case writes its format.
        ini.reload();
    }
    // FormatValue checks the format itself as well, so a caller that bypasses loading gets the
    // same fallback: "%s" with 2.0 gives 2.00.
    EXPECT_EQ(TDBase::FormatValue("%8.2f Nm", -1.5), "   -1.50 Nm");
    EXPECT_EQ(TDBase::FormatValue("100%% %1.0f", 7.4), "100% 7");
    EXPECT_EQ(TDBase::FormatValue("%s", 2.0), "2.00") << "a bad format is never used";
}

TEST(TDBaseSettings, ReceiveFileOfWrongSizeLoadsZeroAndIsReplaced) {
    for (size_t size : {size_t(9215), size_t(9217)}) {
        TempHome home;
        // Nonzero filler, so a partly loaded block would show up as values other than 0.
        std::vector<uint8_t> junk(size, 0x01);
        TFiles::WriteWholeFile(home.file("ReceiveSetting.zdt"), junk.data(), size);
        {
            auto db = std::make_unique<TDBase>();
            for (int u = 1; u <= 32; ++u)
                ASSERT_EQ(db->ReceiveValue(u, SpindleReceiveSetting::Numerical), 0) << size;
            ASSERT_EQ(db->SettingProblems.size(), 1u);
            // Searching at position 0 only makes this a test of how the message begins; the rest
            // of its text is left open.
            EXPECT_EQ(db->SettingProblems[0].rfind("ReceiveSetting.zdt: " + std::to_string(size) +
                                                       " bytes instead of 9216",
                                                   0),
                      0u);
        }
        // Leaving the block above destroyed the TDBase, and its save replaced the file with one of
        // the right size.
        EXPECT_EQ(std::filesystem::file_size(home.file("ReceiveSetting.zdt")), 9216u);
    }
}

TEST(TDBaseSettings, UnreadableFilesAreNeverOverwritten) {
    TempHome home;
    const char* names[] = {"Ostelin.zin", "FolderSetting.zin", "ReceiveSetting.zdt"};
    std::vector<uint8_t> content(9216, 0x02);
    for (auto n : names) {
        TFiles::WriteWholeFile(home.file(n), content.data(), content.size());
        ::chmod(home.file(n).c_str(), 0222);  // may be written, not read
    }
    // Runs without root rights because root can read a file whatever its mode. The TDBase ends
    // inside the call, so its save is attempted there. Writing is permitted by the mode, so only
    // TDBase's own restraint keeps the content.
    ASSERT_TRUE(runUnprivileged(home.path(), [] {
        auto db = std::make_unique<TDBase>();
        db->Maintenance.Flg1 = 1;  // something to save
    }));
    for (auto n : names) {
        ::chmod(home.file(n).c_str(), 0600);
        EXPECT_TRUE(ReadBytes(home.file(n)) == std::string(9216, '\x02')) << n << " was rewritten";
    }
}

TEST(TDBaseSettings, CommunicationLines) {
    TempHome home;
    setLoopback(home);
    IniFile ini(home.file("Ostelin.zin"));
    // The key is the unit number, so "07" fills UnitComm[6]; the items are channel, address and
    // adapter.
    ini.writeString("Communication", "07", "2,\"127.0.35.7\",\"Adapter A\"");
    ini.writeString("Communication", "09", "x,\"\",\"\"");
    ini.writeString("Communication", "GroupIndex", "3");
    auto db = std::make_unique<TDBase>();
    EXPECT_EQ(db->UnitComm[6].Channel, 2);
    EXPECT_STREQ(db->UnitComm[6].Adapter, "Adapter A");
    EXPECT_EQ(db->UnitComm[8].Channel, 0) << "a channel that is no number gives 0";
    EXPECT_EQ(db->GroupIndex, 3);

    // Saved again: the address text comes from LAN_IPAddress (no group index).
    db->UnitComm[1].Channel = 1;
    db->CommunicationSettings(db->UnitComm, db->GroupIndex, 1);
    // Needed because this object still holds the texts from before the save.
    ini.reload();
    int ip1, ip2, ip3;
    std::string base = uniqueLoopbackBase();
    ASSERT_EQ(std::sscanf(base.c_str(), "%d.%d.%d", &ip1, &ip2, &ip3), 3);
    char expect[96];
    std::snprintf(expect, sizeof expect, "2,\"%d.%d.%d.7\",\"Adapter A\"", ip1, ip2, ip3);
    EXPECT_EQ(ini.readString("Communication", "07", ""), expect);
    EXPECT_EQ(ini.readString("Communication", "02", ""), "1,\"\",\"\"") << "no adapter";
    EXPECT_EQ(ini.readInteger("Communication", "GroupIndex", -1), 3);
    EXPECT_EQ(ini.readString("Communication", "LAN_IPAddress", ""), base);
}

TEST(TDBaseSettings, ReceiveBlockAccess) {
    TempHome home;
    auto db = std::make_unique<TDBase>();
    db->SetReceiveValue(32, SpindleReceiveSetting::RingLayout, 1);
    // Units run from 1 to 32 and values from 0 to 71. Outside that, writes do nothing and reads
    // give 0, so neither touches a neighbouring entry.
    db->SetReceiveValue(33, 0, 5);  // ignored
    db->SetReceiveValue(1, 72, 5);  // ignored
    EXPECT_EQ(db->ReceiveSetting(32)[SpindleReceiveSetting::RingLayout], 1);
    EXPECT_EQ(db->ReceiveValue(33, 0), 0);
    EXPECT_EQ(db->ReceiveSetting(0)[0], 0);
    SpindleReceiveSetting copy[32];
    db->GetReceiveBlock(copy);
    EXPECT_EQ(copy[31][71], 1);
}

// Receive threads read the block while a window replaces it: every copy a reader gets is one
// whole block, never a mix of the old and the new one.
TEST(TDBaseSettings, ReceiveBlockCopiesAreWhole) {
    TempHome home;
    auto db = std::make_unique<TDBase>();
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&, t] {
            while (!stop) {
                // The three readers watch units 1, 11 and 21.
                SpindleReceiveSetting s = db->ReceiveSetting(1 + t * 10);
                // Each round gives all values the same number, so any difference inside one copy
                // means that it was taken during a replacement. The block starts as all zeros,
                // which passes as well.
                for (int i = 1; i < SpindleReceiveSetting::Count; ++i)
                    if (s[i] != s[0]) ++torn;
            }
        });
    SpindleReceiveSetting block[32];
    for (int round = 0; round < 2000; ++round) {
        for (auto& s : block)
            for (auto& v : s.Value) v = round;
        db->SetReceiveBlock(block);
    }
    // Must come before the joins, because the readers loop until they see it.
    stop = true;
    for (auto& r : readers) r.join();
    EXPECT_EQ(torn, 0);
    // The last value of the last unit holds the number of the last round, so the final block
    // arrived to its end.
    EXPECT_EQ(db->ReceiveValue(32, 71), 1999);
}
