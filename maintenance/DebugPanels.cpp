/*
 * Converts EEPROM pages to grid cells and back, makes the texts the grid shows and edits, and
 * packs four LED selections into a word. The page functions keep a word's low byte at the lower
 * address; the bytes are exchanged only where a cell becomes text or text becomes a cell.
 */
#include "maintenance/DebugPanels.h"

#include <cstdio>

#include "maintenance/DebugNumber.h"

namespace eeprommap {

namespace {
// The exchange undoes itself (0x1234 to 0x3412 and back), so one function serves both showing and
// storing.
uint16_t Exchange(uint16_t v) {
    return uint16_t(((v & 0xFF) << 8) | (v >> 8));
}
std::string Number(int64_t v, bool hex) {
    char t[24];
    // The mask holds a negative value to 8 hexadecimal digits: -1 gives FFFFFFFF.
    if (hex)
        std::snprintf(t, sizeof t, "%llX", static_cast<unsigned long long>(v) & 0xFFFFFFFFull);
    else
        std::snprintf(t, sizeof t, "%lld", static_cast<long long>(v));
    return t;
}
}  // namespace

int Rows(bool wordView) {
    return wordView ? 8 : 16;
}

int Address(int page, int row, bool wordView) {
    // Row 3 of page 2 is address 32 + 2 = 34 in byte view and 32 + 4 = 36 in word view.
    return page * 16 + (wordView ? (row - 1) * 2 : row - 1);
}

std::vector<int64_t> PageToCells(const uint8_t page[16], bool wordView) {
    std::vector<int64_t> cells;
    for (int r = 0; r < Rows(wordView); ++r)
        cells.push_back(wordView ? int64_t(page[2 * r] | (page[2 * r + 1] << 8)) : page[r]);
    return cells;
}

void CellsToPage(const std::vector<int64_t>& cells, bool wordView, uint8_t page[16]) {
    for (int i = 0; i < 16; ++i) page[i] = 0;
    for (int r = 0; r < Rows(wordView) && size_t(r) < cells.size(); ++r) {
        const uint64_t v = uint64_t(cells[size_t(r)]);
        if (wordView) {
            page[2 * r] = uint8_t(v);
            page[2 * r + 1] = uint8_t(v >> 8);
        } else {
            page[r] = uint8_t(v);
        }
    }
}

std::string DisplayText(int64_t cell, bool wordView, bool hex) {
    const uint64_t v = uint64_t(cell);
    return Number(wordView ? Exchange(uint16_t(v)) : int64_t(v & 0xFF), hex);
}

std::string EditText(int64_t cell, bool wordView, bool hex) {
    return wordView ? Number(Exchange(uint16_t(uint64_t(cell))), hex) : Number(cell, hex);
}

int64_t EditValue(const std::string& text, bool wordView, bool hex) {
    // In hexadecimal mode the prefix goes before the whole text, so a typed sign or second prefix
    // makes it no number and the cell becomes 0, as an empty text does.
    const int64_t v = debugnumber::Or(hex ? "0x" + text : text, 0);
    return wordView ? int64_t(Exchange(uint16_t(uint64_t(v)))) : v;
}

}  // namespace eeprommap

namespace debugpanels {

uint16_t LedWord(int led1, int led2, int led3, int led4) {
    // LED 2 takes bit 0 and LED 1 bit 1: indexes 1, 0, 2, 3 give 2 + 0 + 8 + 48 = 58.
    return uint16_t((led2 & 1) | ((led1 & 1) << 1) | ((led3 & 3) << 2) | ((led4 & 3) << 4));
}

}  // namespace debugpanels
