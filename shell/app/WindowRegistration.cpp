/*
 * Hands the main window a set of factories keyed by menu tag. The lambdas build nothing while they
 * are being registered; a window comes into being when its factory is called. A factory creates
 * the window, stores it in that window's global pointer and returns it as a QWidget, and those
 * made by registerChild also pass it to AddChild. The tool window goes through TFeatureFrame with
 * a guard in front, and two further hooks serve the CNume window: one opens a viewer for it, one
 * refreshes its rows.
 */
#include "shell/app/WindowRegistration.h"

#include <QMdiSubWindow>

#include "link/ui/TCComm.h"
#include "maintenance/ui/BackupRegistration.h"
#include "maintenance/ui/FieldbusDebugRegistration.h"
#include "maintenance/ui/MonitorRegistration.h"
#include "maintenance/ui/UnitMaintenanceRegistration.h"
#include "maintenance/ui/WorkRegistration.h"
#include "programs/ui/ProgramSheetRegistration.h"
#include "programs/ui/TCAuto.h"
#include "programs/ui/TCProg.h"
#include "programs/ui/TestRunRegistration.h"
#include "results/ui/TCCofo.h"
#include "results/ui/TCCsvs.h"
#include "results/ui/TCFMana.h"
#include "results/ui/TCFold.h"
#include "results/ui/TCJoin.h"
#include "results/ui/TCNume.h"
#include "results/ui/TCNumeF.h"
#include "results/ui/TCRese.h"
#include "results/ui/TCRevi.h"
#include "results/ui/TCStartDisp.h"
#include "results/ui/TCStatistics.h"
#include "results/ui/TCWorkSetting.h"
#include "shell/TDBase.h"
#include "shell/ui/TCOLog.h"
#include "shell/ui/TCPass.h"
#include "shell/ui/TFeatureFrame.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TMain.h"
#include "shell/ui/TWindowLife.h"
#include "tools/ui/CalibrationRegistration.h"
#include "tools/ui/TCTool.h"
#include "waves/ui/WaveRegistration.h"

namespace {
// An MDI window made once into its global pointer.
template <class W, class Make>
void registerChild(int tag, W*& global, Make make) {
    // The factory runs after this call has returned, so it copies make but keeps only a reference
    // to the pointer: global has to be a variable that lives as long as the program, not a local.
    // Handing its address over as a QWidget** relies on W having its QWidget base at the very
    // start of the object.
    TMain::RegisterWindow(tag, {reinterpret_cast<QWidget**>(&global), [&global, make](TMain* main) {
                                    W* w = make(main);
                                    global = w;
                                    main->AddChild(w);
                                    return static_cast<QWidget*>(w);
                                }});
}

}  // namespace

// The windows of this build, by their menu Tags.
void RegisterProgramWindows() {
    TMain::RegisterWindow(2010, {reinterpret_cast<QWidget**>(&CNume), [](TMain* main) {
                                     auto* w = new TCNume(main);
                                     CNume = w;
                                     main->AddChild(w);
                                     return static_cast<QWidget*>(w);
                                 }});
    TMain::RegisterWindow(5050, {reinterpret_cast<QWidget**>(&COLog), [](TMain* main) {
                                     auto* w = new TCOLog(main);
                                     COLog = w;
                                     main->AddChild(w);
                                     return static_cast<QWidget*>(w);
                                 }});
    // Every Program > New makes a further program window (the main window names and numbers it).
    TMain::RegisterWindow(30100, {reinterpret_cast<QWidget**>(&CProg), [](TMain* main) {
                                      // Unlike the other factories this one does not call AddChild
                                      // itself. CProg is overwritten on each call, so it points at
                                      // the program window made last.
                                      auto* w = new TCProg(main);
                                      CProg = w;
                                      return static_cast<QWidget*>(w);
                                  }});
    registerChild(3030, CAuto, [](TMain* m) { return new TCAuto(m); });
    registerChild(1010, CFMana, [](TMain* m) { return new TCFMana(m); });
    registerChild(1020, CJoin, [](TMain* m) { return new TCJoin(m); });
    registerChild(1030, CRevi, [](TMain* m) { return new TCRevi(m); });
    registerChild(6012, CComm, [](TMain* m) { return new TCComm(m); });
    registerChild(6013, CRese, [](TMain* m) { return new TCRese(m); });
    // DBase is read when the window is made, not at registration, so it must exist by the time the
    // command is used. The window gets the address of the setting, not a copy.
    registerChild(6014, CFold, [](TMain* m) { return new TCFold(m, &DBase->FolderSetting); });
    registerChild(6015, CCofo, [](TMain* m) { return new TCCofo(m); });
    registerChild(6016, CCsvs, [](TMain* m) { return new TCCsvs(m); });
    registerChild(6017, CWorkSetting, [](TMain* m) { return new TCWorkSetting(m); });
    registerChild(6040, CPass, [](TMain* m) { return new TCPass(m); });
    registerChild(7060, CStartDisp, [](TMain* m) { return new TCStartDisp(m); });
    RegisterUnitMaintenanceWindows();
    RegisterFieldbusDebugWindows();
    // Setting > Tool: an open backup view of the tool window is closed first. While the view
    // transmits, it is asked to stop and the command is carried out once it has ended.
    TFeatureFrame::Register(
        6050, CTool, [](TMain* m) { return new TCTool(m); },
        [] {
            // True lets the command go on, as no backup view is in the way. Otherwise the opening
            // is left to the callback below and false ends this attempt.
            if (!CTool || CTool->property("Tag").toInt() != TCTool::BackupTag) return true;
            TWindowLife::Replace(CTool, [] {
                // The callback may run later, when the main window is gone or another tool window
                // is already open, so both are checked again.
                if (Main && !CTool) Main->OpenWindow(6050);
            });
            return false;
        });
    registerChild(10010, CNumeF, [](TMain* m) { return new TCNumeF(m, 0, 0); });
    registerChild(11010, CStatistics, [](TMain* m) { return new TCStatistics(m); });
    // The monitor's Receive: a viewer of the unit's newest results in place of an open one.
    TCNume::ReceiveViewer = [](TCNume* owner, int unit, int count) {
        // close() gives false when the open viewer refuses to close; it then stays and no second
        // one is made.
        if (CNumeF && !TFormPosition::Frame(CNumeF)->close()) return;
        if (!Main) return;
        auto* w = new TCNumeF(Main, unit, count);
        CNumeF = w;
        QWidget* frame = Main->AddChild(w);
        // The viewer closes together with the window that asked for it. With frame as the context
        // object, Qt drops the connection if the viewer goes first, so the lambda cannot run on a
        // deleted frame.
        QObject::connect(owner, &QObject::destroyed, frame, [frame] { frame->close(); });
        frame->show();
        w->show();
    };
    // CNume is tested on each refresh, since the hook stays registered whether or not that window
    // is open.
    TMain::RegisterResultView({nullptr, [] {
                                   if (CNume) CNume->RefreshRows();
                               }});
    RegisterWaveWindows();
    RegisterProgramSheet();
    RegisterMonitorWindows();
    RegisterCalibrationWindows();
    RegisterTestRunWindows();
    RegisterBackupWindows();
    RegisterWorkWindows();
}
