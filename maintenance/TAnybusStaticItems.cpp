/*
 * Builds the lists of controller item names from the two item list files and finds the name that
 * belongs to an item code. LoadItemLists goes through each file section by section, and an item's
 * kind decides whether it joins the common list or, with its step or kind packed into the code,
 * the program list. Program items are stored as templates, and ItemName puts in the program number
 * it takes from the code. Until the lists are filled, ItemName finds nothing.
 */
#include "maintenance/TAnybusStaticItems.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "maintenance/DebugNumber.h"
#include "platform/CommaText.h"
#include "platform/Home.h"
#include "platform/IniFile.h"

namespace {

// A number as the program reads numbers from text tables; anything that is no number gives
// def.
int NumberOr(const std::string& text, int def) {
    return int(debugnumber::Or(text, def));
}

std::string BaseName(const std::string& value) {
    const std::string name = commatext::item(value, 1);
    const std::string unit = commatext::item(value, 2);
    // "0,Speed,rpm" gives "Speed (rpm)"; without a unit the brackets are left out.
    return unit.empty() ? name : name + " (" + unit + ")";
}

std::string TwoDigits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

// Used as literal text that FillProgram compares and replaces, not as a print format, so other
// percent signs in a name come through unchanged.
const char kProgramPlace[] = "%02d";

}  // namespace

TAnybusStaticItems::TAnybusStaticItems() {
    // Codes has no initialiser in the class, so its values would be indeterminate without this
    // loop.
    for (auto& direction : Codes)
        for (auto& bank : direction)
            for (int32_t& code : bank) code = EmptyCode;
    InputFileName = home::file("AnybusMonitorList_Inp.zin").string();
    OutputFileName = home::file("AnybusMonitorList_Out.zin").string();
}

int TAnybusStaticItems::ItemKind(const std::string& value) {
    return NumberOr(commatext::item(value, 0), 0);
}

std::string TAnybusStaticItems::FormatItemName(const std::string& value, int step) {
    const int kind = ItemKind(value);
    const std::string base = BaseName(value);
    if (kind == 0) return base;
    // Kind 1, step 5 and the name "Torque" give "%02d-05 Torque"; other non-zero kinds give
    // "%02d-Torque".
    if (kind == 1) return std::string(kProgramPlace) + "-" + TwoDigits(step) + " " + base;
    return std::string(kProgramPlace) + "-" + base;
}

std::string TAnybusStaticItems::FillProgram(const std::string& name, int program) {
    // sizeof counts the terminating zero, hence the - 1: four characters are compared, and a name
    // without the placeholder is returned as it is.
    if (name.compare(0, sizeof kProgramPlace - 1, kProgramPlace) != 0) return name;
    return TwoDigits(program) + name.substr(sizeof kProgramPlace - 1);
}

void TAnybusStaticItems::LoadItemLists(std::vector<Group>* inputGroups,
                                       std::vector<Group>* outputGroups) {
    // Emptying the lists first keeps a reload from doubling the entries; the caller's group lists
    // are not emptied and grow with each call.
    for (int d = 0; d < Directions; ++d) {
        CommonItems[d].clear();
        ProgramItems[d].clear();
    }
    loadFile(0, inputGroups);
    loadFile(1, outputGroups);
}

void TAnybusStaticItems::loadFile(int direction, std::vector<Group>* groups) {
    const IniFile ini(direction == 0 ? InputFileName : OutputFileName);
    for (const std::string& section : ini.sections()) {
        const int program = ini.readInteger(section, "Program", 0);
        for (const std::string& key : ini.keys(section)) {
            // The section's "Program" key, in any letter case, is a setting; without this skip it
            // would be listed as item number 0.
            if (key.size() == 7 &&
                std::equal(key.begin(), key.end(), "Program", [](char a, char b) {
                    return std::tolower((unsigned char)a) == std::tolower((unsigned char)b);
                }))
                continue;
            const std::string value = ini.readString(section, key, "");
            // Only the low 4 bits count, so key 17 becomes number 1.
            const int number = NumberOr(key, 0) & 15;
            const int kind = ItemKind(value);
            if (kind == 0) {
                CommonItems[direction].push_back({FormatItemName(value, 0), number});
            } else if (kind == 1) {
                // The step goes into bits 4 to 9: step 3 of item 5 gives 3 * 16 + 5 = 53.
                for (int s = 1; s <= 32; ++s)
                    ProgramItems[direction].push_back(
                        {FormatItemName(value, s), ((s * 16) & 1008) | number});
            } else {
                ProgramItems[direction].push_back(
                    {FormatItemName(value, 0), ((kind * 16) & 1008) | number});
            }
        }
        if (groups) groups->push_back({section, program});
    }
}

bool TAnybusStaticItems::ItemName(int direction, int code, std::string& name) const {
    if (direction < 0 || direction >= Directions) return false;
    // Code 2101 is 2 * 1024 + 53, so program 2 and key 53; the first list entry with that key
    // wins.
    const int program = (code >> 10) & 63;
    const int key = code & 1023;
    const std::vector<Entry>& list =
        program != 0 ? ProgramItems[direction] : CommonItems[direction];
    for (const Entry& e : list) {
        if (e.object != key) continue;
        name = program != 0 ? FillProgram(e.name, program) : e.name;
        return true;
    }
    return false;
}
