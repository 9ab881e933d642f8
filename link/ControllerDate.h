// The controller's date form: three words, every byte two BCD digits.
//   word 0: high byte year in the century (2000 + value), low byte month
//   word 1: high byte day, low byte hour in 12-hour coding
//   word 2: high byte minute, low byte second
// Hour coding: hour 0 is 0x12, 1..11 are 0x01..0x11, 12 is 0x32, 13..23 are 0x21..0x31
// (0x20 marks the afternoon).
#pragma once

#include <cstdint>

// Decodes the three words into a date-time (days since 1899-12-30). When the parts are no valid
// date and time (including a byte that is not two BCD digits) the value becomes 2000-01-01
// 00:00:00 and the result is false.
bool ControllerDateToDateTime(const short words[3], double& value);

// Encodes a date-time into the three words. False (words untouched) when the value cannot be
// split or its year lies outside 2000..2099, which the form cannot carry.
bool DateTimeToControllerDate(double value, short words[3]);

// The packed program date: one 32-bit value (first word low, second word high), bits 0-5 year
// in the century, 6-9 month, 10-14 day, 15-19 hour, 20-25 minute, 26-31 second. Unpacking gives
// 0 when the fields form no valid date and time.
double PackedProgramDateToDateTime(uint32_t packed);
uint32_t DateTimeToPackedProgramDate(double value);
