// Settings files in the classic private-profile form:
//   [Section]
//   Key=Value
// Sections and keys match without regard to case. A write replaces the key's line in place
// (or appends it at the end of its section, or appends the section) and keeps every other
// line of the file as it was, comments included; the file is written at once and created
// when missing. Reads of a missing section or key give the caller's default.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

class IniFile {
public:
    explicit IniFile(std::filesystem::path path);

    const std::filesystem::path& path() const { return path_; }

    std::string readString(const std::string& section, const std::string& key,
                           const std::string& def) const;
    // A value that is not a whole number (decimal, or hexadecimal with 0x or $) gives def.
    int readInteger(const std::string& section, const std::string& key, int def) const;
    // Any whole number other than 0 is true; a value that is not a number gives def.
    bool readBool(const std::string& section, const std::string& key, bool def) const;
    double readFloat(const std::string& section, const std::string& key, double def) const;

    // Each write goes to disk before it returns; false when the file cannot be written.
    bool writeString(const std::string& section, const std::string& key, const std::string& value);
    bool writeInteger(const std::string& section, const std::string& key, int value);
    bool writeBool(const std::string& section, const std::string& key, bool value);
    bool writeFloat(const std::string& section, const std::string& key, double value);

    bool sectionExists(const std::string& section) const;
    bool valueExists(const std::string& section, const std::string& key) const;
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(const std::string& section) const;
    bool eraseSection(const std::string& section);
    bool deleteKey(const std::string& section, const std::string& key);

    // Reads the file again (another object or program may have written it).
    void reload();
    // While held, writes change only the copy in memory (the file stays as it is); the caller
    // then stores contents() as a whole, e.g. through filereplace::ReplaceFile.
    void holdWrites(bool on) { hold_ = on; }
    // The file's text as a save would write it (lines ended by CR LF).
    std::string contents() const;
    // True when the file existed but could not be read at the last load.
    bool unreadable() const { return unreadable_; }

private:
    struct Line {
        std::string text;     // the line as it stands in the file (no line end)
        std::string section;  // for a header line: its section name
        std::string key;      // for a key line: its key
        std::string value;
        enum Kind { Other, Header, Key } kind = Other;
    };

    void load();
    bool save() const;
    // Index of the header line of a section, or -1.
    int findSection(const std::string& section) const;
    // Index of the key line within a section, or -1.
    int findKey(const std::string& section, const std::string& key) const;
    // One past the last line that belongs to the section starting at header index h.
    size_t sectionEnd(int h) const;

    std::filesystem::path path_;
    mutable std::recursive_mutex mutex_;
    std::vector<Line> lines_;
    bool unreadable_ = false;
    bool hold_ = false;
};
