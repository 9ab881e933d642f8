// Builds raw result records in the unit's word arrangement for the link tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace rawbuild {

inline void put32(std::vector<short>& w, int i, int32_t v) {
    w[size_t(i)] = short(uint16_t(uint32_t(v) >> 16));
    w[size_t(i) + 1] = short(uint16_t(uint32_t(v)));
}

inline void putText(std::vector<short>& w, int first, const char* text, int maxChars) {
    int n = int(std::strlen(text));
    for (int i = 0; i < maxChars && i < n; ++i) {
        uint16_t& word = reinterpret_cast<uint16_t&>(w[size_t(first + i / 2)]);
        if (i % 2 == 0)
            word = uint16_t((word & 0x00FF) | (uint8_t(text[i]) << 8));
        else
            word = uint16_t((word & 0xFF00) | uint8_t(text[i]));
    }
}

struct Fields {
    int unit = 3, program = 5, step = 2, endItem = 1;
    int32_t values[12] = {1234, 50, 9000, 100, 200, 300, 400, 500, 600, 700, 800, -900};
    int32_t tr[3] = {11, -22, 33};
    uint16_t judge[4] = {0x0102, 0x0304, 0x0506, 0x0708};
    int in = 7, out = 9;
    uint16_t index = 40000;
    short date[3] = {0x1606, 0x0521, 0x3059};  // 2016-06-05 13:30:59
    int tjud = 0x01;
    uint16_t cycle = 1234;  // 12.34 s
    uint16_t mask = 0x0E07;
    const char* model = "ABC";
    const char* serial = "SERIAL-0123456789";  // 17 characters: only 16 are kept
    const char* workPos = "POS-12";
    int32_t station = 77;
    int32_t itorque = -250;
};

// An 80-word (layout 0) or 54-word (layout 1) numerical record, placed at the front of a
// buffer of `size` words.
inline std::vector<short> numerical(const Fields& f, int layout, size_t size = 0) {
    std::vector<short> w(size ? size : (layout == 1 ? 54 : 80), 0);
    w[0] = short(uint16_t((f.unit << 8) | f.program));
    w[1] = short(uint16_t((f.endItem << 8) | f.step));
    for (int i = 0; i < 12; ++i) put32(w, 2 + 2 * i, f.values[i]);
    for (int i = 0; i < 3; ++i) put32(w, 26 + 2 * i, f.tr[i]);
    for (int i = 0; i < 4; ++i) w[size_t(32 + i)] = short(f.judge[i]);
    w[36] = short(uint16_t((f.in << 8) | f.out));
    w[37] = short(f.index);
    for (int i = 0; i < 3; ++i) w[size_t(38 + i)] = f.date[i];
    if (layout == 1) {
        w[45] = short(uint16_t(f.tjud << 8));
        w[53] = short(f.cycle);
    } else {
        w[41] = short(uint16_t(f.tjud << 8));
        w[42] = short(f.cycle);
        w[43] = short(f.mask);
        putText(w, 44, f.model, 16);
        putText(w, 52, f.serial, 16);
        putText(w, 60, f.workPos, 8);
        put32(w, 64, f.station);
        put32(w, 70, f.itorque);
    }
    return w;
}

// A wave record of the layout (8140 / 8130 words) with n samples; sample i of channel c is
// base[c] + i; channel codes item3 (high byte) and item4 (low byte).
inline std::vector<short> wave(const Fields& f, int layout, int n, const int32_t base[4], int item3,
                               int item4, int interval = 2) {
    std::vector<short> w = numerical(f, layout, layout == 1 ? 8130 : 8140);
    const int hv = layout == 1 ? 62 : 80, hw = layout == 1 ? 110 : 120,
              ch = layout == 1 ? 130 : 140;
    for (int i = 0; i < 8; ++i) put32(w, hv + 2 * i, 100 * (i + 1));
    for (int i = 0; i < 8; ++i) w[size_t(hw + i)] = short(i + 10);
    w[size_t(hw + 1)] = short(interval);
    w[size_t(hw + 4)] = short(n);
    w[size_t(hw + 7)] = short(uint16_t((item3 << 8) | item4));
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < n && i < 1000; ++i) put32(w, ch + 2000 * c + 2 * i, base[c] + i);
    return w;
}

}  // namespace rawbuild
