// The serial monitor without its window: the header and terminal codes that cut one message out
// of each fetch, the history of the last 100 messages and their ASCII or hexadecimal lines, and
// the codes' settings keys and dialog text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class IniFile;

// The code record the window keeps and its Setting dialog edits (40 bytes).
struct SerialCodes {
    static constexpr int kMax = 16;
    uint8_t header[kMax] = {};
    int32_t headerCount = 0;  // 0..16
    uint8_t terminal[kMax] = {};
    int32_t terminalCount = 0;  // 0..16
};
static_assert(sizeof(SerialCodes) == 40);

// One stored message.
struct SerialEntry {
    static constexpr int kData = 264;
    uint8_t data[kData] = {};
    int32_t length = 0;
    int32_t direction = 0;  // 0 IN, 1 OUT
};
static_assert(sizeof(SerialEntry) == 272);

class TSerialMonitor {
public:
    static constexpr int kHistory = 100;

    // The message in bytes: from the first header code (at once when there are no header
    // codes) up to and including the first terminal code after it, or to the end.
    static std::vector<uint8_t> CutMessage(const uint8_t* bytes, size_t count,
                                           const SerialCodes& codes);

    // One line of the display: prefix, ":", then each byte as its character (a byte below 32
    // or above 127 as U+00B7 "·") or, in HEX form, as "%2.2X ". UTF-8.
    static std::string Line(const SerialEntry& entry, const std::string& prefix, bool hex);

    // Stores an entry (oldest first); true when the oldest one had to go to make room.
    bool Store(const std::vector<uint8_t>& message, int direction);
    void Clear() { entries_.clear(); }
    const std::deque<SerialEntry>& Entries() const { return entries_; }

    // The codes' keys of the window's section: counts clamped to 0..16, codes "0x%2.2X"; after
    // loading a header count of 0 gives 02, 06, 15 and a terminal count of 0 gives 0A.
    static void LoadCodes(const IniFile& ini, const std::string& section, SerialCodes& codes);
    static void SaveCodes(IniFile& ini, const std::string& section, const SerialCodes& codes);

    // The Setting dialog's text of a list of codes: "%2.2X," per code, the last comma removed.
    static std::string CodesText(const uint8_t* codes, int count);
    // The dialog's text back into codes: items separated by commas or blanks, each read as
    // hexadecimal (0 when it is no number); items past the 16th are ignored. The count.
    static int ParseCodes(const std::string& text, uint8_t out[SerialCodes::kMax]);

private:
    std::deque<SerialEntry> entries_;
};
