// TDBase: collation of two parameter images (a program or a tool record as the window holds it
// and as the unit gave it back) item by item, as a check list file describes them.
//
// Check list lines (comma text):
//   comment   a line beginning with ";" or shorter than 6 characters; it takes no room
//   item      size (16-bit words), type, skip (0 compares), name
//   block     "*Loop", lines, count, first: the next lines lines are applied count times, the
//             names' "%d" numbered first, first + 1, ...; a block line inside a block is an
//             item of size 0
// Items lie end to end from the start of the image, skipped ones included.
#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/CommaText.h"
#include "platform/Endian.h"
#include "platform/FileLimits.h"
#include "shell/TDBase.h"
#include "shell/TFiles.h"

namespace {

struct ListLine {
    bool comment = false;
    bool header = false;  // "*Loop" as its first item
    int32_t number[3] = {};
    std::string name;  // the fourth item
};

// A whole number; 0 when the text is none or lies outside 32 bits.
int32_t wholeNumber(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int32_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc() && end == text.data() + text.size() ? v : 0;
}

size_t characterCount(const std::string& line) {
    size_t n = 0;
    for (char c : line) n += (uint8_t(c) & 0xC0) != 0x80;
    return n;
}

ListLine parseLine(const std::string& text) {
    ListLine line;
    if (characterCount(text) < 6 || text[0] == ';') {
        line.comment = true;
        return line;
    }
    const std::vector<std::string> items = commatext::split(text);
    auto item = [&](size_t i) { return i < items.size() ? items[i] : std::string(); };
    line.header = item(0) == "*Loop";
    for (size_t i = 0; i < 3; ++i) line.number[i] = wholeNumber(item(i));
    line.name = item(3);
    return line;
}

// Bytes that an item of the type reads at its offset (0: nothing is compared).
size_t valueWidth(int type, size_t itemBytes) {
    switch (type) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 6:
        case 9:
            return 4;
        case 7:
        case 10:
            return 2;
        case 8:
            return itemBytes;
        default:
            return 0;
    }
}

std::string printed(const char* format, uint32_t value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

// The item's value as its type writes it ("" for a type that is not compared).
std::string valueText(int type, const uint8_t* p, size_t itemBytes) {
    switch (type) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4: {
            // "%1.<type>f", always with '.' whatever the locale.
            char buf[64];
            auto r = std::to_chars(buf, buf + sizeof buf, double(endian::getF32LE(p)),
                                   std::chars_format::fixed, type);
            return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("?");
        }
        case 6:
            return std::to_string(endian::getI32LE(p));
        case 7:
            return std::to_string(endian::getI16LE(p));
        case 8: {
            // The characters up to the first zero byte, never past the item's own bytes.
            size_t n = 0;
            while (n < itemBytes && p[n] != 0) ++n;
            return std::string(reinterpret_cast<const char*>(p), n);
        }
        case 9:
            return printed("%8.8X", endian::getU32LE(p));
        case 10:
            return printed("%4.4X", uint32_t(int32_t(endian::getI16LE(p))));
        default:
            return std::string();
    }
}

// The name of an item of a block with its first "%d" replaced by the number.
std::string numberedName(const std::string& name, int64_t number) {
    const size_t at = name.find("%d");
    if (at == std::string::npos) return name;
    return name.substr(0, at) + std::to_string(number) + name.substr(at + 2);
}

// "name",A,B: the name always in double quotes, the values quoted only when they hold a blank,
// a comma or a double quote, so that each stays one comma item.
std::string differenceLine(const std::string& name, const std::string& a, const std::string& b) {
    std::string line = "\"";
    for (char c : name) {
        if (c == '"') line += '"';
        line += c;
    }
    return line + "\"," + commatext::quote(a) + "," + commatext::quote(b);
}

}  // namespace

bool TDBase::CollateByCheckList(const std::filesystem::path& list, const void* imageA,
                                std::vector<std::string>& lines, const void* imageB, size_t size) {
    lines.clear();
    std::vector<std::string> text;
    if (!TFiles::ReadTextLines(list, text, filelimits::ListFile)) return false;
    std::vector<ListLine> parsed;
    parsed.reserve(text.size());
    for (const std::string& t : text) parsed.push_back(parseLine(t));

    const auto* a = static_cast<const uint8_t*>(imageA);
    const auto* b = static_cast<const uint8_t*>(imageB);
    std::vector<std::string> found;
    uint64_t offset = 0;
    size_t i = 0;
    while (i < parsed.size()) {
        const ListLine& line = parsed[i];
        if (line.comment) {
            ++i;
            continue;
        }
        size_t begin = i, end = i + 1;
        int64_t repeats = 1, first = 0;
        const bool block = line.header;
        if (block) {
            const int32_t blockLines = line.number[1], count = line.number[2];
            if (blockLines < 0 || count < 0) return false;
            // A block that names more lines than follow is a broken list.
            if (uint64_t(blockLines) > parsed.size() - i - 1) return false;
            begin = i + 1;
            end = begin + size_t(blockLines);
            repeats = count;
            first = wholeNumber(line.name);
        }
        // The room of one repetition; a block whose items take no room compares nothing.
        uint64_t room = 0;
        for (size_t k = begin; k < end; ++k) {
            if (parsed[k].comment) continue;
            const int32_t words = parsed[k].header ? 0 : parsed[k].number[0];
            if (words < 0) return false;
            room += uint64_t(words) * 2;
        }
        if (room == 0) repeats = 0;
        for (int64_t r = 0; r < repeats; ++r) {
            for (size_t k = begin; k < end; ++k) {
                const ListLine& item = parsed[k];
                if (item.comment) continue;
                // A block line inside a block reads as an item of size 0.
                const uint64_t bytes = item.header ? 0 : uint64_t(item.number[0]) * 2;
                const int type = item.number[1];
                if (offset + bytes > size) return false;
                if (item.number[2] == 0) {
                    // An item narrower than its value is a broken list; one of no room reads
                    // nothing, whatever its type.
                    const size_t width = valueWidth(type, size_t(bytes));
                    if (bytes > 0 && width > bytes) return false;
                    if (std::memcmp(a + offset, b + offset, size_t(bytes)) != 0) {
                        std::string va = valueText(type, a + offset, size_t(bytes));
                        std::string vb = valueText(type, b + offset, size_t(bytes));
                        if (va != vb)
                            found.push_back(differenceLine(
                                block ? numberedName(item.name, first + r) : item.name, va, vb));
                    }
                }
                offset += bytes;
            }
        }
        i = end;
    }
    lines = std::move(found);
    return lines.empty();
}
