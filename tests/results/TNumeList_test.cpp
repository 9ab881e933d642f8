// The viewer's list: reading a file with progress and Cancel, sorting, marks, deleting, CSV
// export and storing into a result file without duplicates.
#include "results/TNumeList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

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

// The list is read without the wave column and in two walks (the date order, then the rows in
// record order, each put at its place): the rows and their order must be those of the one query
// of whole rows sorted by date, also with many rows of one date stored out of date order, with
// waves, under a condition, and after Cancel.
TEST_F(ListFile, RowsAndOrderAreThoseOfTheWholeRowQuery) {
    db.PrepareFile(file);
    {
        MDBFIND table;
        ASSERT_TRUE(db.OpenTable(file, table));
        ASSERT_TRUE(db.ExecuteOn(table, {"BEGIN", {}}));
        // 400 results over 23 seconds, stored in a scrambled date order: about 17 per second.
        for (int i = 0; i < 400; ++i) {
            const double when = at(2016, 5, 12, 8, 0, 0) + ((i * 37) % 23) / 86400.0;
            auto w = testresults::withWave(1 + i % 5, 2000 + i, when, i % 3 == 0 ? 300 : 0);
            w->Nume.Values[ZEVNUME::FTorque] = float(i);
            ASSERT_TRUE(db.ExecuteOn(table, db.BuildInsertSql(*w)));
        }
        ASSERT_TRUE(db.ExecuteOn(table, {"COMMIT", {}}));
        db.CloseTable(table);
    }
    // What the whole-row query sorted by date gives.
    auto wholeRows = [&](const SqlStatement& condition) {
        SqlStatement ordered = condition;
        ordered.Text += ordered.Text.empty() ? "order by Dttm" : " order by Dttm";
        std::vector<ZEVNUME> rows;
        MDBFIND q;
        if (db.OpenQuery(file, ordered, q)) {
            do {
                ZEVNUME r;
                if (db.DecodeNumericalField(r, q)) rows.push_back(r);
            } while (db.FindNext(q));
        }
        db.CloseFind(q);
        return rows;
    };
    auto same = [](const std::vector<ZEVNUME>& a, const std::vector<ZEVNUME>& b, size_t n) {
        if (a.size() < n || b.size() < n) return false;
        for (size_t i = 0; i < n; ++i) {
            uint8_t x[ZEVNUME::Size], y[ZEVNUME::Size];
            a[i].toBytes(x);
            b[i].toBytes(y);
            if (std::memcmp(x, y, sizeof x) != 0 || a[i].RecNo != b[i].RecNo ||
                a[i].WaveCnt != b[i].WaveCnt)
                return false;
        }
        return true;
    };
    const SqlStatement conditions[] = {
        {}, {"where SpNo<>? and Indx<?", {SqlValue::of(int64_t(2)), SqlValue::of(int64_t(2350))}}};
    for (const SqlStatement& c : conditions) {
        SCOPED_TRACE(c.Text);
        const std::vector<ZEVNUME> expected = wholeRows(c);
        ASSERT_GT(expected.size(), 200u);
        TNumeList list;
        EXPECT_EQ(list.Load(db, file, c, nullptr, nullptr), int(expected.size()));
        ASSERT_EQ(list.Records.size(), expected.size());
        EXPECT_TRUE(same(list.Records, expected, expected.size()));
        // Cancel keeps the rows before it, in the same order.
        int stopped = -1;
        list.Load(db, file, c, nullptr, [&](int i, int) {
            stopped = i;
            return i < 100;
        });
        ASSERT_GE(stopped, 100);
        ASSERT_EQ(list.Records.size(), size_t(stopped + 1));
        EXPECT_TRUE(same(list.Records, expected, size_t(stopped + 1)));
    }
    // A listed row's wave is read when it is shown.
    TNumeList list;
    list.Load(db, file, {}, nullptr, nullptr);
    auto withWave = std::find_if(list.Records.begin(), list.Records.end(),
                                 [](const ZEVNUME& r) { return r.WaveCnt == 300; });
    ASSERT_NE(withWave, list.Records.end());
    auto shown = std::make_unique<ZEVWAVE>();
    ASSERT_TRUE(db.ReadRecord(file, withWave->RecNo, *shown));
    EXPECT_EQ(shown->sampleCount(), 300);
    EXPECT_EQ(shown->Nume.Indx, withWave->Indx);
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
