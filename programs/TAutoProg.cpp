/*
 * Looks up screw sizes and torques in the rule file and copies its row templates into the P and O
 * grids. Each read opens its own IniFile on the stored path, so no parsed data is kept between
 * calls.
 */
#include "programs/TAutoProg.h"

#include <algorithm>

#include "platform/CommaText.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "programs/TProgramEditor.h"

namespace {

bool sameName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // The casts matter: tolower is undefined for a negative char, which bytes above 127 can
        // be.
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

TAutoProg::TAutoProg() : path_(home::file("Autoprog.zin")) {}

TAutoProg::TAutoProg(std::filesystem::path file) : path_(std::move(file)) {}

std::vector<std::string> TAutoProg::ReadScrewSizes() const {
    IniFile ini(path_);
    std::vector<std::string> sizes;
    for (const std::string& key : ini.keys("Screw")) {
        // A repeated key is the same entry: the first one counts.
        if (std::none_of(sizes.begin(), sizes.end(),
                         [&](const std::string& s) { return sameName(s, key); }))
            sizes.push_back(key);
    }
    return sizes;
}

std::string TAutoProg::ReadScrewMaxTorque(const std::string& screwSize, int material) const {
    if (material < 0) return {};
    IniFile ini(path_);
    return commatext::item(ini.readString("Screw", screwSize, ""), material);
}

void TAutoProg::LoadStageRows(const std::string& section, TProgramGrid& gridP, int wanted,
                              TProgramGrid& gridO) const {
    IniFile ini(path_);
    // Rows that no key addresses keep their old content, so a caller wanting a clean grid must
    // clear it first.
    for (const std::string& key : ini.keys(section)) {
        const std::string value = ini.readString(section, key, "");
        const int n = TProgramEditor::CellInt(key);
        TProgramGrid& grid = n < 101 ? gridP : gridO;
        // Key 8 is P row 7 and key 103 is O row 2.
        const int row = n < 101 ? n - 1 : n - 101;
        if (row < 0 || row >= grid.RowCount()) continue;
        const int mask = TProgramEditor::CellInt(commatext::item(value, 7));
        // Mask 6 loads for wanted 2 but not for wanted 1; wanted 0 loads every addressed row,
        // whatever its mask.
        if ((mask & wanted) == wanted) {
            std::vector<std::string> items;
            for (int c = 0; c < Columns; ++c) items.push_back(commatext::item(value, c));
            grid.SetRow(row, items);
        } else {
            grid.ClearRow(row);
        }
    }
}
