// The judge codes of a unit's last result as the judge code monitor shows them: two words
// from "D008382", word 0 the "+NG" bits, word 1 the "-NG" bits, bit b the item of row b + 1:
//
//   bits 0-6   Final    Torque, Time, Angle, TR(Standard), TR(Final), TR(Final)%, I.Torque
//   bits 7-9   Judge 1  Torque, Time, Angle
//   bits 10-12 Judge 2  Torque, Time, Angle
//   bits 13-15 Judge 3  Torque, Time, Angle
#pragma once

#include <array>
#include <cstdint>

namespace judgecodes {

constexpr int Items = 16;
constexpr const char* Address = "D008382";
// The value of a row whose read failed.
constexpr int Failed = 4;

// The value of each row: (plus bit) + 2 x (minus bit): 0 OK, 1 +NG, 2 -NG, 3 both.
std::array<int, Items> Decode(uint16_t plusBits, uint16_t minusBits);
// The row's item name ("Torque", "Time", ...) and its group ("Final", "Judge 1", ...).
const char* ItemName(int bit);
const char* GroupName(int bit);
// The shown text of a value: "OK ", "+NG", "-NG", "\u00B1NG", "error" (UTF-8); "" outside 0-4.
const char* ValueText(int value);
// Every value other than 0 is drawn red; 1 to 3 bold as well.
inline bool IsRed(int value) {
    return value != 0;
}
inline bool IsBold(int value) {
    return value >= 1 && value <= 3;
}

}  // namespace judgecodes
