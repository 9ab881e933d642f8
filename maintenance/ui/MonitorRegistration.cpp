/*
 * Ties nine menu tags to eight window variables, each with a lambda that builds the window for the
 * main window it is given.
 */
#include "maintenance/ui/MonitorRegistration.h"

#include "maintenance/ui/TCADmo.h"
#include "maintenance/ui/TCCSmo.h"
#include "maintenance/ui/TCDebu6.h"
#include "maintenance/ui/TCIOmo.h"
#include "maintenance/ui/TCInde.h"
#include "maintenance/ui/TCLANmo.h"
#include "maintenance/ui/TCSTmo.h"
#include "maintenance/ui/TCSemo.h"
#include "shell/ui/TMain.h"

void RegisterMonitorWindows() {
    // The tags are plain numbers here, not constants of the window classes, so a changed menu tag
    // must be changed here as well.
    TFeatureFrame::Register(2030, CADmo, [](TMain* m) { return new TCADmo(m); });
    // Both I/O commands share one window: while it is open either brings it back in its mode.
    TFeatureFrame::Register(2040, CIOmo, [](TMain* m) { return new TCIOmo(m, 0); });
    TFeatureFrame::Register(4010, CIOmo, [](TMain* m) { return new TCIOmo(m, 1); });
    TFeatureFrame::Register(2050, CInde, [](TMain* m) { return new TCInde(m); });
    TFeatureFrame::Register(2060, CSemo, [](TMain* m) { return new TCSemo(m); });
    TFeatureFrame::Register(2070, CCSmo, [](TMain* m) { return new TCCSmo(m); });
    TFeatureFrame::Register(2080, CSTmo, [](TMain* m) { return new TCSTmo(m); });
    TFeatureFrame::Register(8080, CLANmo, [](TMain* m) { return new TCLANmo(m); });
    TFeatureFrame::Register(8090, CDebu6, [](TMain* m) { return new TCDebu6(m); });
}
