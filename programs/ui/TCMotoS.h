// The setting dialog of the motor operation window (form CMotoS): motor or tool axis.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TCMotoS;
}

class TCMotoS : public QDialog {
    Q_OBJECT
public:
    // standard: the window's choice (0 motor axis, 1 tool axis); OK writes it.
    TCMotoS(QWidget* owner, int* standard);
    ~TCMotoS() override;
    Ui::TCMotoS* Form() const { return ui.get(); }

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::TCMotoS> ui;
    int* standard_;
};

extern TCMotoS* CMotoS;
