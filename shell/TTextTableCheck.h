// The check of a text table (message, window text and error texts, check lists and the other
// tables the program copies into its home folder) made once at start, before the table is
// read: a damaged table is named and set aside so that the shipped one is used instead.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class TTextTableCheck {
public:
    // What is wrong with the table called name (its file name) holding bytes, "" when it can
    // be used. shippedBytes is the shipped table of that name (for the message table, whose
    // line n is message n, the line count must match it). Checked: empty, not text, and for
    // the tables of known form the first line that does not parse.
    static std::string Problem(const std::string& name, const std::string& bytes,
                               const std::string& shippedBytes);

    // Checks the table file against the shipped bytes. A damaged one is renamed to
    // "<name>.damaged" (or "<name>.damaged-2", -3, ...) so that the shipped table can take
    // its place; problems gets one line naming the file, what was wrong and what is used
    // instead. Returns true when the file was damaged (set aside or not: *setAside tells).
    static bool CheckFile(const std::filesystem::path& file, const std::string& shippedBytes,
                          std::vector<std::string>& problems, bool* setAside = nullptr);
};
