/*
 * Moves blocks of 16-bit words between a unit and one fixed buffer through callbacks the caller
 * supplies, and turns that buffer into cell texts, CSV and file lines. Receive checks the whole
 * address range first, then reads row by row into Buffer and records one head per row. Fill takes
 * its size from the counts Receive left, so a successful receive has to come before it. CsvText
 * takes its size from the caller but its words and heads from the last receive.
 */
#include "maintenance/TMemoryControl.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>

#include "maintenance/DebugNumber.h"
#include "platform/CommaText.h"
#include "platform/FileLimits.h"
#include "platform/FileReplace.h"

namespace {

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

constexpr int64_t kLastAddress = 999999;

}  // namespace

bool TMemoryControl::ParseAddress(const std::string& text, char& letter, int& base) {
    if (text.empty()) return false;
    const char l = char(std::toupper(static_cast<unsigned char>(text[0])));
    if (l != 'R' && l != 'C' && l != 'D') return false;
    const std::string digits = text.substr(1);
    // Six digits bound b to 999999, so the cast to int below loses nothing. Leading zeros count
    // too: "R0000001" is refused.
    if (digits.size() > 6) return false;
    int64_t b = 0;
    for (char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        b = b * 10 + (c - '0');
    }
    // The outputs are set only once the whole text has passed, so a refused text leaves the
    // caller's values as they were.
    letter = l;
    base = int(b);
    return true;
}

bool TMemoryControl::FormatAddress(char letter, int64_t number, std::string& out) {
    if (number < 0 || number > kLastAddress) return false;
    char text[16];
    std::snprintf(text, sizeof text, "%c%6.6d", letter, int(number));
    out = text;
    return true;
}

int TMemoryControl::ClampField(const std::string& text, int limit) {
    const int64_t v = debugnumber::Or(Trim(text), 0);
    if (v <= 0) return 1;
    // Compared in 64 bits before narrowing, so a number too large for int becomes the limit
    // instead of wrapping.
    return v > limit ? limit : int(v);
}

bool TMemoryControl::Receive(int unit, const std::string& addressText, int columns, int rows,
                             const ReadRow& read, const Step& step,
                             const std::function<void(int)>& progress) {
    columns = std::clamp(columns, 1, kColumnLimit);
    rows = std::clamp(rows, 1, kRowLimit);
    Buffer.unit = unit;
    Buffer.search = false;
    Heads.clear();
    // Words of an older receive never show through the rows or columns this one leaves out.
    std::fill(Buffer.words.begin(), Buffer.words.end(), int16_t(0));
    char letter = 0;
    int base = 0;
    std::string address;
    if (!ParseAddress(addressText, letter, base) ||
        base + int64_t(rows) * columns - 1 > kLastAddress ||
        !FormatAddress(letter, base, address)) {
        // Counts of -1 make a later Fill refuse, since it takes its size from here.
        Buffer.columns = Buffer.rows = -1;
        status_ = "Error";
        return false;
    }
    int done = 0;
    bool failed = false;
    for (int i = 0; i < rows; ++i) {
        // Each call gets the start address of the whole block; only the block number moves on.
        // With base 47210 and 10 columns the third row is asked for as block 3 of "R047210", while
        // its head becomes "R047230".
        if (!read(i + 1, address.c_str(), columns,
                  &Buffer.words[size_t(i) * MemoryBuffer::kColumns])) {
            failed = true;
            break;
        }
        std::string head;
        FormatAddress(letter, base + int64_t(i) * columns, head);
        Heads.push_back(head);
        ++done;
        if (progress) progress(done);
        // Asked after the row is counted, so a cancel keeps what was read: a cancel at i = 10
        // leaves 11 rows.
        if (i % 10 == 0 && step && step()) break;
    }
    // Unlike a cancel, a failed read also discards the rows that had arrived.
    if (failed) {
        Buffer.columns = Buffer.rows = -1;
        Heads.clear();
        std::fill(Buffer.words.begin(), Buffer.words.end(), int16_t(0));
        status_ = "Error";
        return false;
    }
    Buffer.columns = columns;
    Buffer.rows = done;
    std::string first, last;
    FormatAddress(letter, base, first);
    // done is at least 1 here, because the loop can stop without a failure only after a row. Base
    // 47210 with 5 rows of 10 columns ends at 47210 + 50 - 1 = 47259.
    FormatAddress(letter, base + int64_t(done) * columns - 1, last);
    status_ = first + " - " + last;
    return true;
}

bool TMemoryControl::Fill(const std::string& addressText, int16_t value, const WriteRow& write,
                          const Step& step, const std::function<void(int)>& progress) {
    // Buffer is public, so its counts are capped again; 0 and -1 pass through and are refused
    // below.
    const int columns = std::min(Buffer.columns, kColumnLimit);
    const int rows = std::min(Buffer.rows, kRowLimit);
    char letter = 0;
    int base = 0;
    std::string address;
    if (columns <= 0 || rows <= 0 || !ParseAddress(addressText, letter, base) ||
        base + int64_t(rows) * columns - 1 > kLastAddress || !FormatAddress(letter, base, address))
        return false;
    const std::vector<int16_t> row(size_t(columns), value);
    int done = 0;
    for (int block = 1; block <= rows; ++block) {
        // progress hears the number of successful writes, not the block number. A write that
        // returns false is not counted, and the loop goes on with the next row.
        if (write(block, address.c_str(), columns, row.data()) && progress) progress(++done);
        if (step && step()) break;
    }
    return true;
}

std::string TMemoryControl::CellText(int16_t word, bool hex) {
    char text[16];
    // Without the step through uint16_t a negative word would be sign-extended, and -1 would print
    // as FFFFFFFF instead of FFFF.
    if (hex)
        std::snprintf(text, sizeof text, "%04X", unsigned(uint16_t(word)));
    else
        std::snprintf(text, sizeof text, "%d", int(word));
    return text;
}

bool TMemoryControl::WordAddress(const std::string& head, int column, std::string& out) {
    char letter = 0;
    int base = 0;
    if (column < 0 || !ParseAddress(head, letter, base)) return false;
    return FormatAddress(letter, int64_t(base) + column, out);
}

std::string TMemoryControl::CsvText(int columns, int rows, bool hex) const {
    columns = std::clamp(columns, 1, kColumnLimit);
    rows = std::clamp(rows, 1, kRowLimit);
    std::string out = "Address";
    char cell[32];
    for (int i = 0; i < columns; ++i) {
        std::snprintf(cell, sizeof cell, ",    %02d", i);
        out += cell;
    }
    out += "\r\n";
    for (int r = 0; r < rows; ++r) {
        // After a cancelled receive Heads can be shorter than rows; the cells of such a row show
        // the zeros Receive filled in beforehand.
        if (size_t(r) < Heads.size()) out += Heads[size_t(r)];
        for (int c = 0; c < columns; ++c) {
            const int16_t w = Buffer.words[size_t(r) * MemoryBuffer::kColumns + size_t(c)];
            if (hex)
                std::snprintf(cell, sizeof cell, ",  %04X", unsigned(uint16_t(w)));
            else
                std::snprintf(cell, sizeof cell, ",%6d", int(w));
            out += cell;
        }
        out += "\r\n";
    }
    return out;
}

bool TMemoryControl::SaveCsv(const std::filesystem::path& path, int columns, int rows,
                             bool hex) const {
    return filereplace::ReplaceFile(path, CsvText(columns, rows, hex));
}

int16_t TMemoryControl::EntryValue(const std::string& text, bool hex) {
    // The cut keeps the low 16 bits and reads them as signed: 65535 (hex FFFF) becomes -1 and
    // 40000 becomes -25536.
    return int16_t(uint16_t(uint64_t(debugnumber::Or(hex ? "0x" + text : text, 0))));
}

std::string TMemoryControl::EntryText(int16_t value, bool hex) {
    return CellText(value, hex);
}

std::vector<std::string> TMemoryControl::ItemLines(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    if (filelimits::Larger(path, filelimits::ListFile)) return lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        // The binary mode leaves the CR of a CR LF ending in the line, so it is removed here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!Trim(line).empty()) lines.push_back(line);
    }
    return lines;
}

MemoryItem TMemoryControl::ParseItem(const std::string& line) {
    const std::vector<std::string> items = commatext::split(line);
    MemoryItem m;
    m.items = int(items.size());
    // Items the line lacks read as empty text, so a short line still gives a record.
    auto at = [&](size_t i) { return i < items.size() ? items[i] : std::string(); };
    m.name = at(0);
    m.address = at(1);
    m.columns = int(debugnumber::Or(Trim(at(2)), 0));
    m.rows = int(debugnumber::Or(Trim(at(3)), 0));
    m.display = int(debugnumber::Or(Trim(at(4)), 0));
    return m;
}

std::vector<std::string> TMemoryControl::LoadHistory(const std::filesystem::path& path) {
    return ItemLines(path);
}

bool TMemoryControl::SaveHistory(const std::filesystem::path& path, std::vector<std::string> lines,
                                 int count) {
    if (count < 0) count = 0;
    // The newest lines stand at the end: with 12 lines and a count of 10 the first two go.
    if (lines.size() > size_t(count)) lines.erase(lines.begin(), lines.end() - count);
    return filereplace::ReplaceFileLines(path, lines);
}
