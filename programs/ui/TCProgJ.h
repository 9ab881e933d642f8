// The "Judge" dialog (form CProgJ, global CProgJ while open): picks the judge of a step (0
// none, 1 to 3 Judge 1 to 3, 4 Final). Shown on a value outside 0 to 4 it selects nothing, and
// OK then leaves the value as it was.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TCProgJ;
}
class QRadioButton;

class TCProgJ : public QDialog {
    Q_OBJECT
public:
    TCProgJ(int* value, QWidget* owner);
    ~TCProgJ() override;

    QRadioButton* Item(int index) const;  // 0 to 4
    int SelectedIndex() const;            // -1 when nothing is selected
    void BitBtnClick();                   // OK

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::TCProgJ> ui;
    int* value_;
};

extern TCProgJ* CProgJ;
