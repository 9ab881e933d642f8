#include "maintenance/ui/UnitMaintenanceRegistration.h"

#include "maintenance/ui/TCOFmt.h"
#include "shell/ui/TFeatureFrame.h"
#include "shell/ui/TMain.h"

void RegisterUnitMaintenanceWindows() {
    TFeatureFrame::Register(TCOFmt::MenuTag, COFmt, [](TMain* m) { return new TCOFmt(m); });
}
