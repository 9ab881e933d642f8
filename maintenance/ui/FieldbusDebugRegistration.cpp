/*
 * Ties nine windows, fieldbus and debug tools alike, to their menu tags, each with its window
 * variable and a lambda that builds it.
 */
#include "maintenance/ui/FieldbusDebugRegistration.h"

#include "maintenance/ui/TAMemory.h"
#include "maintenance/ui/TCAnyb.h"
#include "maintenance/ui/TCAnybusMoni.h"
#include "maintenance/ui/TCAnybusMonitorSetting.h"
#include "maintenance/ui/TCDebu2.h"
#include "maintenance/ui/TCDebu3.h"
#include "maintenance/ui/TCDebu4.h"
#include "maintenance/ui/TCDebu5.h"
#include "maintenance/ui/TCTcom.h"
#include "shell/ui/TFeatureFrame.h"
#include "shell/ui/TMain.h"

// The tags come from the window classes, so a tag is changed there and not here.
void RegisterFieldbusDebugWindows() {
    // The lambdas capture nothing and get the main window as a parameter, so they hold no pointer
    // that could go stale.
    TFeatureFrame::Register(TCAnyb::MenuTag, CAnyb, [](TMain* m) { return new TCAnyb(m); });
    TFeatureFrame::Register(TCAnybusMonitorSetting::MenuTag, CAnybusMonitorSetting,
                            [](TMain* m) { return new TCAnybusMonitorSetting(m); });
    TFeatureFrame::Register(TCAnybusMoni::MenuTag, CAnybusMoni,
                            [](TMain* m) { return new TCAnybusMoni(m); });
    // The TAMemory destructor sets AMemory back to null, so the variable does not go on naming a
    // deleted window.
    TFeatureFrame::Register(TAMemory::MenuTag, AMemory, [](TMain* m) { return new TAMemory(m); });
    TFeatureFrame::Register(TCDebu2::MenuTag, CDebu2, [](TMain* m) { return new TCDebu2(m); });
    TFeatureFrame::Register(TCDebu3::MenuTag, CDebu3, [](TMain* m) { return new TCDebu3(m); });
    TFeatureFrame::Register(TCTcom::MenuTag, CTcom, [](TMain* m) { return new TCTcom(m); });
    TFeatureFrame::Register(TCDebu4::MenuTag, CDebu4, [](TMain* m) { return new TCDebu4(m); });
    TFeatureFrame::Register(TCDebu5::MenuTag, CDebu5, [](TMain* m) { return new TCDebu5(m); });
}
