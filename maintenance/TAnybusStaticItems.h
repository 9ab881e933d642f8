// The names of the controller items a unit's fieldbus module can carry in its static extension
// modes, and the working table of item codes (2 directions x 8 banks x 16 data words).
//
// An item code (AnybusItemCode) holds the program number 1 to 31 in bits 10 to 15 (0 for a
// common item), the step number 1 to 32 or the item's kind in bits 4 to 9, and the item's
// number within its group in bits 0 to 3. 254 marks an empty data word.
//
// The names come from two ini files beside the program, "AnybusMonitorList_Inp.zin" (input)
// and "AnybusMonitorList_Out.zin" (output): one section per item group with the key "Program"
// (0 common items, 1 items of a program and a step, other values items of a program) and one
// key per item number whose value is the comma text "kind,name,unit". Kind 0 is a common item,
// kind 1 a step item (one entry per step 1 to 32), any other kind a program item.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TAnybusStaticItems {
public:
    static constexpr int EmptyCode = 254;
    static constexpr int Directions = 2, Banks = 8, DataWords = 16;

    // One list entry: a display name (common items) or a name template whose first four
    // characters "%02d" stand for the program number (program and step items), and its code
    // without the program bits.
    struct Entry {
        std::string name;
        int object = 0;
    };
    // One item group (section) of an item list file with its "Program" value.
    struct Group {
        std::string name;
        int program = 0;
    };

    // Empty lists, every code EmptyCode, the file names formed from the home folder.
    TAnybusStaticItems();

    // Reads both files (input, then output) into the four lists, emptied first. When group
    // lists are given, each section name is appended to the list of its direction with its
    // "Program" value. A missing file gives no entries.
    void LoadItemLists(std::vector<Group>* inputGroups = nullptr,
                       std::vector<Group>* outputGroups = nullptr);

    // The display name (kind 0) or name template (other kinds) of an item list value
    // "kind,name,unit"; step is used by kind 1 only.
    static std::string FormatItemName(const std::string& value, int step);
    // The name of a template with the program number put in its place ("%02d" at the start
    // replaced by two digits; the rest of the text taken as it stands).
    static std::string FillProgram(const std::string& name, int program);
    // The kind of an item list value (its first comma item as a number, 0 when none).
    static int ItemKind(const std::string& value);

    // The display name of code in direction 0 (input) or 1 (output); false (name untouched)
    // when the lists hold no entry for it.
    bool ItemName(int direction, int code, std::string& name) const;

    // Index 0 input, 1 output.
    std::vector<Entry> CommonItems[Directions];
    std::vector<Entry> ProgramItems[Directions];
    std::string InputFileName;
    std::string OutputFileName;
    int32_t Codes[Directions][Banks][DataWords];

private:
    void loadFile(int direction, std::vector<Group>* groups);
};
