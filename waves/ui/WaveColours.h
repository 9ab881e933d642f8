// Colours stored as 0x00BBGGRR values (red in the low byte) and Qt colours.
#pragma once

#include <QColor>
#include <cstdint>

inline QColor WinColour(int32_t c) {
    const uint32_t u = uint32_t(c);
    return QColor(int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF));
}

inline int32_t ToWinColour(const QColor& c) {
    return int32_t(uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16));
}
