// Numbers as people type and read them: the one way to turn a shown or typed text into a number.
//
// Every window, dialog and grid that reads a number back from an edit, a grid cell, a combo
// text or the number pad's answer goes through these functions (windows through the QString
// adaptor in shell/ui/NumberInput.h). Never use QString::toDouble, strtod, atof, stod or sscanf
// on such a text: they follow the process locale (or ignore it) and read "12,5" as 0 or 12.
//
// What is read, whatever the locale:
//   - blanks and control characters around the text are ignored; the rest must be the number,
//     wholly (no unit, no second number, no thousands separators);
//   - decimals: an optional sign, digits with at most one decimal mark, "." or ",", and an
//     optional exponent ("1e3", "-2,5E-2"); ".5" and "5." are numbers; "inf", "nan", hex floats
//     and "1.000,5" are not;
//   - whole numbers: an optional sign and decimal digits; where the field takes them
//     (HexForms::Prefixed) the forms "$1F", "x1F", "0x1F" (either case) are hexadecimal;
//   - the number pad's hexadecimal mode: bare hexadecimal digits (ReadHexDigits).
// A text that is no number, or a number that does not fit the result type, is refused: the
// Read* functions return false and leave out unchanged; the short forms return the fallback
// the caller names (most fields say 0). A valid number typed with a comma is never read as 0.
//
// Shown forms are not made here: numbers are shown by TValueFormat (always "."), so texts
// written to files stay as they are.
#pragma once

#include <cstdint>
#include <string_view>

namespace numbertext {

enum class HexForms { None, Prefixed };

// A decimal number ("." or "," as the decimal mark, optional exponent). Refuses texts that
// are no number and values beyond the double range.
bool ReadDouble(std::string_view text, double& out);
double Double(std::string_view text, double fallback = 0.0);

// The same for a field kept as a float: a number beyond the float range ("1e300") is refused
// like a text that is no number, never read as infinity. Tiny values round toward 0.
bool ReadFloat(std::string_view text, float& out);
float Float(std::string_view text, float fallback = 0.0f);

// A whole number: optional sign and decimal digits, or with HexForms::Prefixed also the "$",
// "x" and "0x" hexadecimal forms (a sign may stand before them). Refuses a value beyond int64.
bool ReadInteger(std::string_view text, int64_t& out, HexForms hex = HexForms::None);
// The same within int (fallback when the text is no whole number or does not fit in int).
int Int(std::string_view text, int fallback = 0, HexForms hex = HexForms::None);

// A number that may be whole or decimal: the hexadecimal forms where the field takes them,
// else a decimal number as ReadDouble reads it.
bool ReadValue(std::string_view text, double& out, HexForms hex = HexForms::None);

// Bare hexadecimal digits (no sign, no prefix), as the number pad's hexadecimal mode takes
// them; refuses more than 16 digits.
bool ReadHexDigits(std::string_view text, uint64_t& out);

// The text without blanks and control characters at either end.
std::string_view Trimmed(std::string_view text);

}  // namespace numbertext
