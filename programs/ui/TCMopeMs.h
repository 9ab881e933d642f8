// The NG/alarm setting dialog of the multi-spindle test execution window (form CMopeMs).
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TCMopeMs;
}

class TCMopeMs : public QDialog {
    Q_OBJECT
public:
    // flag: the window's NGAlarmFlg (0 Continuation, 1 Spindle stop, 2 ALL stop); OK writes it.
    TCMopeMs(QWidget* owner, int* flag);
    ~TCMopeMs() override;
    Ui::TCMopeMs* Form() const { return ui.get(); }

private:
    std::unique_ptr<Ui::TCMopeMs> ui;
    int* flag_;
};

extern TCMopeMs* CMopeMs;
