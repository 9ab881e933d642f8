/*
 * Keeps the memo lines in file order in lines_ and finds them through index_, which maps a
 * case-folded path to a position in lines_. Load parses the quoted, comma-separated lines and Save
 * writes them back as a whole. Positions must stay in step with the vector, so an operation that
 * removes a line or changes its path rebuilds the index.
 */
#include "results/TFileMemoTable.h"

#include <fstream>

#include "platform/CommaText.h"
#include "platform/FileLimits.h"
#include "platform/FileReplace.h"
#include "platform/TextEncoding.h"

std::string TFileMemoTable::fold(const std::string& s) {
    return textenc::FoldCase(s);
}

bool TFileMemoTable::HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

std::string TFileMemoTable::OneLine(const std::string& memo) {
    std::string out;
    out.reserve(memo.size());
    for (char c : memo)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

void TFileMemoTable::reindex() {
    index_.clear();
    // emplace leaves an existing key alone, so among lines with the same folded path the first one
    // is indexed.
    for (size_t i = 0; i < lines_.size(); ++i) index_.emplace(fold(lines_[i].first), i);
}

long TFileMemoTable::find(const std::string& path) const {
    auto it = index_.find(fold(path));
    return it == index_.end() ? -1 : long(it->second);
}

void TFileMemoTable::Clear() {
    lines_.clear();
    index_.clear();
}

bool TFileMemoTable::Load(const std::filesystem::path& file) {
    Clear();
    // The table is already cleared here, so a file above the size limit leaves it empty, as a
    // missing one does.
    if (filelimits::Larger(file, filelimits::MemoTable)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        // The stream is binary, so the carriage return of a CRLF line end is still attached.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> items = commatext::split(line);
        // A line written by another program may hold a lone carriage return: the table holds
        // what it would write back (a memo without it, no line for such a path).
        std::string path = items.size() > 0 ? items[0] : std::string();
        if (HasLineBreak(path)) continue;
        lines_.emplace_back(std::move(path), OneLine(items.size() > 1 ? items[1] : std::string()));
    }
    reindex();
    // Reaching the end of the file sets eof and fail but not bad, so only a real read error gives
    // false.
    return !in.bad();
}

std::string TFileMemoTable::LineText(const std::string& path, const std::string& memo) {
    auto quoted = [](const std::string& s) {
        std::string q = "\"";
        // A quote inside the text is doubled, so the memo say "hi" is written as "say ""hi""", and
        // a comma within the quotes does not split the field.
        for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
        return q + "\"";
    };
    return quoted(path) + "," + quoted(memo);
}

bool TFileMemoTable::Save(const std::filesystem::path& file) const {
    std::vector<std::string> text;
    text.reserve(lines_.size());
    // One line a file: a path with a line break has no line (it could not be read back).
    for (const auto& [path, memo] : lines_)
        if (!HasLineBreak(path)) text.push_back(LineText(path, OneLine(memo)));
    return filereplace::ReplaceFileLines(file, text);
}

std::string TFileMemoTable::Get(const std::string& path) const {
    long i = find(path);
    return i < 0 ? std::string() : lines_[size_t(i)].second;
}

void TFileMemoTable::Set(const std::string& path, const std::string& memo) {
    if (HasLineBreak(path)) return;
    long i = find(path);
    if (i >= 0) {
        lines_[size_t(i)].second = OneLine(memo);
        return;
    }
    lines_.emplace_back(path, OneLine(memo));
    // Appending moves no other line, so one new entry is enough and no reindex is needed.
    index_.emplace(fold(path), lines_.size() - 1);
}

void TFileMemoTable::Rename(const std::string& path, const std::string& newPath) {
    long i = find(path);
    if (i < 0 || newPath.empty()) return;
    if (HasLineBreak(newPath)) {
        lines_.erase(lines_.begin() + i);  // such a name can have no memo line
        reindex();
        return;
    }
    lines_[size_t(i)].first = newPath;
    reindex();
}

void TFileMemoTable::Remove(const std::string& path) {
    long i = find(path);
    if (i < 0) return;
    // Every later line moves down by one position, which makes the stored positions stale until
    // reindex has run.
    lines_.erase(lines_.begin() + i);
    reindex();
}
