// The backup image's program list and bodies, and the spindle list of a transmission.
#include "programs/TProgramTransfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "link/BackupImage.h"
#include "link/ControllerDate.h"
#include "link/TWinComms.h"
#include "platform/DateTime.h"

namespace {
using namespace programtransfer;

// Stores a name the way a unit holds it: two characters a word, first character high.
void putName(std::vector<int16_t>& w, int program, const char* name) {
    char text[16] = {};
    std::memcpy(text, name, std::min<size_t>(16, std::strlen(name)));
    for (int k = 0; k < 8; ++k)
        w[NameWord + 8 * size_t(program - 1) + size_t(k)] =
            int16_t(uint16_t((uint8_t(text[2 * k]) << 8) | uint8_t(text[2 * k + 1])));
}
void putDate(std::vector<int16_t>& w, int program, uint32_t packed) {
    w[DateWord + 2 * size_t(program - 1)] = int16_t(uint16_t(packed));
    w[DateWord + 2 * size_t(program - 1) + 1] = int16_t(uint16_t(packed >> 16));
}
}  // namespace

TEST(BackupProgramList, ListsOnlyExistingProgramsWithNamesAndDates) {
    std::vector<int16_t> w(BackupImage::Words, 0);
    w[FlagWord + 1] = 1;   // program 2
    w[FlagWord + 30] = 1;  // program 31
    putName(w, 2, "NR-100");
    putName(w, 31, "ABCDEFGHIJKLMNOP");  // all 16 bytes, no NUL
    putName(w, 5, "HIDDEN");             // exists flag clear
    double dt = 0;
    ASSERT_TRUE(datetime::encode({2026, 12, 17, 23, 59, 58, 0}, dt));
    putDate(w, 2, DateTimeToPackedProgramDate(dt));
    putDate(w, 31, 13u << 6);  // month 13: no valid date
    const ProgramList list = BackupProgramList(w.data(), w.size());
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.entries[0].number, 2);
    EXPECT_STREQ(list.entries[0].name, "NR-100");
    EXPECT_DOUBLE_EQ(list.entries[0].date, dt);
    EXPECT_EQ(list.entries[1].number, 31);
    EXPECT_STREQ(list.entries[1].name, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(list.entries[1].date, 0);
}

TEST(BackupProgramList, NeverReadsPastAShortImage) {
    // An image that ends inside the flags: programs whose words are not all inside are left
    // out (the address sanitizer run catches a read past the end).
    std::vector<int16_t> w(FlagWord + 3, 1);
    const ProgramList list = BackupProgramList(w.data(), w.size());
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(BackupProgramList(w.data(), 100).count, 0);
    EXPECT_EQ(BackupProgramList(nullptr, 0).count, 0);
}

TEST(BackupProgramImage, TakesTheBodyOfTheProgramAndRefusesOutside) {
    std::vector<int16_t> w(BackupImage::Words, 0);
    ProgramImage made{};
    made.steps[3].speed = 1234;
    short body[ProgramImage::BodyWords];
    TWinComms::ConvertProgramImage(made, body, 1);
    std::memcpy(&w[BodyWord + ProgramImage::BodyWords * 6], body, sizeof body);  // program 7
    ProgramImage got{};
    ASSERT_TRUE(BackupProgramImage(w.data(), w.size(), 7, got));
    EXPECT_EQ(got.steps[3].speed, 1234);
    EXPECT_EQ(std::memcmp(&got, &made, offsetof(ProgramImage, toolType)), 0);
    for (int bad : {0, 32}) EXPECT_FALSE(BackupProgramImage(w.data(), w.size(), bad, got));
    EXPECT_FALSE(BackupProgramImage(w.data(), BodyWord + 100, 1, got));
}

TEST(SpindleListText, TwoDigitsCommaSeparated) {
    EXPECT_EQ(SpindleListText({}), "");
    EXPECT_EQ(SpindleListText({7}), "07");
    EXPECT_EQ(SpindleListText({3, 7, 32}), "03, 07, 32");
}
