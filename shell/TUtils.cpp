/*
 * Copies and cuts text for char fields of fixed size and picks single items out of comma text.
 */
#include "shell/TUtils.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/CommaText.h"

TUtils* Utils = nullptr;

std::string TUtils::CommaItem(const std::string& text, int index) {
    return commatext::item(text, index);
}

int TUtils::CopyText(char* destination, const char* source, int n) {
    if (n < 0) n = 0;
    // The destination must have room for n + 1 bytes. Clearing all of them supplies the final NUL
    // and leaves no old bytes behind.
    std::memset(destination, 0, size_t(n) + 1);
    if (!source) return 0;
    size_t len = strnlen(source, size_t(n));
    std::memcpy(destination, source, len);
    return int(len);
}

std::string TUtils::CutText(const std::string& text, int n) {
    if (n <= 0) return {};
    if (text.size() <= size_t(n)) return text;
    size_t end = size_t(n);
    // Step back over continuation bytes (10xxxxxx) to the start of the cut character.
    while (end > 0 && (uint8_t(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// Writes exactly n bytes and, unlike CopyText, adds no NUL: a source of n bytes or more fills the
// field completely.
void TUtils::CopyBytes(char* destination, const void* source, int n, int sourceLength) {
    if (n <= 0) return;
    std::memset(destination, 0, size_t(n));
    if (!source || sourceLength <= 0) return;
    std::memcpy(destination, source, size_t(std::min(n, sourceLength)));
}
