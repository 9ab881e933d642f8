// The Qt-free parts of the wave window's commands: the data select condition, the envelope and
// the CSV text of one wave.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "../results/ResultFactory.h"
#include "results/TDBModule.h"
#include "shell/TDBase.h"
#include "support/StaleLog.h"
#include "support/TempHome.h"
#include "waves/TWaveUtil.h"
#include "waves/WaveCondition.h"
#include "waves/WaveCsv.h"
#include "waves/WaveEnvelope.h"

using testresults::at;

namespace {

// One result to store; samples = 0 makes a row without a wave, which the WaveCnt>0 condition must
// leave out.
struct Row {
    int unit, tjud, hour, minute, samples;
    const char* model;
};
// Indx = position in this table.
const Row kRows[] = {
    {3, 2, 8, 0, 10, "O'Brien"}, {3, 2, 7, 59, 10, "AB"}, {3, 1, 9, 0, 10, "A1B"},
    {2, 2, 9, 0, 10, "AxB"},     {3, 2, 10, 0, 0, "AB"},  {3, 2, 23, 59, 5, "x'y"},
};

class Condition : public ::testing::Test {
protected:
    // Stores the table's rows in a fresh database for each test. A failed insert is fatal, so the
    // test body does not run on incomplete data.
    void SetUp() override {
        file = home.file("2016-05-01-GX.mdb").string();
        int i = 0;
        for (const Row& r : kRows) {
            auto w =
                testresults::withWave(r.unit, i++, at(2016, 5, 1, r.hour, r.minute, 0), r.samples);
            // Judgement and model replace what the factory put in. The model field is cleared
            // first so that no tail of a longer text remains behind the new one.
            w->Nume.TJud = int16_t(r.tjud);
            std::memset(w->Nume.ModelType, 0, sizeof w->Nume.ModelType);
            std::strcpy(w->Nume.ModelType, r.model);
            ASSERT_TRUE(db.InsertResult(file, *w));
        }
    }
    // Returns the table positions of the rows a condition selects. The count uses the condition
    // passed in, but the list is built from the member criteria, so a test must set criteria to
    // the same values first; otherwise the two numbers disagree.
    std::set<int> rows(const SqlStatement& c) {
        std::set<int> out;
        int n = db.CountRows(file, c);
        // At least one element, so that the pointer handed over is valid even when no row matches.
        std::vector<int32_t> recNos(std::max(n, 1));
        int got = db.ListRecNos(file, WaveCondition::Ordered(criteria), recNos.data(), n);
        EXPECT_EQ(got, n) << c.Text;
        auto w = std::make_unique<ZEVWAVE>();
        for (int k = 0; k < got; ++k)
            if (db.ReadRecord(file, recNos[k], *w)) out.insert(w->Nume.Indx);
        return out;
    }
    TempHome home;
    TDBModule db;
    std::string file;
    WaveCriteria criteria;
};

}  // namespace

TEST_F(Condition, UnitJudgeAndStartTime) {
    criteria.ChkSno = criteria.ChkJud = criteria.ChkSta = true;
    criteria.UnitNo = 3;
    criteria.JudgeItem = 2;  // "NG"
    // A single digit is padded to "08". The database compares these times as text, which gives the
    // right order only with two digits each.
    criteria.StaHou = "8";
    criteria.StaMin = "00";
    const SqlStatement s = WaveCondition::Build(criteria);
    // substr counts from 1, so characters 12 to 16 of a text such as "2016-05-01 08:00:00" are the
    // hour and minute.
    EXPECT_EQ(s.Text, "where WaveCnt>0 and SpNo=3 and TJud=2 and substr(Dttm,12,5) >= '08:00'");
    // Numbers and the time are written into the statement itself; only typed texts become
    // parameters.
    EXPECT_TRUE(s.Params.empty());
    EXPECT_EQ(WaveCondition::Ordered(criteria).Text, s.Text + " order by Dttm");
    // Row 4 has no wave, row 1 is too early, rows 2 and 3 are another judgement or unit.
    EXPECT_EQ(rows(s), (std::set<int>{0, 5}));

    // Unit flags of "Select", program flags, and "Select" with no flag (no row, no failure).
    WaveCriteria c;
    int32_t units[32] = {}, programs[31] = {};
    // Flag index i stands for unit i + 1, so indexes 1 and 2 select units 2 and 3.
    units[1] = units[2] = 1;
    c.ChkSno = c.ChkPno = true;
    c.UnitFlags = units;
    c.ProgramFlags = programs;
    // A program number other than 0 is used directly, and the flags, all zero here, are not
    // consulted.
    c.ProgramNo = 5;
    criteria = c;
    EXPECT_EQ(WaveCondition::Build(c).Text, "where WaveCnt>0 and (SpNo=2  or SpNo=3 ) and PrNo=5");
    EXPECT_EQ(rows(WaveCondition::Build(c)), (std::set<int>{0, 1, 2, 3, 5}));
    // Program 0 falls back to the flags. With none set the condition must match no row, instead of
    // dropping out and matching everything.
    c.ProgramNo = 0;
    criteria = c;
    EXPECT_EQ(db.CountRows(file, WaveCondition::Build(c)), 0);
    // "ALL" adds nothing; the end time.
    WaveCriteria e;
    e.ChkJud = e.ChkEnd = true;
    e.EndHou = "9";
    e.EndMin = "x";  // no number counts 0
    criteria = e;
    EXPECT_EQ(WaveCondition::Build(e).Text, "where WaveCnt>0 and substr(Dttm,12,5) <= '09:00'");
    // The end time is inclusive: both rows at 09:00 belong to the result.
    EXPECT_EQ(rows(WaveCondition::Build(e)), (std::set<int>{0, 1, 2, 3}));
}

// The wildcards * and ? become % and _, and the text travels as a bound parameter. A quote is thus
// ordinary data: O'Brien finds its row, and the text with "or" in it is compared as a model name
// and finds none.
TEST_F(Condition, TypedTextsAreBoundPatterns) {
    struct Case {
        const char* typed;
        const char* pattern;
        std::set<int> rows;
    } cases[] = {
        {"A*B", "A%B", {1, 2, 3}},          {"A?B", "A_B", {2, 3}},
        {"O'Brien", "O'Brien", {0}},        {"x'*", "x'%", {5}},
        {"' or '1'='1", "' or '1'='1", {}},
    };
    for (const Case& k : cases) {
        // rows() reads the member criteria, so leftovers of the previous case would change the
        // listing.
        criteria = {};
        criteria.ChkMod = true;
        criteria.ModelType = k.typed;
        const SqlStatement s = WaveCondition::Build(criteria);
        EXPECT_EQ(s.Text, "where WaveCnt>0 and ModelType LIKE ?");
        ASSERT_EQ(s.Params.size(), 1u);
        EXPECT_EQ(s.Params[0], SqlValue::of(k.pattern));
        EXPECT_EQ(rows(s), k.rows) << k.typed;
    }
    criteria = {};
    criteria.ChkSer = criteria.ChkSti = criteria.ChkWor = true;
    criteria.SerialNo = "SN*";
    criteria.StationNo = "4?";
    criteria.WorkPosName = "POS1";
    const SqlStatement s = WaveCondition::Build(criteria);
    EXPECT_EQ(s.Text,
              "where WaveCnt>0 and SerialNo LIKE ? and StationNo LIKE ? and WorkPosName LIKE ?");
    // The texts the factory gives its rows satisfy all three patterns, so only the row without a
    // wave is missing.
    EXPECT_EQ(rows(s), (std::set<int>{0, 1, 2, 3, 5}));
}

namespace {
// Makes a wave with evenly spaced angles and torque proportional to angle, so expected envelope
// values can be calculated directly. It needs n of at least 2, because the spacing divides by n -
// 1.
std::unique_ptr<ZEVWAVE> ramp(float from, float to, int n, float torquePerDegree) {
    auto w = std::make_unique<ZEVWAVE>();
    w->Nume.SpNo = 1;
    w->HeaderWords[ZEVWAVE::SampleCountWord] = int16_t(n);
    for (int i = 0; i < n; ++i) {
        float a = from + (to - from) * float(i) / float(n - 1);
        w->Ch[ZEVWAVE::Angle][i] = a;
        w->Ch[ZEVWAVE::Torque][i] = a * torquePerDegree;
    }
    return w;
}
}  // namespace

TEST(WaveEnvelope, StepPointsAndTorques) {
    EXPECT_FLOAT_EQ(WaveEnvelope::Step(720.0f), 2.4099982f);
    // Compared exactly on purpose: the value is a few float steps away from 2.41, and the angles
    // of the points are multiples of it, so a differently rounded step would shift them.
    EXPECT_EQ(WaveEnvelope::Step(720.0f), 2.4099982f);
    // The values fit a 300th of the span cut to hundredths, plus 0.01: 3.0 gives 0.01 + 0.01,
    // while 2.99 is cut to 0 and gives 0.01.
    EXPECT_EQ(WaveEnvelope::Step(3.0f), 0.02f);
    EXPECT_EQ(WaveEnvelope::Step(2.99f), 0.01f);

    auto one = ramp(0, 720, 721, 0.05f);
    auto upper = std::make_unique<ZEVWAVE>(), lower = std::make_unique<ZEVWAVE>();
    ASSERT_TRUE(WaveEnvelope::Compute({one.get()}, *upper, *lower));
    // The spindle numbers 251 and 252 mark the upper and the lower curve.
    EXPECT_EQ(upper->Nume.SpNo, 251);
    EXPECT_EQ(lower->Nume.SpNo, 252);
    // 720 / 2.41 is about 298.8, so 298 whole steps fit, plus the point at 0.
    EXPECT_EQ(upper->sampleCount(), 299);
    EXPECT_EQ(lower->sampleCount(), 299);
    for (int k : {0, 1, 150, 298}) {
        // Each angle is a product, not a running sum, so rounding errors do not pile up and exact
        // comparison works.
        const float a = float(k) * 2.4099982f;
        EXPECT_EQ(upper->Ch[ZEVWAVE::Angle][k], a);
        const float t = TWaveUtil::TorqueAtAngle(*one, a);
        EXPECT_EQ(upper->Ch[ZEVWAVE::Torque][k], t);
        // With a single wave both curves coincide with it.
        EXPECT_EQ(lower->Ch[ZEVWAVE::Torque][k], t);
    }

    // Two spans: beyond the shorter wave only the longer one counts.
    auto low = ramp(0, 100, 101, 0.1f);
    auto high = ramp(0, 200, 201, 0.2f);
    ASSERT_TRUE(WaveEnvelope::Compute({low.get(), high.get()}, *upper, *lower));
    const float step = WaveEnvelope::Step(200.0f);
    EXPECT_EQ(upper->sampleCount(), int(200.0f / step) + 1);
    for (int k = 0; k < upper->sampleCount(); ++k) {
        const float a = upper->Ch[ZEVWAVE::Angle][k];
        EXPECT_NEAR(upper->Ch[ZEVWAVE::Torque][k], a * 0.2f, 1e-3) << k;
        // Up to 100 degrees the flatter wave is the lower bound; after that the curve jumps to the
        // longer wave. The 99999 that TorqueAtAngle gives outside a wave's range must not enter
        // either curve.
        EXPECT_NEAR(lower->Ch[ZEVWAVE::Torque][k], a <= 100.0f ? a * 0.1f : a * 0.2f, 1e-3) << k;
    }

    // Nothing to envelope: no wave, no spread, a non-finite angle, a span too wide to step.
    auto flat = ramp(5, 5, 3, 1);
    auto bad = ramp(0, 10, 3, 1);
    // One bad angle in the middle is enough to refuse the set, even though both ends are finite.
    bad->Ch[ZEVWAVE::Angle][1] = std::nanf("");
    auto wide = ramp(-5e7f, 5e7f, 3, 0);
    for (const std::vector<const ZEVWAVE*>& set :
         std::vector<std::vector<const ZEVWAVE*>>{{}, {flat.get()}, {bad.get()}, {wide.get()}})
        EXPECT_FALSE(WaveEnvelope::Compute(set, *upper, *lower));
}

TEST(WaveEnvelope, SaveReplacesTheFileOnlyWhenBothStoresSucceed) {
    TempHome home;
    TDBModule db;
    const std::string file = home.file("env.mdb").string();
    std::ofstream(file) << "the user's file";
    auto none = ramp(5, 5, 3, 1);
    EXPECT_EQ(WaveEnvelope::Save(db, file, {none.get()}), WaveEnvelope::SaveResult::NothingToSave);
    // The 15 bytes of the original text are still there: with nothing to save, the target is left
    // alone.
    EXPECT_EQ(std::filesystem::file_size(file), 15u);
    auto w = ramp(0, 90, 91, 0.1f);
    auto w2 = ramp(0, 90, 91, 0.2f);
    EXPECT_EQ(WaveEnvelope::Save(db, file, {w.get(), w2.get()}), WaveEnvelope::SaveResult::Saved);
    // An empty condition counts all rows: one for the upper curve and one for the lower.
    EXPECT_EQ(db.CountRows(file, {}), 2);
    auto r = std::make_unique<ZEVWAVE>();
    std::vector<int32_t> recNos(2);
    ASSERT_EQ(db.ListRecNos(file, {}, recNos.data(), 2), 2);
    ASSERT_TRUE(db.ReadRecord(file, recNos[0], *r));
    // The upper curve is stored first, so it has the first record number.
    EXPECT_EQ(r->Nume.SpNo, 251);
    EXPECT_EQ(r->sampleCount(), int(90.0f / WaveEnvelope::Step(90.0f)) + 1);
    EXPECT_NEAR(r->Ch[ZEVWAVE::Torque][299], r->Ch[ZEVWAVE::Angle][299] * 0.2f, 0.05);
    // Saved again over a database: still exactly two rows.
    EXPECT_EQ(WaveEnvelope::Save(db, file, {w.get()}), WaveEnvelope::SaveResult::Saved);
    EXPECT_EQ(db.CountRows(file, {}), 2);
    // A folder that does not exist: the store fails and nothing is left behind.
    // A folder that cannot hold the file: the store fails and the old file stays.
    std::ofstream(home.file("plain")) << "x";
    // "plain" is an ordinary file, so no file can be created beneath it.
    const std::string missing = home.file("plain/env.mdb").string();
    EXPECT_EQ(WaveEnvelope::Save(db, missing, {w.get()}), WaveEnvelope::SaveResult::StoreFailed);
    EXPECT_EQ(db.CountRows(file, {}), 2);
}

// Saved over a result file that a killed program left with its log files: the new file opens,
// passes the integrity check and holds exactly the two envelope rows, none of the old ones.
TEST(WaveEnvelope, SaveOverAFileWithStaleLogFilesHoldsOnlyTheEnvelope) {
    TempHome home;
    TDBModule db;
    const std::string file = home.file("day-GX.mdb").string();
    const double day = testresults::at(2026, 12, 18, 8, 0, 0);
    ASSERT_TRUE(testresults::fillFile(db, file, 50,
                                      [&](int i) { return testresults::numerical(1, i, day); }));
    // Adds 400 rows in a way that leaves the log files lying beside the database. If they outlived
    // the replacement, SQLite could apply their old pages to the new file.
    ASSERT_TRUE(testsupport::LeaveStaleLog(file, [&] {
        testresults::fillFile(db, file, 400,
                              [&](int i) { return testresults::numerical(2, i, day); });
    }));
    // All 450 rows are visible before the save, which shows that the setup worked; otherwise the
    // checks below would prove little.
    ASSERT_EQ(db.CountRows(file, {}), 450);
    auto w = ramp(0, 90, 91, 0.1f);
    auto w2 = ramp(0, 90, 91, 0.2f);
    EXPECT_EQ(WaveEnvelope::Save(db, file, {w.get(), w2.get()}), WaveEnvelope::SaveResult::Saved);
    EXPECT_EQ(db.CountRows(file, {}), 2);
    // Opened separately and read-only, so the check looks at what is on disk without altering it.
    // SQLite answers with the single text "ok" when it finds no damage.
    SqliteDb check;
    ASSERT_TRUE(check.openReadOnly(file));
    SqliteDb::Rows rows;
    ASSERT_TRUE(check.query(SqlStatement{"PRAGMA integrity_check", {}}, rows));
    std::string verdict;
    rows.textAt(0, verdict);
    EXPECT_EQ(verdict, "ok");
}

TEST(WaveCsv, LinesTitlesAndName) {
    TempHome home;
    auto store = std::make_unique<TDBase>();
    TDBase& db = *store;
    // Set explicitly because the expected lines and the separator count below rely on a comma.
    db.ListSeparator = ",";
    auto w = std::make_unique<ZEVWAVE>();
    w->Nume.SpNo = 3;
    w->Nume.Indx = 127;
    // With an interval of 10 the third sample, index 2, falls at time 20, the first value of the
    // last line.
    w->HeaderWords[ZEVWAVE::IntervalWord] = 10;
    w->HeaderWords[ZEVWAVE::SampleCountWord] = 3;
    // Only this sample is filled, and channel 3 stays unset to show how a zero is printed.
    w->Ch[ZEVWAVE::Torque][2] = 12.34f;
    w->Ch[ZEVWAVE::Angle][2] = 45.6f;
    w->Ch[ZEVWAVE::Channel4][2] = 1.25f;

    for (auto title : {WaveCsv::Title::Repeated, WaveCsv::Title::Percent}) {
        std::istringstream in(WaveCsv::Text(db, *w, title));
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) {
            ASSERT_FALSE(l.empty());
            // getline removes only the line feed, so the carriage return left over proves that
            // lines end in CR LF. It is taken off before the comparisons.
            ASSERT_EQ(l.back(), '\r');
            l.pop_back();
            lines.push_back(l);
        }
        // Result titles, result values and wave titles take three lines, followed by one line for
        // each of the three samples.
        ASSERT_EQ(lines.size(), 6u);
        const char* tail = title == WaveCsv::Title::Repeated ? "TR(STD),TR(FNL),TR(FNL),IN,OUT"
                                                             : "TR(STD),TR(FNL),TR(FNL%),IN,OUT";
        EXPECT_TRUE(lines[0].starts_with("Model_Type,Serial_No,Utility1,Work_Pos,Spindle,PrgNo"));
        EXPECT_TRUE(lines[0].ends_with(tail)) << lines[0];
        EXPECT_EQ(lines[1], db.FormatResultColumns(0xE9FFFFFE, 0x80000003, w->Nume));
        // 29 separators mean 30 columns.
        EXPECT_EQ(std::count(lines[1].begin(), lines[1].end(), ','), 29);
        EXPECT_EQ(lines[2], "Time,Torque,Angle,,");
        // Torque and angle have their own number of decimals, while the two untitled channels are
        // printed with three.
        EXPECT_EQ(lines[5], "20,12.34,45.6,0.000,1.250");
    }
    w->HeaderWords[ZEVWAVE::SampleCountWord] = 0;
    const std::string file = home.file("w.csv").string();
    ASSERT_TRUE(WaveCsv::Write(db, file, *w, WaveCsv::Title::Percent));
    std::ifstream f(file);
    int lines = 0;
    for (std::string l; std::getline(f, l);) ++lines;
    // Without samples the three heading lines are still written.
    EXPECT_EQ(lines, 3);
    std::ofstream(home.file("plain")) << "x";
    EXPECT_FALSE(
        WaveCsv::Write(db, home.file("plain/w.csv").string(), *w, WaveCsv::Title::Percent));

    // The unit is padded to two digits and the index to four, and the extension is added to the
    // base path.
    EXPECT_EQ(WaveCsv::ExportFileName("/d/2016-05-01-GX", 3, 127), "/d/2016-05-01-GX_03_0127.csv");
}
