#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>

#include "platform/DateTime.h"
#include "shell/TDBase.h"
#include "support/TempHome.h"
#include "support/TestDates.h"

namespace {

using testsupport::at;

ZEVNUME serial(const char* text) {
    ZEVNUME r;
    std::snprintf(r.SerialNo, sizeof r.SerialNo, "%s", text);
    return r;
}

int dayOf(double dt) {
    return datetime::decode(dt).day;
}

struct Store {
    TempHome home;
    std::unique_ptr<TDBase> db = std::make_unique<TDBase>();
    std::filesystem::path data = home.path() / "Data";
    Store() {
        std::filesystem::create_directories(data);
        std::snprintf(db->FolderSetting.DataSave, sizeof db->FolderSetting.DataSave, "%s/",
                      data.c_str());
    }
    // A sparse result file of the given size, last written ageMinutes ago.
    void file(const char* name, uintmax_t size, double ageMinutes) {
        auto p = data / name;
        std::ofstream(p).put('x');
        std::filesystem::resize_file(p, size);
        auto when = std::filesystem::file_time_type::clock::now() -
                    std::chrono::seconds(int64_t(ageMinutes * 60));
        std::filesystem::last_write_time(p, when);
    }
    bool exists(const char* name) { return std::filesystem::exists(data / name); }
};

}  // namespace

TEST(TDBaseFolder, ResultFileDateAroundTheDayChange) {
    Store s;
    s.db->FolderSetting.FileUpdateCheck = 1;
    s.db->FolderSetting.FileUpdateTime = 6;
    // Handled on the 2nd; day 1 is the previous day.
    struct Step {
        int hour, minute;
        const char* serial;
        int day;
    } steps[] = {
        {5, 59, "A", 1},  // before the hour: previous day
        {6, 3, "A", 1},   // first minutes, same serial as before: still the previous day
        {6, 3, "A", 1},   // asking again for the same result gives the same day
        {6, 4, "B", 2},   // a new serial starts the new day
        {6, 4, "B", 2},
        {6, 5, "A", 2},  // once started, the new day stays, even for the old serial
        {6, 6, "A", 2},
        {7, 0, "A", 2},
        {5, 0, "C", 1},  // before the hour again (next morning's rule)
    };
    for (auto& st : steps) {
        double r = s.db->ResultFileDate(at(2016, 6, 2, st.hour, st.minute), serial(st.serial));
        EXPECT_EQ(dayOf(r), st.day) << st.hour << ":" << st.minute << " " << st.serial;
    }
    // Results without serial number in the first minutes all stay on the previous day.
    s.db->ResultFileDate(at(2016, 6, 3, 5, 50), serial(""));
    for (int m = 0; m <= 5; ++m)
        EXPECT_EQ(dayOf(s.db->ResultFileDate(at(2016, 6, 3, 6, m), serial(""))), 2) << m;
    EXPECT_EQ(dayOf(s.db->ResultFileDate(at(2016, 6, 3, 6, 6), serial(""))), 3);

    // Day change at 0: only the minutes 00:00 to 00:05 can belong to the previous day.
    s.db->FolderSetting.FileUpdateTime = 0;
    s.db->ResultFileDate(at(2016, 6, 3, 23, 59), serial("X"));
    EXPECT_EQ(dayOf(s.db->ResultFileDate(at(2016, 6, 4, 0, 2), serial("X"))), 3);
    EXPECT_EQ(dayOf(s.db->ResultFileDate(at(2016, 6, 4, 0, 6), serial("X"))), 4);

    // Switched off: the calendar day.
    s.db->FolderSetting.FileUpdateCheck = 0;
    EXPECT_EQ(dayOf(s.db->ResultFileDate(at(2016, 6, 4, 0, 1), serial("X"))), 4);
}

TEST(TDBaseFolder, MaintenanceByTotalSize) {
    struct Case {
        std::vector<uintmax_t> sizes;  // oldest first
        int total;
        std::vector<bool> kept;
    } cases[] = {
        {{1500000000}, 1000, {true}},                   // only one file
        {{500000000, 500999999}, 1000, {true, true}},   // 1000 MB: not above the limit
        {{501000000, 501000000}, 1000, {false, true}},  // 1002 MB: the oldest goes
        {{600000000, 600000000, 600000000}, 1000, {false, true, true}},  // one file per run
        {{100, 200}, 0, {true, true}},    // 0 MB in all: not above a limit of 0
        {{100, 200}, -1, {false, true}},  // a limit below 0 is below even 0 MB
    };
    for (auto& c : cases) {
        Store s;
        s.db->Maintenance.Flg2 = 1;
        s.db->Maintenance.TotalFileSize = c.total;
        std::vector<std::string> names;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            names.push_back("f" + std::to_string(9 - i) + ".mdb");  // name order != age order
            s.file(names.back().c_str(), c.sizes[i], double(1000 - i));
        }
        s.db->MaintainDataFolder();
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(s.exists(names[i].c_str()), c.kept[i]) << names[i];
    }
}

TEST(TDBaseFolder, MaintenanceByAge) {
    Store s;
    s.db->Maintenance.Flg1 = 1;
    s.db->Maintenance.SpecifiedDays = 100;
    s.file("old.mdb", 10, 100 * 24 * 60 + 1);
    s.file("young.mdb", 10, 99 * 24 * 60);
    s.file("old.csv", 10, 200 * 24 * 60);
    s.db->MaintainDataFolder();
    EXPECT_FALSE(s.exists("old.mdb"));
    EXPECT_TRUE(s.exists("young.mdb"));
    EXPECT_TRUE(s.exists("old.csv")) << "only result database files";
}

TEST(TDBaseFolder, FileKindsAndMemos) {
    Store s;
    std::string home = s.home.path().string();
    EXPECT_EQ(s.db->FileKindText(1, 4), home + "/Backup/");
    EXPECT_EQ(s.db->FileKindText(2, 32), "zti");
    EXPECT_EQ(s.db->FileKindText(1, 16), home + "/Tool/");
    EXPECT_EQ(s.db->FileKindText(2, 3), "");
    EXPECT_EQ(s.db->FileKindText(3, 1), "");
    EXPECT_EQ(s.db->FileKindText(1, 1), home + "/Data/") << "data folder at construction";

    std::filesystem::create_directories(s.home.path() / "FileManage");
    auto kept = s.home.path() / "kept.zpg";
    auto empty = s.home.path() / "empty memo.zpg";
    std::ofstream(kept).put('x');
    std::ofstream(empty).put('x');
    auto memo = s.home.path() / "FileManage/zpg.zls";
    {
        std::ofstream out(memo, std::ios::binary);
        out << kept.string() << ",\"my memo\"\r\n"
            << "\"" << empty.string() << "\",\r\n"
            << (s.home.path() / "gone.zpg").string() << ",memo\r\n";
    }
    s.db->CleanFileMemos(2);
    std::ifstream in(memo, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all, kept.string() + ",\"my memo\"\r\n");
    s.db->CleanFileMemos(64);  // no such kind: nothing happens
}

TEST(TDBaseFolder, DiskSpace) {
    Store s;
    int32_t total = -1, free = -1;
    ASSERT_TRUE(s.db->GetDiskSpace(s.data.string(), &total, &free));
    EXPECT_GT(total, 0);
    EXPECT_GE(free, 0);
    EXPECT_LE(free, total);
    EXPECT_TRUE(s.db->GetDiskSpace((s.data / "not/yet/made").string(), nullptr, &free))
        << "a folder still to be made is on its parent's file system";
}
