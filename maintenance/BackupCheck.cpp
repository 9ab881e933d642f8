/*
 * Compares two backup images word by word and sorts the differences into areas read from a list
 * file. LoadAreas supplies the areas, and Compare returns a line for each differing word and a
 * count for each area concerned. SaveErrorLines can then write such lines to a file. The order of
 * the list matters, because the first matching area takes a word and the last line also collects
 * words that no area holds.
 */
#include "maintenance/BackupCheck.h"

#include <chrono>
#include <cstdio>
#include <fstream>

#include "platform/CommaText.h"
#include "platform/FileLimits.h"
#include "platform/FileReplace.h"

namespace {

// A whole decimal number (leading blanks and a sign allowed); def when the text is none.
long NumberOr(const std::string& text, long def) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // At most nine digits are accepted, so the value fits a 32-bit long. A sign without digits
    // gives def.
    if (i >= text.size() || text.size() - i > 9) return def;
    long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return def;
        v = v * 10 + (text[i] - '0');
    }
    return negative ? -v : v;
}

}  // namespace

// A list that is too large or cannot be opened gives no areas, the same as an empty one.
std::vector<BackupCheck::Area> BackupCheck::LoadAreas(const std::filesystem::path& list) {
    std::vector<Area> out;
    if (filelimits::Larger(list, filelimits::ListFile)) return out;
    std::ifstream in(list, std::ios::binary);
    if (!in) return out;
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        Area a;
        const std::string address = commatext::item(line, 0);
        // Skips the first character and reads the next six, so "R001000" gives 1000. An address
        // that is too short or unreadable gives -1, which matches no word. The line is still kept,
        // as it may be the last one.
        a.first = address.size() >= 7 ? NumberOr(address.substr(1, 6), -1) : -1;
        if (a.first < 0) a.first = -1;
        a.count = NumberOr(commatext::item(line, 1), 0);
        a.ignore = NumberOr(commatext::item(line, 2), 0) != 0;
        a.name = commatext::item(line, 3);
        out.push_back(std::move(a));
    }
    return out;
}

BackupCheck::Result BackupCheck::Compare(const BackupImage& unit, const BackupImage& window,
                                         const std::vector<Area>& areas, const Progress& progress,
                                         int intervalMs) {
    using Clock = std::chrono::steady_clock;
    Result r;
    r.errorLines.push_back("ADDRESS,FILE,FROM");
    std::vector<long> counts(areas.size(), 0);
    auto last = Clock::now();
    const auto interval = std::chrono::milliseconds(intervalMs);
    int w = 0;
    for (; w < BackupImage::Words; ++w) {
        // The clock is read every 256 words: a comparison runs far faster than the interval.
        if (progress && (w & 255) == 0 && Clock::now() - last >= interval) {
            if (!progress(w)) {
                r.cancelled = true;
                break;
            }
            // Taken after the callback returns, so the time spent in it does not count towards the
            // next interval.
            last = Clock::now();
        }
        // Both sides are compared as 16-bit patterns, which also keeps each value to four hex
        // digits in the error line.
        const uint16_t mine = uint16_t(window.words[w]);
        const uint16_t theirs = uint16_t(unit.words[w]);
        if (mine == theirs) continue;
        const long a = AddressOf(w);
        char line[32];
        std::snprintf(line, sizeof line, "R%06ld,%04X,%04X", a, unsigned(mine), unsigned(theirs));
        r.errorLines.emplace_back(line);
        size_t k = 0;
        for (; k < areas.size(); ++k) {
            const Area& area = areas[k];
            // The end is exclusive: first 1000 with count 10 covers 1000 to 1009. Where areas
            // overlap, the earlier line wins.
            if (area.count > 0 && area.first >= 0 && area.first <= a && a < area.first + area.count)
                break;
        }
        if (k < areas.size()) {
            // A difference in an ignored area still has its error line, but is not counted and
            // does not clear agree.
            if (!areas[k].ignore) {
                ++counts[k];
                r.agree = false;
            }
        } else if (!areas.empty()) {
            ++counts.back();  // the last line takes what no area holds; it fails nothing
        }
    }
    // After a cancel this is the number of words compared before the stop, otherwise
    // BackupImage::Words.
    r.compared = w;
    // Reports the full count even if the interval never elapsed; its answer is not used, as there
    // is nothing left to cancel.
    if (progress && !r.cancelled) progress(w);
    for (size_t k = 0; k < areas.size(); ++k) {
        if (counts[k] == 0) continue;
        r.disagreement.push_back("\"" + areas[k].name + "\"," + std::to_string(counts[k]));
    }
    return r;
}

bool BackupCheck::SaveErrorLines(const std::filesystem::path& file,
                                 const std::vector<std::string>& lines) {
    return filereplace::ReplaceFileLines(file, lines, "\r\n");
}
