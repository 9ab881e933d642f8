/*
 * Turns a result CSV file into stored results. Run reads the file line by line, ParseLine maps
 * fixed field positions to one numerical record and leaves the date field to ParseDateTime, and
 * InsertResult of the database module stores each record. The first line that fails ends the run,
 * and the lines before it stay stored.
 */
#include "results/TStatImport.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "link/ZEVWAVE.h"
#include "platform/CommaText.h"
#include "platform/DateTime.h"
#include "platform/FileLimits.h"
#include "results/TDBModule.h"

namespace {

// A whole text as a number (an optional "+" allowed); false when it is not one.
template <typename T>
bool parse(const std::string& s, T& v) {
    // from_chars takes no leading "+", so it is stepped over first. Text left after the number,
    // such as the blank in "12 ", makes r.ptr differ from e and the parse fail; so does an empty
    // text.
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+') ++b;
    auto r = std::from_chars(b, e, v);
    return b != e && r.ec == std::errc() && r.ptr == e;
}

// The digits of a date part; false when none.
bool number(const std::string& s, size_t& p, int& v) {
    // At most six digits are taken, so v cannot overflow. A seventh digit stays at p, where the
    // caller's check for a separator refuses it.
    size_t start = p;
    v = 0;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9' && p - start < 6) v = v * 10 + (s[p++] - '0');
    return p > start;
}

}  // namespace

std::string TStatImport::TargetOf(const std::string& csvPath) {
    return std::filesystem::path(csvPath).replace_extension(".mdb").string();
}

bool TStatImport::ParseDateTime(const std::string& text, const std::string& dateFormat,
                                double& out) {
    // The order of year, month and day is that of the date format.
    std::string order;
    // Only the first y, m and d count, in either case: "dd.MM.yyyy" gives "dmy". A format that
    // lacks one of the three falls back to "ymd".
    for (char c : dateFormat) {
        const char l = char(std::tolower(static_cast<unsigned char>(c)));
        if ((l == 'y' || l == 'm' || l == 'd') && order.find(l) == std::string::npos) order += l;
    }
    if (order.size() != 3) order = "ymd";
    datetime::Parts parts;
    size_t p = text.find_first_not_of(' ');
    if (p == std::string::npos) return false;
    for (size_t i = 0; i < 3; ++i) {
        int v = 0;
        if (!number(text, p, v)) return false;
        // A year below 100 belongs to this century: 24 becomes 2024 and 99 becomes 2099.
        if (order[i] == 'y') parts.year = v < 100 ? 2000 + v : v;
        if (order[i] == 'm') parts.month = v;
        if (order[i] == 'd') parts.day = v;
        if (i < 2) {
            if (p >= text.size() || (text[p] != '/' && text[p] != '-' && text[p] != '.'))
                return false;
            ++p;
        }
    }
    parts.hour = parts.minute = parts.second = 0;
    while (p < text.size() && text[p] == ' ') ++p;
    if (p < text.size()) {
        // The order of the tests matters: the length is checked before text[p] is read, and p++
        // steps over the colon so that the minutes start right after it.
        if (!number(text, p, parts.hour) || p >= text.size() || text[p++] != ':' ||
            !number(text, p, parts.minute))
            return false;
        if (p < text.size() && text[p] == ':') {
            ++p;
            if (!number(text, p, parts.second)) return false;
        }
        while (p < text.size() && text[p] == ' ') ++p;
        if (p != text.size()) return false;
    }
    // No range is checked here; whether month, day and time are accepted is the answer of encode.
    return datetime::encode(parts, out);
}

bool TStatImport::ParseLine(const std::string& line, const std::string& dateFormat, ZEVNUME& rec) {
    rec = ZEVNUME{};
    const std::vector<std::string> f = commatext::split(line);
    // A field past the end of the line reads as empty. parse refuses it, so a short line fails at
    // its first required number.
    auto field = [&](size_t i) { return i < f.size() ? f[i] : std::string(); };
    auto real = [&](size_t i, float& dest) {
        double v = 0;
        if (!parse(field(i), v)) return false;
        dest = float(v);
        return true;
    };
    int v = 0;
    // The one number that may be unreadable: it then counts as 0 instead of failing the line.
    rec.SpNo = int16_t(parse(field(7), v) ? v : 0);
    if (!parse(field(8), v)) return false;
    rec.PrNo = int16_t(v);
    if (!parse(field(11), v)) return false;
    rec.Indx = v;
    // Field 15 is skipped: Values[2] comes from field 14, Values[3] from field 16.
    const size_t valueFields[12] = {12, 13, 14, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    for (int i = 0; i < 12; ++i)
        if (!real(valueFields[i], rec.Values[i])) return false;
    for (int i = 0; i < 3; ++i)
        if (!real(size_t(25 + i), rec.TR[i])) return false;
    rec.TJud = int16_t(field(28).rfind("O", 0) == 0 ? 1 : 2);
    // The coding differs from TJud: here a text starting with "O" gives 0 and everything else, an
    // empty field included, gives 1.
    for (int w = 0; w < 4; ++w)
        rec.JudgeBits[w] = uint16_t(field(size_t(29 + w)).rfind("O", 0) == 0 ? 0 : 1);
    if (!real(36, rec.CycleTime)) return false;
    if (!parse(field(37), v)) return false;
    rec.EStep = v;
    return ParseDateTime(field(38), dateFormat, rec.Dttm);
}

int TStatImport::Run(TDBModule& db, const std::string& csvPath, const std::string& dateFormat,
                     int* badLine) {
    if (badLine) *badLine = 0;
    if (filelimits::Larger(csvPath, filelimits::StatisticsImport)) return -1;
    std::ifstream in(csvPath, std::ios::binary);
    if (!in) return -1;
    const std::string target = TargetOf(csvPath);
    auto result = std::make_unique<ZEVWAVE>();
    std::string line;
    int lineNo = 0, handled = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (lineNo == 1) continue;  // header
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        *result = ZEVWAVE{};
        if (!ParseLine(line, dateFormat, result->Nume) || !db.InsertResult(target, *result)) {
            if (badLine) *badLine = lineNo;
            break;
        }
        ++handled;
    }
    return handled;
}
