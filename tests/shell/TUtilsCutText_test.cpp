// Texts cut to a field never end in half a character.
#include <gtest/gtest.h>

#include "shell/TUtils.h"

TEST(TUtilsCutText, CutsOnCharacterBoundaries) {
    struct Case {
        std::string text;
        int n;
        std::string expected;
    } cases[] = {{"ABCDEFGH", 8, "ABCDEFGH"},
                 {"ABCDEFGHI", 8, "ABCDEFGH"},
                 {"ABCDEFG\xC3\xA9", 8, "ABCDEFG"},                  // é would be cut
                 {"ABCDEF\xC3\xA9", 8, "ABCDEF\xC3\xA9"},            // é fits
                 {"A\xE2\x82\xAC\xE2\x82\xAC", 5, "A\xE2\x82\xAC"},  // euro signs
                 {"abc", 0, ""}};
    for (const Case& c : cases) EXPECT_EQ(TUtils::CutText(c.text, c.n), c.expected) << c.text;
}
