/*
 * Cuts one message out of raw bytes, keeps a bounded history of messages and formats them as
 * display lines. The codes that mark a message's start and end come from the settings or from
 * dialog text and can be written back to both. Store keeps whatever bytes it is given, so cutting
 * with CutMessage is up to the caller and comes first.
 */
#include "maintenance/TSerialMonitor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/CommaText.h"
#include "platform/IniFile.h"
#include "shell/TDBase.h"

namespace {
bool isOneOf(uint8_t b, const uint8_t* codes, int count) {
    return std::find(codes, codes + count, b) != codes + count;
}
int clampCount(int n) {
    return std::clamp(n, 0, SerialCodes::kMax);
}
}  // namespace

std::vector<uint8_t> TSerialMonitor::CutMessage(const uint8_t* bytes, size_t count,
                                                const SerialCodes& codes) {
    const int heads = clampCount(codes.headerCount), ends = clampCount(codes.terminalCount);
    std::vector<uint8_t> out;
    // Bytes before the first header code are dropped; if header codes are set and none occurs, the
    // result is empty.
    bool inside = heads == 0;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        // The header byte falls through to the push and the terminal test, so a code in both lists
        // gives a one-byte message. With header 02 and terminal 0A, the bytes 41 02 31 0A 32 give
        // 02 31 0A.
        if (!inside && isOneOf(b, codes.header, heads)) inside = true;
        if (!inside) continue;
        out.push_back(b);
        if (isOneOf(b, codes.terminal, ends)) break;
    }
    return out;
}

std::string TSerialMonitor::Line(const SerialEntry& entry, const std::string& prefix, bool hex) {
    std::string line = prefix + ":";
    // The clamp keeps a wrong length in the entry from reading outside data.
    const int n = std::clamp(entry.length, 0, SerialEntry::kData);
    for (int i = 0; i < n; ++i) {
        const uint8_t b = entry.data[i];
        if (hex) {
            char t[4];
            std::snprintf(t, sizeof t, "%2.2X ", b);
            line += t;
        } else if (b < 32 || b > 127) {
            line += "\xC2\xB7";  // U+00B7
        } else {
            line += char(b);
        }
    }
    return line;
}

bool TSerialMonitor::Store(const std::vector<uint8_t>& message, int direction) {
    SerialEntry e;
    // Bytes past the 264th are not kept.
    const size_t n = std::min(message.size(), size_t(SerialEntry::kData));
    if (n > 0) std::memcpy(e.data, message.data(), n);
    e.length = int32_t(n);
    e.direction = direction;
    bool dropped = false;
    if (entries_.size() >= size_t(kHistory)) {
        entries_.pop_front();
        dropped = true;
    }
    entries_.push_back(e);
    return dropped;
}

void TSerialMonitor::LoadCodes(const IniFile& ini, const std::string& section, SerialCodes& c) {
    // The reset clears old codes, so slots past the loaded counts hold 0.
    c = SerialCodes{};
    auto load = [&](const char* countKey, const char* itemKey, uint8_t* codes, int32_t& count) {
        count = clampCount(ini.readInteger(section, countKey, 0));
        for (int i = 0; i < count; ++i) {
            const std::string key = itemKey + std::to_string(i + 1);
            codes[i] = uint8_t(TDBase::TextToInt(ini.readString(section, key, "0"), 0));
        }
    };
    load("HTCode_HedCnt", "HTCode_Hed", c.header, c.headerCount);
    load("HTCode_TerCnt", "HTCode_Ter", c.terminal, c.terminalCount);
    // The defaults come after loading, so an empty list that was saved returns as the defaults.
    if (c.headerCount == 0) {
        const uint8_t defaults[3] = {0x02, 0x06, 0x15};
        std::memcpy(c.header, defaults, 3);
        c.headerCount = 3;
    }
    if (c.terminalCount == 0) {
        c.terminal[0] = 0x0A;
        c.terminalCount = 1;
    }
}

void TSerialMonitor::SaveCodes(IniFile& ini, const std::string& section, const SerialCodes& c) {
    auto save = [&](const char* countKey, const char* itemKey, const uint8_t* codes, int count) {
        // The clamp bounds both the stored count and the loop. Item keys above a smaller new count
        // are not removed here, but LoadCodes reads no further than the count.
        count = clampCount(count);
        ini.writeInteger(section, countKey, count);
        for (int i = 0; i < count; ++i) {
            char v[8];
            std::snprintf(v, sizeof v, "0x%2.2X", codes[i]);
            ini.writeString(section, itemKey + std::to_string(i + 1), v);
        }
    };
    save("HTCode_HedCnt", "HTCode_Hed", c.header, c.headerCount);
    save("HTCode_TerCnt", "HTCode_Ter", c.terminal, c.terminalCount);
}

std::string TSerialMonitor::CodesText(const uint8_t* codes, int count) {
    std::string text;
    for (int i = 0; i < clampCount(count); ++i) {
        char t[4];
        std::snprintf(t, sizeof t, "%2.2X,", codes[i]);
        text += t;
    }
    // An empty list leaves no comma to remove, and pop_back on an empty string is undefined.
    if (!text.empty()) text.pop_back();
    return text;
}

int TSerialMonitor::ParseCodes(const std::string& text, uint8_t out[SerialCodes::kMax]) {
    const std::vector<std::string> items = commatext::split(text);
    int n = 0;
    for (const std::string& item : items) {
        if (n == SerialCodes::kMax) break;
        // Only the low 8 bits are kept, so 1FF becomes FF. Slots of out past the returned count
        // are left untouched.
        out[n++] = uint8_t(TDBase::TextToInt("0x" + item, 0));
    }
    return n;
}
