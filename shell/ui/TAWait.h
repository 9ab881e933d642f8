// The wait dialog of long operations on the GUI thread (global AWait): a message, one or two
// progress bars and a Cancel button that only sets CancelFlag. Closing frees it.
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
    void StepProgress();
    void StartSubProgress(int n);
    void StepSubProgress();

    bool CancelFlag = false;

    int Position() const;
    int SubPosition() const;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    std::unique_ptr<Ui::TAWait> ui;
};

extern TAWait* AWait;
