// The word-by-word check of a unit's parameter image against the backup window's image.
//
// The check list "BackupCheck.zls" names one area per line (comma text): first address ("R"
// and six digits), word count, ignore flag (non-zero: differences there neither count nor fail
// the check) and the area's name. A differing word belongs to the first line whose area holds
// its address; a word that no line takes is counted on the last line without failing the
// check. Every differing word also gives an error line "R%06d,%04X,%04X" (address number, the
// window's word, the unit's word) under the header "ADDRESS,FILE,FROM", kept in
// "BackupErrorAddress.txt"; every area with a count gives a disagreement line "\"name\",count".
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "link/BackupImage.h"

class BackupCheck {
public:
    struct Area {
        long first = -1;  // address number; -1 when the text is no number
        long count = 0;   // 0 or less matches no address
        bool ignore = false;
        std::string name;
    };
    struct Result {
        bool agree = true;                      // no difference was counted
        bool cancelled = false;                 // stopped before the last word
        int compared = 0;                       // words compared
        std::vector<std::string> errorLines;    // header first
        std::vector<std::string> disagreement;  // one line per area with a count
    };

    // The areas of the check list (none when the file is missing or unreadable); blank lines
    // are left out.
    static std::vector<Area> LoadAreas(const std::filesystem::path& list);

    // Called while comparing, at most about every intervalMs milliseconds, with the number of
    // words compared so far; returning false stops the comparison there.
    using Progress = std::function<bool(int compared)>;

    // Compares the unit's image with the window's image word by word.
    static Result Compare(const BackupImage& unit, const BackupImage& window,
                          const std::vector<Area>& areas, const Progress& progress = {},
                          int intervalMs = 20);

    // The controller address number of image word w.
    static long AddressOf(int w) {
        return w < BackupImage::SecondArea ? long(w) : long(w) + BackupImage::SecondAreaOffset;
    }

    // Writes the error lines as the error address file (lines ended by CR LF).
    static bool SaveErrorLines(const std::filesystem::path& file,
                               const std::vector<std::string>& lines);
};
