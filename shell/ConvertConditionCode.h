// Step condition texts ("HAN05") and their packed code of two 16-bit words, used by the
// program editors, the Easy prog wizard and the older program file converters.
//   word 1: bits 8-10 index into "NHLEPRNN", bits 4-6 into "NECPBLAR", bits 0-2 into "NAISERVN"
//   word 0: a signed number, shown after the letters when the middle index is 6 or 7.
#pragma once

#include <cstdint>
#include <string>

// mode 0: returns the text of code (text is not read); mode 1: fills code from text and
// returns "". Any other mode returns "" and changes nothing.
std::string ConvertConditionCode(const std::string& text, uint16_t code[2], int mode);
