/*
 * Picks the program list and single program bodies out of a unit's backup image, held as a plain
 * array of 16-bit words, and formats spindle numbers as text. Positions follow from the program
 * number, and inside checks each range against the word count before it is read.
 */
#include "programs/TProgramTransfer.h"

#include <cstdio>
#include <cstring>

#include "link/ControllerDate.h"
#include "link/TWinComms.h"

namespace programtransfer {

namespace {
// Subtracts instead of adding so that nothing can wrap around; the first test keeps count - first
// from going below zero.
bool inside(size_t first, size_t words, size_t count) {
    return first <= count && words <= count - first;
}
}  // namespace

ProgramList BackupProgramList(const int16_t* words, size_t count) {
    ProgramList list;
    if (!words) return list;
    for (int i = 1; i <= Programs; ++i) {
        const size_t flag = FlagWord + size_t(i - 1);
        const size_t name = NameWord + 8 * size_t(i - 1);
        const size_t date = DateWord + 2 * size_t(i - 1);
        if (!inside(flag, 1, count) || !inside(name, 8, count) || !inside(date, 2, count)) continue;
        if (words[flag] == 0) continue;
        // Entries are packed: with only programs 2 and 5 present they land in entries 0 and 1, and
        // number tells them apart.
        ProgramListEntry& e = list.entries[list.count++];
        e.number = i;
        char text[16];
        for (int k = 0; k < 8; ++k) {
            const uint16_t w = uint16_t(words[name + size_t(k)]);
            text[2 * k] = char(w & 0xFF);  // the word's first byte in memory order
            text[2 * k + 1] = char(w >> 8);
        }
        TWinComms::SwapBytes(text, 16);
        std::memcpy(e.name, text, 16);
        e.name[16] = '\0';  // strnlen-bounded: the name ends at its first NUL or after 16
        // The cast through uint16_t stops a negative low word from spreading its sign into the
        // date's upper half.
        e.date = PackedProgramDateToDateTime(uint32_t(uint16_t(words[date])) |
                                             (uint32_t(uint16_t(words[date + 1])) << 16));
    }
    return list;
}

bool BackupProgramImage(const int16_t* words, size_t count, int program, ProgramImage& image) {
    if (!words || program < 1 || program > Programs) return false;
    const size_t first = BodyWord + size_t(ProgramImage::BodyWords) * size_t(program - 1);
    if (!inside(first, ProgramImage::BodyWords, count)) return false;
    short body[ProgramImage::BodyWords];
    std::memcpy(body, words + first, sizeof body);
    TWinComms::ConvertProgramImage(image, body, 0);
    return true;
}

std::string SpindleListText(const std::vector<int>& units) {
    std::string out;
    for (int u : units) {
        char b[16];
        std::snprintf(b, sizeof b, "%02d", u);
        if (!out.empty()) out += ", ";
        out += b;
    }
    return out;
}

}  // namespace programtransfer
