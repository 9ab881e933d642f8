/*
 * Checks how TDBase turns a fastening result (ZEVNUME) and its curve (ZEVWAVE) into judge texts,
 * columns and CSV files. FormatResultColumns picks columns by a bit mask, and its output for
 * NumericalCsvMask is the data line of both the numerical file and the wave file. The tests start
 * from sample(), whose fields hold distinct values so that a swapped column shows, and from Store,
 * which gives a TDBase its own data folder. Files are compared byte for byte, including the CR LF
 * line ends, and a path that cannot be written must give false.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "shell/TDBase.h"
#include "support/CommaLocale.h"
#include "support/FileBytes.h"
#include "support/TempHome.h"
#include "support/TestDates.h"

namespace {

using testsupport::at;

ZEVNUME sample() {
    ZEVNUME r;
    r.SpNo = 3;
    r.PrNo = 5;
    r.EStep = 4;
    r.EndItem = 1;
    // Steps of 1 plus 0.25 are exact in binary, so the expected texts do not depend on float
    // error. With one decimal the tie goes to the even digit: 2.25 prints as 2.2.
    for (int i = 0; i < 12; ++i) r.Values[i] = float(i) + 0.25f;
    r.TR[0] = 1.5f;
    r.TR[1] = 2.5f;
    r.TR[2] = 3.5f;
    r.CycleTime = 1.234f;
    r.ITorque = -0.5f;
    r.IN = 2;
    r.OUT = 7;
    r.Indx = 4711;
    r.TJud = 0x01;
    std::strcpy(r.SerialNo, "SN1");
    r.StationNo = 9;
    std::strcpy(r.WorkPosName, "WP");
    r.Dttm = at(2016, 5, 12, 13, 7, 9);
    return r;
}

// The home must come before the TDBase: members are built in this order and destroyed in reverse,
// so the TDBase, which saves its settings when destroyed, still finds its folder.
struct Store {
    TempHome home;
    std::unique_ptr<TDBase> db = std::make_unique<TDBase>();
    Store() {
        std::string data = (home.path() / "Data/").string();
        std::filesystem::create_directories(data);
        std::snprintf(db->FolderSetting.DataSave, sizeof db->FolderSetting.DataSave, "%s",
                      data.c_str());
    }
};

}  // namespace

TEST(TDBaseResults, JudgeClassesAndTexts) {
    // The first four cases also have bit 0 set, which alone means OK. They show that the other bit
    // decides: 0x0081 is Alarm and 0x0003 is NG.
    struct Case {
        int tjud;
        int cls;
        const char* text;
    } cases[] = {
        {0x0081, 2, "Alarm"}, {0x0041, 3, "STOP"},  {0x0021, 5, "LIMIT"}, {0x0003, 1, "NG"},
        {0x0001, 0, "OK"},    {0x0000, 4, "ERROR"}, {0x0100, 4, "ERROR"},  // high byte ignored
    };
    ZEVNUME r;
    for (auto& c : cases) {
        r.TJud = int16_t(c.tjud);
        EXPECT_EQ(TDBase::JudgeClass(r), c.cls) << c.tjud;
        EXPECT_STREQ(TDBase::JudgeText(TDBase::JudgeClass(r)), c.text);
    }
    const char* items[] = {"--", "Torque", "Angle", "Time", "IN", "Tr(F)%", "Tr(F)PH", "Tr(S)PH"};
    for (int i = 0; i < 8; ++i) EXPECT_STREQ(TDBase::EndItemText(i), items[i]);
    // Numbers past the last text and negative ones give a fixed text and do not index the table.
    for (int i : {8, 9, -1}) EXPECT_STREQ(TDBase::EndItemText(i), "Error");
}

TEST(TDBaseResults, JudgeCodeAndFlags) {
    Store s;
    ZEVNUME r = sample();
    // The first pair of the code, 01, is the high byte of word 0, and the last pair, 02, is the
    // low byte of word 3.
    r.JudgeBits[0] = 0x0100;
    r.JudgeBits[3] = 0x0002;
    EXPECT_EQ(s.db->FormatResultColumns(uint64_t(1) << 23, r), "01:00:00:02");
    // The flags use the bit numbers of the column mask, so bit 2 marks F.Torque and bit 13 marks
    // Time3.
    EXPECT_EQ(TDBase::JudgeCodeFlags(r), (uint64_t(1) << 2) | (uint64_t(1) << 13));
    r.JudgeBits[0] = 0x4078;  // bits 3..6 of the final word: TR columns and I.Torque
    r.JudgeBits[3] = 0;
    r.JudgeBits[1] = 0x0008;  // bit 3 of a judge word names no column
    r.TJud = 0x02;
    EXPECT_EQ(TDBase::JudgeCodeFlags(r), (uint64_t(1) << 15) | (uint64_t(1) << 16) |
                                             (uint64_t(1) << 17) | (uint64_t(1) << 3) |
                                             (uint64_t(1) << 22));
}

TEST(TDBaseResults, SingleColumns) {
    Store s;
    ZEVNUME r = sample();
    // With a single mask bit the result is the bare text, without a separator. Bits 4 to 14 follow
    // Values[1] to Values[11], while Values[0] is bit 2 because bit 3 is taken by ITorque.
    struct Case {
        int bit;
        const char* text;
    } cases[] = {
        {0, "03-05"},   {1, "03"},
        {2, "0.25"},    {3, "-0.50"},
        {4, "1.25"},    {5, "2.2"},
        {6, "3.25"},    {7, "4.25"},
        {8, "5.2"},     {14, "11.2"},
        {15, "1.50"},   {18, "02"},
        {19, "07"},     {20, "05"},
        {21, "04"},     {22, "OK"},
        {24, "4711"},   {25, "05/12 13:07"},
        {26, "13:07"},  {27, "1.23"},
        {28, "Torque"}, {29, "2016/05/12 13:07"},
        {30, " "},      {31, "SN1"},
        {32, "9"},      {33, "WP"},
    };
    for (auto& c : cases)
        EXPECT_EQ(s.db->FormatResultColumns(uint64_t(1) << c.bit, r), c.text) << c.bit;

    // Spindle numbers 251 and 252 mark limit rows, not results: the spindle columns give a word in
    // place of a number, and the torque column is empty.
    r.SpNo = 251;
    EXPECT_EQ(s.db->FormatResultColumns(0x1, r), "Upper");
    EXPECT_EQ(s.db->FormatResultColumns(0x4, r), "");
    r.SpNo = 252;
    EXPECT_EQ(s.db->FormatResultColumns(0x2, r), "Lower");
}

TEST(TDBaseResults, NumericalCsvLineAndHeader) {
    Store s;
    ZEVNUME r = sample();
    std::string header = s.db->NumericalCsvHeader();
    EXPECT_EQ(header,
              "Model_Type,Serial_No,Utility1,Work_Pos,Spindle,PrgNo,Index,Date,Judge,JudgeCode,"
              "EndStep,CycleTime,F.Torque,I.Torque,F.Time,F.Angle,Torque1,Time1,Angle1,Torque2,"
              "Time2,Angle2,Torque3,Time3,Angle3,TR(STD),TR(FNL),TR(FNL),IN,OUT,EndItem\r\n");
    // The columns come in the order of the header, not of the bits: the model type, bit 30, is
    // first. The date is quoted here, although bit 29 alone gives it bare.
    std::string line = s.db->FormatResultColumns(TDBase::NumericalCsvMask, r);
    EXPECT_EQ(line,
              " ,SN1,9,WP,03,05,4711,\"2016/05/12 13:07\",OK,00:00:00:00,04,1.23,0.25,-0.50,1.25,"
              "2.2,3.25,4.25,5.2,6.25,7.25,8.2,9.25,10.25,11.2,1.50,2.50,3.50,02,07,Torque");
    // Header and line have the same number of fields.
    auto count = [](const std::string& t) { return std::count(t.begin(), t.end(), ','); };
    EXPECT_EQ(count(line), count(header));

    // A controller text holding the separator or a quote cannot shift the columns.
    std::strcpy(r.ModelType, "A,\"B\"\r");
    line = s.db->FormatResultColumns(TDBase::NumericalCsvMask, r);
    EXPECT_EQ(line.substr(0, 15), "\"A,\"\"B\"\" \",SN1,");
}

TEST(TDBaseResults, NumericalCsvFileGetsOneHeader) {
    Store s;
    ZEVNUME r = sample();
    // The file is named after this time, when the result is handled, and not after r.Dttm. The
    // June call below shows the difference, as r.Dttm stays in May.
    double t = at(2016, 5, 12, 10, 0);
    ASSERT_TRUE(s.db->WriteNumericalCsv("", t, r));
    ASSERT_TRUE(s.db->WriteNumericalCsv("", t, r));
    std::string text = ReadBytes(s.home.path() / "Data/NUM_2016-05-12.csv");
    std::string line = s.db->FormatResultColumns(TDBase::NumericalCsvMask, r) + "\r\n";
    // The second call finds the file and appends only its line. FormatResultColumns gives no line
    // end, so the writer adds it.
    EXPECT_EQ(text, s.db->NumericalCsvHeader() + line + line);

    // Day change at 06:00: a result handled at 05:30 on the 2nd goes to the file of the 1st.
    s.db->FolderSetting.FileUpdateCheck = 1;
    s.db->FolderSetting.FileUpdateTime = 6;
    ASSERT_TRUE(s.db->WriteNumericalCsv("", at(2016, 6, 2, 5, 30), r));
    EXPECT_TRUE(std::filesystem::exists(s.home.path() / "Data/NUM_2016-06-01.csv"));

    // A failing write is reported.
    std::strcpy(s.db->FolderSetting.DataSave, "/nonexistent-folder/x/");
    EXPECT_FALSE(s.db->WriteNumericalCsv("", t, r));
}

TEST(TDBaseResults, WaveCsvFileNames) {
    Store s;
    ZEVNUME r = sample();
    double t = at(2016, 7, 3, 10, 0);
    // Date parts come from t (July), not from r.Dttm (May). Each placeholder is replaced once, so
    // a second [DAY] stays as text. In the serial number dots, slashes, backslashes and tabs
    // become underscores: the six before "etc" stand for "../../", while the dot of ".csv" belongs
    // to the pattern and stays.
    struct Case {
        const char* pattern;
        const char* serial;
        const char* name;
    } cases[] = {
        {"WAV_[YEAR]-[MON]-[DAY]_[SPNO]_[IDX].csv", "SN1", "WAV_2016-07-03_03_04711.csv"},
        {"WAV_[DAY][DAY].csv", "SN1", "WAV_03[DAY].csv"},
        {"[SENO]_[WPN].csv", "../../etc/x", "______etc_x_WP.csv"},
        {"[SENO].csv", "a\\b\tc", "a_b_c.csv"},
    };
    for (auto& c : cases) {
        std::snprintf(s.db->CsvSetting.WaveCSVFileName, sizeof s.db->CsvSetting.WaveCSVFileName,
                      "%s", c.pattern);
        std::snprintf(r.SerialNo, sizeof r.SerialNo, "%s", c.serial);
        EXPECT_EQ(s.db->ExpandFileNamePattern(t, r), c.name) << c.pattern;
    }
}

TEST(TDBaseResults, WaveCsvFile) {
    Store s;
    auto w = std::make_unique<ZEVWAVE>();
    w->Nume = sample();
    // The time column is sample number x interval, so two samples at interval 2 give the rows 0
    // and 2.
    w->HeaderWords[ZEVWAVE::IntervalWord] = 2;
    w->HeaderWords[ZEVWAVE::SampleCountWord] = 2;
    w->Ch[0][0] = 1.0f;
    w->Ch[1][0] = 10.0f;
    w->Ch[2][1] = 0.5f;
    w->Ch[3][1] = -2.0f;
    double t = at(2016, 7, 3, 10, 0);
    ASSERT_TRUE(s.db->WriteWaveCsv(t, *w));
    // The file goes into a folder for the day, which WriteWaveCsv makes itself, under the name
    // from the default pattern.
    auto path = s.home.path() / "Data/2016-07-03/WAV_2016-07-03_03_04711.csv";
    std::string expect = s.db->NumericalCsvHeader() +
                         s.db->FormatResultColumns(TDBase::NumericalCsvMask, w->Nume) + "\r\n" +
                         "Time,Torque,Angle,,\r\n" + "0,1.00,10.0,0.000,0.000\r\n" +
                         "2,0.00,0.0,0.500,-2.000\r\n";
    EXPECT_EQ(ReadBytes(path), expect);

    // Sample count 0: the numerical part and the wave header only.
    w->HeaderWords[ZEVWAVE::SampleCountWord] = 0;
    // Another index gives another file name, so the first file cannot be mistaken for this one.
    w->Nume.Indx = 1;
    ASSERT_TRUE(s.db->WriteWaveCsv(t, *w));
    std::string zero = ReadBytes(s.home.path() / "Data/2016-07-03/WAV_2016-07-03_03_00001.csv");
    EXPECT_NE(zero.find("\r\nTime,Torque,Angle,,\r\n"), std::string::npos);
    // The wave header is 21 bytes with its line end, so finding it at size - 21 proves that no
    // sample line follows.
    EXPECT_EQ(zero.rfind("Time,Torque,Angle,,\r\n"), zero.size() - 21);

    // The day folder cannot be made: false.
    std::strcpy(s.db->FolderSetting.DataSave, "/nonexistent-folder/x/");
    EXPECT_FALSE(s.db->WriteWaveCsv(t, *w));
}

TEST(TDBaseResults, SampleCsvFormats) {
    Store s;
    auto w = std::make_unique<ZEVWAVE>();
    w->HeaderWords[ZEVWAVE::IntervalWord] = 5;
    w->HeaderWords[ZEVWAVE::SampleCountWord] = 2;
    w->Ch[0][0] = -1.5f;
    w->Ch[0][1] = 2.0f;
    w->Ch[1][0] = -3.25f;
    auto file = s.home.path() / "sample.csv";
    // This setting holds a full path, so the DataSave folder plays no part. Each write replaces
    // the file, which is why a case can compare the whole content.
    std::snprintf(s.db->CsvSetting.SampleCSV_FileName, 256, "%s", file.c_str());
    CsvSettings& c = s.db->CsvSetting;
    // A signed column keeps one place for the sign: 1 + 3 digits + point + 2 decimals = 7
    // characters, and 6 with absolute values. Zero flag 1 fills with leading zeros, 0 with blanks.
    // For time, sample 1 at interval 5 is 5.0 in ms, but 0.005 s prints as 0.0. The titles do not
    // follow the data choice, so "Angle" stays above a time.
    struct Case {
        int zero, absolute, data2, timeUnit;
        const char* text;
    } cases[] = {
        // column 1: torque, 3 digits, 2 decimals; column 2: by data2, 2 digits, 1 decimal
        {0, 0, 1, 0, "Torque,Angle\r\n  -1.50, -3.2\r\n   2.00,  0.0\r\n"},
        {1, 0, 1, 0, "Torque,Angle\r\n-001.50,-03.2\r\n0002.00,000.0\r\n"},
        {0, 1, 1, 0, "Torque,Angle\r\n  1.50, 3.2\r\n  2.00, 0.0\r\n"},
        {0, 0, 2, 0, "Torque,Angle\r\n  -1.50, 0.0\r\n   2.00, 5.0\r\n"},  // time, ms
        {0, 0, 2, 1, "Torque,Angle\r\n  -1.50, 0.0\r\n   2.00, 0.0\r\n"},  // time, s
    };
    for (auto& k : cases) {
        c.SampleCSV_ZeroSuppress = k.zero;
        c.SampleCSV_AbsoluteValue = k.absolute;
        c.Sample[1].Data = k.data2;
        c.SampleCSV_TimeUnit = k.timeUnit;
        ASSERT_TRUE(s.db->WriteSampleCsv(*w));
        EXPECT_EQ(ReadBytes(file), k.text) << k.zero << k.absolute << k.data2 << k.timeUnit;
    }
    std::snprintf(c.SampleCSV_FileName, 256, "/nonexistent-folder/sample.csv");
    EXPECT_FALSE(s.db->WriteSampleCsv(*w));
}

// Wave and sample lines keep '.' as the decimal point under a comma-decimal locale, and the
// caller's locale is back afterwards.
TEST(TDBaseResults, WaveAndSampleLinesKeepPointsUnderACommaLocale) {
    CommaLocale comma;
    // Without such a locale installed the test could prove nothing, so it is skipped and not
    // passed.
    if (!comma.Active()) GTEST_SKIP() << CommaLocale::Missing;
    Store s;
    auto w = std::make_unique<ZEVWAVE>();
    w->HeaderWords[ZEVWAVE::IntervalWord] = 2;
    w->HeaderWords[ZEVWAVE::SampleCountWord] = 1;
    w->Ch[0][0] = 1.5f;
    w->Ch[1][0] = -3.25f;
    w->Ch[2][0] = 0.5f;
    EXPECT_EQ(s.db->WaveCsvSampleLines(*w), "Time,Torque,Angle,,\r\n0,1.50,-3.2,0.500,0.000\r\n");
    auto file = s.home.path() / "sample.csv";
    std::snprintf(s.db->CsvSetting.SampleCSV_FileName, 256, "%s", file.c_str());
    ASSERT_TRUE(s.db->WriteSampleCsv(*w));
    EXPECT_EQ(ReadBytes(file), "Torque,Angle\r\n   1.50, -3.2\r\n");
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
}

// The interval and the sample count are unsigned words, as the wave chart reads them: an
// interval of 40000 ms gives times 0, 40000, 80000 and a count word of 0xFFFF gives the 1000
// samples the chart draws.
TEST(TDBaseResults, WaveSampleLinesReadIntervalAndCountUnsigned) {
    Store s;
    auto w = std::make_unique<ZEVWAVE>();
    // As a signed word this is -25536 and would give negative times.
    w->HeaderWords[ZEVWAVE::IntervalWord] = int16_t(uint16_t(40000));
    w->HeaderWords[ZEVWAVE::SampleCountWord] = 3;
    const std::string three = s.db->WaveCsvSampleLines(*w);
    EXPECT_NE(three.find("\r\n0,"), std::string::npos) << three;
    EXPECT_NE(three.find("\r\n40000,"), std::string::npos) << three;
    EXPECT_NE(three.find("\r\n80000,"), std::string::npos) << three;
    // As a signed word this is -1 and would give no lines at all. Read as 65535 it is held to
    // MaxSamples, and the added 1 in the expected count is the header line.
    w->HeaderWords[ZEVWAVE::SampleCountWord] = int16_t(uint16_t(0xFFFF));
    const std::string all = s.db->WaveCsvSampleLines(*w);
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 1 + ZEVWAVE::MaxSamples);
}
