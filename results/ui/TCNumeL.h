// Display filter of the numerical monitor ("Display filter", global CNumeL) over its 64
// integers: [0..31] units, [32..62] programs, [63] judge (0 ALL, 1 OK, 2 NG).
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>

namespace Ui {
class TCNumeL;
}

class TCNumeL : public QDialog {
    Q_OBJECT
public:
    TCNumeL(QWidget* owner, int32_t* filter);
    ~TCNumeL() override;
    // "ALL ON" (check) / "ALL OFF" of the check boxes in one group (1 units, 2 programs).
    void SetGroup(int group, bool on);
    // The OK button.
    void BitBtnClick();

private:
    std::unique_ptr<Ui::TCNumeL> ui;
    int32_t* filter_;
};

extern TCNumeL* CNumeL;
