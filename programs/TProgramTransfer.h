// What the program transfer windows need besides the link: the program list of a unit's
// backup image and the spindle list of a transmission's failures. No GUI.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "link/ProgramImage.h"
#include "link/ProgramList.h"

namespace programtransfer {

constexpr int Programs = 31;
// Word numbers of the program areas in a backup image (image word w is the unit's word R w).
constexpr size_t BodyWord = 700;    // program i: BodyWords words from 700 + 1452 x (i - 1)
constexpr size_t NameWord = 45712;  // 8 words from 45712 + 8 x (i - 1)
constexpr size_t DateWord = 47000;  // 2 words from 47000 + 2 x (i - 1), first word low
constexpr size_t FlagWord = 47068;  // word 47068 + (i - 1), non-zero when program i exists

// The programs of an image of count words whose exists flag is set, in program order: number,
// name (at most 16 bytes up to the first NUL, the bytes of each word swapped back) and date
// (0 when the packed fields form no valid date). Words outside the image are never read: a
// program whose words do not all lie inside is left out.
ProgramList BackupProgramList(const int16_t* words, size_t count);

// The body of program (1 to 31) of the image into image's first 2904 bytes; false (image
// untouched) when the number is out of range or the body does not lie inside the image.
bool BackupProgramImage(const int16_t* words, size_t count, int program, ProgramImage& image);

// "03, 07": the spindle numbers as two digits, comma separated.
std::string SpindleListText(const std::vector<int>& units);

}  // namespace programtransfer
