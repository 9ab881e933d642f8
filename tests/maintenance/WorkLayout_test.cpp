// The work layout file, the marker's target and matching, the workpiece serial number and the
// judge code decoding (all without windows).
#include "maintenance/WorkLayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "maintenance/JudgeCodes.h"
#include "platform/Endian.h"
#include "shell/WorkMarker.h"
#include "support/TempHome.h"

namespace {

// The stream buffer iterators take every byte as it is, whitespace included. A file that cannot be
// opened gives an empty vector, so check the size before indexing.
std::vector<uint8_t> fileBytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Opening for output empties an existing file first, and the stream closes on return, so a
// following Load sees exactly these bytes.
void writeBytes(const std::filesystem::path& p, const std::vector<uint8_t>& b) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// The checks in this helper must be EXPECT, because ASSERT works only in functions that return
// void.
WorkLayout threeMarkers() {
    WorkLayout l;
    EXPECT_TRUE(l.SetPicture("/pics/work.bmp"));
    l.Stretch = 1;
    l.DisplayType = 1;
    // The first slot, one in the middle and the last of the 32, with gaps that must stay empty.
    const int slots[3] = {0, 5, 31};
    // Negative positions and one beyond 16 bits show that the file keeps full signed 32-bit
    // numbers.
    const int pos[3][2] = {{-40, -7}, {700, 2000000}, {12, 34}};
    for (int k = 0; k < 3; ++k) {
        WorkLayoutMarker& m = l.Markers[size_t(slots[k])];
        m.Spindle = k + 3;
        m.Program = k;
        std::strcpy(m.WorkPosition, k == 1 ? "---" : "POS-A");
        m.Left = pos[k][0];
        m.Top = pos[k][1];
        m.Used = 1;
    }
    return l;
}

}  // namespace

TEST(WorkLayout, MarkersInThreeSlotsGiveExactlyThoseEntriesAndRoundTrip) {
    TempHome home;
    const auto path = home.file("a.zws");
    ASSERT_TRUE(worklayout::Save(path, threeMarkers()));
    const std::vector<uint8_t> b = fileBytes(path);
    // 256 bytes of picture path, two 4-byte numbers and 32 entries of 40 bytes: 256 + 8 + 1280 =
    // 1544.
    ASSERT_EQ(b.size(), 1544u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data())), "/pics/work.bmp");
    EXPECT_EQ(endian::getI32LE(&b[256]), 1);
    EXPECT_EQ(endian::getI32LE(&b[260]), 1);
    for (int slot = 0; slot < 32; ++slot) {
        // Entries start at 264. Within each one, Left is at 24, Top at 28, the used flag at 32 and
        // the reserved number at 36.
        const uint8_t* e = &b[264 + 40 * size_t(slot)];
        const bool used = slot == 0 || slot == 5 || slot == 31;
        EXPECT_EQ(endian::getI32LE(e + 32), used ? 1 : 0) << slot;
        EXPECT_EQ(endian::getI32LE(e + 36), 0) << slot;  // reserved
        if (!used) {
            // An unused slot is zero throughout, not just marked as unused.
            for (int i = 0; i < 40; ++i) EXPECT_EQ(e[i], 0) << slot << " byte " << i;
        }
    }
    EXPECT_EQ(endian::getI32LE(&b[264 + 40 * 5 + 24]), 700);
    EXPECT_EQ(endian::getI32LE(&b[264 + 40 * 5 + 28]), 2000000);

    WorkLayout back;
    ASSERT_TRUE(worklayout::Load(path, back));
    EXPECT_EQ(back.Picture(), "/pics/work.bmp");
    EXPECT_EQ(back.Markers[0].Left, -40);
    EXPECT_EQ(back.Markers[0].Top, -7);
    EXPECT_EQ(back.Markers[5].Top, 2000000);
    EXPECT_STREQ(back.Markers[5].WorkPosition, "---");
    EXPECT_EQ(back.Markers[31].Spindle, 5);
    EXPECT_EQ(back.Markers[31].Program, 2);
    EXPECT_EQ(back.Markers[1].Used, 0);
}

TEST(WorkLayout, LongerFileReadsItsFirstPartAndKeepsItsTailShorterFileIsNotRead) {
    TempHome home;
    const auto path = home.file("long.zws");
    std::vector<uint8_t> bytes(1600, 0);
    threeMarkers().ToBytes(bytes.data());
    // The tail counts from 0x08 to 0x3F, so a tail that was cleared or moved would be noticed.
    for (size_t i = 1544; i < 1600; ++i) bytes[i] = uint8_t(i);
    writeBytes(path, bytes);
    WorkLayout l;
    ASSERT_TRUE(worklayout::Load(path, l));
    EXPECT_EQ(l.Markers[31].Left, 12);

    // Saving over it replaces the layout and keeps the 56 bytes behind it.
    l.Markers[31].Left = 99;
    ASSERT_TRUE(worklayout::Save(path, l));
    const std::vector<uint8_t> after = fileBytes(path);
    // The comparison of the tails takes its length from the saved file, so the size has to be
    // right first.
    ASSERT_EQ(after.size(), 1600u);
    EXPECT_EQ(endian::getI32LE(&after[264 + 40 * 31 + 24]), 99);
    EXPECT_TRUE(std::equal(after.begin() + 1544, after.end(), bytes.begin() + 1544));

    const auto shorter = home.file("short.zws");
    // One byte short of a full layout is enough for Load to refuse the file.
    writeBytes(shorter, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 1543));
    WorkLayout untouched;
    // The 7 shows that a refused Load leaves the caller's layout as it was.
    untouched.Stretch = 7;
    EXPECT_FALSE(worklayout::Load(shorter, untouched));
    EXPECT_EQ(untouched.Stretch, 7);
    EXPECT_FALSE(worklayout::Load(home.file("missing.zws"), untouched));
}

TEST(WorkLayout, PicturePathLongerThanTheFieldIsRefusedNotCut) {
    WorkLayout l;
    ASSERT_TRUE(l.SetPicture("/keep/this.bmp"));
    EXPECT_FALSE(l.SetPicture("/" + std::string(299, 'p')));
    // 256 characters would fill the field and leave no room for the NUL, so 255 is the longest
    // path accepted. A refused path leaves the earlier one in place.
    EXPECT_FALSE(l.SetPicture(std::string(256, 'q')));
    EXPECT_EQ(l.Picture(), "/keep/this.bmp");
    EXPECT_TRUE(l.SetPicture(std::string(255, 'r')));
    EXPECT_EQ(l.Picture().size(), 255u);
    // A field with no NUL (an old file) is read to its end, never past it.
    std::memset(l.PicturePath, 'x', sizeof l.PicturePath);
    EXPECT_EQ(l.Picture().size(), 256u);
}

TEST(WorkMarker, NamesAreCutOnCharacterBoundariesAndFieldsStopAtTheirEnd) {
    WorkMarker m;
    // Nine two-byte characters: 15 bytes hold seven of them.
    m.SetTarget(3, 4, "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9");
    // An eighth character would need 16 bytes, so the name ends after 14, and the byte behind it
    // must be NUL.
    EXPECT_EQ(m.Name(), "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9");
    EXPECT_EQ(m.WorkPosition[14], 0);
    m.SetTarget(3, 4, "\u6e2c\u5b9a\u4f4d\u7f6e\u756a\u53f7");  // six three-byte characters
    // Five characters of three bytes fill the 15 bytes exactly; the sixth is dropped whole.
    EXPECT_EQ(m.Name(), "\u6e2c\u5b9a\u4f4d\u7f6e\u756a");
    m.SetTarget(3, 4, "short");
    EXPECT_EQ(m.Name(), "short");
    // Byte 5 is the NUL that ends "short", but byte 6 still belonged to the longer name before it.
    EXPECT_EQ(m.WorkPosition[6], 0);  // the rest of the field cleared
    char full[16];
    std::memset(full, 'n', sizeof full);
    EXPECT_EQ(WorkMarker::FieldText(full, sizeof full).size(), 16u);
}

TEST(WorkMarker, BelongingByTargetAndStateByJudgement) {
    ZEVNUME r{};
    r.SpNo = 7;
    r.PrNo = 4;
    std::strcpy(r.WorkPosName, "POS07");
    // Type 0 compares spindle and program, where program 0 takes any program and the name plays no
    // part. Type 1 compares only the name, in full and with its case, so "pos07" and "POS0" do not
    // match.
    struct Case {
        int type, spindle, program;
        const char* name;
        bool takes;
    } cases[] = {
        {0, 7, 0, "", true},       {0, 7, 4, "", true},      {0, 7, 5, "", false},
        {0, 8, 0, "POS07", false}, {1, 0, 0, "POS07", true}, {1, 7, 4, "pos07", false},
        {1, 7, 4, "---", false},   {1, 0, 0, "POS0", false},
    };
    for (const Case& c : cases) {
        WorkMarker m;
        m.DisplayType = c.type;
        m.SetTarget(c.spindle, c.program, c.name);
        EXPECT_EQ(m.Takes(r), c.takes)
            << c.type << " " << c.spindle << " " << c.program << " " << c.name;
    }
    WorkMarker dashes;
    dashes.DisplayType = 1;
    dashes.SetTarget(0, 0, "---");
    std::strcpy(r.WorkPosName, "---");
    // The dashes are compared like any other name: they match a result that carries the same
    // dashes, and not POS07 above.
    EXPECT_TRUE(dashes.Takes(r));

    // The judgement is compared as a whole value and not bit by bit: 32 and 64 each give state 3,
    // but 96, which is both together, gives -1.
    const int states[][2] = {{1, 1},  {2, 2},  {32, 3}, {64, 3}, {128, 3},
                             {4, -1}, {0, -1}, {3, -1}, {96, -1}};
    for (const auto& s : states) EXPECT_EQ(WorkMarker::StateOf(s[0]), s[1]) << s[0];

    WorkMarker text;
    text.SetTarget(7, 0, "");
    // Numbers are padded to two digits, and program 0 reads ALL.
    EXPECT_EQ(text.SpindleText() + "/" + text.ProgramText(), "07/ALL");
    text.SetTarget(12, 3, "");
    EXPECT_EQ(text.SpindleText() + "/" + text.ProgramText(), "12/03");
}

TEST(WorkMarker, SerialNumberChangesOnlyWhenTheTextDiffers) {
    WorkpieceSerial s;
    ZEVNUME r{};
    EXPECT_FALSE(s.Offer(r));  // empty while the remembered one is empty too
    std::strcpy(r.SerialNo, "A");
    EXPECT_TRUE(s.Offer(r));
    // Offering the same number again is no change, since the first Offer has remembered it.
    EXPECT_FALSE(s.Offer(r));
    std::strcpy(r.SerialNo, "B");
    EXPECT_TRUE(s.Offer(r));
    EXPECT_STREQ(s.Remembered, "B");
    std::memset(r.SerialNo, 'Z', sizeof r.SerialNo);  // no NUL: the whole field counts
    EXPECT_TRUE(s.Offer(r));
    // The remembered field now has no NUL either, so it must be read with its length and not as a
    // C string.
    EXPECT_EQ(WorkMarker::FieldText(s.Remembered, 24), std::string(24, 'Z'));
}

TEST(JudgeCodes, BitsDecodeIntoRowsWithTheirTexts) {
    struct Case {
        // The row is the bit number. The value is 1 for a bit in plus only, 2 in minus only and 3
        // in both: 0x8000 in both words gives 3 in row 15.
        uint16_t plus, minus;
        int row, value;
        const char* item;
        const char* group;
    } cases[] = {
        {0x0001, 0x0000, 0, 1, "Torque", "Final"},   {0x8000, 0x8000, 15, 3, "Angle", "Judge 3"},
        {0x0000, 0x0380, 7, 2, "Torque", "Judge 1"}, {0x0000, 0x0380, 9, 2, "Angle", "Judge 1"},
        {0x0040, 0x0000, 6, 1, "I.Torque", "Final"}, {0x0400, 0x0000, 10, 1, "Torque", "Judge 2"},
    };
    for (const Case& c : cases) {
        const auto v = judgecodes::Decode(c.plus, c.minus);
        int nonZero = 0;
        for (int x : v) nonZero += x != 0;
        EXPECT_EQ(v[size_t(c.row)], c.value);
        // Each bit set in either word fills one row and no others: 0x0380 has bits 7, 8 and 9, so
        // three rows are not zero.
        EXPECT_EQ(nonZero, __builtin_popcount(c.plus | c.minus));
        EXPECT_STREQ(judgecodes::ItemName(c.row), c.item);
        EXPECT_STREQ(judgecodes::GroupName(c.row), c.group);
    }
    EXPECT_STREQ(judgecodes::ValueText(0), "OK ");
    EXPECT_STREQ(judgecodes::ValueText(3), "\u00b1NG");
    EXPECT_STREQ(judgecodes::ValueText(judgecodes::Failed), "error");
    // Red and bold are separate: value 4 is red without being bold.
    EXPECT_TRUE(judgecodes::IsRed(4));
    EXPECT_FALSE(judgecodes::IsBold(4));
    EXPECT_TRUE(judgecodes::IsBold(3));
    EXPECT_FALSE(judgecodes::IsRed(0));
}
