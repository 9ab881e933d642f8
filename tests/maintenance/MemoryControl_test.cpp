// Memory control core: address texts and the six-digit limit, row heads and the status range,
// the cancel seen after rows 0, 10, 20, ..., field clamping, the value entry, CSV cells, and
// the item and history files.
#include <gtest/gtest.h>

#include <fstream>

#include "maintenance/TMemoryControl.h"
#include "support/TempHome.h"

namespace {

// A unit whose word at address n holds n (low 16 bits); counts the requests.
struct FakeUnit {
    // Counted before the failure check, so a failed request is included.
    int requests = 0;
    int failAt = -1;  // block that fails
    TMemoryControl::ReadRow reader() {
        // The reader captures this object by pointer, so the FakeUnit must outlive the Receive
        // call that uses it.
        return [this](int block, const char* address, int count, int16_t* out) {
            ++requests;
            if (block == failAt) return false;
            // Each request carries the start address and a block number from 1. Skipping the
            // letter, block 2 of 10 words at R047210 starts at 47210 + 10 = 47220.
            const int base = std::atoi(address + 1) + (block - 1) * count;
            for (int k = 0; k < count; ++k) out[k] = int16_t(base + k);
            return true;
        };
    }
};

}  // namespace

TEST(MemoryControl, ReceiveNamesRowsAndRangeFromTheNormalisedAddress) {
    TMemoryControl m;
    FakeUnit u;
    // The lower-case letter and the short number are normalised to R047210 before the heads are
    // built.
    ASSERT_TRUE(m.Receive(3, "r47210", 10, 5, u.reader()));
    EXPECT_EQ(m.Heads,
              (std::vector<std::string>{"R047210", "R047220", "R047230", "R047240", "R047250"}));
    EXPECT_EQ(m.StatusText(), "R047210 - R047259");
    EXPECT_EQ(m.Buffer.columns, 10);
    EXPECT_EQ(m.Buffer.rows, 5);
    // A buffer row is 100 words apart from the next whatever the column count, so row 2, column 3
    // is at index 203. Its value is 47210 + 2 * 10 + 3.
    EXPECT_EQ(m.Buffer.words[2 * 100 + 3], int16_t(47233));  // row 2, column 3
    // No digits: base 0.
    ASSERT_TRUE(m.Receive(3, "D", 4, 3, u.reader()));
    EXPECT_EQ(m.Heads, (std::vector<std::string>{"D000000", "D000004", "D000008"}));
}

TEST(MemoryControl, RefusedAddressesSendNothingAndShowError) {
    // In order: an unknown letter, a letter among the digits, a range ending at 999990 + 19 =
    // 1000009, and seven digits.
    const struct {
        const char* address;
        int columns, rows;
    } cases[] = {{"Q000001", 10, 5}, {"R12a", 1, 1}, {"R999990", 10, 2}, {"R1234567", 1, 1}};
    for (const auto& c : cases) {
        TMemoryControl m;
        FakeUnit u;
        EXPECT_FALSE(m.Receive(1, c.address, c.columns, c.rows, u.reader())) << c.address;
        // The address and the whole range are checked before the first request, so a refusal never
        // leaves a partly read block.
        EXPECT_EQ(u.requests, 0) << c.address;
        EXPECT_EQ(m.StatusText(), "Error");
        EXPECT_EQ(m.Buffer.rows, -1);
        EXPECT_EQ(m.Buffer.columns, -1);
    }
    // The last word exactly at 999999 is allowed.
    TMemoryControl m;
    FakeUnit u;
    EXPECT_TRUE(m.Receive(1, "R999980", 10, 2, u.reader()));
    EXPECT_EQ(m.StatusText(), "R999980 - R999999");
}

TEST(MemoryControl, CancelKeepsTheRowsUpToTheNextTenthAndZeroesTheRest) {
    TMemoryControl m;
    FakeUnit u;
    // This fills all 200000 words first, so that leftovers would be visible after the cancelled
    // receive.
    ASSERT_TRUE(m.Receive(1, "R000000", 100, 2000, u.reader()));  // a full older receive
    int steps = 0;
    // The callback answers true on its third call. A cancelled receive still returns true, because
    // the rows read so far are valid.
    ASSERT_TRUE(m.Receive(1, "R000000", 100, 2000, u.reader(), [&] { return ++steps == 3; }));
    EXPECT_EQ(m.Buffer.rows, 21);  // asked after rows 0, 10 and 20
    EXPECT_EQ(m.Heads.size(), 21u);
    EXPECT_EQ(m.StatusText(), "R000000 - R002099");
    // Word 5 of row 21 held 2105 from the first receive; the rows after the cancel must be zeroed.
    EXPECT_EQ(m.Buffer.words[21 * 100 + 5], 0);  // not the older receive's word
    // Asking for 23 rows goes two past the 21 received. Those lines are still written, with an
    // empty head and zeros.
    const std::string csv = m.CsvText(2, 23, false);
    EXPECT_NE(csv.find("\r\n,     0,     0\r\n"), std::string::npos);  // row 22: no head
}

TEST(MemoryControl, FailedReadMarksTheBufferAndClampsFieldsAndCounts) {
    TMemoryControl m;
    FakeUnit u;
    u.failAt = 3;
    EXPECT_FALSE(m.Receive(1, "C000100", 10, 5, u.reader()));
    // The receive stops at the failed block 3 and does not ask for blocks 4 and 5.
    EXPECT_EQ(u.requests, 3);
    EXPECT_EQ(m.Buffer.rows, -1);
    // The heads of the two rows already read are dropped too, so no part of a failed receive is
    // shown.
    EXPECT_TRUE(m.Heads.empty());
    // Counts beyond the buffer are clamped.
    FakeUnit v;
    ASSERT_TRUE(m.Receive(1, "C000000", 250, 5000, v.reader()));
    EXPECT_EQ(m.Buffer.columns, 100);
    EXPECT_EQ(m.Buffer.rows, 2000);
    // Zero, negative numbers and text that is no number all give 1, so a field never yields an
    // empty shape.
    const struct {
        const char* text;
        int limit, value;
    } fields[] = {{"0", 100, 1},        {"abc", 100, 1},  {"250", 100, 100},
                  {"5000", 2000, 2000}, {" 17", 100, 17}, {"-3", 2000, 1}};
    for (const auto& f : fields)
        EXPECT_EQ(TMemoryControl::ClampField(f.text, f.limit), f.value) << f.text;
}

TEST(MemoryControl, TextsOfWordsEntriesAndCsvCells) {
    EXPECT_EQ(TMemoryControl::CellText(int16_t(0xFFFF), false), "-1");
    EXPECT_EQ(TMemoryControl::CellText(int16_t(0xFFFF), true), "FFFF");
    EXPECT_EQ(TMemoryControl::EntryValue("1F", true), 31);
    // The 0X prefix selects hex even when hex entry is off.
    EXPECT_EQ(TMemoryControl::EntryValue("0X1F", false), 31);
    // Only the low 16 bits are kept: 70000 - 65536 = 4464.
    EXPECT_EQ(TMemoryControl::EntryValue("70000", false), 4464);
    EXPECT_EQ(TMemoryControl::EntryValue("zz", false), 0);
    EXPECT_EQ(TMemoryControl::EntryValue("-2", false), -2);
    EXPECT_EQ(TMemoryControl::EntryText(-1, true), "FFFF");

    TMemoryControl m;
    auto minus = [](int, const char*, int count, int16_t* out) {
        for (int k = 0; k < count; ++k) out[k] = -1;
        return true;
    };
    ASSERT_TRUE(m.Receive(1, "R000010", 2, 1, minus));
    // Cells are right-aligned to 6 characters in both number formats.
    EXPECT_EQ(m.CsvText(2, 1, false), "Address,    00,    01\r\nR000010,    -1,    -1\r\n");
    EXPECT_EQ(m.CsvText(1, 1, true), "Address,    00\r\nR000010,  FFFF\r\n");
    std::string a;
    EXPECT_TRUE(TMemoryControl::WordAddress("R000010", 5, a));
    EXPECT_EQ(a, "R000015");
    // An empty head, such as a row after a cancel has, gives no address.
    EXPECT_FALSE(TMemoryControl::WordAddress("", 0, a));
}

TEST(MemoryControl, FillWritesTheReceivedShapeAndIsRefusedWithoutOne) {
    TMemoryControl m;
    int writes = 0;
    // The stub checks each call itself: like Receive, Fill sends the normalised start address with
    // a block number, and each block carries one row of 4 words.
    auto write = [&](int block, const char* address, int count, const int16_t* data) {
        ++writes;
        EXPECT_STREQ(address, "D000100");
        EXPECT_EQ(count, 4);
        EXPECT_EQ(data[3], 7);
        EXPECT_LE(block, 3);
        return true;
    };
    // The shape comes from the last receive, so without one Fill does not know how many blocks to
    // write.
    EXPECT_FALSE(m.Fill("D000100", 7, write));  // nothing received yet
    FakeUnit u;
    ASSERT_TRUE(m.Receive(1, "D000100", 4, 3, u.reader()));
    EXPECT_TRUE(m.Fill("d100", 7, write));
    EXPECT_EQ(writes, 3);
    EXPECT_FALSE(m.Fill("X100", 7, write));
    EXPECT_EQ(writes, 3);
}

TEST(MemoryControl, ItemLinesAndAddressHistory) {
    TempHome home;
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before ItemLines opens it.
    std::ofstream(home.file("items.zls"), std::ios::binary)
        << "Status R001000 16 8 1\r\n\"LAN ring\",C002000,10,20\r\nTool ring C3\r\n";
    const auto lines = TMemoryControl::ItemLines(home.file("items.zls"));
    ASSERT_EQ(lines.size(), 3u);
    MemoryItem a = TMemoryControl::ParseItem(lines[0]);
    EXPECT_EQ(a.address, "R001000");
    EXPECT_EQ(a.columns, 16);
    EXPECT_EQ(a.rows, 8);
    EXPECT_EQ(a.display, 1);
    MemoryItem b = TMemoryControl::ParseItem(lines[1]);
    EXPECT_EQ(b.name, "LAN ring");
    // Name, address, columns and rows make 4 items; this line has no display field.
    EXPECT_EQ(b.items, 4);
    MemoryItem c = TMemoryControl::ParseItem(lines[2]);  // a blank in the name shifts the items
    EXPECT_EQ(c.address, "ring");
    EXPECT_TRUE(TMemoryControl::ItemLines(home.file("missing.zls")).empty());

    std::vector<std::string> history;
    // The addresses repeat after ten entries, so the "x" and the index keep every text distinct.
    for (int i = 0; i < 12; ++i)
        history.push_back("R00000" + std::to_string(i % 10) + "x" + std::to_string(i));
    ASSERT_TRUE(TMemoryControl::SaveHistory(home.file("h.zls"), history, 10));
    const auto kept = TMemoryControl::LoadHistory(home.file("h.zls"));
    ASSERT_EQ(kept.size(), 10u);
    // Of 12 entries with a limit of 10, the two oldest at the front are dropped and the order is
    // kept.
    EXPECT_EQ(kept.front(), history[2]);
    EXPECT_EQ(kept.back(), history[11]);
}
