// The fieldbus and debug windows' rules: static layout rows and item codes, the zai file, the
// Anybus monitor's log and cell texts, EEPROM cells and the LED word.
#include <gtest/gtest.h>

#include <fstream>

#include "maintenance/AnybusStaticSettings.h"
#include "maintenance/DebugNumber.h"
#include "maintenance/DebugPanels.h"
#include "maintenance/TAnybusMonitorLog.h"
#include "support/TempHome.h"

using namespace anybusstatic;

TEST(AnybusStatic, RowsPerDeviceAndExtensionAndRowTargets) {
    EXPECT_EQ(SetListRows(3, StaticQuadruple), 14);  // Profibus DP
    EXPECT_EQ(SetListRows(1, StaticNormal), 16);     // CC-Link: 8 banks of 2
    EXPECT_EQ(SetListRows(5, StaticNormal), 24);
    EXPECT_EQ(SetListRows(2, 7), 8);  // no extension chosen lays out as quadruple
    // Both start at -1, a value RowTarget does not give for these rows, so an output it failed to
    // set would show.
    int bank = -1, word = -1;
    // Rows count from 1. With banks of 2 words, row 5 is (5 - 1) / 2 = bank 2 and (5 - 1) % 2 =
    // word 0. In the Profibus layout below, the bank passed in comes back and row 14 is word 13.
    RowTarget(1, StaticNormal, 0, 5, bank, word);
    EXPECT_EQ(bank, 2);
    EXPECT_EQ(word, 0);
    RowTarget(3, StaticQuadruple, 6, 14, bank, word);
    EXPECT_EQ(bank, 6);
    EXPECT_EQ(word, 13);
    // The code is program << 10 | step << 4 | item: 0xC00 + 0x20 + 5 = 0x0C25.
    EXPECT_EQ(MakeItemCode(3, 2, 5), 0x0C25);
    EXPECT_EQ(MakeItemCode(31, 33, 0x1F), 0x7E1F);  // item cut to 4 bits
}

TEST(AnybusStatic, ItemFileRoundTripAndBadEntries) {
    TempHome home;
    int32_t codes[2][8][16];
    // The loop gives each cell its own number, 300 to 555, so a swapped direction, bank or word
    // cannot pass the compare.
    for (int d = 0; d < 2; ++d)
        for (int b = 0; b < 8; ++b)
            for (int k = 0; k < 16; ++k) codes[d][b][k] = (d * 8 + b) * 16 + k + 300;
    // 254 is also what an unreadable entry turns into, so the last cell checks that a genuine 254
    // survives the round trip.
    codes[1][7][15] = 254;
    ASSERT_TRUE(WriteItemFile(home.file("a.zai"), 4, 1, codes));
    int32_t back[2][8][16] = {};
    int type = -1, ext = -1;
    ReadItemFile(home.file("a.zai"), type, ext, back);
    EXPECT_EQ(type, 4);
    EXPECT_EQ(ext, 1);
    for (int d = 0; d < 2; ++d)
        for (int b = 0; b < 8; ++b)
            for (int k = 0; k < 16; ++k) ASSERT_EQ(back[d][b][k], codes[d][b][k]);

    // Entries belong to words by position. "x" is no number and 70000 and -1 are out of range, so
    // each becomes 254 without shifting its neighbours; "0x10" is read as hex.
    std::ofstream(home.file("b.zai"), std::ios::binary) << "[Input]\r\n0=1,x,70000,-1,0x10\r\n";
    // The variables still hold the first file's values, for instance 305 in back[0][0][5] and 476
    // in back[1][3][0]. The checks thus prove that a read resets whatever the file does not
    // supply.
    ReadItemFile(home.file("b.zai"), type, ext, back);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(ext, 0);
    EXPECT_EQ(back[0][0][0], 1);
    EXPECT_EQ(back[0][0][1], 254);
    EXPECT_EQ(back[0][0][2], 254);
    EXPECT_EQ(back[0][0][3], 254);
    EXPECT_EQ(back[0][0][4], 16);
    EXPECT_EQ(back[0][0][5], 254);
    EXPECT_EQ(back[1][3][0], 254);  // missing key
}

namespace {
// Word 8 is the first data word in the mode 3 layout, so a change there counts as a data change.
// Area 0 is the input half and area 1 the output half.
AnybusMonitorRecord Sample(int mode, uint16_t input, uint16_t output) {
    AnybusMonitorRecord s;
    s.type = int16_t(mode);
    s.area[0][8] = input;
    s.area[1][8] = output;
    return s;
}
}  // namespace

TEST(AnybusMonitorLog, ElevenSamplesFillTheLogTheTwelfthDropsTheOldest) {
    TAnybusMonitorLog log;
    log.Start();
    EXPECT_TRUE(log.Poll(true, Sample(3, 0, 0)));  // quiet first tick shows the sample
    EXPECT_TRUE(log.CurrentLayout().fourth);
    EXPECT_EQ(log.CurrentLayout().firstData, 8);
    EXPECT_EQ(log.CurrentLayout().lastData, 17);
    EXPECT_TRUE(log.Poll(true, Sample(3, 1, 0x77)));  // output logged once
    // With the poll before it, inputs 1 to 12 are logged, one more than the 11 entries hold. The
    // output stays at 0x77 and is therefore not logged again.
    for (uint16_t v = 2; v <= 12; ++v) EXPECT_TRUE(log.Poll(true, Sample(3, v, 0x77)));
    EXPECT_EQ(log.Logged(0), 11);
    EXPECT_EQ(log.Logged(1), 1);
    // Entry 0 is the newest, so entry k holds input 12 - k and entry 10 holds 2.
    EXPECT_EQ(log.Entry(0).area[0][8], 12);
    EXPECT_EQ(log.Entry(10).area[0][8], 2);  // sample 1 dropped
    EXPECT_EQ(log.Entry(0).area[1][8], 0x77);
    // The two halves move through the log independently: eleven more inputs were pushed after the
    // output, yet it is still at entry 0.
    EXPECT_EQ(log.Entry(1).area[1][8], 0);  // the output half stays where it was logged
    // A data part back to zero is not logged; nothing new is shown.
    EXPECT_FALSE(log.Poll(true, Sample(3, 0, 0x77)));
    EXPECT_EQ(log.Entry(0).area[0][8], 12);
    // Page 3 shows entry 3.
    log.SetPage(3);
    EXPECT_EQ(log.Shown().area[0][8], 9);
    // A page past the end is limited to 10, the oldest of the 11 entries.
    log.SetPage(42);
    EXPECT_EQ(log.Page(), 10);
    // A failed read on a later tick changes nothing; on a first tick it clears.
    EXPECT_FALSE(log.Poll(false, {}));
    // Start makes the next poll a first tick again, which is why the same failed read now returns
    // true and clears the display.
    log.Start();
    EXPECT_TRUE(log.Poll(false, {}));
    EXPECT_TRUE(log.Cleared());
}

TEST(AnybusMonitorLog, CellTextsByValueType) {
    AnybusMonitorRecord s;
    s.area[0][4] = 0x4142;
    s.area[0][5] = 0xFFFF;
    s.area[0][6] = 0xFFFF;
    const auto small = TAnybusMonitorLog::LayoutFor(0);
    using L = TAnybusMonitorLog;
    EXPECT_EQ(L::WordText(s, 0, 4, small, L::Ascii), "AB");
    // Bytes are numbered low byte first: byte 8 is the low half of word 4 (0x42, "B") and byte 9
    // the high half (0x41, "A"), while the word text puts the high byte first.
    EXPECT_EQ(L::ByteText(s, 0, 8, small, L::Ascii), "B");
    EXPECT_EQ(L::ByteText(s, 0, 9, small, L::Ascii), "A");
    EXPECT_EQ(L::WordText(s, 0, 5, small, L::DecSigned), "-1");
    EXPECT_EQ(L::WordText(s, 0, 5, small, L::DecUnsigned), "65535");
    // Byte 10 is 0xFF, and a byte is shown as 255 even under DecSigned; only whole words get a
    // sign.
    EXPECT_EQ(L::ByteText(s, 0, 10, small, L::DecSigned), "255");
    // Outside the data part the chosen value type is ignored and the word is shown in hex.
    EXPECT_EQ(L::WordText(s, 0, 6, small, L::DecSigned), "FFFF");  // outside the data part
    EXPECT_EQ(L::WordText(s, 0, 4, small, L::Hex), "4142");
}

TEST(EepromMap, AddressesCellsAndEditing) {
    using namespace eeprommap;
    EXPECT_EQ(Address(32, 1, false), 512);
    // A row head of 32 stands for byte 32 * 16 = 512, and columns count from 1, so column 16 is
    // 527. Word cells take two bytes each: 512 + (8 - 1) * 2 = 526.
    EXPECT_EQ(Address(32, 16, false), 527);
    EXPECT_EQ(Address(32, 8, true), 526);
    uint8_t page[16] = {0x34, 0x12};
    const auto bytes = PageToCells(page, false);
    EXPECT_EQ(bytes[0], 52);
    EXPECT_EQ(bytes[1], 18);
    const auto words = PageToCells(page, true);
    EXPECT_EQ(DisplayText(words[0], true, true), "3412");
    EXPECT_EQ(EditText(words[0], true, true), "3412");
    EXPECT_EQ(EditValue("3412", true, true), 0x1234);  // typed as shown, stored exchanged back
    // A byte cell keeps only the low 8 bits: 300 - 256 = 44, which is also what CellsToPage stores
    // below.
    EXPECT_EQ(DisplayText(300, false, false), "44");
    EXPECT_EQ(EditValue("FF", false, true), 255);
    // Without hex entry "FF" is not a number and counts as 0.
    EXPECT_EQ(EditValue("FF", false, false), 0);
    uint8_t out[16];
    CellsToPage({300, 7}, false, out);
    EXPECT_EQ(out[0], 44);
    EXPECT_EQ(out[1], 7);
    CellsToPage({0x1234}, true, out);
    EXPECT_EQ(out[0], 0x34);
    EXPECT_EQ(out[1], 0x12);
}

TEST(DebugPanels, LedWordAndNumbers) {
    // The fields are packed from the low end at bits 0, 1, 2 and 4: 1 + 2 + 8 + 48 = 0x3B.
    EXPECT_EQ(debugpanels::LedWord(1, 1, 2, 3), 0x3B);
    EXPECT_EQ(debugpanels::LedWord(0, 0, 0, 0), 0);
    EXPECT_EQ(debugpanels::CommStopCode(3), 24);
    // A leading blank is accepted and a trailing one is not. Decimal 3000000000 is refused for not
    // fitting a signed 32-bit number, while hex may use all 32 bits.
    const struct {
        const char* text;
        bool ok;
        int64_t value;
    } cases[] = {{" 12", true, 12},        {"-5", true, -5},
                 {"$1f", true, 31},        {"x10", true, 16},
                 {"0X1F", true, 31},       {"12 ", false, 0},
                 {"", false, 0},           {"0x", false, 0},
                 {"3000000000", false, 0}, {"0xFFFFFFFF", true, 0xFFFFFFFF}};
    for (const auto& c : cases) {
        int64_t v = 0;
        EXPECT_EQ(debugnumber::Parse(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}
