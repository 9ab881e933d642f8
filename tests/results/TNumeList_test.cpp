// The viewer's list: reading a file with progress and Cancel, sorting, marks, deleting, CSV
// export and storing into a result file without duplicates.
#include "results/TNumeList.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ResultFactory.h"
#include "platform/CommaText.h"
#include "platform/SqliteDb.h"
#include "results/TDBModule.h"
#include "shell/TDBase.h"
#include "support/FileBytes.h"
#include "support/TempHome.h"

using testresults::at;

namespace {

ZEVNUME row(int i) {
    ZEVNUME n = testresults::numerical(1 + i % 4, 1000 + i, at(2016, 5, 12, 8, 0, 0) + i / 86400.0);
    n.Values[ZEVNUME::FTorque] = float(i);
    std::snprintf(n.SerialNo, sizeof n.SerialNo, "S%03d", (i * 7) % 120);
    return n;
}

class ListFile : public ::testing::Test {
protected:
    void SetUp() override {
        DBase = &base;
        file = home.file("2016-05-12-GX.mdb").string();
    }
    void TearDown() override { DBase = nullptr; }
    void fill(int n) { ASSERT_TRUE(testresults::fillFile(db, file, n, row)); }

    TempHome home;
    TDBase base;
    TDBModule db;
    std::string file;
};

std::vector<int> indexes(const TNumeList& l) {
    std::vector<int> v;
    for (const ZEVNUME& r : l.Records) v.push_back(r.Indx);
    return v;
}

}  // namespace

TEST(TNumeList, ProgressSteps) {
    struct Case {
        int n, step;
    } cases[] = {{1, 1}, {120, 2}, {1000, 20}, {1549, 30}, {5000, 30}, {100000, 30}};
    for (const Case& c : cases) EXPECT_EQ(TNumeList::ProgressStep(c.n), c.step) << c.n;
}

TEST_F(ListFile, ReadsInDateOrderWithProgressAndCancel) {
    fill(120);
    TNumeList list;
    int counted = -2;
    std::vector<int> shown;  // rows after which the progress was shown (from 1)
    const int n = list.Load(
        db, file, {}, [&](int c) { counted = c; },
        [&](int i, int) {
            shown.push_back(i + 1);
            return true;
        });
    EXPECT_EQ(n, 120);
    EXPECT_EQ(counted, 120);
    ASSERT_EQ(list.Records.size(), 120u);
    EXPECT_EQ(list.GridRows(), 120);
    ASSERT_EQ(shown.size(), 61u);
    for (size_t k = 0; k < 60; ++k) EXPECT_EQ(shown[k], int(2 * k + 1));
    EXPECT_EQ(shown.back(), 120);
    for (size_t i = 1; i < list.Records.size(); ++i)
        EXPECT_LT(list.Records[i - 1].Dttm, list.Records[i].Dttm);

    // Cancel at the progress after row 41 keeps the rows read so far; the grid keeps 120 rows.
    const int kept = list.Load(db, file, {"where SpNo<>?", {SqlValue::of(int64_t(9))}}, nullptr,
                               [](int i, int) { return i < 40; });
    EXPECT_EQ(kept, 120);
    EXPECT_EQ(list.Records.size(), 41u);
    EXPECT_EQ(list.GridRows(), 120);

    // A row whose numerical part does not decode is left out; the read goes on.
    {
        SqliteDb raw;
        ASSERT_TRUE(raw.open(file));
        ASSERT_TRUE(raw.execute("UPDATE Data SET Numerical=X'0102' WHERE Indx=1005"));
        raw.close();
    }
    EXPECT_EQ(list.Load(db, file, {}, nullptr, nullptr), 120);
    EXPECT_EQ(list.Records.size(), 119u);
    EXPECT_EQ(list.Records[5].Indx, 1006);

    // A file that cannot be read: count -1, nothing listed.
    EXPECT_EQ(list.Load(
                  db, home.file("none.mdb").string(), {}, [&](int c) { counted = c; }, nullptr),
              -1);
    EXPECT_EQ(counted, -1);
    EXPECT_TRUE(list.Records.empty());
}

TEST_F(ListFile, SortRulesKeepMarksOnTheirRows) {
    fill(12);
    TNumeList list;
    list.Load(db, file, {}, nullptr, nullptr);
    list.SetMark(2, true);
    list.Sort(4, true);  // spindle, descending
    for (size_t i = 1; i < list.Records.size(); ++i)
        EXPECT_GE(list.Records[i - 1].SpNo, list.Records[i].SpNo);
    EXPECT_TRUE(list.Marked(2));
    list.Sort(6, false);  // index ascending
    EXPECT_EQ(indexes(list).front(), 1000);
    EXPECT_EQ(indexes(list).back(), 1011);
    list.Sort(6, true);
    EXPECT_EQ(indexes(list).front(), 1011);
    list.Sort(1, false);  // serial text: S000, S007, S014, ... S077 and S002 (i = 6 x 7 % 120 = 42)
    for (size_t i = 1; i < list.Records.size(); ++i)
        EXPECT_LE(std::strcmp(list.Records[i - 1].SerialNo, list.Records[i].SerialNo), 0);
    const std::vector<int> before = indexes(list);
    list.Sort(12, true);  // not a sortable column
    EXPECT_EQ(indexes(list), before);
    list.Sort(7, true);  // date descending
    EXPECT_EQ(indexes(list).front(), 1011);
}

TEST_F(ListFile, DeletingMarkedRows) {
    fill(3);
    TNumeList list;
    list.Load(db, file, {}, nullptr, nullptr);
    for (int r = 0; r < 3; ++r) list.SetMark(r, true);
    EXPECT_EQ(list.DeleteMarked(), 0);
    EXPECT_EQ(list.GridRows(), 1);  // one blank data row
    EXPECT_EQ(list.MarkedCount(), 0);
    EXPECT_EQ(db.CountRows(file, {}), 3);  // the file is not touched

    list.Load(db, file, {}, nullptr, nullptr);
    list.SetMark(1, true);
    EXPECT_EQ(list.DeleteMarked(), 2);
    EXPECT_EQ(indexes(list), (std::vector<int>{1000, 1002}));
    EXPECT_EQ(list.GridRows(), 2);
}

TEST_F(ListFile, SaveStoresNothingTwiceAndCanBeCancelled) {
    fill(25);
    TNumeList list;
    list.Load(db, file, {}, nullptr, nullptr);
    int stored = -1;
    EXPECT_EQ(list.SaveTo(db, file, file, nullptr, &stored), TNumeList::SaveResult::Done);
    EXPECT_EQ(stored, 0);
    EXPECT_EQ(db.CountRows(file, {}), 25);

    const std::string other = home.file("copy/new-GX.mdb").string();
    int steps = 0;
    EXPECT_EQ(list.SaveTo(
                  db, other, file, [&] { return ++steps < 10; }, &stored),
              TNumeList::SaveResult::Cancelled);
    EXPECT_EQ(stored, 10);
    EXPECT_EQ(list.SaveTo(db, other, file, nullptr, &stored), TNumeList::SaveResult::Done);
    EXPECT_EQ(stored, 15);
    EXPECT_EQ(db.CountRows(other, {}), 25);

    // Unit mode: the numerical part only.
    const std::string unit = home.file("unit-GX.mdb").string();
    EXPECT_EQ(list.SaveTo(db, unit, "", nullptr, &stored), TNumeList::SaveResult::Done);
    EXPECT_EQ(stored, 25);
    TNumeList back;
    back.Load(db, unit, {}, nullptr, nullptr);
    ASSERT_EQ(back.Records.size(), 25u);
    EXPECT_EQ(back.Records[4].Values[ZEVNUME::FTorque], 4.0f);
    EXPECT_EQ(back.Records[4].WaveCnt, 0);
}

TEST_F(ListFile, CsvExportReloads) {
    fill(30);
    TNumeList list;
    list.Load(db, file, {}, nullptr, nullptr);
    const std::vector<std::string> titles = {"A", "B", "C"};
    const std::string csv = home.file("out.csv").string();
    ASSERT_TRUE(list.WriteCsv(csv, base, titles));
    const std::string text = ReadBytes(csv);
    std::vector<std::string> lines;
    for (size_t p = 0, e; (e = text.find("\r\n", p)) != std::string::npos; p = e + 2)
        lines.push_back(text.substr(p, e - p));
    ASSERT_EQ(lines.size(), 31u);
    EXPECT_EQ(lines[0], "A,B,C");
    for (int i = 0; i < 30; ++i) {
        const auto items = commatext::split(lines[size_t(i) + 1]);
        ASSERT_EQ(items.size(), 31u) << lines[size_t(i) + 1];
        EXPECT_EQ(items[1], list.Records[size_t(i)].SerialNo);
        EXPECT_EQ(items[6], std::to_string(1000 + i));
        EXPECT_EQ(std::stod(items[12]), double(i));
    }
    EXPECT_FALSE(list.WriteCsv(home.path().string(), base, titles));  // a folder: not writable
}
