// The number text service for windows: QString forms of platform/NumberText.h.
//
// Use these wherever a window or dialog reads a number back from an edit, a grid cell, a combo
// text or the number pad's answer ("." and "," both read as the decimal mark in every locale,
// blanks trimmed, the whole text must be the number; see NumberText.h for the exact rules).
// Never call QString::toDouble/toFloat/toInt on such a text.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/NumberText.h"

namespace numberinput {

using numbertext::HexForms;

bool ReadDouble(const QString& text, double& out);
// The number, or fallback when the text is none (most fields say 0).
double Double(const QString& text, double fallback = 0.0);
// For a field kept as a float: beyond the float range is refused like junk, never infinity.
bool ReadFloat(const QString& text, float& out);
float Float(const QString& text, float fallback = 0.0f);
bool ReadInteger(const QString& text, int64_t& out, HexForms hex = HexForms::None);
// A whole number within int, or fallback.
int Int(const QString& text, int fallback = 0, HexForms hex = HexForms::None);
bool ReadInt(const QString& text, int& out, HexForms hex = HexForms::None);
bool ReadValue(const QString& text, double& out, HexForms hex = HexForms::None);
bool ReadHexDigits(const QString& text, uint64_t& out);

}  // namespace numberinput
