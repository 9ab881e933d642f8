/*
 * Ties menu Tags to the functions that make the unit maintenance windows. Most entries go through
 * TFeatureFrame::Register with the window's global pointer, while the TCMainC entry is registered
 * directly with TMain because it runs a modal dialog and leaves no window behind.
 */
#include "maintenance/ui/UnitMaintenanceRegistration.h"

#include <QAction>
#include <QMenu>

#include "maintenance/ui/TADate.h"
#include "maintenance/ui/TCAlar.h"
#include "maintenance/ui/TCDFmt.h"
#include "maintenance/ui/TCMainC.h"
#include "maintenance/ui/TCMainI.h"
#include "maintenance/ui/TCOFmt.h"
#include "maintenance/ui/TCOthe.h"
#include "shell/ui/TFeatureFrame.h"
#include "shell/ui/TMain.h"

namespace {

// True while the main window's Debug menu is shown.
bool DebugMenuVisible(const TMain* main) {
    // A missing main window or menu counts as not visible. The menu's action is asked because it
    // tells whether the entry is offered in the menu bar; the menu itself is visible only while
    // popped up.
    const auto* debug = main ? main->findChild<QMenu*>("MainMenu8") : nullptr;
    return debug && debug->menuAction()->isVisible();
}

}  // namespace

void RegisterUnitMaintenanceWindows() {
    // The Debug flag is taken when the window is made.
    TFeatureFrame::Register(TCMainI::MenuTag, CMainI,
                            [](TMain* m) { return new TCMainI(m, DebugMenuVisible(m)); });
    // A new modal dialog at every click.
    TMain::RegisterWindow(TCMainC::MenuTag, {nullptr, [](TMain* m) -> QWidget* {
                                                 // The dialog lives on the stack until exec returns,
                                                 // so CMainC is set first for code that runs during
                                                 // the modal loop. Null is returned because no window
                                                 // remains to hand over.
                                                 TCMainC dialog(m);
                                                 CMainC = &dialog;
                                                 dialog.exec();
                                                 return nullptr;
                                             }});
    TFeatureFrame::Register(TCAlar::MenuTag, CAlar, [](TMain* m) { return new TCAlar(m); });
    TFeatureFrame::Register(TADate::MenuTag, ADate, [](TMain* m) { return new TADate(m); });
    TFeatureFrame::Register(TCDFmt::MenuTag, CDFmt, [](TMain* m) { return new TCDFmt(m); });
    TFeatureFrame::Register(TCOFmt::MenuTag, COFmt, [](TMain* m) { return new TCOFmt(m); });
    TFeatureFrame::Register(TCOthe::MenuTag, COthe, [](TMain* m) { return new TCOthe(m); });
}
