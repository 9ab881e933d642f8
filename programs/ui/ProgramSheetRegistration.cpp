/*
 * Connects the wizard to the program sheet: the installed hook replaces an open sheet after
 * asking, makes the new one, records it in CAutoP and ties its life to the wizard.
 */
#include "programs/ui/ProgramSheetRegistration.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "programs/ui/TCAuto.h"
#include "programs/ui/TCAutoP.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TMain.h"
#include "shell/ui/TMsge.h"

void RegisterProgramSheet() {
    TCAuto::ProgramSheetHook = [](TCAuto* wizard, const AutoCondition& condition,
                                  const QString& toolType) {
        OpenProgramSheet(wizard, condition, toolType);
    };
}

TCAutoP* OpenProgramSheet(TCAuto* wizard, const AutoCondition& condition, const QString& toolType) {
    if (CAutoP) {
        // The open sheet comes to the front first, so it is in view while the question stands.
        QWidget* frame = TFormPosition::Frame(CAutoP);
        frame->showNormal();
        frame->raise();
        if (auto* sub = qobject_cast<QMdiSubWindow*>(frame); sub && sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
        if (!Msge || Msge->AskYesNo(115) != TMsge::IDYES) return nullptr;
        // Turns null by itself if the close or the event loop deletes the sheet, so the delete
        // below cannot run twice.
        const QPointer<TCAutoP> old(CAutoP);
        TFormPosition::Close(old);
        QCoreApplication::processEvents();
        // Gone before the new one is made, whatever the event loop still holds.
        if (old) delete TFormPosition::Frame(old);
    }
    auto* sheet = new TCAutoP(&condition, nullptr, toolType);
    CAutoP = sheet;
    if (Main)
        Main->AddChild(sheet)->show();
    else
        sheet->show();
    // The wizard owns the sheet: it goes with the wizard, running only its destruction.
    if (wizard) {
        // The frame is also the connection's context: if it is deleted first, the connection goes
        // with it.
        const QPointer<QWidget> frame(TFormPosition::Frame(sheet));
        QObject::connect(wizard, &QObject::destroyed, frame, [frame] { delete frame.data(); });
    }
    return sheet;
}
