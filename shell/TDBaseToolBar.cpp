/*
 * Loads and saves the tool bar layout, one text line per entry with style, image index, tag and
 * quoted caption. Mode 0 clears the table and fills it from the usable lines; other modes write it
 * back as a whole, or remove the file when the table is empty.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/CommaText.h"
#include "platform/FileReplace.h"
#include "platform/Home.h"
#include "shell/TDBase.h"
#include "shell/TUtils.h"
#include "shell/ToolBarTable.h"

namespace {
// The whole text must be a number: "12" passes, "12x" and "" do not. After "12x" v already holds
// 12, so callers set their fallback after a false result, not before the call.
bool number(const std::string& s, long& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtol(s.c_str(), &end, 10);
    return end != s.c_str() && *end == 0;
}
}  // namespace

bool TDBase::ToolBarSettings(ToolBarTable& table, int mode) {
    const std::filesystem::path path = home::file("ToolBar.zls");
    if (mode == 0) {
        std::memset(&table, 0, sizeof table);
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        std::string line;
        while (std::getline(in, line) && table.Count < ToolBarTable::MaxEntries) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // The shortest line the save branch writes has 12 characters, 10 for the three padded
            // numbers and 2 for an empty caption in quotes, so saved entries pass this limit.
            if (line.size() < 10 || line[0] == ';') continue;
            long style = 0, image = 0, tag = 0;
            if (!number(TUtils::CommaItem(line, 0), style) || style < 0 || style > 4) continue;
            if (!number(TUtils::CommaItem(line, 1), image)) image = -1;
            if (!number(TUtils::CommaItem(line, 2), tag)) tag = 0;
            ToolBarEntry& e = table.Entry[table.Count++];
            e.Style = int32_t(style);
            e.ImageIndex = int32_t(image);
            e.Tag = int32_t(tag);
            // The table was zeroed above, so the last byte, which strncpy leaves alone, ends the
            // caption.
            std::strncpy(e.Caption, TUtils::CommaItem(line, 3).c_str(), sizeof e.Caption - 1);
        }
        return true;
    }
    std::error_code ec;
    if (table.Count < 1) {
        // The next start takes the built-in bar; a file that stays would be read instead.
        std::filesystem::remove(path, ec);
        // symlink_status looks at the link itself, so a link whose target is gone still counts as
        // present.
        return !std::filesystem::exists(std::filesystem::symlink_status(path, ec));
    }
    std::vector<std::string> lines;
    for (int i = 0; i < table.Count && i < ToolBarTable::MaxEntries; ++i) {
        const ToolBarEntry& e = table.Entry[i];
        char head[48];
        std::snprintf(head, sizeof head, "%d,%2d,%4d,", int(e.Style), int(e.ImageIndex),
                      int(e.Tag));
        std::string caption(e.Caption, strnlen(e.Caption, sizeof e.Caption));
        if (caption.size() > 39) caption.resize(39);
        std::string quoted = "\"";
        for (char c : caption) quoted += (c == '"') ? std::string("\"\"") : std::string(1, c);
        lines.push_back(head + quoted + "\"");
    }
    // The whole layout or nothing: a failed write leaves the old file in place.
    return filereplace::ReplaceFileLines(path, lines);
}
