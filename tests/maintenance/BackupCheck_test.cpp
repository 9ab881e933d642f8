// The backup check: counted, ignored and uncaught differences, the error lines with their
// addresses in both image runs, an empty check list, check list lines that are no numbers,
// and a cancelled comparison.
#include "maintenance/BackupCheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "support/TempHome.h"

namespace {

using Lines = std::vector<std::string>;

std::vector<BackupCheck::Area> Areas(const std::string& text) {
    TempHome home;
    std::ofstream(home.file("BackupCheck.zls"), std::ios::binary) << text;
    return BackupCheck::LoadAreas(home.file("BackupCheck.zls"));
}

const char kList[] =
    "R000200,140,0,\"Tool parameters\"\r\n"
    "R000200,20,0,\"Never reached\"\r\n"
    "R047236,2,1,\"Total operation count\"\r\n"
    "R503000,518,0,\"Torque table\"\r\n"
    "\r\n"
    "R000000,0,0,Others\r\n";

TEST(BackupCheck, CountedIgnoredAndUncaughtDifferences) {
    const auto areas = Areas(kList);
    ASSERT_EQ(areas.size(), 5u);  // the blank line is left out
    EXPECT_EQ(areas[3].first, 503000);
    auto window = std::make_unique<BackupImage>();
    auto unit = std::make_unique<BackupImage>();

    BackupCheck::Result same = BackupCheck::Compare(*unit, *window, areas);
    EXPECT_TRUE(same.agree);
    EXPECT_EQ(same.errorLines, Lines{"ADDRESS,FILE,FROM"});
    EXPECT_TRUE(same.disagreement.empty());
    EXPECT_EQ(same.compared, BackupImage::Words);

    unit->words[47237] = 9;  // ignored area only: listed, not counted, passes
    BackupCheck::Result ignored = BackupCheck::Compare(*unit, *window, areas);
    EXPECT_TRUE(ignored.agree);
    EXPECT_EQ(ignored.errorLines, (Lines{"ADDRESS,FILE,FROM", "R047237,0000,0009"}));
    EXPECT_TRUE(ignored.disagreement.empty());

    unit->words[100] = -1;  // outside every area: the last line counts it, still passes
    BackupCheck::Result uncaught = BackupCheck::Compare(*unit, *window, areas);
    EXPECT_TRUE(uncaught.agree);
    EXPECT_EQ(uncaught.disagreement, Lines{"\"Others\",1"});

    window->words[210] = 5;       // tool area, first line that holds it
    window->words[48005] = 0x1A;  // second run: R503005
    unit->words[48005] = 0x2B;
    BackupCheck::Result failed = BackupCheck::Compare(*unit, *window, areas);
    EXPECT_FALSE(failed.agree);
    EXPECT_EQ(failed.errorLines,
              (Lines{"ADDRESS,FILE,FROM", "R000100,0000,FFFF", "R000210,0005,0000",
                     "R047237,0000,0009", "R503005,001A,002B"}));
    EXPECT_EQ(failed.disagreement,
              (Lines{"\"Tool parameters\",1", "\"Torque table\",1", "\"Others\",1"}));
}

TEST(BackupCheck, EmptyOrOddListsCountNothing) {
    auto window = std::make_unique<BackupImage>();
    auto unit = std::make_unique<BackupImage>();
    unit->words[5] = 1;
    unit->words[64575] = 2;
    BackupCheck::Result r = BackupCheck::Compare(*unit, *window, {});
    EXPECT_TRUE(r.agree);
    EXPECT_TRUE(r.disagreement.empty());
    EXPECT_EQ(r.errorLines, (Lines{"ADDRESS,FILE,FROM", "R000005,0000,0001", "R519575,0000,0002"}));
    EXPECT_TRUE(BackupCheck::LoadAreas("/nonexistent/BackupCheck.zls").empty());

    // An address that is no number and a count that is none match nothing; the last line
    // still takes the rest.
    const auto areas = Areas("Rxx0000,10,0,Bad\r\nR000000,abc,0,NoCount\r\nR000000,0,0,Rest\r\n");
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_EQ(areas[0].first, -1);
    EXPECT_EQ(areas[1].count, 0);
    r = BackupCheck::Compare(*unit, *window, areas);
    EXPECT_TRUE(r.agree);
    EXPECT_EQ(r.disagreement, Lines{"\"Rest\",2"});
}

TEST(BackupCheck, CancelKeepsWhatWasFound) {
    auto window = std::make_unique<BackupImage>();
    auto unit = std::make_unique<BackupImage>();
    unit->words[10] = 1;
    unit->words[60000] = 1;
    const auto areas = Areas("R000000,64576,0,All\r\n");
    int calls = 0;
    BackupCheck::Result r = BackupCheck::Compare(
        *unit, *window, areas, [&](int done) { return ++calls < 3 && done < 1000; }, 0);
    EXPECT_TRUE(r.cancelled);
    EXPECT_LT(r.compared, 1000);
    EXPECT_FALSE(r.agree);
    EXPECT_EQ(r.errorLines.size(), 2u);
    EXPECT_EQ(r.disagreement, Lines{"\"All\",1"});

    TempHome home;
    ASSERT_TRUE(BackupCheck::SaveErrorLines(home.file("e.txt"), r.errorLines));
    std::ifstream f(home.file("e.txt"), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    EXPECT_EQ(s.str(), "ADDRESS,FILE,FROM\r\nR000010,0000,0001\r\n");
}

}  // namespace
