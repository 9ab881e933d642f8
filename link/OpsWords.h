// Small helpers shared by the typed controller operations of TWinComms: address texts, 32-bit
// values in two words (high half first), pauses, the version words, and a cursor that walks a
// word image field by field with the value codecs.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "link/TWinComms.h"

namespace opswords {

// "R%6.6d"-style address text.
inline std::string Address(char area, long word) {
    char b[16];
    std::snprintf(b, sizeof b, "%c%06ld", area, word);
    return b;
}

inline void Pause(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

inline int32_t Join32(const short* w) {
    return int32_t((uint32_t(uint16_t(w[0])) << 16) | uint16_t(w[1]));
}
inline void Split32(int32_t v, short* w) {
    w[0] = short(uint16_t(uint32_t(v) >> 16));
    w[1] = short(uint16_t(uint32_t(v)));
}

// Reads the software version ("R000010") and the FPGA version ("C000007").
inline bool ReadVersionWords(TWinComms& c, int unit, int& fpga, int& software) {
    short w = 0;
    if (!c.ReadWords(unit, 1, &w, "R000010", 1)) return false;
    software = w;
    if (!c.ReadWords(unit, 1, &w, "C000007", 1)) return false;
    fpga = w;
    return true;
}

// Walks a word image in one direction (0 words to fields, 1 fields to words).
class WordCursor {
public:
    WordCursor(short* words, int dir) : w_(words), dir_(dir) {}
    short* position() const { return w_; }

    template <typename T>
    void Word(T& v) {
        static_assert(sizeof(T) == 2);
        short t;
        std::memcpy(&t, &v, 2);
        w_ = TWinComms::ConvertWord(&t, w_, dir_);
        if (dir_ == 0) std::memcpy(&v, &t, 2);
    }
    template <typename T, size_t N>
    void Words(T (&v)[N]) {
        for (auto& x : v) Word(x);
    }
    void Scaled(float& v, int divisor) { w_ = TWinComms::ConvertScaled(&v, w_, divisor, dir_); }
    void Q16(float& v) { w_ = TWinComms::ConvertQ16(&v, w_, dir_); }
    // The 32 bits of the field, high half first.
    template <typename T>
    void Bits(T& v) {
        static_assert(sizeof(T) == 4);
        float f;
        std::memcpy(&f, &v, 4);
        w_ = TWinComms::ConvertFloatBits(&f, w_, dir_);
        if (dir_ == 0) std::memcpy(&v, &f, 4);
    }
    void Text(char* bytes, int count) { w_ = TWinComms::ConvertText(bytes, w_, count, dir_); }

private:
    short* w_;
    int dir_;
};

// Pads a text field with blanks after its end (at most size characters).
inline void PadBlanks(char* text, int size) {
    int n = 0;
    while (n < size && text[n] != '\0') ++n;
    for (int i = n; i < size; ++i) text[i] = ' ';
}
// Turns trailing blanks of the first size characters into NULs.
inline void TrailingBlanksToNul(char* text, int size) {
    for (int i = size - 1; i >= 0 && (text[i] == ' ' || text[i] == '\0'); --i) text[i] = '\0';
}

}  // namespace opswords
