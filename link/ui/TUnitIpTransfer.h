// The unit IP item as the IP address and port dialogs move it: read with warning 6 on
// failure; written only after a successful read (the bytes the unit keeps go back as they
// were) and a range check, then message 138 with the unit number, or warning 6.
#pragma once

#include <functional>

#include "link/UnitIpItem.h"

class TUnitIpTransfer {
public:
    static bool Receive(int unit, UnitIpItem& item);
    // change sets the fields the dialog edits; valid is the check (warning invalidMessage).
    static bool Transmit(int unit, const std::function<void(UnitIpItem&)>& change,
                         bool (UnitIpItem::*valid)() const, int invalidMessage);
};
