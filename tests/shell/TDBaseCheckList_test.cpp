/*
 * Checks how TDBase::CollateByCheckList compares two memory images under a text list that says
 * where each item lies and how it is written. An item line gives its width in 16-bit words, a
 * type, a skip flag and a name; items follow one another, so offsets are the running sum of
 * widths. Each reported line holds the name and both values as text, and items whose texts agree
 * count as the same. The first tests write small lists into a temporary home through collate();
 * the later ones run the shipped lists over ProgramImage and ToolRecord.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>

#include "platform/CommaText.h"
#include "platform/Endian.h"
#include "shell/TDBase.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;

struct Collation {
    bool same;
    std::vector<std::string> lines;
};

// Collates two images with a check list of the given lines.
Collation collate(const TempHome& home, const std::vector<std::string>& list,
                  const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    const fs::path p = home.file("list.zls");
    {
        // Opening truncates the file, so one home serves several calls in a test. The inner block
        // closes the stream, which puts the list on disk before it is read.
        std::ofstream out(p, std::ios::binary);
        for (auto& l : list) out << l << "\r\n";
    }
    Collation c;
    // The leftover entry must vanish: the collation has to clear the caller's lines itself, even
    // when it finds nothing or fails.
    c.lines = {"stale"};
    // One size stands for both images, so b must be at least as long as a.
    c.same = TDBase::CollateByCheckList(p, a.data(), c.lines, b.data(), a.size());
    return c;
}

std::vector<uint8_t> floats(float v) {
    std::vector<uint8_t> b(4);
    endian::putF32LE(b.data(), v);
    return b;
}

fs::path shipped(const char* name) {
    return fs::path(OSTELIN_SHIPPED_DIR) / name;
}

// One field changed in the second image, and the lines the shipped list reports for it.
template <class Image>
struct FieldCase {
    const char* what;
    // A plain function pointer, so the lambdas in the tables must capture nothing.
    void (*change)(Image&);
    std::vector<std::string> lines;
};

template <class Image>
void expectReports(const char* list, const std::vector<FieldCase<Image>>& cases) {
    for (auto& c : cases) {
        Image a, b;
        c.change(b);
        std::vector<std::string> lines;
        // The return value and the lines must agree: true exactly when no line is expected.
        EXPECT_EQ(TDBase::CollateByCheckList(shipped(list), a, lines, b), c.lines.empty())
            << c.what;
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

}  // namespace

TEST(CheckList, FloatsCompareAsWritten) {
    TempHome home;
    auto c = collate(home, {"2,2,0,Torque"}, floats(12.346f), floats(12.344f));
    EXPECT_FALSE(c.same);
    EXPECT_EQ(c.lines, std::vector<std::string>{"\"Torque\",12.35,12.34"});
    // With one decimal both values are written 12.3, so the same bytes that differed above now
    // count as equal.
    c = collate(home, {"2,1,0,Torque"}, floats(12.346f), floats(12.344f));
    EXPECT_TRUE(c.same);
    EXPECT_TRUE(c.lines.empty());
}

TEST(CheckList, ValuesByType) {
    TempHome home;
    // Types 0 to 4 are floats with that many decimals, 6 and 7 signed numbers of two words and
    // one, 8 a text that ends at a NUL or at the item's end, 9 and 10 hexadecimal. Type 10 extends
    // the sign of its word: 0xFFFF is written FFFFFFFF, but 0x1234 stays 1234. Types 5 and 11
    // report nothing even where the bytes differ.
    struct Case {
        const char* item;
        std::vector<uint8_t> a, b;
        const char* line;  // nullptr: not reported
    } cases[] = {
        {"2,0,0,V", floats(2.6f), floats(3.4f), nullptr},  // both 3
        {"2,0,0,V", floats(2.4f), floats(2.6f), "\"V\",2,3"},
        {"2,3,0,V", floats(1.0f), floats(1.0004f), nullptr},  // the bytes differ, the texts not
        {"2,4,0,V", floats(1.0f), floats(1.00051f), "\"V\",1.0000,1.0005"},
        {"2,6,0,V", {0xFE, 0xFF, 0xFF, 0xFF}, {1, 0, 1, 0}, "\"V\",-2,65537"},
        {"1,7,0,V", {0xFF, 0xFF}, {0x00, 0x80}, "\"V\",-1,-32768"},
        {"2,8,0,V", {'A', 'B', 0, 'x'}, {'A', 'B', 0, 'y'}, nullptr},
        {"2,8,0,V", {'A', 'B', 'C', 'D'}, {'A', 'B', 0, 'D'}, "\"V\",ABCD,AB"},
        {"2,8,0,V", {'A', ' ', 'B', 0}, {'A', 0, 0, 0}, "\"V\",\"A B\",A"},
        {"2,9,0,V", {0x0D, 0xF0, 0xAD, 0x0B}, {1, 0, 0, 0}, "\"V\",0BADF00D,00000001"},
        {"1,10,0,V", {0xFF, 0xFF}, {0, 0}, "\"V\",FFFFFFFF,0000"},
        {"1,10,0,V", {0x34, 0x12}, {0, 0}, "\"V\",1234,0000"},
        {"2,5,0,V", {1, 2, 3, 4}, {0, 0, 0, 0}, nullptr},
        {"2,11,0,V", {1, 2, 3, 4}, {0, 0, 0, 0}, nullptr},
        {"1,7,0,\"Step \"\"A\"\"\"", {1, 0}, {2, 0}, "\"Step \"\"A\"\"\",1,2"},
        {"1,7,0,Step A", {1, 0}, {2, 0}, "\"Step\",1,2"},  // an unquoted blank ends the name
        {"1,7,0,Name%d", {1, 0}, {2, 0}, "\"Name%d\",1,2"},
    };
    for (auto& c : cases) {
        auto r = collate(home, {c.item}, c.a, c.b);
        EXPECT_EQ(r.same, c.line == nullptr) << c.item;
        EXPECT_EQ(r.lines, c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{})
            << c.item;
        if (c.line) {
            // Blanks and quotes in a name or text must not break the line apart: it still splits
            // into name, first value and second value.
            EXPECT_EQ(commatext::split(r.lines[0]).size(), 3u) << c.item;
        }
    }
}

TEST(CheckList, BlocksSkipsAndComments) {
    TempHome home;
    // A *Loop line gives the number of list lines it covers, the repetitions and the first number
    // put in for %d. The comment inside the first block counts as one of its 3 lines although it
    // takes no bytes.
    const std::vector<std::string> list = {
        "; a comment, however long it is, takes no room",
        "12345",  // five characters: a comment as well
        "1,7,1,Skipped",
        "1,7,0,First",
        "*Loop,3,32,1",
        "2,2,0,Step%dSpeed",
        "; comments inside a block take no room either",
        "1,7,0,Step%dMode",
        "*Loop,2,2,10",
        "1,7,0,Pair%dA",
        "1,7,0,Pair%dB",
        "1,7,0,Last",
    };
    // Skipped and First take 4 bytes, each of the 32 steps a 4-byte float and a 2-byte mode, each
    // of the 2 pairs two words. That puts pairs at 196 and last at 204.
    const size_t steps = 4, pairs = steps + 32 * 6, last = pairs + 2 * 4;
    std::vector<uint8_t> a(last + 2, 0);
    auto b = a;
    b[0] = 1;                  // skipped
    b[2] = 2;                  // First
    b[steps + 2 * 6 + 4] = 5;  // the third step's mode
    // Pairs are numbered from 10, so the second one reports as Pair11B.
    b[pairs + 6] = 9;          // the second pair's B
    b[last] = 3;
    auto c = collate(home, list, a, b);
    EXPECT_FALSE(c.same);
    EXPECT_EQ(c.lines, (std::vector<std::string>{"\"First\",0,2", "\"Step3Mode\",0,5",
                                                 "\"Pair11B\",0,9", "\"Last\",0,3"}));
    // The list covers exactly these bytes.
    a.push_back(0);
    a.push_back(0);
    b.push_back(0);
    // This difference lies behind the last item, so the count of lines stays at 4.
    b.push_back(7);
    c = collate(home, list, a, b);
    EXPECT_EQ(c.lines.size(), 4u);
}

TEST(CheckList, BlockLineInsideABlockTakesNoRoom) {
    TempHome home;
    std::vector<uint8_t> a(4, 0), b = a;
    b[2] = 1;
    // The outer block covers both lines after it. The inner *Loop uses up one of them but is not
    // carried out, so the word appears twice, not ten times, and byte 2 belongs to W2.
    auto c = collate(home, {"*Loop,2,2,1", "*Loop,1,5,1", "1,7,0,W%d"}, a, b);
    EXPECT_EQ(c.lines, std::vector<std::string>{"\"W2\",0,1"});
    // A block of items that take no room ends at once, however often it repeats.
    c = collate(home, {"*Loop,1,2000000000,1", "0,7,0,Nothing", "1,7,0,Word"}, a, a);
    EXPECT_TRUE(c.same);
}

// A list that cannot be read or is malformed gives false with no lines, even where items
// before the fault differ.
TEST(CheckList, BrokenListsGiveFalseWithNoLines) {
    TempHome home;
    std::vector<uint8_t> a(8, 0), b = a;
    // First differs under each of these lists, so a line gathered before the fault has to be
    // thrown away again.
    b[0] = 1;
    // Room is checked for skipped items too: four words after First would end at byte 10 of 8. In
    // the block of five, the first repetition ends at byte 6 and fits, the second would end at 10.
    const std::vector<std::vector<std::string>> lists = {
        {"1,7,0,First", "*Loop,3,2,1", "1,7,0,A%d", "1,7,0,B%d"},  // a line short
        {"1,7,0,First", "-1,7,0,Negative"},
        {"1,7,0,First", "*Loop,1,2,1", "-1,7,1,Negative"},
        {"1,7,0,First", "*Loop,1,0,1", "-1,7,1,Negative"},  // even when never applied
        {"1,7,0,First", "*Loop,-1,2,1", "1,7,0,A"},
        {"1,7,0,First", "*Loop,1,-2,1", "1,7,0,A"},
        {"1,7,0,First", "4,7,1,PastTheEnd"},
        {"1,7,0,First", "*Loop,1,5,1", "2,7,0,A%d"},  // a later repetition
        {"1,7,0,First", "1,2,0,FloatInOneWord"},
        {"1,7,0,First", "1,9,0,LongInOneWord"},
    };
    for (auto& list : lists) {
        auto c = collate(home, list, a, b);
        // The second line names the case, since the first is the same in all lists.
        EXPECT_FALSE(c.same) << list[1];
        EXPECT_TRUE(c.lines.empty()) << list[1];
    }
    std::vector<std::string> lines{"stale"};
    EXPECT_FALSE(
        TDBase::CollateByCheckList(home.file("missing.zls"), a.data(), lines, b.data(), 8));
    EXPECT_TRUE(lines.empty());
    // A folder exists under its path but cannot be read as a list, so it must fail like a missing
    // file.
    EXPECT_FALSE(TDBase::CollateByCheckList(home.path(), a.data(), lines, b.data(), 8));
    EXPECT_TRUE(lines.empty());
    // A skipped item of any width is never read.
    auto c = collate(home, {"1,7,0,First", "1,2,1,FloatInOneWord"}, a, b);
    EXPECT_EQ(c.lines, std::vector<std::string>{"\"First\",0,1"});
}

// ---- the shipped check lists ----

TEST(ShippedCheckLists, CoverTheWholeImages) {
    struct Case {
        const char* list;
        size_t size;
    } cases[] = {{"ProgramCheck.zls", sizeof(ProgramImage)}, {"ToolCheck.zls", sizeof(ToolRecord)}};
    for (auto& c : cases) {
        // Equal zeros leave nothing to report, so only the length the list describes decides the
        // result.
        std::vector<uint8_t> a(c.size, 0), b = a;
        std::vector<std::string> lines;
        EXPECT_TRUE(TDBase::CollateByCheckList(shipped(c.list), a.data(), lines, b.data(), c.size))
            << c.list;
        // Two bytes less: the last item lies past the end, so the list describes all bytes.
        EXPECT_FALSE(
            TDBase::CollateByCheckList(shipped(c.list), a.data(), lines, b.data(), c.size - 2))
            << c.list;
        EXPECT_TRUE(lines.empty());
    }
}

// Every four bytes of an image outside the skipped items show in at least one item, and no
// name is given to two places.
TEST(ShippedCheckLists, EveryComparedByteShowsUnderItsOwnName) {
    // skipTo is exclusive: 2920 to 2944 covers the six steps that start at 2920 to 2940.
    // alsoSkipped holds starts of four-byte steps, so its values must be multiples of 4 to match.
    struct Case {
        const char* list;
        size_t size;
        size_t skipFrom, skipTo;  // the bytes of skipped items
        std::set<size_t> alsoSkipped;
    } cases[] = {
        {"ProgramCheck.zls", sizeof(ProgramImage), 2920, 2944, {}},
        {"ToolCheck.zls", sizeof(ToolRecord), 0, 0, {92, 108}},
    };
    for (auto& c : cases) {
        std::map<std::string, std::vector<size_t>> places;
        for (size_t at = 0; at < c.size; at += 4) {
            // 48.56 against 12.08 as a float, "BBBB..." against "BB..AAAA.." as a text.
            std::vector<uint8_t> a(c.size, 0x42), b = a;
            // A step holds one float or two words. Two words both report, 16962 against 16705, and
            // a float shows even without decimals, 49 against 12.
            std::memset(b.data() + at, 0x41, 4);
            std::vector<std::string> lines;
            TDBase::CollateByCheckList(shipped(c.list), a.data(), lines, b.data(), c.size);
            const bool skipped = (at >= c.skipFrom && at < c.skipTo) || c.alsoSkipped.count(at);
            // This works both ways: a compared step that stays silent fails, and so does a skipped
            // step that reports.
            EXPECT_EQ(lines.empty(), skipped) << c.list << " byte " << at;
            // Offsets arrive in rising order, so a name has one place when they leave no gap: a
            // 16-byte text at 40 would give 40, 44, 48 and 52, and 52 - 40 is 4 * 3. A name used
            // twice within one step is added twice and fails, as 0 is not 4.
            for (auto& l : lines) places[commatext::item(l, 0)].push_back(at);
        }
        // A name shows only for the bytes of its one item (a text spans several steps of four).
        for (auto& [name, at] : places)
            EXPECT_EQ(at.back() - at.front(), 4 * (at.size() - 1)) << c.list << " " << name;
    }
}

// limits[0] reports under plain names, so limits[2] becomes Judge2, while steps count from 1 and
// steps[2] becomes Step3. 60000 is 0xEA60 with its top bit set, hence FFFFEA60. Of toolType only
// the first 16 bytes are compared.
TEST(ShippedCheckLists, ProgramFieldsReportTheirNames) {
    // The image type is spelled out because it cannot be deduced from a braced table.
    expectReports<ProgramImage>(
        "ProgramCheck.zls",
        {
            {"flags", [](ProgramImage& p) { p.flags = 7; }, {"\"Flags\",0000,0007"}},
            {"acc threshold",
             [](ProgramImage& p) { p.accThreshold = 60000; },
             {"\"AccThreshold\",0000,FFFFEA60"}},
            {"overall torque upper",
             [](ProgramImage& p) { p.limits[0].values[4] = 12.5f; },
             {"\"TorqueUpper\",0.00,12.50"}},
            {"judge angle lower",
             [](ProgramImage& p) { p.limits[2].values[11] = 30.3f; },
             {"\"Judge2AngleLower\",0.0,30.3"}},
            {"step speed",
             [](ProgramImage& p) { p.steps[2].speed = 120.4f; },
             {"\"Step3Speed\",0,120"}},
            {"step judge", [](ProgramImage& p) { p.steps[4].judge = 4; }, {"\"Step5Judge\",0,4"}},
            {"step condition",
             [](ProgramImage& p) { p.steps[0].timeCondition.letters = 0x123; },
             {"\"Step1TimeLetters\",0000,0123"}},
            {"step branch",
             [](ProgramImage& p) { p.steps[7].angleCondition.number = -3; },
             {"\"Step8AngleNumber\",0,-3"}},
            {"step output",
             [](ProgramImage& p) { p.steps[31].outCode = 15; },
             {"\"Step32OutCode\",0,15"}},
            {"step extra",
             [](ProgramImage& p) { p.steps[31].extra2 = 0x10; },
             {"\"Step32Extra2\",00000000,00000010"}},
            {"tool type",
             [](ProgramImage& p) { std::strcpy(p.toolType, "NR-50"); },
             {"\"ToolType\",,NR-50"}},
            {"tool type of 16",
             [](ProgramImage& p) { std::memset(p.toolType, 'Z', 16); },
             {"\"ToolType\",," + std::string(16, 'Z')}},
            {"tool type beyond 16",
             [](ProgramImage& p) { std::memset(p.toolType + 16, 'Z', 12); },
             {}},
            {"version", [](ProgramImage& p) { p.version = 10233; }, {}},
            {"tool limits",
             [](ProgramImage& p) {
                 // Both values change and still no line is expected: programs that differ only
                 // here count as the same.
                 p.maxTorque = 50;
                 p.maxSpeed = 1200;
             },
             {}},
        });
}

TEST(ShippedCheckLists, ToolFieldsReportTheirNames) {
    expectReports<ToolRecord>(
        "ToolCheck.zls",
        {
            {"maximum torque",
             [](ToolRecord& r) { r.Full_scale = 50; },
             {"\"Full_scale\",0.00,50.00"}},
            {"word", [](ToolRecord& r) { r.CAL_voltage = 250; }, {"\"CAL_voltage\",0,250"}},
            {"name",
             [](ToolRecord& r) { std::memcpy(r.Tool_type_name, "ABCDEFGHIJKLMNOP", 16); },
             {"\"Tool_type_name\",,ABCDEFGHIJKLMNOP"}},
            {"32 bits", [](ToolRecord& r) { r.in_position = -16; }, {"\"in_position\",0,-16"}},
            {"Q16 gain",
             [](ToolRecord& r) { r.kp_id_Q16 = 0.80005f; },
             {"\"kp_id_Q16\",0.0000,0.8001"}},
            {"reserved",
             [](ToolRecord& r) { r.reserved128[0] = 1; },
             {"\"ReservedWord64\",0000,0001"}},
            {"load correction",
             [](ToolRecord& r) { r.LoadCorrectionB[1] = 3; },
             {"\"LoadCorrectionB2\",0,3"}},
            {"motor", [](ToolRecord& r) { r.enc_magnify = 4; }, {"\"enc_magnify\",0,4"}},
            {"derived on sending",
             [](ToolRecord& r) {
                 // These two may differ between records without a report, so the collation must
                 // return true.
                 r.Encoder_Pulse = 8192;
                 r.Gear_rate_fine = 36;
             },
             {}},
        });
}
