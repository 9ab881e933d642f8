#include "shell/ui/TLinkUiWindow.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QThread>
#include <QWidget>

#include "shell/ui/TAWait.h"
#include "shell/ui/TMain.h"
#include "shell/ui/TMsge.h"

TLinkUiWindow::TLinkUiWindow() = default;

TLinkUiWindow::~TLinkUiWindow() {
    if (processing_ > 0 && qApp) qApp->removeEventFilter(this);
    if (wait_ && !borrowed_) {
        wait_->SetRunning(false);
        delete wait_.data();
    }
}

bool TLinkUiWindow::OnWindowThread() {
    return qApp && QThread::currentThread() == qApp->thread();
}

void TLinkUiWindow::ShowWarning(int message) {
    ShowWarningDetail(message, std::string());
}

void TLinkUiWindow::ShowWarningDetail(int message, const std::string& detail) {
    const QString text = QString::fromStdString(detail);
    auto show = [message, text] {
        if (Msge) Msge->ShowWarningDetail(message, text);
    };
    // Asked from another thread, the box is shown on the window thread.
    if (OnWindowThread())
        show();
    else if (qApp)
        QMetaObject::invokeMethod(qApp, show, Qt::QueuedConnection);
}

void TLinkUiWindow::WaitOpen(void* owner, bool secondBar, int firstMax) {
    if (!OnWindowThread()) return;
    if (waitDepth_++ > 0 && wait_) {
        // A nested operation shares the dialog of the one that runs it.
        HoldingBack([&] { wait_->ShowProgress(firstMax); });
        return;
    }
    if (AWait) {
        // A window's own wait dialog is open: the operation shows its progress there and
        // leaves it to that window to close.
        wait_ = AWait;
        borrowed_ = true;
        HoldingBack([&] { wait_->ShowProgress(firstMax); });
        return;
    }
    borrowed_ = false;
    QWidget* parent = owner ? static_cast<QWidget*>(owner) : static_cast<QWidget*>(Main);
    // message, first bar, Cancel; with the second bar all four panels
    auto* dialog = new TAWait(parent, secondBar ? 15 : 11);
    wait_ = dialog;
    AWait = dialog;
    dialog->SetRunning(true);
    stopHeld_ = false;
    operation_ = std::make_unique<TWindowLife::Operation>(parent, [this] { stop(); });
    // Showing the dialog processes events too.
    HoldingBack([&] { dialog->ShowProgress(firstMax); });
}

void TLinkUiWindow::WaitSetMax(int bar, int max) {
    if (!wait_ || !OnWindowThread()) return;
    if (bar == 2)
        wait_->StartSubProgress(max);
    else
        wait_->SetMaximum(max);
}

void TLinkUiWindow::WaitStep(int bar) {
    if (!wait_ || !OnWindowThread()) return;
    if (bar == 2)
        wait_->StepSubProgress();
    else
        wait_->StepProgress();
}

bool TLinkUiWindow::WaitCancelled() {
    return wait_ && wait_->CancelFlag;
}

void TLinkUiWindow::WaitClose() {
    if (!OnWindowThread() || waitDepth_ == 0) return;
    if (--waitDepth_ > 0) return;
    operation_.reset();
    if (wait_ && !borrowed_) wait_->Finish();  // frees the dialog, which clears AWait
    borrowed_ = false;
    wait_ = nullptr;
}

void TLinkUiWindow::stop() {
    if (writingUnit_ > 0)
        stopHeld_ = true;
    else if (wait_)
        wait_->CancelFlag = true;
}

void TLinkUiWindow::WritingUnit(bool on) {
    if (!OnWindowThread()) return;
    if (on) {
        ++writingUnit_;
        return;
    }
    if (writingUnit_ > 0 && --writingUnit_ == 0 && stopHeld_) {
        stopHeld_ = false;
        if (wait_) wait_->CancelFlag = true;
    }
}

bool TLinkUiWindow::ProcessesDuringTransfers() {
    // Only outside the processing itself (a transfer asked for from there is refused by the
    // link).
    return OnWindowThread() && processing_ == 0;
}

void TLinkUiWindow::HoldingBack(const std::function<void()>& processing) {
    if (processing_ > 0) {
        processing();
        return;
    }
    ++processing_;
    qApp->installEventFilter(this);
    processing();
    qApp->removeEventFilter(this);
    --processing_;
}

void TLinkUiWindow::ProcessMessages() {
    if (!OnWindowThread() || processing_ > 0) return;
    HoldingBack([] { QApplication::processEvents(QEventLoop::AllEvents); });
}

bool TLinkUiWindow::InsideWaitDialog(QObject* o) const {
    if (!wait_) return false;
    for (QObject* p = o; p; p = p->parent())
        if (p == wait_.data()) return true;
    return false;
}

bool TLinkUiWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Timer:
            // Held back until the operation returns (a repeating timer fires again later), except
            // the main window's own: status bar, result pump and clock never call the link, and
            // the pump keeps the result queue from filling up during a long operation.
            if (Main && (watched == Main->Timer(1) || watched == Main->Timer(2) ||
                         watched == Main->Timer(3)))
                return false;
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::Drop:
            // Only the wait dialog takes input.
            if (watched->isWidgetType()) return !InsideWaitDialog(watched);
            return false;
        case QEvent::Close: {
            // A window does not close under the operation: the close is refused now and made
            // once the operation has returned (a busy window's operation is asked to stop).
            if (!watched->isWidgetType() || InsideWaitDialog(watched)) return false;
            auto* w = static_cast<QWidget*>(watched);
            if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) return false;
            event->ignore();
            TWindowLife::PutOff(w, TWindowLife::Busy(w));
            return true;
        }
        default:
            return false;
    }
}

std::string TLinkUiWindow::WindowCaption(void* window) {
    if (!OnWindowThread()) return std::string();
    QWidget* w = static_cast<QWidget*>(window);
    if (!w && Main && Main->ClientArea()) {
        if (QMdiSubWindow* s = Main->ClientArea()->activeSubWindow()) w = s->widget();
    }
    if (!w) w = QApplication::activeWindow();
    return w ? w->windowTitle().toStdString() : std::string();
}
