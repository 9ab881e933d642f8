/*
 * Exercises TDBase as a store of records and a reader of older files: newest-first tables, date
 * and text helpers, wildcard file lookups, and settings taken up at construction. Records carry a
 * running Indx as their mark, so a test can tell which store an entry came from after the tables
 * have shifted. Tests that build a TDBase create the TempHome first, because the constructor reads
 * its settings from that folder. The older file formats are produced by OldDataFiles and read back
 * through the same object.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Endian.h"
#include "platform/IniFile.h"
#include "shell/TDBase.h"
#include "sim/OldDataFiles.h"
#include "support/TempHome.h"

namespace {

// Indx is the mark that tells stored records apart. The unit is narrowed to 16 bits, which keeps
// values such as 251 and -1 unchanged.
ZEVNUME numerical(int unit, int index) {
    ZEVNUME r;
    r.SpNo = int16_t(unit);
    r.PrNo = 1;
    r.Indx = index;
    return r;
}

}  // namespace

TEST(TDBaseStore, LatestNumericalKeepsTheNewest100) {
    TempHome home;
    auto db = std::make_unique<TDBase>();
    // One store more than the table holds. Entry i then holds Indx 101 - i, so entry 99 holds 2
    // and the record with Indx 1 is gone.
    for (int i = 1; i <= 101; ++i) db->StoreNumerical(numerical(1, i));
    EXPECT_EQ(db->LatestNumerical[0].Indx, 101) << "entry 0 is the last stored";
    EXPECT_EQ(db->LatestNumerical[99].Indx, 2) << "the 101st store drops the oldest";
    for (int i = 0; i < 100; ++i) EXPECT_EQ(db->LatestNumerical[i].Indx, 101 - i);
    // The argument refers into the table that is about to shift. Entry 5 holds 101 - 5 = 96, and
    // that value must reach entry 0 even though the shift overwrites the slot it was read from.
    db->StoreNumerical(db->LatestNumerical[5]);  // an entry of the table itself
    EXPECT_EQ(db->LatestNumerical[0].Indx, 96);
    EXPECT_EQ(db->LatestNumerical[1].Indx, 101);
}

TEST(TDBaseStore, LatestWavesPerUnit) {
    TempHome home;
    auto db = std::make_unique<TDBase>();
    auto wave = std::make_unique<ZEVWAVE>();
    // Units 1 to 32 map to rows 0 to 31. These four lie outside that range and must be dropped
    // without touching a row.
    for (int unit : {0, 33, 251, -1}) {
        wave->Nume = numerical(unit, 7);
        db->StoreWave(*wave);
    }
    for (int u = 0; u < 32; ++u) EXPECT_EQ(db->LatestWaves[u][0].Nume.SpNo, 0) << "not stored";

    // A row keeps 30 waves, so the 31st store pushes out Indx 1 and leaves Indx 2 in entry 29. The
    // sample is set to the same number to show that the curve moves together with its numerical
    // part.
    for (int i = 1; i <= 31; ++i) {
        wave->Nume = numerical(32, i);
        wave->Ch[0][0] = float(i);
        db->StoreWave(*wave);
    }
    EXPECT_EQ(db->LatestWaves[31][0].Nume.Indx, 31);
    EXPECT_EQ(db->LatestWaves[31][0].Ch[0][0], 31.0f);
    EXPECT_EQ(db->LatestWaves[31][29].Nume.Indx, 2);
    EXPECT_EQ(db->LatestWaves[30][0].Nume.SpNo, 0) << "other units untouched";
    // Storing an entry of the table itself stores that entry.
    db->StoreWave(db->LatestWaves[31][3]);
    // Entry 3 held 31 - 3 = 28 before the store. The former newest, 31, moves down to entry 1.
    EXPECT_EQ(db->LatestWaves[31][0].Nume.Indx, 28);
    EXPECT_EQ(db->LatestWaves[31][1].Nume.Indx, 31);
    // Storing waves must leave the judge blocks at zero.
    for (auto& row : db->LatestZoneJudgeBlocks)
        for (auto& b : row)
            for (int32_t w : b.Words) ASSERT_EQ(w, 0);
}

TEST(TDBaseStore, MakeDateTime) {
    TempHome home;
    auto db = std::make_unique<TDBase>();
    double expect;
    // The reference value takes the full year, whereas MakeDateTime takes two digits and places 16
    // in 2016.
    ASSERT_TRUE(datetime::encode({2016, 6, 5, 13, 30, 59, 0}, expect));
    EXPECT_DOUBLE_EQ(db->MakeDateTime(16, 6, 5, 13, 30, 59, false), expect);
    // With the last argument true each byte is read as two decimal digits, so 0x59 means 59 and
    // not 89.
    EXPECT_DOUBLE_EQ(db->MakeDateTime(0x16, 0x06, 0x05, 0x13, 0x30, 0x59, true), expect);
    struct Bad {
        int y, mo, d, h, mi, s;
        bool bcd;
    } bad[] = {
        {16, 13, 1, 0, 0, 0, false},     // month 13
        {16, 2, 30, 0, 0, 0, false},     // 30 February
        {16, 1, 1, 24, 0, 0, false},     // hour 24
        {0x16, 0x1A, 1, 0, 0, 0, true},  // not a BCD byte
        {100, 1, 1, 0, 0, 0, false},     // not a year within the century
    };
    // Bad parts must raise an error rather than roll over, so 30 February does not become 1 March.
    // 0x1A fails because its low digit is above 9.
    for (auto& b : bad)
        EXPECT_THROW(db->MakeDateTime(b.y, b.mo, b.d, b.h, b.mi, b.s, b.bcd), EConvertError);
}

TEST(TDBaseStore, TextHelpers) {
    // The text ends at the first zero. The x bytes after it are leftovers that padding must
    // replace with blanks.
    char f[8] = {'a', 'b', 0, 'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(TDBase::PadText(f, ' ', 8), 8);
    EXPECT_EQ(std::string(f, 8), "ab      ");
    TDBase::TrimRightBlanks(f, 8);
    // The length is given explicitly, otherwise the expected string would stop at its first zero.
    EXPECT_EQ(std::string(f, 8), std::string("ab\0\0\0\0\0\0", 8));
    // Only blanks at the end become zeros; the leading one belongs to the text.
    char g[4] = {' ', 'a', ' ', ' '};
    TDBase::TrimRightBlanks(g, 4);
    EXPECT_EQ(std::string(g, 4), std::string(" a\0\0", 4));

    // A selected entry with a nonzero attached number gives that number, even if its text says
    // otherwise (7 against "3"). With 0 attached the text is converted, and text that is no number
    // gives 0.
    struct Case {
        bool selected;
        intptr_t attached;
        const char* text;
        int result;
    } cases[] = {
        {false, 5, "5", 0},     {true, 7, "3", 7},  {true, 0, "12", 12},
        {true, 0, "Select", 0}, {true, 0, "--", 0}, {true, 0, "", 0},
    };
    for (auto& c : cases)
        EXPECT_EQ(TDBase::ComboBoxNumber(c.selected, c.attached, c.text), c.result) << c.text;
}

TEST(TDBaseStore, FileSizeAndInfoWithWildcards) {
    TempHome home;
    std::vector<char> data(300, 'x');
    TFiles::WriteWholeFile(home.file("b.mdb"), data.data(), 300);
    TFiles::WriteWholeFile(home.file("a[1].mdb"), data.data(), 10);
    EXPECT_EQ(TDBase::FileSize(home.file("b.mdb")), 300u);
    EXPECT_EQ(TDBase::FileSize(home.file("a[1].mdb")), 10u) << "brackets are plain characters";
    // Both files match; "a[1].mdb" sorts before "b.mdb", so the size is 10 and not 300.
    EXPECT_EQ(TDBase::FileSize(home.file("*.mdb")), 10u) << "first match by name";
    EXPECT_EQ(TDBase::FileSize(home.file("*.zzz")), 0u);
    TSearchRec r;
    EXPECT_TRUE(TDBase::GetFileInfo(home.file("b.*"), r));
    EXPECT_EQ(r.Name, "b.mdb");
    // A rough lower bound that rules out a time left at zero.
    EXPECT_GT(r.Time, 40000.0);
    EXPECT_FALSE(TDBase::GetFileInfo(home.file("q*"), r));
}

namespace {
std::vector<uint8_t> oldRecord(int unit, int program, int serial, double dttm) {
    return OldDataFiles::NumericalRecord(unit, program, serial, dttm);
}
}  // namespace

TEST(TDBaseStore, OldNumericalFile) {
    TempHome home;
    auto db = std::make_unique<TDBase>();
    auto path = home.file("LINE1.znd");
    auto a = oldRecord(3, 5, 812, 42000.5), b = oldRecord(4, 6, 9, 42001.25);
    std::vector<uint8_t> file(a);
    file.insert(file.end(), b.begin(), b.end());
    file.resize(file.size() + 50);  // a short record at the end
    TFiles::WriteWholeFile(path, file.data(), file.size());

    ZEVNUME rec;
    EXPECT_FALSE(db->ReadOldNumerical(path, 4, rec)) << "next before open reads nothing";
    EXPECT_EQ(rec.SpNo, 0);
    // Operation 0 only opens the file. It delivers no record, so it returns false even on success;
    // operation 4 then reads one record per call.
    EXPECT_FALSE(db->ReadOldNumerical(path, 0, rec));
    ASSERT_TRUE(db->ReadOldNumerical(path, 4, rec));
    EXPECT_EQ(rec.SpNo, 3);
    EXPECT_EQ(rec.PrNo, 5);
    EXPECT_EQ(rec.EStep, 4);
    EXPECT_EQ(rec.EndItem, 1);
    EXPECT_FLOAT_EQ(rec.Values[ZEVNUME::FTorque], 1.5f);
    EXPECT_FLOAT_EQ(rec.Values[ZEVNUME::Angle3], 18.0f);
    EXPECT_FLOAT_EQ(rec.TR[ZEVNUME::TrFnlPercent], 12.5f);
    EXPECT_FLOAT_EQ(rec.CycleTime, 12.34f);
    EXPECT_EQ(rec.IN, 3);
    EXPECT_EQ(rec.OUT, 5);
    EXPECT_EQ(rec.Indx, 4711);
    EXPECT_EQ(rec.TJud, 1);
    EXPECT_STREQ(rec.SerialNo, "812");
    EXPECT_DOUBLE_EQ(rec.Dttm, 42000.5);
    EXPECT_EQ(rec.JudgeBits[0], 0);
    ASSERT_TRUE(db->ReadOldNumerical(path, 4, rec));
    EXPECT_EQ(rec.SpNo, 4);
    EXPECT_FALSE(db->ReadOldNumerical(path, 4, rec)) << "short last record ends the file";
    // Operation 7 closes the file and also returns false, so the cursor state is what shows that
    // it worked.
    EXPECT_FALSE(db->ReadOldNumerical(path, 7, rec));
    EXPECT_FALSE(db->CursorIsOpen());
}

namespace {

// Writes an older wave pair with one wave: index record 0 and its data block at offset 0.
void writeOldWave(const std::filesystem::path& base, int n, int channelMode, int headerCount) {
    // A failed ASSERT_TRUE leaves only this helper, not the calling test. Mode 1 stands for two
    // channels and mode 2 for four.
    OldDataFiles::Wave w;
    w.Numerical = oldRecord(2, 3, 77, 42000.0);
    w.Samples = n;
    w.ChannelMode = channelMode;
    w.HeaderCount = headerCount;
    ASSERT_TRUE(OldDataFiles::Write(base, {}, {w}));
}

}  // namespace

TEST(TDBaseStore, OldWaveFiles) {
    TempHome home;
    auto db = std::make_unique<TDBase>();
    auto rec = std::make_unique<ZEVWAVE>();
    auto base = home.file("LINE1.zgi");

    writeOldWave(base, 50, 1, 50);  // two channels
    ASSERT_TRUE(db->ReadOldWave(base, 0, *rec));
    EXPECT_EQ(rec->Nume.SpNo, 2);
    EXPECT_STREQ(rec->Nume.SerialNo, "77");
    EXPECT_FLOAT_EQ(rec->HeaderValues[7], 7.5f);
    EXPECT_EQ(rec->HeaderWords[0], 100);
    EXPECT_EQ(rec->sampleCount(), 50);
    // Samples count up from 10000 times the channel number, so channel 1, sample 49 is 10049. A
    // wrong channel or position shows in the value.
    EXPECT_FLOAT_EQ(rec->Ch[0][49], 10049.0f);
    EXPECT_FLOAT_EQ(rec->Ch[1][0], 20000.0f);
    for (int c = 2; c < 4; ++c)
        for (int i = 0; i < 1000; ++i) ASSERT_EQ(rec->Ch[c][i], 0.0f) << "channel " << c + 1;

    writeOldWave(base, 1200, 2, 1200);  // four channels, more samples than a record holds
    ASSERT_TRUE(db->ReadOldWave(base, 0, *rec));
    EXPECT_EQ(rec->sampleCount(), 1000);
    EXPECT_FLOAT_EQ(rec->Ch[0][999], 10999.0f);
    // The file holds 1200 samples per channel but only 1000 are kept. The reader must still step
    // over the other 200: starting channel 2 right after sample 999 would give 11000.
    EXPECT_FLOAT_EQ(rec->Ch[1][0], 20000.0f) << "each channel starts where it lies in the file";
    EXPECT_FLOAT_EQ(rec->Ch[3][999], 40999.0f);

    EXPECT_FALSE(db->ReadOldWave(base, 1, *rec)) << "no index record 1";
    // The index file remains, so this failure comes from the data file alone.
    std::filesystem::remove(home.file("LINE1.zgd"));
    EXPECT_FALSE(db->ReadOldWave(base, 0, *rec)) << "no data file";
}

TEST(TDBaseStore, DateFormatsFromSettings) {
    TempHome home;
    {
        auto db = std::make_unique<TDBase>();
        EXPECT_EQ(db->DateFormat, "yyyy/mm/dd");
        EXPECT_EQ(db->FileDateFormat, "yyyy-mm-dd");
        EXPECT_EQ(db->ListSeparator, ",");
    }
    IniFile ini(home.file("Ostelin.zin"));
    ini.writeString("System", "ShortDateFormat", "dd.MM.yyyy");
    ini.writeString("System", "ListSeparator", ";");
    auto db = std::make_unique<TDBase>();
    // Separators and letter case are normalised: dots become slashes for display and dashes for
    // file names, where a slash would split the path.
    EXPECT_EQ(db->DateFormat, "dd/mm/yyyy");
    EXPECT_EQ(db->FileDateFormat, "dd-mm-yyyy");
    EXPECT_EQ(db->ListSeparator, ";");
    double dt;
    datetime::encode({2016, 5, 12, 8, 4, 3, 0}, dt);
    // "ddddd" expands to the configured date format, which puts the day first here.
    EXPECT_EQ(db->FormatDateTime("ddddd hh:nn:ss", dt), "12/05/2016 08:04:03");

    // Unusable values fall back to the defaults.
    ini.writeString("System", "ShortDateFormat", "%s%n");
    ini.writeString("System", "ListSeparator", ".");
    auto db2 = std::make_unique<TDBase>();
    EXPECT_EQ(db2->DateFormat, "yyyy/mm/dd");
    EXPECT_EQ(db2->ListSeparator, ",");
}
