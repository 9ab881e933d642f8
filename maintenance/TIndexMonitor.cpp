/*
 * Polls the index values of the chosen units into one text per unit and tells which texts are
 * numbers that may be edited.
 */
#include "maintenance/TIndexMonitor.h"

#include <cstdlib>

#include "link/TWinComms.h"

void TIndexMonitor::Poll(TWinComms& link, const int32_t flags[kUnits], std::string texts[kUnits]) {
    for (int u = 1; u <= kUnits; ++u) {
        std::string& t = texts[u - 1];
        if (flags[u - 1] == 0) {
            t.clear();
            continue;
        }
        int value = 0;
        // The cast shows a value of -1 as 65535.
        t = link.TransferIndex(u, value, 0) ? std::to_string(uint16_t(value)) : "Error";
    }
}

bool TIndexMonitor::Editable(const std::string& text, int& value) {
    // At most nine digits keep atoi within the range of int.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::atoi(text.c_str());
    return true;
}
