/*
 * Registers four window classes with TFeatureFrame, each under its own MenuTag and with a factory
 * that builds the window for the TMain it is given; no window is created by the registration code
 * itself.
 */
#include "programs/ui/TestRunRegistration.h"

#include "programs/ui/TCMope.h"
#include "programs/ui/TCMopeM.h"
#include "programs/ui/TCMoto.h"
#include "programs/ui/TCTrac.h"
#include "shell/ui/TFeatureFrame.h"
#include "shell/ui/TMain.h"

void RegisterTestRunWindows() {
    // The main window refuses a second motor-operation window (3020, 3050, 4020) itself.
    TFeatureFrame::Register(TCMope::MenuTag, CMope, [](TMain* m) { return new TCMope(m); });
    TFeatureFrame::Register(TCMopeM::MenuTag, CMopeM, [](TMain* m) { return new TCMopeM(m); });
    TFeatureFrame::Register(TCMoto::MenuTag, CMoto, [](TMain* m) { return new TCMoto(m); });
    TFeatureFrame::Register(TCTrac::MenuTag, CTrac, [](TMain* m) { return new TCTrac(m); });
}
