// A unit's alarm history as handed to the alarm history window: newest first.
#pragma once

#include <cstdint>

struct AlarmHistoryEntry {
    int32_t code = 0;      // alarm code (unsigned word)
    int32_t value = 0;     // 32-bit value of the entry
    double date = 0;       // date and time
    int32_t dateFlag = 0;  // 1 valid date, 2 the words held no valid date
};

struct AlarmHistoryRecord {
    static constexpr int Entries = 100;
    AlarmHistoryEntry entries[Entries];
};
