// The unit maintenance work without windows, against simulated units where the unit takes
// part: maintenance information texts, dates and transmit with the tool's operation count, the
// memo's bytes, alarm rows and CSV, the amplifier panels, leaving calibration, the automatic
// offset, the "Others" choices and the clock.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "link/ControllerDate.h"
#include "link/OpsRig.h"
#include "maintenance/TAlarmList.h"
#include "maintenance/TAmpCalibration.h"
#include "maintenance/TMainInfo.h"
#include "maintenance/TOthersChoices.h"
#include "platform/DateTime.h"
#include "sim/SimAmplifier.h"
#include "sim/SimClock.h"
#include "sim/SimToolMcu.h"
#include "tools/TToolMCUCom.h"

namespace {

// Nothing here checks whether encode accepted the parts, so callers must pass a real calendar
// date.
double Date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    double v = 0;
    datetime::encode(datetime::Parts{y, mo, d, h, mi, s, 0}, v);
    return v;
}

// The transmit test compares fixed numbers with these fields: Ruub1 with the tool's counter, Clok1
// with 7500 minutes, SDat and BDat with their BCD bytes. A value changed here has to be changed
// there too. Each text that FirstEmptyField looks at is filled, so blanking one makes it the first
// empty one.
MainInfoFields FilledFields() {
    MainInfoFields f;
    f.HVer1 = "1";
    f.HVer2 = "7";
    f.Seri1 = "AB-123";
    f.Tuub1 = "5000";
    f.Ruub1 = "123456";
    f.Rfan1 = "4000";
    f.Clok1 = "125";
    f.SDat[0] = 2016, f.SDat[1] = 3, f.SDat[2] = 9;
    f.KDat[0] = 2017, f.KDat[1] = 12, f.KDat[2] = 31;
    f.BDat[0] = 2020, f.BDat[1] = 1, f.BDat[2] = 2;
    f.DFmt = 2;
    return f;
}

}  // namespace

TEST(MainInfoTexts, VersionsAndBcdBytes) {
    // The decimal digits are split from the right: 10244 gives 44, then 02, then 1.
    EXPECT_EQ(TMainInfo::SoftwareVersionText(10244), "1.02.44");
    EXPECT_EQ(TMainInfo::SoftwareVersionText(20001), "2.00.01");
    // The two bytes are shown in hexadecimal, the high one without a leading zero and the low one
    // always with two digits.
    EXPECT_EQ(TMainInfo::FpgaVersionText(0x0105), "1.05");
    EXPECT_EQ(TMainInfo::FpgaVersionText(0x1AFF), "1A.FF");
    // Tens go to the high nibble and ones to the low nibble. A negative number gives 0, and of 123
    // only the last two digits remain, as 0x23.
    const std::pair<int, int> bcd[] = {{16, 0x16}, {3, 0x03}, {9, 0x09},  {99, 0x99},
                                       {0, 0x00},  {-5, 0},   {123, 0x23}};
    for (auto [n, b] : bcd) EXPECT_EQ(TMainInfo::BcdByte(n), b) << n;
}

TEST(MainInfoTexts, ReceivedRecordShownAndInvalidDatesGiveTheFirstOf2000) {
    LinkRig rig;
    ScopedDBase db;
    MaintenanceInfoRecord r;
    r.softwareVersion = 10244;
    r.fpgaVersion = 0x0105;
    // Each date is year, month and day in BCD, the year counted from 2000. The three samples are
    // one good date and two ways of being invalid.
    const uint8_t production[3] = {0x16, 0x03, 0x09}, correction[3] = {0x16, 0x13, 0x01},
                  battery[3] = {0x1A, 0x01, 0x01};
    std::memcpy(r.productionDate, production, 3);
    std::memcpy(r.correctionDate, correction, 3);   // month 13
    std::memcpy(r.batteryDate, battery, 3);         // not BCD
    std::memcpy(r.serialNumber, "0123456789", 10);  // fills the field: no NUL
    r.backupHours = 125;
    bool invalid[3] = {};
    const MainInfoFields f = TMainInfo::ToFields(r, invalid);
    EXPECT_EQ(f.SVer, "1.02.44");
    EXPECT_EQ(f.FVer, "1.05");
    EXPECT_EQ(f.Seri1, "0123456789");
    EXPECT_EQ(f.Clok1, "125");
    EXPECT_FALSE(invalid[0]);
    // Packing the date as 2016 * 10000 + 3 * 100 + 9 lets one assertion check all three parts.
    EXPECT_EQ(f.SDat[0] * 10000 + f.SDat[1] * 100 + f.SDat[2], 20160309);
    EXPECT_TRUE(invalid[1]);
    EXPECT_EQ(f.KDat[0] * 10000 + f.KDat[1] * 100 + f.KDat[2], 20000101);
    EXPECT_TRUE(invalid[2]);
    EXPECT_EQ(f.BDat[0] * 10000 + f.BDat[1] * 100 + f.BDat[2], 20000101);

    // Back to a record: the dates as BCD bytes, a date before 2000 with year byte 0.
    MainInfoFields g = FilledFields();
    g.KDat[0] = 1999;
    const MaintenanceInfoRecord out = TMainInfo::FromFields(g);
    EXPECT_EQ(std::vector<int>(out.productionDate, out.productionDate + 3),
              (std::vector<int>{0x16, 0x03, 0x09}));
    EXPECT_EQ(out.correctionDate[0], 0);
    EXPECT_EQ(out.backupHours, 125);
    EXPECT_EQ(out.totalOperations, 123456);
    EXPECT_EQ(out.dateFormat, 2);
    EXPECT_EQ(std::string(out.serialNumber), "AB-123");
    // A year before 2000 does not count as an empty field; only the blanked text below does.
    EXPECT_EQ(TMainInfo::FirstEmptyField(g), "");
    g.Clok1.clear();
    EXPECT_EQ(TMainInfo::FirstEmptyField(g), "Clok1");
}

TEST(MainInfoTexts, MemoBytesAndLines) {
    // Four lines of 72 characters go out with CR LF after each.
    const std::vector<std::string> four(4, std::string(72, 'x'));
    const std::string sent = TMainInfo::MemoForUnit(four);
    // Four times 72 characters plus two for the line end is 296, still inside the bound of 304.
    // This must be an ASSERT, because substr below throws when the text is too short.
    ASSERT_EQ(sent.size(), 296u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(sent.substr(size_t(74 * k + 72), 2), "\r\n") << k;
    // Beyond 304 bytes nothing is sent, and no character is cut in half.
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    std::string line;
    for (int i = 0; i < 120; ++i) line += euro;
    // The line has 360 bytes. 304 / 3 leaves room for 101 whole characters, so the result has 303
    // bytes and no line end.
    const std::string cut = TMainInfo::MemoForUnit({line});
    EXPECT_EQ(cut.size(), 303u);
    EXPECT_EQ(cut, line.substr(0, 303));
    // A received memo ends at its first NUL; line ends of every kind.
    EXPECT_EQ(TMainInfo::MemoLines(std::string("one\r\ntwo\nthree\r\n\0junk", 22)),
              (std::vector<std::string>{"one", "two", "three"}));
    // An empty line between two others is kept.
    EXPECT_EQ(TMainInfo::MemoLines("a\r\n\r\nb"), (std::vector<std::string>{"a", "", "b"}));
}

// The general page's transmit: the tool's own counter (items J and K, then stored) only for
// tool kinds 0 and 3, inside the tool-link mode; the record sent in every case.
TEST_F(OpsTest, MainInfoTransmitWithAndWithoutTheToolCounter) {
    unit(1).write('R', 10, 10244);
    SimToolMcu tool(unit(1), commands(1));
    TToolMCUCom mcu(wc.get());
    struct Case {
        const char* what;
        int kind;  // -1: the kind word is not answered
        // Whether the tool's own counter is expected to be written.
        bool counter;
    };
    const Case cases[] = {{"kind 0", 0, true},
                          {"kind 1", 1, false},
                          {"kind 2", 2, false},
                          {"kind 3", 3, true},
                          {"no answer", -1, false}};
    for (const Case& c : cases) {
        // Item K starts at a value other than the one sent, so a counter that was left alone can
        // be told from one that was written.
        tool.setItem('K', "000000");
        tool.clearRequests();
        // The simulated tool counts its stores across all cases, so only the difference belongs to
        // this one.
        const int stores = tool.stores();
        // The unanswered case holds kind 0, which would write the counter if it were read. Leaving
        // the counter alone there can only come from the missing answer.
        unit(1).write('R', 249, uint16_t(c.kind < 0 ? 0 : c.kind));
        if (c.kind < 0) {
            SimFaults f;
            // The first try and its RetryCount repeats use up the dropped answers. Later frames
            // are answered again, so the record still goes out and Transmit succeeds.
            f.drop.next = wc->RetryCount + 1;  // every try of the first read
            unit(1).setFaults(f);
        }
        unit(1).clearFrameLog();
        // Without this filler, the expected high word 0x0000 could be a leftover instead of
        // something Transmit wrote.
        unit(1).write('R', 132, 0xFFFF);
        ASSERT_TRUE(TMainInfo::Transmit(*wc, mcu, 1, TMainInfo::FromFields(FilledFields())))
            << c.what;
        unit(1).clearFaults();
        int linkWrites = 0;
        for (const auto& fr : unit(1).frameLog())
            if (fr.command == 'W' &&
                ((fr.area == 'C' && fr.word == 425) || (fr.area == 'D' && fr.word == 8616)))
                ++linkWrites;
        // With the counter, the two mode words C 425 and D 8616 take four writes together, and the
        // checks below want both back at 0, so the unit is not left in the tool-link mode.
        EXPECT_EQ(linkWrites, c.counter ? 4 : 0) << c.what;
        EXPECT_EQ(tool.requests().empty(), !c.counter) << c.what;
        EXPECT_EQ(tool.item('K'), c.counter ? "123456" : "000000") << c.what;
        EXPECT_EQ(tool.stores() - stores, c.counter ? 1 : 0) << c.what;
        EXPECT_EQ(unit(1).read('C', 425), 0) << c.what;
        EXPECT_EQ(unit(1).read('D', 8616), 0) << c.what;
        // 125 hours go out as 7500 minutes; the battery date word 0x20010200.
        EXPECT_EQ(unit(1).readBlock('R', 132, 4),
                  (std::vector<uint16_t>{0x0000, 0x1D4C, 0x2001, 0x0200}))
            << c.what;
        // The unit's own copy of the operation count is written for every kind, also when the
        // tool's counter is not.
        EXPECT_EQ(unit(1).read32('R', 47236), 123456u) << c.what;
        const auto page1 = commands(1).page(1);
        EXPECT_EQ(std::vector<int>(page1.begin(), page1.begin() + 3),
                  (std::vector<int>{0x16, 0x03, 0x09}))
            << c.what;
    }

    // 7559 minutes kept by the unit show as 125 hours.
    auto page2 = commands(1).page(2);
    // Bytes 4 to 7 hold the minutes, high word first but low byte first within a word: 7559 =
    // 0x1D87 is stored as 00 00 87 1D. Dividing by 60 gives 125, and the remaining 59 minutes are
    // dropped.
    page2[4] = 0;
    page2[5] = 0;
    page2[6] = uint8_t(7559 & 0xFF);
    page2[7] = uint8_t(7559 >> 8);
    commands(1).setPage(2, page2.data());
    MaintenanceInfoRecord back;
    ASSERT_TRUE(wc->TransferMaintenanceInfo(1, back, 0));
    bool invalid[3] = {};
    EXPECT_EQ(TMainInfo::ToFields(back, invalid).Clok1, "125");
}

TEST(AlarmRows, TextsByCodeAndTheCsv) {
    LinkRig rig;
    ScopedDBase db;
    {
        // The inner block closes the stream, so the texts are on disk before Rows needs them.
        std::ofstream f(home::file("ErrorCode.zls"));
        f << "[Application]\ndefault=Unit error\n5=Emergency stop\n21=Torque \"sensor\"\n"
             "[Driver]\ndefault=Driver error\n16=Undervoltage\n";
    }
    AlarmHistoryRecord r;
    // A dateFlag of 1 lets the date be shown, while 2 leaves the date column empty.
    auto put = [&](int k, int app, int driver, int flag) {
        r.entries[k].code = app;
        r.entries[k].value = driver;
        r.entries[k].dateFlag = flag;
        r.entries[k].date = Date(2016, 3, 9, 13, 5, 9);
    };
    put(0, 6, 3, 1);
    put(1, 14, 12, 1);
    put(2, 5, 0, 2);
    put(3, 21, 16, 1);
    put(4, 99, 77, 1);
    const auto rows = TAlarmList::Rows(r);
    // An ASSERT, because the checks below index up to row 4.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0][1], "006");
    // For application codes 6 and 14 the second code is no driver error but a program or step
    // number, so it is shown as a number and not looked up under [Driver].
    EXPECT_EQ(rows[0][4], "Error Prg No.:03");
    EXPECT_EQ(rows[1][4], "Error Step No.:12");
    EXPECT_EQ(rows[2][0], "");  // the unit's words formed no date
    EXPECT_EQ(rows[2][2], "Emergency stop");
    EXPECT_EQ(rows[2][4], "");  // driver code 0
    EXPECT_EQ(rows[3][4], "Undervoltage");
    EXPECT_EQ(rows[4][2], "Unit error");
    // Code 77 has no key and falls back to the section's default, unlike driver code 0, which
    // stays empty.
    EXPECT_EQ(rows[4][4], "Driver error");
    EXPECT_EQ(rows[0][0], DBase->FormatDateTime("ddddd hh:nn:ss", Date(2016, 3, 9, 13, 5, 9)));

    const AlarmRow captions = {"Date", "Code", "Application alarm message", "Code",
                               "Driver alarm message"};
    // With no rows the caption line still comes out, each field quoted and the line ended with CR
    // LF.
    EXPECT_EQ(TAlarmList::CsvText(captions, {}, ";"),
              "\"Date\";\"Code\";\"Application alarm message\";\"Code\";\"Driver alarm "
              "message\"\r\n");
    const std::string csv = TAlarmList::CsvText(captions, {rows[3]}, ",");
    // A quote inside a field is doubled, and the field is quoted as a whole.
    EXPECT_NE(csv.find("\"Torque \"\"sensor\"\"\""), std::string::npos) << csv;
    EXPECT_TRUE(TAlarmList::ExportCsv(home::file("a.csv"), captions, rows, ","));
    // The line above created a.csv as a file, so it cannot serve as a directory and opening the
    // path below it must fail.
    EXPECT_FALSE(TAlarmList::ExportCsv(home::file("a.csv") / "x" / "y.csv", captions, rows, ","));
}

TEST(AmpPanels, PositionsValuesAndRecord) {
    using A = TAmpCalibration;
    // A range position is the value times 100, shifted down by 30000: (20000 + 30000) / 100 = 500.
    // The soft offset below uses the same scale without the shift.
    EXPECT_DOUBLE_EQ(A::ValueOf(A::RangePanel, 20000), 500.0);
    EXPECT_DOUBLE_EQ(A::ValueOf(A::RangePanel, -30000), 0.0);
    EXPECT_EQ(A::PositionOf(A::RangePanel, 500.0), 20000);
    EXPECT_EQ(A::PositionOf(A::RangePanel, 0.0), -30000);
    EXPECT_EQ(A::PositionOf(A::SoftPanel, -1.5), -150);
    AmpCalibrationRecord preset;
    // The values stand in the order range, hard offset, soft offset, gain.
    A::PutGroup(preset, 1, {12.7, 2048, -0.25, 17});
    int p[4];
    A::PresetPositions(preset, 1, p);
    // The range is cut to whole units, not rounded: 12.7 becomes 12, so the position is 1200 -
    // 30000 = -28800 and the text reads 12.00.
    EXPECT_EQ(p[A::RangePanel], 1200 - 30000);
    char text[16];
    std::snprintf(text, sizeof text, A::FormatOf(A::RangePanel), A::ValueOf(0, p[0]));
    EXPECT_STREQ(text, "12.00");
    EXPECT_EQ(p[A::HardPanel], 2048);
    EXPECT_EQ(p[A::SoftPanel], -25);
    EXPECT_EQ(p[A::GainPanel], 17);
    const AmpGroupValues back = A::GroupOf(preset, 1);
    EXPECT_EQ(back.Gain, 17);
    EXPECT_EQ(back.HardOffset, 2048);
}

TEST_F(OpsTest, AmpPresetCheckByteAndLeavingCalibration) {
    AmpCalibrationRecord r;
    TAmpCalibration::PutGroup(r, 1, {20.0, 0x0800, 0, 3});
    ASSERT_TRUE(wc->TransferAmpProofreading(1, r, 4, 0));
    const auto item = commands(1).page(5);
    // Range 20 adds 0x14 and hard offset 0x0800 adds 0x08. The gain of 3 stays out of the sum,
    // which would otherwise be 0x1F, and follows in its own byte.
    EXPECT_EQ(item[6], 0x1C);  // 0x00 + 0x14 + 0x00 + 0x00 + 0x08 + 0x00
    EXPECT_EQ(item[7], 3);

    // The limit is a whole part and a fraction in 65536ths: 12 + 0x8000 / 65536 = 12.5.
    unit(1).write('R', 24, 12);
    unit(1).write('R', 25, 0x8000);
    double limit = 0;
    ASSERT_TRUE(TAmpCalibration::ReadRangeLimit(*wc, 1, limit));
    EXPECT_DOUBLE_EQ(limit, 12.5);

    commands(1).clearCommands();
    EXPECT_TRUE(TAmpCalibration::LeaveCalibration(*wc, 1, 1));
    EXPECT_EQ(commands(1).commands(), std::vector<uint16_t>{14});
    // A register showing another code is written back twice; the third reading ends it.
    commands(1).clearCommands();
    commands(1).setCommandMode(SimCommands::CommandMode::Fail, 77);
    // Leaving still reports true here, although the register never showed the code 14.
    EXPECT_TRUE(TAmpCalibration::LeaveCalibration(*wc, 1, 1));
    EXPECT_EQ(commands(1).commands(), (std::vector<uint16_t>{14, 77, 77}));
}

// The automatic offset against the simulated amplifiers: two groups converge on their zero
// points and end green; one that never crosses zero runs up to 4095 and stops red.
TEST_F(OpsTest, AutoOffsetConvergesOrStopsRed) {
    SimAmplifier amp(unit(1));
    // The simulated amplifier counts groups from 0, while TAutoOffset and PutGroup count from 1.
    // Zero point 2 therefore belongs to group 3.
    amp.setZeroPoint(0, 2100);
    amp.setZeroPoint(2, 1999);
    amp.setNeverCrosses(1, true);
    int pos[3] = {2048, 2048, 2048};
    // The record is rebuilt from pos for all groups each time, so groups not being moved keep
    // their current positions in it. Group 4 takes no part and stays at 2048.
    auto write = [&](int group) {
        AmpCalibrationRecord r;
        for (int g = 1; g <= 4; ++g)
            TAmpCalibration::PutGroup(r, g, {100, g <= 3 ? pos[g - 1] : 2048, 0, 1});
        return wc->TransferAmpProofreading(1, r, 2, group);
    };
    // The amplifier must hold the same positions as pos before the first reading is taken.
    ASSERT_TRUE(write(0));
    TAutoOffset autoOffset;
    autoOffset.Start();
    TAutoOffset::Hooks h;
    h.Read = [&](float v[4]) {
        AmpCalibrationRecord r;
        if (!wc->TransferAmpProofreading(1, r, 6, 0)) return false;
        for (int i = 0; i < 4; ++i) v[i] = r.value(i);
        return true;
    };
    h.Position = [&](int g) { return pos[g - 1]; };
    h.SetPosition = [&](int g, int p) {
        // pos has to change before write is called, because write takes the position from it; the
        // other way round the old position would go out.
        pos[g - 1] = p;
        write(g);
    };
    int ticks = 0;
    while (autoOffset.Tick(h) && ticks < 200) ++ticks;
    // The limit of 200 ticks ends a run that never finishes, and this check then reports it.
    EXPECT_LT(ticks, 200);
    EXPECT_EQ(autoOffset.MarkOf(1), TAutoOffset::Mark::Green);
    EXPECT_EQ(autoOffset.MarkOf(3), TAutoOffset::Mark::Green);
    EXPECT_EQ(autoOffset.MarkOf(2), TAutoOffset::Mark::Red);
    EXPECT_EQ(pos[1], 4095);
    EXPECT_NEAR(pos[0], 2100, 1);
    EXPECT_NEAR(pos[2], 1999, 1);
    // The amplifier's own value shows that the last position really reached the unit and not just
    // pos.
    EXPECT_EQ(amp.hardOffset(0), pos[0]);
    EXPECT_EQ(amp.hardOffset(1), 4095);
}

TEST(OthersChoices, ValuesOutsideTheListsGiveNoChoice) {
    // The first two values count from 1 and the others from 0, so 16 becomes index 15 while 1
    // stays 1. The 12 and the 5 lie outside their lists and give -1.
    const short block[5] = {12, 16, 1, 0, 5};
    int idx[5];
    TOthersChoices::FromBlock(block, idx);
    EXPECT_EQ(std::vector<int>(idx, idx + 5), (std::vector<int>{-1, 15, 1, 0, -1}));
    short out[5] = {9, 9, 9, 9, 9};
    // One missing choice refuses the whole block, and the 9 put in beforehand shows that the
    // output was not touched.
    EXPECT_FALSE(TOthersChoices::ToBlock(idx, out));
    EXPECT_EQ(out[0], 9);
    const int full[5] = {9, 0, 1, 1, 2};
    ASSERT_TRUE(TOthersChoices::ToBlock(full, out));
    EXPECT_EQ(std::vector<short>(out, out + 5), (std::vector<short>{10, 1, 1, 1, 2}));
}

// The simulated clock runs on from what the latch set; a broadcast sets every unit alike.
TEST_F(OpsTest, ClockSetReadAndBroadcast) {
    SimClock c1(unit(1)), c2(unit(2));
    double t = Date(2016, 3, 9, 13, 5, 9);
    ASSERT_TRUE(wc->TransferClock(1, t, 1));
    // The words pair year with month, day with hour and minute with second, all in BCD. Hour 13
    // appears as 0x21, which is 1 o'clock with the afternoon bit 0x20.
    EXPECT_EQ(unit(1).readBlock('C', 10, 3), (std::vector<uint16_t>{0x1603, 0x0921, 0x0509}));
    EXPECT_EQ(unit(1).read('C', 9), 0);
    double back = 0;
    ASSERT_TRUE(wc->TransferClock(1, back, 0));
    // The clock keeps running between setting and reading, so three seconds are allowed, written
    // as a fraction of a day.
    EXPECT_NEAR(back, t, 3.0 / 86400);
    // Hours run from 1 to 12 with 0x20 added from noon on: midnight is 0x12, noon 0x32, and 23 is
    // 0x11 + 0x20 = 0x31.
    const std::pair<int, uint16_t> hours[] = {{0, 0x12}, {12, 0x32}, {23, 0x31}, {1, 0x01}};
    for (auto [h, code] : hours) {
        short w[3];
        ASSERT_TRUE(DateTimeToControllerDate(Date(2016, 3, 9, h, 30), w));
        EXPECT_EQ(uint16_t(w[1]) & 0xFF, code) << h;
    }
    double all = Date(2020, 1, 2, 3, 4, 5);
    ASSERT_TRUE(wc->TransferClock(255, all, 1));
    ASSERT_TRUE(wc->TransferClock(2, back, 0));
    EXPECT_NEAR(back, all, 3.0 / 86400);
    EXPECT_EQ(c2.sets(), 1);
    // Address 255 reaches all units at once, so it can set the clock but not read one.
    EXPECT_FALSE(wc->TransferClock(255, back, 0));
    const short zero[3] = {0, 0, 0};
    double z = 0;
    // Month 0 and day 0 form no date. The call reports that and still gives the first of 2000 as a
    // usable value.
    EXPECT_FALSE(ControllerDateToDateTime(zero, z));
    EXPECT_EQ(z, Date(2000, 1, 1));
}
