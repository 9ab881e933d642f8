/*
 * Checks, converts and case-folds text held as bytes. ToUtf8 lets IsValidUtf8 decide for the whole
 * text and falls back to Cp1252ToUtf8. FoldCase instead decides sequence by sequence: it decodes
 * one code point, maps it with LowerOf and encodes it again with PutUtf8, copying bytes that do
 * not decode.
 */
#include "platform/TextEncoding.h"

#include <cstdint>
#include <exception>
#include <locale>

namespace textenc {

bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const uint8_t c = uint8_t(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        uint32_t cp;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            // Reached by a stray continuation byte (0x80 to 0xBF) or by a lead byte from 0xF8 up.
            return false;
        }
        // The last continuation byte sits at i + extra, so that index must exist. E2 82 at the end
        // of the text has extra 2 and n 2 and is refused.
        if (i + size_t(extra) >= n) return false;
        for (int k = 1; k <= extra; ++k) {
            const uint8_t d = uint8_t(s[i + size_t(k)]);
            if ((d & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
            cp = (cp << 6) | (d & 0x3F);
        }
        static constexpr uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        // kMin is the smallest code point that needs this many extra bytes. C0 80 decodes to 0,
        // below 0x80, and is refused as overlong.
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += size_t(extra) + 1;
    }
    return true;
}

std::string Cp1252ToUtf8(std::string_view s) {
    // Code points of the bytes 0x80 to 0x9F; the unassigned ones keep their C1 value.
    static constexpr uint16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string out;
    out.reserve(s.size() + s.size() / 4);
    for (char ch : s) {
        const uint8_t c = uint8_t(ch);
        uint32_t cp = c;
        // Bytes from 0xA0 up equal their code point. 0x80 becomes 0x20AC and is written as E2 82
        // AC, while 0xE4 stays and is written as C3 A4.
        if (c >= 0x80 && c < 0xA0) cp = kHigh[c - 0x80];
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string ToUtf8(std::string_view bytes) {
    // One bad byte switches the whole text to Windows-1252, including sequences that would be
    // valid by themselves.
    return IsValidUtf8(bytes) ? std::string(bytes) : Cp1252ToUtf8(bytes);
}

namespace {

// Lower case of one code point from the C library's Unicode tables (a UTF-8 locale), else from
// the ranges of the scripts a file name is most likely written in.
char32_t LowerOf(char32_t c) {
    // Looked up once, on the first call. std::locale throws for a name the system lacks, so the
    // next one is tried; with none, facet is null and the ranges below do the work.
    static const std::ctype<wchar_t>* facet = []() -> const std::ctype<wchar_t>* {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "en_US.utf8"}) {
            try {
                // Kept for the program's lifetime: the facet lives in it.
                static const std::locale* loc = new std::locale(name);
                return &std::use_facet<std::ctype<wchar_t>>(*loc);
            } catch (const std::exception&) {
            }
        }
        return nullptr;
    }();
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
    if (facet) {
        const char32_t lower = char32_t(facet->tolower(wchar_t(c)));
        // An unchanged result goes on to the ranges, since the C library may just not know the
        // letter.
        if (lower != c) return lower;
    }
    // Here the lower case lies 0x20 higher: 0xC4 gives 0xE4. 0xD7 is the multiplication sign and
    // 0x3A2 is unassigned, so both are left out.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F) || (c >= 0xFF21 && c <= 0xFF3A))
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c == 0x178) return 0xFF;
    // Pairs with the capital on the even code point: 0x100 gives 0x101. In the next two ranges the
    // capital is odd: 0x139 gives 0x13A.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177) || (c >= 0x460 && c <= 0x4FF))
        return (c & 1) == 0 ? c + 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) == 1 ? c + 1 : c;
    return c;
}

// Checks nothing itself, so the caller must keep out surrogates and values above 0x10FFFF.
void PutUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string FoldCase(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        // Just one byte is skipped, so the next is tried as a new start: in C4 41 the C4 is copied
        // and the 41 still folds to 61.
        if (len == 0 || i + len > text.size() || !IsValidUtf8(text.substr(i, len))) {
            out += char(b);  // not UTF-8: kept as it is
            ++i;
            continue;
        }
        // The mask strips the length bits from the lead byte. For C3 84, len is 2 and the mask
        // 0x1F, giving 3 and then 0xC4; its lower case 0xE4 goes out as C3 A4.
        char32_t c = len == 1 ? b : char32_t(b & (0xFF >> (len + 1)));
        for (size_t k = 1; k < len; ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        const char32_t lower = LowerOf(c);
        // A mapping into another UTF-8 length is still one code point; surrogates never result.
        PutUtf8(out, (lower >= 0xD800 && lower <= 0xDFFF) || lower > 0x10FFFF ? c : lower);
        i += len;
    }
    return out;
}

}  // namespace textenc
