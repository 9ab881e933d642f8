/*
 * Builds the text rows of an alarm history from a unit's record and writes them out as separated
 * text. Rows filters the entries and looks up their messages; ExportCsv runs captions and rows
 * through CsvText and replaces the target file with the result.
 */
#include "maintenance/TAlarmList.h"

#include <cstdio>
#include <map>
#include <utility>

#include "platform/FileReplace.h"
#include "shell/TDBase.h"

namespace {

// Doubling the inner quotes lets a separator or quote inside a message stay part of its field: a"b
// becomes "a""b".
std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string Format2(const char* pattern, long v) {
    char s[48];
    std::snprintf(s, sizeof s, pattern, v);
    return s;
}

}  // namespace

std::vector<AlarmRow> TAlarmList::Rows(const AlarmHistoryRecord& record) {
    // The table is read once per code and section, not once per row.
    std::map<std::pair<int, long>, std::string> texts;
    // The key includes the section because the same number is looked up separately as an
    // application and as a driver code. The returned reference stays valid while texts are added,
    // since a std::map does not move its entries.
    auto text = [&texts](int section, long code) -> const std::string& {
        auto it = texts.find({section, code});
        if (it == texts.end())
            it = texts
                     .emplace(
                         std::make_pair(section, code),
                         TDBase::GetErrorText(section == 0 ? "Application" : "Driver", int(code)))
                     .first;
        return it->second;
    };
    std::vector<AlarmRow> rows;
    for (const AlarmHistoryEntry& e : record.entries) {
        if (e.dateFlag == 0) continue;
        AlarmRow r;
        // Only flag 1 gives a date text. An entry with another non-zero flag keeps its row with
        // the date left empty, as does each entry while DBase is null.
        if (e.dateFlag == 1 && DBase) r[0] = DBase->FormatDateTime("ddddd hh:nn:ss", e.date);
        const long app = long(uint32_t(e.code)), driver = long(uint32_t(e.value));
        r[1] = Format2("%3.3ld", app);
        r[2] = text(0, app);
        r[3] = std::to_string(driver);
        // For application codes 6 and 14 the driver value is shown as a program or step number,
        // not looked up: code 14 with value 3 gives "Error Step No.:03". These tests precede the
        // zero test, so value 0 still prints as 00.
        if (app == 6)
            r[4] = Format2("Error Prg No.:%2.2ld", driver);
        else if (app == 14)
            r[4] = Format2("Error Step No.:%2.2ld", driver);
        else if (driver != 0)
            r[4] = text(1, driver);
        rows.push_back(std::move(r));
    }
    return rows;
}

std::string TAlarmList::CsvText(const AlarmRow& captions, const std::vector<AlarmRow>& rows,
                                const std::string& separator) {
    std::string out;
    auto line = [&](const AlarmRow& r) {
        for (size_t i = 0; i < r.size(); ++i) {
            if (i) out += separator;
            out += Quoted(r[i]);
        }
        out += "\r\n";
    };
    line(captions);
    for (const AlarmRow& r : rows) line(r);
    return out;
}

bool TAlarmList::ExportCsv(const std::filesystem::path& path, const AlarmRow& captions,
                           const std::vector<AlarmRow>& rows, const std::string& separator) {
    return filereplace::ReplaceFile(path, CsvText(captions, rows, separator));
}
