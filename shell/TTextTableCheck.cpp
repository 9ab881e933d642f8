/*
 * Decides whether a text table can be used and renames a damaged one. CheckFile reads the file and
 * hands its bytes to Problem, which goes from the cheap general tests to the line rules of the
 * table's form, chosen by file name. An empty text from Problem means that the table is good; any
 * other is the reason that CheckFile puts into its report.
 */
#include "shell/TTextTableCheck.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/CommaText.h"
#include "platform/FileLimits.h"
#include "shell/TSettingsCheck.h"

namespace fs = std::filesystem;

namespace {

// CR, LF and CR LF each end one line, and empty lines inside the text are kept: "a\r\n\nb" gives
// "a", "" and "b". The counts compared in Problem depend on this.
std::vector<std::string> splitLines(const std::string& bytes) {
    std::string text = bytes;
    // A UTF-8 byte order mark would otherwise stick to the first line and could make it fail its
    // line rule.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    // A final line end does not start a further line.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

bool blank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// A line of an ini-form table: blank, a ";" comment, "[section]" or "key=value".
bool iniLine(const std::string& line) {
    if (blank(line)) return true;
    // The blank test above ensures that a character is found, so line[i] is valid.
    size_t i = line.find_first_not_of(" \t");
    const char c = line[i];
    if (c == ';' || c == '#') return true;
    if (c == '[') return line.find(']', i) != std::string::npos;
    const size_t eq = line.find('=');
    // The key must not be empty: "=x" fails, while "key=" passes.
    return eq != std::string::npos && eq > i;
}

// A line of the message table: comma text of a caption and a text, its quotes closed.
bool messageLine(const std::string& line) {
    // An odd number of quotes means one was left open. A doubled quote inside a text adds two and
    // does not disturb the test.
    if (std::count(line.begin(), line.end(), '"') % 2 != 0) return false;
    return commatext::split(line).size() >= 2;
}

// Free is for tables without a line rule; they only have to pass the general tests.
enum class Form { Free, Message, Ini };

// The names are compared exactly, so another spelling or case falls back to Free.
Form formOf(const std::string& name) {
    if (name == "Message.zls") return Form::Message;
    if (name == "Language.zls" || name == "ErrorCode.zls" || name == "IOlist.zls" ||
        name == "ProgramCondition.zls")
        return Form::Ini;
    return Form::Free;
}

std::string readAll(const fs::path& file, bool& ok) {
    std::ifstream in(file, std::ios::binary);
    ok = bool(in);
    if (!ok) return {};
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching the end of the file sets eof and fail but not bad, so only a real read error counts
    // here.
    ok = !in.bad();
    return bytes;
}

}  // namespace

std::string TTextTableCheck::Problem(const std::string& name, const std::string& bytes,
                                     const std::string& shippedBytes) {
    // Comes first so that an oversized table is not scanned or split into lines.
    if (bytes.size() > filelimits::SettingsFile) return "far too large for a text table";
    if (std::all_of(bytes.begin(), bytes.end(),
                    [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }))
        return "empty";
    if (!TSettingsCheck::LooksLikeText(bytes)) return "not text (binary bytes)";
    const std::vector<std::string> lines = splitLines(bytes);
    const Form form = formOf(name);
    if (form == Form::Message) {
        const size_t want = splitLines(shippedBytes).size();
        // Line n is message n, so a missing or extra line would shift the messages after it.
        // Without shipped lines to compare with, the count is not tested.
        if (want > 0 && lines.size() != want)
            return std::to_string(lines.size()) + " lines where the program has " +
                   std::to_string(want) + " messages";
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool ok = form == Form::Message ? messageLine(lines[i])
                        : form == Form::Ini   ? iniLine(lines[i])
                                              : true;
        if (!ok) return "line " + std::to_string(i + 1) + " does not parse";
    }
    return {};
}

bool TTextTableCheck::CheckFile(const fs::path& file, const std::string& shippedBytes,
                                std::vector<std::string>& problems, bool* setAside) {
    if (setAside) *setAside = false;
    std::error_code ec;
    if (!fs::exists(file, ec)) return false;  // a missing table is installed afresh
    const std::string name = file.filename().string();
    std::string problem;
    if (!fs::is_regular_file(file, ec)) {
        // A folder of that name is renamed like a damaged table, since it would stand in the way
        // of the shipped file.
        problem = "not a file";
    } else {
        bool ok = false;
        const std::string bytes = readAll(file, ok);
        problem = ok ? Problem(name, bytes, shippedBytes) : "cannot be read";
    }
    if (problem.empty()) return false;
    fs::path target = file;
    target += ".damaged";
    // Takes the first free name, so that a copy kept earlier is not replaced by the rename.
    for (int n = 2; fs::exists(target, ec) && n < 1000; ++n) {
        target = file;
        target += ".damaged-" + std::to_string(n);
    }
    fs::rename(file, target, ec);
    // The rename has overwritten whatever exists left in ec, so this tests the rename alone.
    // Either way the problem is reported and the result is true.
    if (!ec) {
        if (setAside) *setAside = true;
        problems.push_back(file.string() + ": " + problem + "; kept as " +
                           target.filename().string() + ", the shipped table is used instead");
    } else {
        problems.push_back(file.string() + ": " + problem +
                           "; it could not be set aside, the shipped table is used where the "
                           "program can, else the file as it stands");
    }
    return true;
}
