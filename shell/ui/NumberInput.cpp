/*
 * Turns each QString into trimmed UTF-8 and passes it to the numbertext function of the same name,
 * so windows and the core read numbers by one set of rules. Only ReadInt adds a check of its own.
 */
#include "shell/ui/NumberInput.h"

#include <limits>

namespace numberinput {

namespace {
// Unicode blanks (no-break space and the like) trimmed here; the core trims ASCII ones.
std::string utf8(const QString& text) {
    return text.trimmed().toStdString();
}
}  // namespace

bool ReadDouble(const QString& text, double& out) {
    return numbertext::ReadDouble(utf8(text), out);
}

double Double(const QString& text, double fallback) {
    return numbertext::Double(utf8(text), fallback);
}

bool ReadFloat(const QString& text, float& out) {
    return numbertext::ReadFloat(utf8(text), out);
}

float Float(const QString& text, float fallback) {
    return numbertext::Float(utf8(text), fallback);
}

bool ReadInteger(const QString& text, int64_t& out, HexForms hex) {
    return numbertext::ReadInteger(utf8(text), out, hex);
}

int Int(const QString& text, int fallback, HexForms hex) {
    return numbertext::Int(utf8(text), fallback, hex);
}

bool ReadInt(const QString& text, int& out, HexForms hex) {
    int64_t v = 0;
    // The text is read as 64 bits first, so a number too large for int is refused instead of
    // wrapped: 3000000000 reads well but exceeds 2147483647. On refusal out keeps its old value.
    if (!ReadInteger(text, v, hex) || v < std::numeric_limits<int>::min() ||
        v > std::numeric_limits<int>::max())
        return false;
    out = int(v);
    return true;
}

bool ReadValue(const QString& text, double& out, HexForms hex) {
    return numbertext::ReadValue(utf8(text), out, hex);
}

bool ReadHexDigits(const QString& text, uint64_t& out) {
    return numbertext::ReadHexDigits(utf8(text), out);
}

}  // namespace numberinput
