/*
 * Converts between a list of strings and one line of comma text. split scans once from left to
 * right, each round taking one item and then its separator, while join quotes items where needed
 * so that split doesn't break them apart.
 */
#include "platform/CommaText.h"

namespace commatext {
namespace {
bool isBlank(char c) {
    // The cast keeps bytes from 128 up, as in UTF-8 text, from turning negative and counting as
    // blanks where char is signed.
    return (unsigned char)c <= 32;
}
}  // namespace

std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> out;
    size_t i = 0, n = text.size();
    while (i < n && isBlank(text[i])) ++i;
    while (i < n) {
        std::string item;
        if (text[i] == '"') {
            ++i;
            // Without a closing quote the item runs to the end of the text.
            while (i < n) {
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            while (i < n && text[i] != ',' && !isBlank(text[i])) item += text[i++];
        }
        out.push_back(item);
        while (i < n && isBlank(text[i])) ++i;
        // Only one comma is consumed per item, so "a,,b" yields a, an empty item and b, whereas
        // "a," ends the loop after a.
        if (i < n && text[i] == ',') {
            ++i;
            while (i < n && isBlank(text[i])) ++i;
        }
    }
    return out;
}

std::string quote(const std::string& item) {
    bool needs = false;
    for (char c : item) needs = needs || isBlank(c) || c == ',' || c == '"';
    if (!needs) return item;
    std::string out = "\"";
    for (char c : item) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string join(const std::vector<std::string>& items) {
    // Plain joining would give an empty text here, which split reads as a list with no items.
    if (items.size() == 1 && items[0].empty()) return "\"\"";
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        out += quote(items[i]);
    }
    return out;
}

std::string item(const std::string& text, int index) {
    auto items = split(text);
    if (index < 0 || size_t(index) >= items.size()) return "";
    return items[size_t(index)];
}

}  // namespace commatext
