/*
 * Connects the wave windows to the main window and manages the viewer kept in CWave[1]. Each menu
 * tag is registered with the address of a global pointer and a factory that creates the window,
 * stores it in that global and adds it to the main window. Result views pass live results on to
 * whichever monitors are open. The viewer functions either close the old viewer and build a new
 * one through NewViewer, or reuse the open one to load records.
 */
#include "waves/ui/WaveRegistration.h"

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QPointer>

#include "results/ui/TCNumeF.h"
#include "shell/ui/TMain.h"
#include "waves/TWaveUtil.h"
#include "waves/ui/TCWave.h"
#include "waves/ui/TCWaveO.h"
#include "waves/ui/TCWaveV.h"

void RegisterWaveWindows() {
    for (int mode = 0; mode < 2; ++mode) {
        // Mode 0 registers tag 2020 and mode 1 tag 10020. The factory captures mode by value
        // because it may run long after the loop has ended.
        TMain::RegisterWindow(mode == 0 ? 2020 : 10020,
                              {reinterpret_cast<QWidget**>(&CWave[mode]), [mode](TMain* main) {
                                   auto* w = new TCWave(main, mode);
                                   CWave[mode] = w;
                                   main->AddChild(w);
                                   return static_cast<QWidget*>(w);
                               }});
    }
    // Debug > Voltage wave.
    TMain::RegisterWindow(8070, {reinterpret_cast<QWidget**>(&CWaveV), [](TMain* main) {
                                     auto* w = new TCWaveV(main);
                                     CWaveV = w;
                                     main->AddChild(w);
                                     return static_cast<QWidget*>(w);
                                 }});
    // Every result with more than one sample goes to the open monitor; it redraws once after
    // each batch of the result pump.
    TMain::RegisterResultView({[](const ZEVWAVE& r) {
                                   // The pointer is tested at each call because the registration
                                   // stays while the monitor window comes and goes. A result with
                                   // one sample is skipped, one with two passes.
                                   if (CWave[0] && TWaveUtil::SampleCount(r) > 1)
                                       CWave[0]->RefreshLive(r.Nume.SpNo, false);
                               },
                               [] {
                                   if (CWave[0]) CWave[0]->FlushLive();
                               }});
    // Monitor > Wave(Multi); it takes every result with more than one sample after the wave
    // monitor, the unit read as unsigned 16-bit.
    TMain::RegisterWindow(TCWaveO::MenuTag, {reinterpret_cast<QWidget**>(&CWaveO), [](TMain* main) {
                                                 auto* w = new TCWaveO(main);
                                                 CWaveO = w;
                                                 main->AddChild(w);
                                                 return static_cast<QWidget*>(w);
                                             }});
    TMain::RegisterResultView({[](const ZEVWAVE& r) {
                                   // The cast keeps a negative unit number from reaching AddWave:
                                   // -1 would arrive as 65535.
                                   if (CWaveO && TWaveUtil::SampleCount(r) > 1)
                                       CWaveO->AddWave(int(uint16_t(r.Nume.SpNo)));
                               },
                               {}});
    TMain::RegisterService({"WaveUtil", [] { WaveUtil = new TWaveUtil; },
                            [] {
                                delete WaveUtil;
                                WaveUtil = nullptr;
                            }});
    InstallFileViewerHooks();
}

TCWave* NewViewer(QWidget* owner) {
    // The main window becomes the parent, not owner; owner is tied to the viewer only by the
    // destroyed signal below. Without a main window the viewer has no parent and deletes itself on
    // close.
    auto* w = new TCWave(Main ? static_cast<QWidget*>(Main) : nullptr, 1);
    CWave[1] = w;
    if (Main)
        Main->AddChild(w);
    else
        w->setAttribute(Qt::WA_DeleteOnClose);
    if (owner) {
        QPointer<TCWave> p(w);
        // With w as context the connection ends when the viewer goes first, so a later end of
        // owner does not reach a dead window.
        QObject::connect(owner, &QObject::destroyed, w, [p] {
            if (!p) return;
            // Inside the MDI area the parent is the frame around the viewer, and closing the frame
            // takes both away.
            if (auto* sub = qobject_cast<QMdiSubWindow*>(p->parentWidget()))
                sub->close();
            else
                p->close();
        });
    }
    // The frame is shown in its normal state first, then the viewer within it; a viewer standing
    // alone is its own frame.
    QWidget* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget()) ? w->parentWidget() : w;
    frame->showNormal();
    w->show();
    return w;
}

namespace {
// Frees CWave[1] for a new viewer. The pointer is copied first because closing may change the
// global.
void closeViewer() {
    TCWave* w = CWave[1];
    if (!w) return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        sub->close();
    else
        w->close();
    // A window that is not deleted on close goes now, so that a new one takes its place.
    if (CWave[1] == w) delete w;
}
}  // namespace

TCWave* ShowWaveInNewViewer(QWidget* owner, const ZEVWAVE& result, const QString& file,
                            int recordNumber) {
    closeViewer();
    TCWave* w = NewViewer(owner);
    w->ShowResultWave(result);
    w->SetSource(file, recordNumber);
    return w;
}

TCWave* OpenOwnedViewer(QWidget* owner) {
    closeViewer();
    // Deletions put off by deleteLater normally wait for the event loop. Running them here removes
    // the old viewer before the new one is built, but it also carries out pending deletions of
    // other objects in this thread, so callers must not go on using such objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return NewViewer(owner);
}

TCWave* LoadWavesIntoViewer(const ZEVWAVE* records, int count, int mode) {
    // An open viewer is kept, so that mode can add to the waves it already shows. One made here
    // has no owner and stays open when the file viewer closes.
    TCWave* w = CWave[1] ? CWave[1] : NewViewer(nullptr);
    w->LoadWaves(records, count, mode, nullptr);
    return w;
}

void InstallFileViewerHooks() {
    TCNumeF::ShowWaveHook = [](TCNumeF* owner, const ZEVWAVE& result, const QString& file,
                               int recordNumber) {
        ShowWaveInNewViewer(owner, result, file, recordNumber);
    };
    // The viewer's 30 places and the option of its "Option" dialog (0 Over Write,
    // 1 Additional, 2 Reference).
    TCNumeF::LoadWavesHook = [](TCNumeF*, ZEVWAVE* records, int option) {
        // The count is fixed, so the array behind records must hold at least 30 entries, used or
        // not.
        LoadWavesIntoViewer(records, 30, option);
    };
}
