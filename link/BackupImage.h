// A unit's whole parameter image: 64576 words. Image word w holds the unit's word "R" w for
// w below 48000 and the word "R" (w + 455000) from 48000 on (R503000 to R519575).
#pragma once

#include <cstdint>

struct BackupImage {
    static constexpr int Words = 64576;
    static constexpr int SecondArea = 48000;         // first image word of the second area
    static constexpr int SecondAreaOffset = 455000;  // controller word = image word + offset
    static constexpr int TransferredWords = 64058;   // image words 64058 and up never move

    int16_t words[Words] = {};
};
static_assert(sizeof(BackupImage) == 129152);
