// The wait dialog of long operations on the GUI thread (global AWait): a message, one or two
// progress bars and a Cancel button that only sets CancelFlag. Closing frees it. Only the
// operation that opened it closes it: Esc is ignored, and so is every close request while the
// operation runs.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TAWait;
}

class TAWait : public QDialog {
    Q_OBJECT
public:
    // panels: bit 0 message, bit 1 first bar, bit 2 second bar, bit 3 Cancel.
    TAWait(QWidget* owner, int panels);
    ~TAWait() override;

    void ShowProgress(int n);
    // First bar maximum without showing the dialog again (the position stays).
    void SetMaximum(int n);
    void StepProgress();
    void StartSubProgress(int n);
    void StepSubProgress();

    bool CancelFlag = false;

    // Marks the dialog's operation as running: until Finish, no close request (window manager,
    // Esc, close()) closes it.
    void SetRunning(bool on) { running_ = on; }
    bool Running() const { return running_; }
    // Ends the operation and closes (frees) the dialog.
    void Finish();

    int Position() const;
    int SubPosition() const;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    std::unique_ptr<Ui::TAWait> ui;
    bool running_ = false;
};

extern TAWait* AWait;
