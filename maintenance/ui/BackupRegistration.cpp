/*
 * Ties three menu tags to their window variables, each with a lambda that builds the window and
 * hands it the main window it is given.
 */
#include "maintenance/ui/BackupRegistration.h"

#include "maintenance/ui/TCBack.h"
#include "maintenance/ui/TCBatRst.h"
#include "maintenance/ui/TCProgClear.h"
#include "shell/ui/TMain.h"

void RegisterBackupWindows() {
    TFeatureFrame::Register(TCBack::MenuTag, CBack, [](TMain* m) { return new TCBack(m); });
    TFeatureFrame::Register(TCBatRst::MenuTag, CBatRst, [](TMain* m) { return new TCBatRst(m); });
    TFeatureFrame::Register(TCProgClear::MenuTag, CProgClear,
                            [](TMain* m) { return new TCProgClear(m); });
}
