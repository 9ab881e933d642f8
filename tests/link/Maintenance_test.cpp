// Maintenance, backup and settings operations against simulated units.
#include <cstring>
#include <fstream>

#include "link/ControllerDate.h"
#include "link/OpsRig.h"
#include "sim/SimParameters.h"

namespace {

// Binary mode keeps the line ends exactly as CR LF on any platform. The stream closes on return,
// so the lines are on disk before the operation under test reads them.
void WriteLines(const std::string& name, const std::vector<std::string>& lines) {
    std::ofstream f(home::file(name), std::ios::binary);
    for (const auto& l : lines) f << l << "\r\n";
}

// These are the ring index words, among them the groups at 47210 and 47213 and the alarm index at
// 47233. A received backup holds 0 for them instead of the unit's value.
bool IsIndexWord(int w) {
    return (w >= 47193 && w <= 47195) || (w >= 47210 && w <= 47215) || w == 47233;
}

}  // namespace

// A backup is received from one unit with direction 0 and restored to the flagged units with
// direction 1. Different patterns in the two units show which words the restore really replaced.
TEST_F(OpsTest, BackupReceiveAndRestoreRoundTrip) {
    SimFillPattern(unit(1), 1);
    SimFillPattern(unit(2), 2);
    auto image = std::make_unique<BackupImage>();
    const int framesBefore = int(unit(1).counters().frames);
    ASSERT_EQ(wc->TransferBackup(1, nullptr, nullptr, 0, *image), 0);
    EXPECT_EQ(int(unit(1).counters().frames) - framesBefore, 1 + 100 + 2 + 31 * 2);
    // The progress takes 100 steps for the first 48000 words and one for each of the 31 blocks
    // after them. A block is 518 words, since 31 * 518 = 16058, and costs two frames.
    EXPECT_EQ(ui.steps[1], 131);
    // The image joins two areas: words 0 to 47999 are R0 to R47999, and words 48000 to 64057 are
    // R503000 to R519057, hence the offset of 455000. The rest of the image stays 0.
    for (int w = 0; w < BackupImage::Words; ++w) {
        uint16_t expect = 0;
        if (w < 48000 && !IsIndexWord(w)) expect = SimPatternWord(uint32_t(w), 1);
        if (w >= 48000 && w < 64058) expect = SimPatternWord(uint32_t(w + 455000), 1);
        ASSERT_EQ(uint16_t(image->words[w]), expect) << w;
    }
    EXPECT_EQ(uint16_t(image->words[48000]), unit(1).read('R', 503000));

    // Targets are indexed from 0, so element 1 is unit 2.
    int targets[32] = {};
    targets[1] = 1;
    ASSERT_EQ(wc->TransferBackup(0, targets, nullptr, 1, *image), 0);
    // The step of 7 samples both areas and also hits an index word, 47194 = 7 * 6742, which must
    // arrive as the 0 of the image.
    for (int w = 0; w < 64058; w += 7) {
        const uint32_t word = w < 48000 ? uint32_t(w) : uint32_t(w + 455000);
        ASSERT_EQ(unit(2).read('R', word), uint16_t(image->words[w])) << w;
    }
    EXPECT_EQ(unit(2).read('R', 519058),
              SimPatternWord(519058, 2));  // beyond the 31 blocks: untouched
    // A completed restore leaves 1 in D8601 of the unit written; receiving a backup does not touch
    // it.
    EXPECT_EQ(unit(2).read('D', 8601), 1);
    EXPECT_EQ(unit(1).read('D', 8601), 0);  // not a target
    std::vector<std::string> history;
    ASSERT_TRUE(TDBase::ReadOperationHistory(history));
    // Only the restore is logged, with the unit as two digits; the receive before it left no
    // entry.
    ASSERT_EQ(history.size(), 1u);
    EXPECT_NE(history[0].find("\"Test window\",\"02\""), std::string::npos) << history[0];
    // Received back from unit 2, the image is the same.
    auto again = std::make_unique<BackupImage>();
    ASSERT_EQ(wc->TransferBackup(2, nullptr, nullptr, 0, *again), 0);
    EXPECT_EQ(0, std::memcmp(again->words, image->words, sizeof image->words));
}

// The result tells the outcomes apart: 0 for done, 1 for cancelled, 2 for a failed transfer.
TEST_F(OpsTest, BackupCancelAndFailure) {
    auto image = std::make_unique<BackupImage>();
    ui.cancelAfterSteps = 5;
    EXPECT_EQ(wc->TransferBackup(1, nullptr, nullptr, 0, *image), 1);
    EXPECT_EQ(ui.steps[1], 5);
    ui.cancelAfterSteps = -1;
    // A unit that does not answer.
    EXPECT_EQ(wc->TransferBackup(7, nullptr, nullptr, 0, *image), 2);
    // The progress window has to be closed on the early exits too, after the cancel as well as
    // after the failure.
    EXPECT_EQ(ui.opens, ui.closes);
}

TEST_F(OpsTest, RestoreCancelledDuringOneUnitLeavesTheNextUntouched) {
    auto image = std::make_unique<BackupImage>();
    for (int w = 0; w < 64058; ++w) image->words[w] = short(0x5555);
    int targets[32] = {};
    targets[0] = targets[1] = 1;
    ui.cancelAfterSteps = 1;  // pressed once unit 1 is done, before unit 2 begins
    // The counter starts from zero here, so the check below sees only writes made by this restore.
    unit(2).resetCounters();
    EXPECT_EQ(wc->TransferBackup(0, targets, nullptr, 1, *image), 1);
    // The unit under way is finished completely, marker included, before the cancel takes effect,
    // so no unit is left with half an image.
    EXPECT_EQ(unit(1).read('D', 8601), 1);
    EXPECT_EQ(unit(1).read('R', 47100), 0x5555);
    EXPECT_EQ(unit(2).counters().writes, 0u);
    EXPECT_EQ(unit(2).read('R', 0), 0);
    EXPECT_EQ(unit(2).read('D', 8601), 0);
    std::vector<std::string> history;
    ASSERT_TRUE(TDBase::ReadOperationHistory(history));
    // The one entry belongs to unit 1: a cancelled run still logs the unit it has restored.
    EXPECT_EQ(history.size(), 1u);
    EXPECT_EQ(ui.opens, ui.closes);
}

TEST_F(OpsTest, BackupExceptionsSurviveRestore) {
    // A line gives the area letter, a six-digit address, a comma and a count. The count may have
    // fewer than six digits, as R510000,0010 shows, but R047210,6 is too short to be taken.
    // R047990 with 20 words would end at 48010, past the first area's end at 48000.
    WriteLines("BackupException.zls", {"R047210,6", "R047210,000006", "R510000,0010",
                                       "R047990,0000020", "; comment line"});
    // Each word holds its own address, cut to 16 bits, so a value saved from or put back to a
    // wrong place would show.
    for (uint32_t w = 47210; w < 47216; ++w) unit(2).write('R', w, uint16_t(w));
    for (uint32_t w = 510000; w < 510010; ++w) unit(2).write('R', w, uint16_t(w));
    // This word lies directly behind the protected range 47210 to 47215 and must not be saved with
    // it.
    unit(2).write('R', 47216, 5);

    // The filler 3 proves that the call clears the buffer: a word outside the ranges must read 0,
    // neither 3 nor the unit's own value.
    std::vector<short> scratch(BackupImage::Words, 3);
    ASSERT_TRUE(wc->TransferBackupExceptions(2, scratch.data(), false));
    EXPECT_EQ(uint16_t(scratch[47210]), 47210);
    // R510000 sits at image word 510000 - 455000 = 55000, the same mapping as in the backup.
    EXPECT_EQ(uint16_t(scratch[55000]), uint16_t(510000));
    EXPECT_EQ(scratch[47216], 0);  // cleared; the 9-character line is skipped
    EXPECT_EQ(scratch[47990], 0);  // a range running past its area is skipped

    auto image = std::make_unique<BackupImage>();
    for (int w = 0; w < 64058; ++w) image->words[w] = short(0x7777);
    int targets[32] = {};
    targets[1] = 1;
    ASSERT_EQ(wc->TransferBackup(0, targets, nullptr, 1, *image), 0);
    for (uint32_t w = 47210; w < 47216; ++w) EXPECT_EQ(unit(2).read('R', w), uint16_t(w));
    for (uint32_t w = 510000; w < 510010; ++w) EXPECT_EQ(unit(2).read('R', w), uint16_t(w));
    // The words right after each range take the image value, so the protection ends exactly at the
    // count.
    EXPECT_EQ(unit(2).read('R', 47216), 0x7777);
    EXPECT_EQ(unit(2).read('R', 510010), 0x7777);
}

// Lines whose address or count is no number are skipped with one warning, never read as a
// range at word 0 that would keep the unit's first words through the restore.
TEST_F(OpsTest, MalformedExceptionLinesAreSkippedWithAWarning) {
    // In the first line the six places after the R hold 4721,0 and so give no number, although the
    // line is long enough. The second has letters for an address, the third a letter in its count.
    WriteLines("BackupException.zls",
               {"R4721,000006", "RABCDEF,00000004", "R047210,00000x", "R047210,000006"});
    // If a bad address were taken as 0, these words would be saved and put back as 0x1111 instead
    // of taking the image value.
    for (uint32_t w = 0; w < 8; ++w) unit(2).write('R', w, 0x1111);
    unit(2).write('R', 47210, 42);
    auto image = std::make_unique<BackupImage>();
    for (int w = 0; w < 64058; ++w) image->words[w] = short(0x7777);
    int targets[32] = {};
    targets[1] = 1;
    ASSERT_EQ(wc->TransferBackup(0, targets, nullptr, 1, *image), 0);
    // Three bad lines give a single warning 195, and the restore still succeeds.
    EXPECT_EQ(ui.warnings, std::vector<int>{195});
    for (uint32_t w = 0; w < 8; ++w) EXPECT_EQ(unit(2).read('R', w), 0x7777) << w;
    EXPECT_EQ(unit(2).read('R', 47210), 42);  // the good line still protects its range
}

// The protected words are saved from a unit before anything is written to it. Without the saved
// values they could not be put back after the image, so a failed save has to end that unit's
// restore before its first write.
TEST_F(OpsTest, RestoreWritesNothingWhenTheExceptionSaveFails) {
    WriteLines("BackupException.zls", {"R047210,000006"});
    unit(2).write('R', 47210, 42);
    SimFaults f;
    f.drop.next = 4;  // every attempt of the save read
    // The drops apply to unit 2 alone, so unit 1, which comes first, is restored normally.
    sim.setFaults(2, f);
    auto image = std::make_unique<BackupImage>();
    for (int w = 0; w < 64058; ++w) image->words[w] = short(0x7777);
    int targets[32] = {};
    targets[1] = 1;
    targets[0] = 1;
    unit(2).resetCounters();
    // The start value -1 shows that the count is set even when the call reports a failure.
    int restored = -1;
    EXPECT_EQ(wc->TransferBackup(0, targets, nullptr, 1, *image, &restored), 2);
    EXPECT_EQ(restored, 1);  // unit 1 only
    EXPECT_EQ(unit(2).counters().writes, 0u);
    EXPECT_EQ(unit(2).read('R', 47210), 42);
    EXPECT_EQ(unit(2).read('R', 100), 0);
    // Unit 1 came first and was restored.
    EXPECT_EQ(unit(1).read('R', 100), 0x7777);
}

TEST_F(OpsTest, VersionClasses) {
    struct Case {
        int version;
        int cls;
    };
    // The class does not simply rise with the version number: 10302 lies between 10299 and 19905,
    // yet it gives 2 while both of these give 1.
    for (const Case c : {Case{10233, 1}, Case{19905, 1}, Case{10302, 2}, Case{10299, 1}}) {
        unit(1).write('R', 10, uint16_t(c.version));
        EXPECT_EQ(wc->ReadVersionClass(1), c.cls) << c.version;
    }
    EXPECT_EQ(wc->ReadVersionClass(9), 0);  // no such unit

    unit(1).write('R', 10, 10302);
    // Class 2 is refused with warning 137. The second call gives the same answer and warning from
    // the stored class, without sending a frame.
    EXPECT_FALSE(wc->CheckUnitType(1));
    const auto frames = unit(1).counters().frames;
    EXPECT_FALSE(wc->CheckUnitType(1));
    EXPECT_EQ(unit(1).counters().frames, frames);  // cached
    EXPECT_EQ(ui.warnings, (std::vector<int>{137, 137}));
    EXPECT_FALSE(wc->CheckUnitType(9));
    EXPECT_EQ(ui.warnings.back(), 6);
    // A unit that does not answer gets warning 6 and keeps class 0. The array is indexed from 0,
    // so element 8 is unit 9.
    EXPECT_EQ(wc->ControllerClass[8], 0);
    unit(1).write('R', 10, 10233);
    EXPECT_FALSE(wc->CheckUnitType(1));  // still the cached class
    // Unit 0 drops the stored classes, so the next check reads version 10233 from the unit and
    // accepts it.
    EXPECT_TRUE(wc->CheckUnitType(0));
    EXPECT_TRUE(wc->CheckUnitType(1));
}

// One record is spread over R words, which are written directly, and mailbox pages, which are
// followed by command 15. Reading back into a fresh record proves that both parts come from the
// unit.
TEST_F(OpsTest, MaintenanceInformationRoundTrip) {
    unit(1).write('R', 10, 10233);
    unit(1).write('C', 7, 55);
    MaintenanceInfoRecord r;
    r.backupHours = 100;
    r.batteryDate[0] = 0x16;
    r.batteryDate[1] = 0x07;
    r.batteryDate[2] = 0x31;
    r.hardwareVersion[0] = 2;
    r.hardwareVersion[1] = 3;
    std::memcpy(r.serialNumber, "SN12345678", 10);
    r.acOnHours = 70000;
    r.totalOperations = 123456;
    r.fanHours = 99;
    r.dateFormat = 1;
    ASSERT_TRUE(wc->TransferMaintenanceInfo(1, r, 1));
    // The hours are stored as minutes in 32 bits, high word first: 100 * 60 = 6000. The three date
    // bytes follow from the high byte on, with the last low byte left 0.
    EXPECT_EQ(unit(1).readBlock('R', 132, 4), (std::vector<uint16_t>{0, 6000, 0x1607, 0x3100}));
    // Element 0 of the hardware version is the low byte and element 1 the high byte.
    EXPECT_EQ(unit(1).read('R', 11), 0x0302);
    EXPECT_EQ(unit(1).read32('R', 47236), 123456u);
    EXPECT_EQ(unit(1).read('C', 232), 0);
    EXPECT_EQ(commands(1).commands(), (std::vector<uint16_t>{15}));
    // Page 0: the 32-bit field high half first.
    auto p0 = commands(1).page(0);
    // Within a word the low byte comes first, although the high word leads: 70000 is 0x11170, so
    // bytes 12 to 15 are 01 00 70 11.
    EXPECT_EQ(p0[12] | (p0[13] << 8), 70000 >> 16);
    EXPECT_EQ(p0[14] | (p0[15] << 8), 70000 & 0xFFFF);

    MaintenanceInfoRecord back;
    ASSERT_TRUE(wc->TransferMaintenanceInfo(1, back, 0));
    EXPECT_EQ(back.backupHours, 100);
    // The software and FPGA versions were not set in the record sent; they are read from R10 and
    // C7.
    EXPECT_EQ(back.softwareVersion, 10233);
    EXPECT_EQ(back.fpgaVersion, 55);
    EXPECT_EQ(back.dateFormat, 1);
    EXPECT_EQ(back.acOnHours, 70000);
    EXPECT_EQ(back.totalOperations, 123456);
    EXPECT_EQ(back.fanHours, 99);
    EXPECT_EQ(0, std::memcmp(back.serialNumber, "SN12345678", 10));
    EXPECT_EQ(back.batteryDate[2], 0x31);

    // A unit whose command register does not come back to 0 gets nothing.
    commands(1).setCommandMode(SimCommands::CommandMode::Hang);
    unit(1).write('C', 324, 0);
    EXPECT_FALSE(wc->TransferMaintenanceInfo(1, back, 0));
    // The six requests stem from the write and the read above; the refused call adds none.
    EXPECT_EQ(commands(1).mailboxRequests(), 6);
    // A failing mailbox: false, and the exchange flag is dropped again.
    commands(1).setCommandMode(SimCommands::CommandMode::Prompt);
    unit(1).write('C', 324, 0);
    commands(1).setMailboxFail(true);
    EXPECT_FALSE(wc->TransferMaintenanceInfo(1, back, 0));
    EXPECT_EQ(unit(1).read('C', 232), 0);
}

TEST_F(OpsTest, MemoLimits) {
    std::string text(400, 'x');
    for (int i = 0; i < 400; ++i) text[size_t(i)] = char('a' + i % 26);
    // The memo occupies pages 13 to 31, which is 19 * 16 = 304 characters. Longer text is cut
    // there, and page 32 must stay untouched.
    ASSERT_TRUE(wc->TransferMemo(1, text, 1));
    EXPECT_EQ(commands(1).page(13)[0], 'a');
    EXPECT_EQ(commands(1).page(31)[15], uint8_t('a' + 303 % 26));
    EXPECT_EQ(commands(1).page(32)[0], 0);
    std::string back;
    ASSERT_TRUE(wc->TransferMemo(1, back, 0));
    EXPECT_EQ(back, text.substr(0, 304));
    // The text ends at the first 0, so neither the z behind it nor the old text on later pages
    // comes back.
    uint8_t page[16] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 0, 'z'};
    commands(1).setPage(13, page);
    ASSERT_TRUE(wc->TransferMemo(1, back, 0));
    EXPECT_EQ(back, "0123456789");
    commands(1).setMailboxFail(true);
    // On failure the caller's string keeps its former content and is not left partly filled.
    back = "kept";
    EXPECT_FALSE(wc->TransferMemo(1, back, 0));
    EXPECT_EQ(back, "kept");
}

TEST_F(OpsTest, AlarmHistoryOrderAndClear) {
    // An entry takes six words: the code, three date words and a 32-bit value. Entry 99 therefore
    // starts at R500594.
    auto put = [&](int entry, uint16_t code, short d0, short d1, short d2, int32_t value) {
        const uint32_t w = 500000 + 6 * uint32_t(entry);
        unit(1).write('R', w, code);
        unit(1).write('R', w + 1, uint16_t(d0));
        unit(1).write('R', w + 2, uint16_t(d1));
        unit(1).write('R', w + 3, uint16_t(d2));
        unit(1).write32('R', w + 4, uint32_t(value));
    };
    // The index names the entry to be written next, so 0 means that the newest one is 99, at the
    // end of the ring.
    unit(1).write('R', 47233, 0);
    put(99, 0x8101, 0x1607, 0x3121, 0x0509, -5);  // newest
    put(98, 17, 0x1613, 0x0101, 0, 70000);        // month 13: no valid date
    put(97, 0, 0x1607, 0x0101, 0, 1);             // code 0 ends the list
    put(96, 5, 0x1607, 0x0101, 0, 1);
    AlarmHistoryRecord r;
    ASSERT_TRUE(wc->TransferAlarmHistory(1, r, 0));
    EXPECT_EQ(r.entries[0].code, 0x8101);
    EXPECT_EQ(r.entries[0].value, -5);
    // The flag is 1 for a valid date, 2 for a date that does not convert and 0 where the list has
    // ended. A bad date does not cost the entry its code and value.
    EXPECT_EQ(r.entries[0].dateFlag, 1);
    short words[3] = {0x1607, 0x3121, 0x0509};
    double date = 0;
    ControllerDateToDateTime(words, date);
    // Comparing doubles for equality works here because both sides come from the same conversion
    // of the same words.
    EXPECT_EQ(r.entries[0].date, date);
    EXPECT_EQ(r.entries[1].code, 17);
    EXPECT_EQ(r.entries[1].dateFlag, 2);
    EXPECT_EQ(r.entries[1].value, 70000);
    EXPECT_EQ(r.entries[2].code, 0);
    EXPECT_EQ(r.entries[2].dateFlag, 0);

    // 100 starts the walk at entry 99 as 0 does; an index outside 0 to 100 is refused.
    unit(1).write('R', 47233, 100);
    AlarmHistoryRecord r100;
    ASSERT_TRUE(wc->TransferAlarmHistory(1, r100, 0));
    EXPECT_EQ(r100.entries[0].code, 0x8101);
    EXPECT_EQ(r100.entries[1].code, 17);
    EXPECT_EQ(r100.entries[2].code, 0);
    for (short bad : {short(101), short(150), short(-1)}) {
        unit(1).write('R', 47233, uint16_t(bad));
        EXPECT_FALSE(wc->TransferAlarmHistory(1, r, 0)) << bad;
    }

    // The 9 makes the clearing visible: operation 2 zeroes C141 along with the index and the
    // entries.
    unit(1).write('C', 141, 9);
    ASSERT_TRUE(wc->TransferAlarmHistory(1, r, 2));
    EXPECT_EQ(unit(1).read('R', 47233), 0);
    EXPECT_EQ(unit(1).read('C', 141), 0);
    EXPECT_EQ(unit(1).read('R', 500000 + 6 * 99), 0);
    EXPECT_TRUE(wc->TransferAlarmHistory(1, r, 1));  // nothing sent
}

TEST_F(OpsTest, AnybusOperations) {
    // Version 10243 is just below the first one accepted, 10244. Result 1 means not supported, and
    // 0 means done.
    unit(1).write('R', 10, 10243);
    AnybusItemsRecord items;
    const auto frames = unit(1).counters().frames;
    EXPECT_EQ(wc->TransferAnybusItems(1, items, false), 1);
    EXPECT_EQ(unit(1).counters().frames, frames + 2);  // the two version words only
    unit(1).write('R', 10, 10244);
    for (int k = 0; k < 256; ++k) items.words[k] = short(k + 1);
    EXPECT_EQ(wc->TransferAnybusItems(1, items, true), 0);
    // The 256 words go to two separate blocks. The first 128 end at R527 (400 + 16 * 7 + 15), and
    // word 129 starts the second block at R530, so R528 and R529 belong to neither.
    EXPECT_EQ(unit(1).read('R', 400 + 16 * 7 + 15), 128);
    EXPECT_EQ(unit(1).read('R', 530), 129);
    unit(1).write('R', 13, 3);
    AnybusItemsRecord back;
    EXPECT_EQ(wc->TransferAnybusItems(1, back, false), 0);
    EXPECT_EQ(0, std::memcmp(back.words, items.words, sizeof items.words));
    EXPECT_EQ(back.deviceType, 3);

    // Monitor of type 1: input word 4 low byte 3, output word 4 low byte 0 give 2 + 4.
    for (uint32_t k = 0; k < 32; ++k) {
        // The values carry area and position, 0x100 for inputs and 0x200 for outputs plus the
        // offset, so a swapped pair can be read straight from the result.
        unit(1).write('C', 26 + k, uint16_t(0x100 + k));
        unit(1).write('C', 70 + k, uint16_t(0x200 + k));
    }
    unit(1).write('C', 26 + 4, 0x0003);
    unit(1).write('C', 70 + 4, 0x0000);
    unit(1).write('R', 22, 1);
    AnybusMonitorRecord m;
    ASSERT_TRUE(wc->ReadAnybusMonitor(1, m));
    EXPECT_EQ(m.type, 6);
    EXPECT_EQ(m.area[0][0], 0x101);
    EXPECT_EQ(m.area[0][10], 0x10B);  // bit 2: pairs 10/11 .. 16/17 swapped
    // Offset 8 is swapped only by bit 4, which is set for the outputs and not for the inputs.
    EXPECT_EQ(m.area[0][8], 0x108);
    EXPECT_EQ(m.area[1][8], 0x209);  // bit 4: pairs 8/9 .. 16/17 swapped
    EXPECT_EQ(m.area[1][32 + 8], 0x209);

    // Settings round trip with swapped addresses and name.
    AnybusSettingsBlock s;
    s.deviceType = 2;
    s.extension = 1;
    s.useStationName = 1;
    const uint8_t ip[4] = {192, 168, 1, 20};
    std::memcpy(s.ipAddress, ip, 4);
    std::strcpy(s.stationName, "STATION-7");
    ASSERT_TRUE(wc->TransferAnybusSettings(1, s, 1));
    // The first address byte goes into the high half of the word: 192.168 is stored as 0xC0A8.
    EXPECT_EQ(unit(1).read('R', 16), uint16_t(192 << 8 | 168));
    AnybusSettingsBlock sb;
    ASSERT_TRUE(wc->TransferAnybusSettings(1, sb, 0));
    EXPECT_EQ(0, std::memcmp(sb.ipAddress, ip, 4));
    EXPECT_STREQ(sb.stationName, "STATION-7");
    EXPECT_EQ(sb.useStationName, 1);
}

TEST_F(OpsTest, PortOthersIndexAndWorkSetting) {
    PortSettingsBlock p;
    // The argument counts port values, not words: value 2 and words[2] hold 9600 and 8 side by
    // side. The rate 115200 does not fit into 16 bits, so it takes two words.
    p.setPortValue(0, 115200);
    p.setPortValue(2, 9600);
    p.words[2] = 8;
    p.words[13] = 4;
    ASSERT_TRUE(wc->TransferPortSettings(1, p, 1));
    EXPECT_EQ(unit(1).read32('R', 100), 115200u);
    EXPECT_EQ(unit(1).read('D', 149), 3);
    PortSettingsBlock back;
    ASSERT_TRUE(wc->TransferPortSettings(1, back, 0));
    EXPECT_EQ(back.portValue(0), 115200);
    EXPECT_EQ(back.portValue(2), 9600);
    EXPECT_EQ(back.words[2], 8);
    EXPECT_EQ(back.words[13], 4);

    short others[5] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(wc->TransferOtherSettings(1, others, 1));
    EXPECT_EQ(unit(1).read('R', 24), 5);
    EXPECT_EQ(commands(1).commands().back(), 18);
    // This mode stays on for the rest of the test, so the index and work setting transfers below
    // succeed without a working command.
    commands(1).setCommandMode(SimCommands::CommandMode::Fail);
    EXPECT_FALSE(wc->TransferOtherSettings(1, others, 1));  // the command did not answer 0

    // The value is above the range of a signed 16-bit word; a sign-extended read would give -2
    // instead of 65534.
    int index = 0xFFFE;
    ASSERT_TRUE(wc->TransferIndex(1, index, 1));
    EXPECT_EQ(unit(1).read('R', 47251), 0xFFFE);
    index = 0;
    ASSERT_TRUE(wc->TransferIndex(1, index, 0));
    EXPECT_EQ(index, 0xFFFE);

    WorkSettingRecord w;
    // The text is 16 characters long and needs a 17th byte for its terminator in the record; it
    // has to come back whole and terminated.
    std::strcpy(w.ModelType, "MODEL-16-CHARSXX");
    std::strcpy(w.SerialNo, "S1");
    std::strcpy(w.WorkPosition, "POS");
    w.Utility = -7;
    ASSERT_TRUE(wc->TransferWorkSetting(1, w, true));
    // The first of two characters goes into the high byte of the word.
    EXPECT_EQ(unit(1).read('D', 9208), uint16_t('S' << 8 | '1'));
    WorkSettingRecord wb;
    ASSERT_TRUE(wc->TransferWorkSetting(1, wb, false));
    EXPECT_STREQ(wb.ModelType, "MODEL-16-CHARSXX");
    EXPECT_STREQ(wb.SerialNo, "S1");
    EXPECT_STREQ(wb.WorkPosition, "POS");
    EXPECT_EQ(wb.Utility, -7);
}

TEST_F(OpsTest, CollectFlagsOfEnabledUnits) {
    // Setting 70 enables a unit for this transfer. The silent unit 3 makes the result false, but
    // units 1 and 2 are still written, which gives 2 of 3; unit 5 is disabled and not counted.
    DBase->SetReceiveValue(1, 70, 1);
    DBase->SetReceiveValue(2, 70, 1);
    DBase->SetReceiveValue(3, 70, 1);  // enabled but not answering
    int flags[32] = {};
    flags[0] = 3;
    flags[1] = 1;
    flags[4] = 3;  // disabled: not sent
    int written = -1, toWrite = -1;
    EXPECT_FALSE(wc->TransferCollectFlags(flags, 1, nullptr, &written, &toWrite));
    EXPECT_EQ(written, 2);
    EXPECT_EQ(toWrite, 3);
    EXPECT_EQ(unit(1).read('R', 190), 3);
    EXPECT_EQ(unit(2).read('R', 190), 1);
    int back[32];
    // The filler 9 shows that the read replaces the entry of a disabled unit with 0 instead of
    // leaving it alone.
    for (int& f : back) f = 9;
    EXPECT_FALSE(wc->TransferCollectFlags(back, 0, nullptr));
    EXPECT_EQ(back[0], 3);
    EXPECT_EQ(back[1], 1);
    EXPECT_EQ(back[4], 0);
}

TEST_F(OpsTest, AmplifierCalibrationPresets) {
    AmpCalibrationRecord r;
    r.setValue(7, 1.5f);
    r.setWords(8, 0x0102, 0x0304);
    r.setValue(10, -2.0f);
    r.setWords(11, 0x0A0B, 0x0C0D);
    r.setValue(13, 0.5f);
    r.setWords(14, 0x1100, 0x2200);
    r.setValue(16, 3.0f);
    r.setWords(17, 0x0001, 0x0002);
    r.setValue(18, 0.25f);
    // Mode 4 sends the record through mailbox pages and mode 3 below reads it back; mode 2 writes
    // C words, and mode 0 reads them.
    ASSERT_TRUE(wc->TransferAmpProofreading(1, r, 4, 1));
    auto a = commands(1).page(7);
    // Word 3 low byte = sum of bytes 0..5.
    unsigned sum = 0;
    for (int i = 0; i < 6; ++i) sum += a[size_t(i)];
    EXPECT_EQ(a[6], uint8_t(sum));
    EXPECT_EQ(a[7], 0x03);
    auto c = commands(1).page(8);
    EXPECT_EQ(0, std::memcmp(c.data() + 8, a.data() + 8, 8));  // words 4..7 repeat page 7
    AmpCalibrationRecord back;
    ASSERT_TRUE(wc->TransferAmpProofreading(1, back, 3, 1));
    EXPECT_FLOAT_EQ(back.value(7), 1.5f);
    EXPECT_EQ(back.firstWord(8), 0x0102);
    // The checksum takes the place of the low byte of the second word, so of 0x0304 only the 0x03
    // survives the round trip.
    EXPECT_EQ(back.secondWord(8), uint16_t(0x0304 & 0xFF00) | uint8_t(sum));
    EXPECT_FLOAT_EQ(back.value(10), -2.0f);
    EXPECT_FLOAT_EQ(back.value(13), 0.5f);
    EXPECT_FLOAT_EQ(back.value(18), 0.25f);
    EXPECT_EQ(back.e[0], 0u);

    ASSERT_TRUE(wc->TransferAmpProofreading(1, r, 2, 3));
    EXPECT_EQ(unit(1).read('C', 404), 3);
    // Values are fixed point with 16 fraction bits: 1.5 * 65536 = 0x18000. Item i lies at C366 + 2
    // * i, so item 7 is at C380 and item 8 at C382.
    EXPECT_EQ(unit(1).read32('C', 380), 0x18000u);
    EXPECT_EQ(unit(1).read('C', 382), 0x0102);

    // 0x28000 / 65536 = 2.5, placed at item 0.
    unit(1).write32('C', 366, 0x00028000);
    unit(1).write('C', 366 + 16, 0x1234);
    ASSERT_TRUE(wc->TransferAmpProofreading(1, back, 0, 0));
    EXPECT_FLOAT_EQ(back.value(0), 2.5f);
    EXPECT_EQ(back.firstWord(8), 0x1234);
    EXPECT_EQ(unit(1).read('C', 365), 0);
}

TEST_F(OpsTest, AnybusTypeFiveHandshakeAndConnectedTool) {
    unit(1).write('R', 13, 5);
    // R16 holds a different address, 10.1, from the one in C800 and C801, so the result shows
    // which of the two was used for device type 5.
    unit(1).write('R', 16, uint16_t(10 << 8 | 1));
    unit(1).write('C', 800, uint16_t(172 << 8 | 16));
    unit(1).write('C', 801, uint16_t(0 << 8 | 9));
    AnybusSettingsBlock s;
    commands(1).fieldbus().setRefreshSilent(true);
    EXPECT_FALSE(wc->TransferAnybusSettings(1, s, 0));  // the module never answers
    // The hook plays the module's answer: a write to C114 is set back to 0 at once, which lets the
    // same read succeed.
    unit(1).addWriteHook([](SimUnit& u, char area, uint32_t word, int) {
        if (area == 'C' && word == 114) u.write('C', 114, 0);
    });
    ASSERT_TRUE(wc->TransferAnybusSettings(1, s, 0));
    const uint8_t ip[4] = {172, 16, 0, 9};  // the module's current address
    EXPECT_EQ(0, std::memcmp(s.ipAddress, ip, 4));
    EXPECT_EQ(s.deviceType, 5);

    // The zero after the name ends the text, so the padding up to 16 bytes must not appear in the
    // result.
    const uint8_t type[16] = {'N', 'U', 'T', 'R', 'U', 'N', 'N', 'E', 'R', 0};
    SimPutSwappedText(unit(1), 'R', 218, type, 16);
    unit(1).write('R', 10, 10233);
    std::string tool;
    int version = 0;
    ASSERT_TRUE(wc->ReadConnectedTool(1, tool, version));
    EXPECT_EQ(tool, "NUTRUNNER");
    EXPECT_EQ(version, 10233);
}
