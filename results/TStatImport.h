// The hidden import of the statistics window: a result CSV file into a result file of the same
// name with the extension mdb (created with its table when missing; a result already stored is
// not stored again). Line 0 is a header; every further line is comma text whose fields fill a
// numerical result by their position.
#pragma once

#include <string>

#include "link/ZEVNUME.h"

class TDBModule;

class TStatImport {
public:
    // The result file of a CSV file: its path with the extension ".mdb".
    static std::string TargetOf(const std::string& csvPath);
    // Fills rec (cleared first) from one line; false when a number or the date does not convert.
    // dateFormat is the short date format ("yyyy/mm/dd" order) of the date field; a time
    // "hh:nn[:ss]" may follow it after a blank.
    static bool ParseLine(const std::string& line, const std::string& dateFormat, ZEVNUME& rec);
    // Reads the date and time of a field; false when it does not convert.
    static bool ParseDateTime(const std::string& text, const std::string& dateFormat, double& out);

    // Imports the file. Returns the number of results handled; *badLine (1-based line number
    // of the file) is set when a line did not convert, which ends the import there (the lines
    // before it stay stored), or when a result could not be stored; 0 when every line went in.
    // -1 when the file cannot be read.
    static int Run(TDBModule& db, const std::string& csvPath, const std::string& dateFormat,
                   int* badLine);
};
