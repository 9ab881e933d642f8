/*
 * Keeps a settings file in memory as a list of lines, each with its raw text beside the parsed
 * section, key and value. Loading fills the list, lookups search it for the first match, and
 * changes edit it and then write the whole list out through a sibling file. Because saving uses
 * the raw text, comments and unparsed lines survive. The private searches, load and save take no
 * lock themselves and rely on their callers. Once a load marks the file unreadable, changes are
 * refused until a reload succeeds.
 */
#include "platform/IniFile.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/FileLimits.h"

namespace {

// Takes blanks and tabs off both ends, but a carriage return only off the tail. A string of
// nothing but blanks comes back empty.
std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Accepts an optional sign, an optional $ or 0x, then digits up to the very end. "-$1F" sets neg,
// moves start to 2 and parses "1F" as 31, giving -31. "0x" alone and "12 mm" are refused, and
// "010" is decimal 10. out is written only on success.
bool parseInteger(const std::string& text, long long& out) {
    std::string t = trim(text);
    if (t.empty()) return false;
    int base = 10;
    size_t start = 0;
    bool neg = false;
    if (t[0] == '-' || t[0] == '+') {
        neg = t[0] == '-';
        start = 1;
    }
    // After a lone sign, start equals the size; compare accepts that position and finds no match,
    // where indexing further would go past the text.
    if (t.compare(start, 1, "$") == 0) {
        base = 16;
        start += 1;
    } else if (t.size() > start + 1 && t[start] == '0' &&
               (t[start + 1] == 'x' || t[start + 1] == 'X')) {
        base = 16;
        start += 2;
    }
    // Digits follow at once: a second sign or a blank would let the value reach the one
    // negative number that has no positive counterpart.
    if (start >= t.size()) return false;
    // The ctype tests are undefined for negative values, which a plain char above 0x7F can be,
    // hence the cast.
    const unsigned char first = (unsigned char)t[start];
    if (base == 16 ? !std::isxdigit(first) : !std::isdigit(first)) return false;
    // strtoll reports an out-of-range value through errno and does not clear it on success, so an
    // old error must be wiped first.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(t.c_str() + start, &end, base);
    if (errno != 0 || end == t.c_str() + start || *end != '\0') return false;
    out = neg ? -v : v;
    return true;
}

}  // namespace

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {
    load();
}

void IniFile::reload() {
    // The constructor loads without this lock, as no other thread can know the object yet.
    std::lock_guard lock(mutex_);
    load();
}

void IniFile::load() {
    lines_.clear();
    unreadable_ = false;
    std::error_code ec;
    // A missing file counts as empty, not as unreadable, so the first write can create it.
    if (!std::filesystem::exists(path_, ec)) return;
    // A file far larger than any settings file is not read (and so never written over).
    if (filelimits::Larger(path_, filelimits::SettingsFile)) {
        unreadable_ = true;
        return;
    }
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        unreadable_ = true;
        return;
    }
    std::string text;
    std::string current;
    bool first = true;
    while (std::getline(in, text)) {
        // The stream is binary, so the CR of a CR LF pair arrives with the text; saving adds both
        // again.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (first && text.size() >= 3 && (unsigned char)text[0] == 0xEF &&
            (unsigned char)text[1] == 0xBB && (unsigned char)text[2] == 0xBF) {
            text.erase(0, 3);  // UTF-8 byte-order mark
        }
        first = false;
        Line line;
        line.text = text;
        std::string t = trim(text);
        if (!t.empty() && t.front() == '[') {
            // A line such as "[Main" without its closing bracket stays Other, and the keys after
            // it still belong to the section before.
            size_t close = t.find(']');
            if (close != std::string::npos) {
                line.kind = Line::Header;
                line.section = trim(t.substr(1, close - 1));
                current = line.section;
            }
        } else if (!t.empty() && t.front() != ';') {
            // The first equals sign splits the line, so "a=b=c" gives key a and value "b=c". A
            // line without one stays Other.
            size_t eq = t.find('=');
            if (eq != std::string::npos) {
                line.kind = Line::Key;
                line.section = current;
                line.key = trim(t.substr(0, eq));
                line.value = trim(t.substr(eq + 1));
                // A value wholly in quotes loses its quotes, as the classic reader does.
                if (line.value.size() >= 2 &&
                    ((line.value.front() == '"' && line.value.back() == '"') ||
                     (line.value.front() == '\'' && line.value.back() == '\''))) {
                    line.value = line.value.substr(1, line.value.size() - 2);
                }
            }
        }
        lines_.push_back(std::move(line));
    }
    // A read error midway leaves a partial list; the mark keeps a later write from replacing the
    // file with it.
    if (in.bad()) unreadable_ = true;
}

std::string IniFile::contents() const {
    std::lock_guard lock(mutex_);
    std::string text;
    for (const auto& l : lines_) text += l.text + "\r\n";
    return text;
}

bool IniFile::save() const {
    if (hold_) return true;
    std::error_code ec;
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
    // Write a sibling file and rename it over the old one, so a crash never leaves half a file.
    std::filesystem::path tmp = path_;
    tmp += ".tmp";
    {
        // The inner block closes the stream before the rename.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        for (const auto& l : lines_) out << l.text << "\r\n";
        // Flushing brings buffered write errors, such as a full disk, into the stream state while
        // the old file is still in place.
        out.flush();
        if (!out) return false;
    }
    std::filesystem::rename(tmp, path_, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

int IniFile::findSection(const std::string& section) const {
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Line::Header && sameName(lines_[i].section, section)) return int(i);
    return -1;
}

// The last section has no header after it and runs to the end of the list.
size_t IniFile::sectionEnd(int h) const {
    size_t i = size_t(h) + 1;
    while (i < lines_.size() && lines_[i].kind != Line::Header) ++i;
    return i;
}

// Searches only under the first header of that name, so keys standing above the first header are
// never found.
int IniFile::findKey(const std::string& section, const std::string& key) const {
    int h = findSection(section);
    if (h < 0) return -1;
    size_t end = sectionEnd(h);
    for (size_t i = size_t(h) + 1; i < end; ++i)
        if (lines_[i].kind == Line::Key && sameName(lines_[i].key, key)) return int(i);
    return -1;
}

std::string IniFile::readString(const std::string& section, const std::string& key,
                                const std::string& def) const {
    std::lock_guard lock(mutex_);
    int k = findKey(section, key);
    return k < 0 ? def : lines_[k].value;
}

int IniFile::readInteger(const std::string& section, const std::string& key, int def) const {
    std::lock_guard lock(mutex_);
    int k = findKey(section, key);
    if (k < 0) return def;
    long long v;
    // Values up to UINT32_MAX pass so that 32-bit patterns can be given: $FFFFFFFF comes back as
    // -1, while $100000000 gives def.
    if (!parseInteger(lines_[k].value, v) || v < INT32_MIN || v > UINT32_MAX) return def;
    return int(v);
}

bool IniFile::readBool(const std::string& section, const std::string& key, bool def) const {
    return readInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::readFloat(const std::string& section, const std::string& key, double def) const {
    std::lock_guard lock(mutex_);
    int k = findKey(section, key);
    if (k < 0) return def;
    std::string t = trim(lines_[k].value);
    if (t.empty()) return def;
    std::istringstream in(t);
    // The classic locale keeps the point as decimal sign whatever the global locale is; writeFloat
    // does the same.
    in.imbue(std::locale::classic());
    double v;
    in >> v;
    // The whole value must be used up: "1.5mm" stops at the first m, short of the end, and gives
    // def.
    if (in.fail() || !in.eof()) return def;
    return v;
}

bool IniFile::writeString(const std::string& section, const std::string& key,
                          const std::string& value) {
    std::lock_guard lock(mutex_);
    if (unreadable_) return false;  // never overwrite a file that could not be read
    Line line;
    line.kind = Line::Key;
    line.section = section;
    line.key = key;
    line.value = value;
    line.text = key + "=" + value;
    int k = findKey(section, key);
    if (k >= 0) {
        line.key = lines_[k].key;  // keep the file's spelling of the key
        line.section = lines_[k].section;
        line.text = line.key + "=" + value;
        lines_[k] = line;
    } else {
        int h = findSection(section);
        if (h < 0) {
            Line header;
            header.kind = Line::Header;
            header.section = section;
            header.text = "[" + section + "]";
            lines_.push_back(header);
            lines_.push_back(line);
        } else {
            // With the header at 3, keys at 4 and 5, a blank at 6 and the next header at 7, end is
            // 7 and the new line goes in at 6.
            size_t end = sectionEnd(h);
            // Insert after the last non-blank line of the section so blank separators stay.
            size_t at = end;
            while (at > size_t(h) + 1 && trim(lines_[at - 1].text).empty()) --at;
            line.section = lines_[h].section;
            lines_.insert(lines_.begin() + long(at), line);
        }
    }
    return save();
}

bool IniFile::writeInteger(const std::string& section, const std::string& key, int value) {
    return writeString(section, key, std::to_string(value));
}

bool IniFile::writeBool(const std::string& section, const std::string& key, bool value) {
    return writeString(section, key, value ? "1" : "0");
}

bool IniFile::writeFloat(const std::string& section, const std::string& key, double value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // Fifteen significant digits store 0.1 as "0.1"; the last bits of some doubles do not survive
    // the trip.
    out.precision(15);
    out << value;
    return writeString(section, key, out.str());
}

bool IniFile::sectionExists(const std::string& section) const {
    std::lock_guard lock(mutex_);
    return findSection(section) >= 0;
}

bool IniFile::valueExists(const std::string& section, const std::string& key) const {
    std::lock_guard lock(mutex_);
    return findKey(section, key) >= 0;
}

std::vector<std::string> IniFile::sections() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& l : lines_) {
        if (l.kind != Line::Header) continue;
        bool seen = false;
        // Sections that differ only in case are listed once, in the spelling met first.
        for (const auto& s : out) seen = seen || sameName(s, l.section);
        if (!seen) out.push_back(l.section);
    }
    return out;
}

std::vector<std::string> IniFile::keys(const std::string& section) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    int h = findSection(section);
    if (h < 0) return out;
    size_t end = sectionEnd(h);
    for (size_t i = size_t(h) + 1; i < end; ++i)
        if (lines_[i].kind == Line::Key) out.push_back(lines_[i].key);
    return out;
}

bool IniFile::eraseSection(const std::string& section) {
    std::lock_guard lock(mutex_);
    if (unreadable_) return false;
    int h = findSection(section);
    // A section that is not there counts as erased, and the file is not rewritten.
    if (h < 0) return true;
    // The range runs up to the next header, so comments and blank lines inside the section go with
    // it.
    lines_.erase(lines_.begin() + h, lines_.begin() + long(sectionEnd(h)));
    return save();
}

bool IniFile::deleteKey(const std::string& section, const std::string& key) {
    std::lock_guard lock(mutex_);
    if (unreadable_) return false;
    int k = findKey(section, key);
    if (k < 0) return true;
    lines_.erase(lines_.begin() + k);
    return save();
}
