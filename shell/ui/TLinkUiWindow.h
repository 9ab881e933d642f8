// The window side of the controller link: the one TLinkUi the program installs at start.
//
// - Numbered warnings go to the message table (Msge); asked from another thread they are shown
//   on the window thread.
// - The wait dialog (AWait) with one or two bars and Cancel, owned by the calling window; the
//   window manager cannot close it while its operation runs, and nested operations share it.
// - Between frames and between the steps of a long operation the window thread processes its
//   pending events, so the windows repaint and Cancel works; meanwhile user input to every
//   window but the wait dialog and timer events (but the main window's three) are held back,
//   so nothing re-enters the operation's caller (a command clicked twice, a monitor's poll
//   timer).
// - The caption of a window for operation-history lines: the given window's, else the active
//   child window's, else the active top-level window's.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "link/LinkUi.h"
#include "shell/ui/TWindowLife.h"

class TAWait;
class QWidget;

class TLinkUiWindow : public QObject, public TLinkUi {
    Q_OBJECT
public:
    TLinkUiWindow();
    ~TLinkUiWindow() override;

    void ShowWarning(int message) override;
    void ShowWarningDetail(int message, const std::string& detail) override;
    void WaitOpen(void* owner, bool secondBar, int firstMax) override;
    void WaitSetMax(int bar, int max) override;
    void WaitStep(int bar) override;
    bool WaitCancelled() override;
    void WaitClose() override;
    void WritingUnit(bool on) override;
    void ProcessMessages() override;
    bool ProcessesDuringTransfers() override;
    std::string WindowCaption(void* window) override;

    // True while pending events are being processed for the link.
    bool InsideProcessing() const { return processing_ > 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool OnWindowThread();
    // Runs processing (which processes events) with input and timers held back.
    void HoldingBack(const std::function<void()>& processing);
    bool InsideWaitDialog(QObject* o) const;

    QPointer<TAWait> wait_;
    int waitDepth_ = 0;
    bool borrowed_ = false;  // wait_ is a window's own dialog, not made here
    int processing_ = 0;
    // The operation of the dialog's owner (a close of it waits; a stop presses Cancel).
    std::unique_ptr<TWindowLife::Operation> operation_;
    int writingUnit_ = 0;
    bool stopHeld_ = false;  // a stop asked while a unit was written
    void stop();
};
