/*
 * Loads and saves the printer settings under the same keys in both directions. The style bits go
 * through one table that pairs each bit with its own key, so Load and Save stay in step when a row
 * changes.
 */
#include "shell/FPRNT.h"

#include "platform/IniFile.h"

namespace {
const char* const kSection = "Printer";
struct StyleKey {
    const char* key;
    uint8_t bit;
};
const StyleKey kStyleKeys[] = {{"FontStyle_Bold", FPRNT::Bold},
                               {"FontStyle_Italic", FPRNT::Italic},
                               {"FontStyle_Underline", FPRNT::Underline},
                               {"FontStyle_StrikeOut", FPRNT::StrikeOut}};
}  // namespace

FPRNT FPRNT::Load(const IniFile& ini) {
    FPRNT s;
    s.LeftMargin = ini.readInteger(kSection, "LeftMargin", 15);
    s.TopMargin = ini.readInteger(kSection, "TopMargin", 5);
    s.FontName = ini.readString(kSection, "FontName", "Arial");
    s.FontSize = ini.readInteger(kSection, "FontSize", 10);
    // Bits are only added to a style that starts at 0; bold and underline together give 1 | 4 = 5.
    for (const StyleKey& k : kStyleKeys)
        if (ini.readBool(kSection, k.key, false)) s.FontStyle |= k.bit;
    return s;
}

void FPRNT::Save(IniFile& ini, const FPRNT& s) {
    ini.writeInteger(kSection, "LeftMargin", s.LeftMargin);
    ini.writeInteger(kSection, "TopMargin", s.TopMargin);
    ini.writeString(kSection, "FontName", s.FontName);
    ini.writeInteger(kSection, "FontSize", s.FontSize);
    // A cleared bit is written as false too, otherwise an earlier true would survive in the file.
    for (const StyleKey& k : kStyleKeys) ini.writeBool(kSection, k.key, (s.FontStyle & k.bit) != 0);
}
