// One memo table of the file manager (FileManage/<extension>.zls): one line per file, the
// file's full path and its memo, both written in double quotes and separated by a comma. A
// path is looked up without regard to letter case (every letter, not only A to Z); the first
// line of a path counts. A memo is one line: line breaks in it are dropped, and a path that
// holds a line break gets no line at all.
#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class TFileMemoTable {
public:
    // Replaces the table with the file's lines; an unreadable or missing file gives an empty
    // table and false.
    bool Load(const std::filesystem::path& file);
    // Replaces the file as a whole (never half written); false when it cannot be written, and
    // the file stays as it was.
    bool Save(const std::filesystem::path& file) const;
    void Clear();

    // The memo of a path ("" when none).
    std::string Get(const std::string& path) const;
    // Sets the memo of a path; a new line is appended when the path has none.
    void Set(const std::string& path, const std::string& memo);
    // Gives the line of a path the new path, keeping its memo (nothing when the path has no
    // line or the new path is empty).
    void Rename(const std::string& path, const std::string& newPath);
    // Removes the line of a path.
    void Remove(const std::string& path);

    size_t Size() const { return lines_.size(); }
    // A line as written to the file.
    static std::string LineText(const std::string& path, const std::string& memo);
    static bool HasLineBreak(const std::string& text);
    // The memo without its line breaks (what a one-line memo field keeps).
    static std::string OneLine(const std::string& memo);

private:
    static std::string fold(const std::string& s);
    void reindex();
    long find(const std::string& path) const;

    std::vector<std::pair<std::string, std::string>> lines_;
    std::unordered_map<std::string, size_t> index_;  // folded path -> its first line
};
