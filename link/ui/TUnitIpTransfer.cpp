/*
 * Moves a unit's IP item between the dialogs and the unit, and shows the outcome to the user.
 * Transmit starts with Receive, so the dialog's changes are laid over the unit's present contents.
 */
#include "link/ui/TUnitIpTransfer.h"

#include "link/TWinComms.h"
#include "shell/ui/TMsge.h"

bool TUnitIpTransfer::Receive(int unit, UnitIpItem& item) {
    if (WinComms && item.Receive(*WinComms, unit)) return true;
    if (Msge) Msge->ShowWarning(6);
    return false;
}

bool TUnitIpTransfer::Transmit(int unit, const std::function<void(UnitIpItem&)>& change,
                               bool (UnitIpItem::*valid)() const, int invalidMessage) {
    UnitIpItem item;
    if (!Receive(unit, item)) return false;
    // The change touches only this local copy, so a failed check leaves the unit as it was.
    change(item);
    if (!(item.*valid)()) {
        if (Msge) Msge->ShowWarning(invalidMessage);
        return false;
    }
    // WinComms needs no test here, because Receive succeeds only when it is set.
    const bool ok = item.Transmit(*WinComms, unit);
    if (Msge) ok ? Msge->ShowInformationNumber(138, unit) : Msge->ShowWarning(6);
    return ok;
}
