/*
 * Finds a code's text in one ErrorCode.zls section, comparing keys as numbers, so "007" matches 7.
 */
#include <cstdlib>

#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/TDBase.h"

std::string TDBase::GetErrorText(const std::string& section, int code) {
    IniFile ini(home::file("ErrorCode.zls"));
    std::string text;
    for (const std::string& key : ini.keys(section)) {
        char* end = nullptr;
        long v = std::strtol(key.c_str(), &end, 10);
        // A key with trailing text, such as "12a", counts as 0.
        if (end == key.c_str() || *end != 0) v = 0;
        if (v == code) {
            text = ini.readString(section, key, "");
            break;
        }
    }
    // A matching key with an empty value falls back too.
    if (text.empty()) text = ini.readString(section, "default", "");
    return text;
}
