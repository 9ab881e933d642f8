// Rules of the EEPROM map and the debug test panels without a window.
//
// EEPROM page: 16 bytes as the mailbox delivers them (word k: byte 2k its low byte, byte 2k + 1
// its high byte). The grid keeps each row's value as a decimal number: a byte (byte view, 16
// rows) or a word (word view, 8 rows). Word view shows each word with its two bytes exchanged,
// so the lower-addressed byte reads as the high byte; the cell editor opens with the shown
// value and stores what is typed exchanged back, so what is typed is what is shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eeprommap {

int Rows(bool wordView);
// The EEPROM byte address of data row (from 1) of a page.
int Address(int page, int row, bool wordView);
std::vector<int64_t> PageToCells(const uint8_t page[16], bool wordView);
// Cells beyond the rows count as 0; each cell is cut to 8 or 16 bits.
void CellsToPage(const std::vector<int64_t>& cells, bool wordView, uint8_t page[16]);
// The value column's text of a cell.
std::string DisplayText(int64_t cell, bool wordView, bool hex);
// The text the cell editor opens with, and the cell's number for a typed text.
std::string EditText(int64_t cell, bool wordView, bool hex);
int64_t EditValue(const std::string& text, bool wordView, bool hex);

}  // namespace eeprommap

namespace debugpanels {

// The LED word of "D008578" from the item indexes of LED 1 (none, green), LED 2 (none,
// orange), LED 3 and LED 4 (none, green, red, orange).
uint16_t LedWord(int led1, int led2, int led3, int led4);
// "C000483": start code direction + 1, stop code direction + 21 (direction 0 to 3).
inline int CommStartCode(int direction) {
    return direction + 1;
}
inline int CommStopCode(int direction) {
    return direction + 21;
}

}  // namespace debugpanels
