/*
 * Turns a unit's 128 words of trace data into 32 rows of display text. Make walks the entries of
 * four words, places them by step number and takes the texts from ItemText and AheadText. Nothing
 * is kept between calls.
 */
#include "programs/TTraceRows.h"

#include <cstdio>
#include <cstring>

#include "shell/TDBase.h"

std::string TTraceRows::ItemText(unsigned bits) {
    // The fifth text keeps its two percent signs, as the unit's tables name it.
    static const char* const names[8] = {"Speed",     "Torque",  "Angle",   "Time",
                                         "TR(FNL)%%", "TR(FNL)", "TR(STD)", "IN"};
    // The lowest set bit wins, as in Make: bits 0x06 give "Torque".
    for (int b = 0; b < 8; ++b)
        if (bits & (1u << b)) return names[b];
    return "";
}

std::string TTraceRows::AheadText(unsigned kind, unsigned ahead) {
    switch (kind) {
        case 0x80:
            return "END";
        case 0x81:
            return "Limit";
        case 0x71:
            return "Judge1";
        case 0x72:
            return "Judge2";
        case 0x73:
            return "Judge3";
        default: {
            char t[16];
            std::snprintf(t, sizeof t, "%2.2d", ahead);
            return t;
        }
    }
}

std::array<TTraceRows::Row, 32> TTraceRows::Make(const short block[128], const Formats& f) {
    std::array<Row, 32> rows{};
    const std::string* formats[7] = {&f.Speed, &f.Torque, &f.Angle, &f.Time,
                                     &f.TrP,   &f.TrF,    &f.TrS};
    for (int i = 0; i < 32; ++i) {
        const short* e = block + 4 * i;
        const unsigned bits = uint16_t(e[1]) & 0xFF;
        if (bits == 0) continue;
        // The low byte is the step, the high byte the ahead number: 0x0503 is step 3 with ahead 5.
        const unsigned step = uint16_t(e[0]) & 0xFF;
        if (step < 1 || step > 32) continue;
        float value = 0;
        // Copied bytewise, since a short array need not be aligned for a float.
        std::memcpy(&value, e + 2, sizeof value);
        // Stops at bit 7 at the latest, because bits is not zero here.
        int lowest = 0;
        while (!(bits & (1u << lowest))) ++lowest;
        Row& r = rows[step - 1];
        r.Ahead = AheadText(uint16_t(e[1]) >> 8, uint16_t(e[0]) >> 8);
        r.Item = ItemText(bits);
        r.Value = lowest == 7 ? TDBase::FormatValue("%1.0f", value)
                              : TDBase::FormatValue(*formats[lowest], value);
    }
    return rows;
}
