// The alarm history window's rows and CSV export without the window: one row of five texts per
// alarm entry a unit reported (newest first), the texts of the codes from ErrorCode.zls.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "link/AlarmHistoryRecord.h"

using AlarmRow = std::array<std::string, 5>;  // date, code, message, driver code, message

class TAlarmList {
public:
    // The rows of the entries whose date state is not 0, in their order: the date
    // ("ddddd hh:nn:ss", empty when the unit's words formed no date), the application code
    // ("%3.3d") and its text (section "Application"), the driver code in decimal and its text
    // ("Error Prg No.:%2.2d" for application code 6, "Error Step No.:%2.2d" for 14, else the
    // text of section "Driver", empty for driver code 0).
    static std::vector<AlarmRow> Rows(const AlarmHistoryRecord& record);
    // The CSV text: the captions, then one line per row, every field in double quotes (a quote
    // inside doubled), joined by separator, each line ended by CR LF.
    static std::string CsvText(const AlarmRow& captions, const std::vector<AlarmRow>& rows,
                               const std::string& separator);
    // Writes the CSV text whole over path; false when it cannot be written.
    static bool ExportCsv(const std::filesystem::path& path, const AlarmRow& captions,
                          const std::vector<AlarmRow>& rows, const std::string& separator);
};
