/*
 * Checks both directions of ConvertConditionCode on a two-word array: mode 0 returns three letters
 * and a number as text, mode 1 parses such a text into word 1 (letters) and word 0 (number).
 */
#include "shell/ConvertConditionCode.h"

#include <gtest/gtest.h>

TEST(ConvertConditionCode, CodeToText) {
    struct Case {
        uint16_t word1;
        int16_t word0;
        const char* text;
    } cases[] = {
        {0x0160, 5, "HAN05"},    {0x0000, 0, "NNN00"},  {0x0160, -3, "HAN-3"},
        {0x0172, 123, "HRI123"}, {0x0123, 77, "HCS00"}, {0x0777, 0, "NRN00"},
    };
    for (const auto& c : cases) {
        uint16_t code[2] = {uint16_t(c.word0), c.word1};
        EXPECT_EQ(ConvertConditionCode("", code, 0), c.text) << std::hex << c.word1;
    }
}

TEST(ConvertConditionCode, TextToCode) {
    uint16_t code[2] = {9, 9};
    EXPECT_EQ(ConvertConditionCode("HAN05", code, 1), "");
    EXPECT_EQ(code[1], 0x0160);
    EXPECT_EQ(code[0], 5);
    ConvertConditionCode("ZZ", code, 1);  // unknown letters and a short text give 0
    EXPECT_EQ(code[1], 0);
    EXPECT_EQ(code[0], 0);
    ConvertConditionCode("PRVxx", code, 1);
    // Each letter takes four bits, the first one highest: P 4, R 7 and V 6 make 0x0476. xx is no
    // number and gives 0.
    EXPECT_EQ(code[1], (4 << 8) | (7 << 4) | 6);
    EXPECT_EQ(code[0], 0);
    ConvertConditionCode("HAN-4", code, 1);
    EXPECT_EQ(int16_t(code[0]), -4);
}
