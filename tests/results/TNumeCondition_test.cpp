// Search conditions: the clause and its bound values, and the rows they select in a file.
#include "results/TNumeCondition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "ResultFactory.h"
#include "platform/IniFile.h"
#include "results/TDBModule.h"
#include "support/TempHome.h"

using testresults::at;

namespace {

// program holds the number as stored in PrNo, and tjud is the raw judge word, which can combine
// several bits, as in 0x81 or 0x03.
struct Row {
    int unit, program, tjud;
    const char* model;
    int hour, minute, second;
};

// One row per entry; Indx is the entry's position, so selected rows are told by their index.
const Row kRows[] = {
    {1, 5, 1, "A1B2", 8, 4, 59},  {3, 5, 2, "AB", 8, 5, 0},           {2, 5, 1, "AxyBz", 12, 0, 0},
    {1, 6, 0x81, "", 17, 30, 59}, {3, 5, 0x41, "O'Brien", 17, 31, 0}, {1, 5, 0x21, "A%B_", 9, 0, 0},
    {4, 5, 0x03, "ab", 10, 0, 0},
};

// GoogleTest builds a new fixture for each test, so every test searches its own freshly written
// file with the same seven rows.
class Search : public ::testing::Test {
protected:
    void SetUp() override {
        file = home.file("2016-05-12-GX.mdb").string();
        int i = 0;
        for (const Row& r : kRows) {
            // The post-increment makes Indx 0 for the first entry and 6 for the last; the sets
            // expected from rows() are these numbers.
            ZEVNUME n =
                testresults::numerical(r.unit, i++, at(2016, 5, 12, r.hour, r.minute, r.second));
            n.PrNo = int16_t(r.program);
            n.TJud = int16_t(r.tjud);
            // Clearing the whole field first leaves no earlier bytes behind the terminator. strcpy
            // checks no length, so a model added to kRows must fit ModelType with its terminating
            // zero.
            std::memset(n.ModelType, 0, sizeof n.ModelType);
            std::strcpy(n.ModelType, r.model);
            ASSERT_TRUE(db.InsertNumerical(file, n));
        }
    }
    // The indexes of the rows the condition selects.
    std::set<int> rows(const SqlStatement& c) {
        std::set<int> out;
        MDBFIND q;
        // A successful OpenQuery already stands on the first row, so the row is decoded before
        // FindNext moves on; a plain while loop over FindNext would skip it.
        if (db.OpenQuery(file, c, q)) {
            do {
                ZEVNUME n;
                if (db.DecodeNumericalField(n, q)) out.insert(n.Indx);
            } while (db.FindNext(q));
        }
        db.CloseFind(q);
        // CountRows must agree with the walk. A row that does not decode, or two rows sharing an
        // Indx, makes the set smaller and fails here.
        EXPECT_EQ(db.CountRows(file, c), int(out.size())) << c.Text;
        return out;
    }
    // Members are destroyed in reverse order, so home, declared first, outlives the db that works
    // on a file inside it.
    TempHome home;
    TDBModule db;
    std::string file;
};

NumeCriteria only(int criterion) {
    NumeCriteria c;
    c.Checked[criterion] = true;
    return c;
}

}  // namespace

TEST_F(Search, NoCriterionSelectsEveryRow) {
    const SqlStatement c = TNumeCondition::Build(NumeCriteria{});
    EXPECT_TRUE(c.empty());
    EXPECT_EQ(rows(c).size(), std::size(kRows));
}

TEST_F(Search, UnitSelectionListAndProgram) {
    int32_t units[32] = {}, programs[31] = {};
    units[0] = units[2] = 1;
    NumeCriteria c;
    c.Checked[NumeCriteria::Unit] = c.Checked[NumeCriteria::Program] = true;
    c.UnitNo = 0;
    // The criteria refer to the caller's array: clearing units further down changes the next Build
    // without assigning again. The arrays must therefore live as long as c is used.
    c.UnitFlags = units;
    c.ProgramNo = 5;
    c.ProgramFlags = programs;
    SqlStatement s = TNumeCondition::Build(c);
    // Flag positions count from 0 and numbers from 1, so units[0] and units[2] give SpNo 1 and 3.
    // ProgramNo is not shifted: 5 gives PrNo=5. Row 3 has unit 1 but program 6, so it drops out.
    EXPECT_EQ(s.Text, "where (SpNo=1  or SpNo=3 ) and PrNo=5");
    EXPECT_TRUE(s.Params.empty());
    EXPECT_EQ(rows(s), (std::set<int>{0, 1, 4, 5}));
    // "Select" with no unit chosen selects nothing.
    units[0] = units[2] = 0;
    s = TNumeCondition::Build(c);
    // The false term 0=1 stands in for the empty list. Leaving the term out would lift the
    // restriction and list every unit.
    EXPECT_EQ(s.Text, "where (0=1) and PrNo=5");
    EXPECT_TRUE(rows(s).empty());
    // Programs from the list, a single unit.
    programs[5] = 1;
    // A number other than 0 takes the place of the flags, which are all clear by now; 0 in
    // ProgramNo turns to the list, where programs[5] means program 6.
    c.UnitNo = 1;
    c.ProgramNo = 0;
    s = TNumeCondition::Build(c);
    EXPECT_EQ(s.Text, "where SpNo=1 and (PrNo=6 )");
    EXPECT_EQ(rows(s), (std::set<int>{3}));
}

TEST_F(Search, PatternsAreBoundValues) {
    struct Case {
        const char* typed;
        const char* pattern;
        std::set<int> rows;
    } cases[] = {
        {"A*B?", "A%B_", {0, 2, 5}},
        {"", "", {3}},  // an empty edit lists only empty model types
        {"O'Brien", "O'Brien", {4}},
        {"x' or '1'='1", "x' or '1'='1", {}},
        {"a?", "a_", {1, 6}},  // one character for "?"; LIKE ignores the case of letters
        {"AB", "AB", {1, 6}},
        {"A%B_", "A%B_", {0, 2, 5}},  // typed wildcards of LIKE keep their meaning
    };
    for (const Case& k : cases) {
        NumeCriteria c = only(NumeCriteria::Model);
        c.Texts[0] = k.typed;
        const SqlStatement s = TNumeCondition::Build(c);
        EXPECT_EQ(s.Text, "where ModelType LIKE ?");
        ASSERT_EQ(s.Params.size(), 1u);
        // The typed text travels only as a parameter, so the quotes in O'Brien or in x' or '1'='1
        // are compared as characters and cannot change the clause.
        EXPECT_EQ(s.Params[0], SqlValue::of(k.pattern));
        EXPECT_EQ(rows(s), k.rows) << k.typed;
    }
    // The other text criteria, in criterion order.
    NumeCriteria c;
    // Texts is indexed separately from Checked: 0 is the model, 1 the serial number, 2 the station
    // and 3 the work position.
    c.Checked[NumeCriteria::Serial] = c.Checked[NumeCriteria::Station] =
        c.Checked[NumeCriteria::WorkPos] = true;
    c.Texts[1] = "SN*";
    c.Texts[2] = "4?";
    c.Texts[3] = "POS1";
    const SqlStatement s = TNumeCondition::Build(c);
    EXPECT_EQ(s.Text, "where SerialNo LIKE ? and StationNo LIKE ? and WorkPosName LIKE ?");
    EXPECT_EQ(s.Params[1], SqlValue::of("4_"));
    // kRows sets none of these three fields, so this result rests on the texts that
    // testresults::numerical supplies.
    EXPECT_EQ(rows(s).size(), std::size(kRows));
}

TEST_F(Search, TimeOfDay) {
    NumeCriteria c;
    c.Checked[NumeCriteria::Start] = c.Checked[NumeCriteria::End] = true;
    c.StaHou = 8;
    c.StaMin = 5;
    c.EndHou = 17;
    c.EndMin = 30;
    const SqlStatement s = TNumeCondition::Build(c);
    // Only hour and minute are compared, so the end minute counts whole: 17:30:59 is in and
    // 17:31:00 is out, while 08:04:59 is too early. The comparison is textual and needs the
    // leading zero, since '8:05' would sort after '17:30'.
    EXPECT_EQ(s.Text, "where substr(Dttm,12,5) >= '08:05' and substr(Dttm,12,5) <= '17:30'");
    EXPECT_EQ(rows(s), (std::set<int>{1, 2, 3, 5, 6}));
    EXPECT_EQ(TNumeCondition::IntegerOf("x"), 0);
    EXPECT_EQ(TNumeCondition::IntegerOf(" 8"), 8);
    EXPECT_EQ(TNumeCondition::IntegerOf("8h"), 0);
}

TEST_F(Search, JudgeChoicesSelectTheClassTheJudgeColumnShows) {
    struct Case {
        int value;
        std::set<int> rows;
    } cases[] = {{1, {0, 2}}, {2, {1, 6}}, {32, {3}}, {64, {4}}, {7, {0, 2}}};
    // The lowest bit alone does not decide the class: 0x03 comes under 2, 0x81 under 32 and 0x41
    // under 64, while 0x21 appears under none of the values tried. The value 7 selects the same
    // rows as 1.
    for (const Case& k : cases) {
        NumeCriteria c = only(NumeCriteria::Judge);
        c.JudgeValue = k.value;
        EXPECT_EQ(rows(TNumeCondition::Build(c)), k.rows) << k.value;
    }
    EXPECT_EQ(TNumeCondition::JudgeItem(64), 3);
    EXPECT_EQ(TNumeCondition::JudgeItem(0), 0);
    // JudgeText takes a list position, not a judge value: position 2 is ALARM, whereas JudgeValue
    // 2 is described as NG.
    EXPECT_STREQ(TNumeCondition::JudgeText(2), "ALARM");
}

TEST(FNUMEFILTER, DefaultsCutTextsAndRoundTrip) {
    TempHome home;
    IniFile ini(home.file("Forms.zin"));
    FNUMEFILTER f = FNUMEFILTER::Load(ini, "CStatistics");
    EXPECT_EQ(f.SpindleNo, 1);
    EXPECT_EQ(f.ProgramNo, 1);
    EXPECT_EQ(f.Judge, 1);
    EXPECT_EQ(f.StaHou, 0);
    EXPECT_EQ(f.EndHou, 23);
    EXPECT_EQ(f.EndMin, 59);
    EXPECT_FALSE(f.ChkSno || f.ChkEnd);
    ini.writeString("CStatistics", "NumeFilter_SerialNo", std::string(40, 'S'));
    ini.writeString("CStatistics", "NumeFilter_ChkSer", "1");
    f = FNUMEFILTER::Load(ini, "CStatistics");
    EXPECT_EQ(std::string(f.SerialNo), std::string(31, 'S'));
    EXPECT_TRUE(f.ChkSer);
    f.SpindleNo = 7;
    f.Judge = 64;
    FNUMEFILTER::SetText(f.WorkPosName, "W1");
    f.ChkSta = true;
    FNUMEFILTER::Save(ini, "Other", f);
    const FNUMEFILTER back = FNUMEFILTER::Load(ini, "Other");
    // The comparison covers the whole structure, so the bytes after each text's terminator have to
    // survive saving and loading too.
    EXPECT_EQ(std::memcmp(&back, &f, sizeof f), 0);

    const NumeCriteria c = TNumeCondition::FromFilter(back);
    EXPECT_EQ(c.UnitNo, 7);
    EXPECT_TRUE(c.Checked[NumeCriteria::Serial]);
    // ChkSta is the start time's check mark, not the station's.
    EXPECT_TRUE(c.Checked[NumeCriteria::Start]);
    EXPECT_EQ(c.Texts[3], "W1");
}

// Filter texts are cut within their 31 bytes at a character boundary.
TEST(FNUMEFILTER, TextsCutAtACharacterBoundary) {
    FNUMEFILTER f = FNUMEFILTER::Defaults();
    // 30 bytes plus the two of the last letter make 32, one too many, so that letter goes
    // completely. With 29 bytes before it the total is 31 and it stays.
    FNUMEFILTER::SetText(f.ModelType, std::string(30, 'M') + "\xC3\xB6" + "x");
    EXPECT_EQ(std::string(f.ModelType), std::string(30, 'M'));
    FNUMEFILTER::SetText(f.SerialNo, std::string(29, 'S') + "\xC3\xB6" + "x");
    EXPECT_EQ(std::string(f.SerialNo), std::string(29, 'S') + "\xC3\xB6");
    EXPECT_EQ(f.SerialNo[31], 0);
}

// What a search printout says it searched for: only the checked criteria, in the form's order.
TEST(TNumeCondition, DescribesTheCheckedCriteria) {
    int32_t units[32] = {}, programs[31] = {};
    units[0] = units[2] = 1;
    programs[4] = 1;
    NumeCriteria c;
    c.UnitFlags = units;
    c.ProgramFlags = programs;
    EXPECT_EQ(TNumeCondition::Describe(c), "");
    struct Case {
        int criterion;
        std::string text;
    } cases[] = {{NumeCriteria::Unit, "SP No. 1,3"},   {NumeCriteria::Program, "Prg No. 5"},
                 {NumeCriteria::Judge, "Judge NG"},    {NumeCriteria::Serial, "Serial No. SER*"},
                 {NumeCriteria::Start, "Start 08:05"}, {NumeCriteria::End, "End 17:30"}};
    c.JudgeValue = 2;
    c.Texts[1] = "SER*";
    c.StaHou = 8;
    c.StaMin = 5;
    c.EndHou = 17;
    c.EndMin = 30;
    std::string expected;
    // The checks accumulate, so the table has to follow the form's order for expected to match at
    // each step.
    for (const Case& k : cases) {
        c.Checked[k.criterion] = true;
        expected += (expected.empty() ? "" : "; ") + k.text;
        EXPECT_EQ(TNumeCondition::Describe(c), expected);
    }
    c.UnitNo = 7;  // one unit chosen by number
    EXPECT_EQ(TNumeCondition::Describe(c).substr(0, 10), "SP No. 7; ");
}
