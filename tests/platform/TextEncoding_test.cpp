/*
 * Checks which byte sequences count as valid UTF-8 and how the others are converted from
 * Windows-1252.
 */
#include "platform/TextEncoding.h"

#include <gtest/gtest.h>

TEST(TextEncoding, Utf8IsKeptOtherBytesAreWindows1252) {
    const struct {
        const char* bytes;
        bool valid;
    } cases[] = {{"plain", true},
                 {"\xC3\xBC", true},
                 {"\xE2\x82\xAC", true},
                 {"\xF0\x9F\x98\x80", true},
                 {"\xFC", false},
                 {"\xC3", false},               // cut short
                 {"\xC0\xAF", false},           // overlong
                 {"\xED\xA0\x80", false},       // surrogate
                 {"\xF4\x90\x80\x80", false}};  // past U+10FFFF
    for (const auto& c : cases) EXPECT_EQ(textenc::IsValidUtf8(c.bytes), c.valid) << c.bytes;
    // Byte 80 becomes the euro sign in three bytes, while E9 and 9F become two bytes each.
    EXPECT_EQ(textenc::ToUtf8("a\x80\xE9\x9F"), "a\xE2\x82\xAC\xC3\xA9\xC5\xB8");
    EXPECT_EQ(textenc::ToUtf8("\xC3\xA9"), "\xC3\xA9");
    // Windows-1252 assigns no character to 81, so it becomes the control code U+0081.
    EXPECT_EQ(textenc::Cp1252ToUtf8("\x81"), "\xC2\x81");
}
