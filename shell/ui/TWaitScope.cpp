/*
 * Ties a wait dialog and a registered operation of the owner window to one scope: a stop request
 * for the operation sets the dialog's CancelFlag, which the running code reads through Cancelled.
 */
#include "shell/ui/TWaitScope.h"

#include <QApplication>

#include "shell/ui/TAWait.h"

TWaitScope::TWaitScope(QWidget* owner, int panels, int firstMax) {
    auto* dialog = new TAWait(owner, panels);
    dialog_ = dialog;
    AWait = dialog;
    dialog->SetRunning(true);
    operation_ = std::make_unique<TWindowLife::Operation>(owner, [this] {
        if (dialog_) dialog_->CancelFlag = true;
    });
    dialog->ShowProgress(firstMax);
}

TWaitScope::~TWaitScope() {
    // Ended first, so no stop request can reach a dialog being freed.
    operation_.reset();
    if (!dialog_) return;
    dialog_->Finish();
    delete dialog_.data();  // at once, so that AWait is clear when the operation returns
}

bool TWaitScope::Busy() {
    return AWait != nullptr;
}

void TWaitScope::Pump() {
    QApplication::processEvents();
}

bool TWaitScope::Cancelled() const {
    return dialog_ && dialog_->CancelFlag;
}

TAWait* TWaitScope::Dialog() const {
    return dialog_.data();
}
