// The statistics window's hidden CSV import: fields by position, bad lines, the target file.
#include "results/TStatImport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "results/TDBModule.h"
#include "results/TNumeList.h"
#include "support/TempHome.h"
#include "support/TestDates.h"

namespace {

// A line of 39 fields: field i holds i.5 unless set.
std::string line(int unit, int index, const std::string& judge, const std::string& date,
                 const std::string& torque = "12.25") {
    std::vector<std::string> f(39);
    // Each field left alone carries its own position, so a value of 13.5 can only have come from
    // field 13 and a shifted column shows at once.
    for (int i = 0; i < 39; ++i) f[size_t(i)] = std::to_string(i) + ".5";
    f[7] = std::to_string(unit);
    f[8] = "5";
    f[11] = std::to_string(index);
    f[12] = torque;
    f[28] = judge;
    f[29] = "OK";
    f[30] = "NG";
    f[31] = "O";
    f[32] = "";
    f[37] = "3";
    f[38] = "\"" + date + "\"";
    std::string out;
    for (const std::string& s : f) out += (out.empty() ? "" : ",") + (s.empty() ? "\"\"" : s);
    return out;
}

}  // namespace

TEST(TStatImport, FieldsByPosition) {
    ZEVNUME r;
    ASSERT_TRUE(TStatImport::ParseLine(line(3, 77, "OK", "2016/05/12 08:09:10"), "yyyy/mm/dd", r));
    EXPECT_EQ(r.SpNo, 3);
    EXPECT_EQ(r.PrNo, 5);
    EXPECT_EQ(r.Indx, 77);
    EXPECT_FLOAT_EQ(r.Values[ZEVNUME::FTorque], 12.25f);
    EXPECT_FLOAT_EQ(r.Values[ZEVNUME::FTime], 13.5f);
    EXPECT_FLOAT_EQ(r.Values[ZEVNUME::Torque1], 16.5f);
    EXPECT_FLOAT_EQ(r.Values[ZEVNUME::Angle3], 24.5f);
    EXPECT_FLOAT_EQ(r.TR[2], 27.5f);
    EXPECT_EQ(r.TJud, 1);
    // Fields 29 to 32 hold OK, NG, O and nothing: a text that starts with O gives 0, and the empty
    // one counts as 1 just like NG.
    EXPECT_EQ(r.JudgeBits[0], 0);
    EXPECT_EQ(r.JudgeBits[1], 1);
    EXPECT_EQ(r.JudgeBits[2], 0);
    EXPECT_EQ(r.JudgeBits[3], 1);
    EXPECT_FLOAT_EQ(r.CycleTime, 36.5f);
    EXPECT_EQ(r.EStep, 3);
    EXPECT_DOUBLE_EQ(r.Dttm, testsupport::at(2016, 5, 12, 8, 9, 10));
    EXPECT_EQ(r.WaveCnt, 0);

    // A unit that is no integer counts as 0; "NG" and anything else not "O..." is judgement 2.
    std::string l = line(1, 1, "NG", "2016/05/12 08:09");
    // Field 1 reads 1.5, so the first match of this pattern is fields 7 and 8, and only the unit
    // is spoilt.
    l.replace(l.find(",1,5,"), 5, ",x,5,");
    ASSERT_TRUE(TStatImport::ParseLine(l, "yyyy/mm/dd", r));
    EXPECT_EQ(r.SpNo, 0);
    EXPECT_EQ(r.TJud, 2);

    // Month 13, no date, a torque with a bad tail, a torque of letters, too few fields. The comma
    // in 12,5x is unquoted, so it also splits the torque and moves the later fields on by one.
    struct Bad {
        std::string line;
    } bad[] = {{line(1, 1, "OK", "2016/13/12 08:00:00")},
               {line(1, 1, "OK", "yesterday")},
               {line(1, 1, "OK", "2016/05/12 08:00:00", "12,5x")},
               {line(1, 1, "OK", "2016/05/12 08:00:00", "abc")},
               {"1,2,3"}};
    for (const Bad& b : bad)
        EXPECT_FALSE(TStatImport::ParseLine(b.line, "yyyy/mm/dd", r)) << b.line;

    double d = 0;
    // The format decides which number is the day: 12/05 is 12 May here. The seconds may be
    // missing.
    ASSERT_TRUE(TStatImport::ParseDateTime("12/05/2016 23:59", "dd/mm/yyyy", d));
    EXPECT_DOUBLE_EQ(d, testsupport::at(2016, 5, 12, 23, 59));
}

TEST(TStatImport, StoresEachResultOnceAndStopsAtABadLine) {
    TempHome home;
    TDBModule db;
    const std::string csv = home.file("Statistics/import.csv").string();
    std::filesystem::create_directories(home.file("Statistics"));
    {
        std::ofstream out(csv, std::ios::binary);
        out << "header line\r\n"
            << line(1, 1, "OK", "2016/05/12 08:00:00") << "\r\n"
            << line(1, 2, "OK", "2016/05/12 08:01:00") << "\r\n"
            << line(1, 2, "OK", "2016/05/12 08:01:00") << "\r\n"  // the same result again
            << "\r\n"
            << line(2, 3, "NG", "2016/05/12 08:02:00") << "\r\n";
    }
    int bad = -1;
    // Run counts lines read, not rows stored: the header and the blank line are left out and the
    // repeated result counts, so 4 lines leave 3 rows.
    EXPECT_EQ(TStatImport::Run(db, csv, "yyyy/mm/dd", &bad), 4);
    EXPECT_EQ(bad, 0);
    const std::string target = home.file("Statistics/import.mdb").string();
    EXPECT_EQ(TStatImport::TargetOf(csv), target);
    EXPECT_EQ(db.CountRows(target, {}), 3);

    {
        std::ofstream out(csv, std::ios::binary | std::ios::app);
        out << line(3, 9, "OK", "2016/05/12 09:00:00") << "\r\n"
            << line(3, 10, "OK", "not a date") << "\r\n"
            << line(3, 11, "OK", "2016/05/12 09:02:00") << "\r\n";
    }
    EXPECT_EQ(TStatImport::Run(db, csv, "yyyy/mm/dd", &bad), 5);
    EXPECT_EQ(bad, 8);
    EXPECT_EQ(db.CountRows(target, {}), 4);
    TNumeList list;
    list.Load(db, target, {}, nullptr, nullptr);
    ASSERT_EQ(list.Records.size(), 4u);
    EXPECT_EQ(list.Records[3].Indx, 9);
    EXPECT_EQ(TStatImport::Run(db, home.file("none.csv").string(), "yyyy/mm/dd", &bad), -1);
}
