// Column selection of the numerical monitor and viewer ("Setting", global CNumeS): one check
// box per result column over the 31 column switches of a block of 62 integers (31 widths, then
// the 31 switches; only the switches are touched).
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>

namespace Ui {
class TCNumeS;
}

class TCNumeS : public QDialog {
    Q_OBJECT
public:
    TCNumeS(QWidget* owner, int32_t* block);
    ~TCNumeS() override;
    // 0: switches to check boxes; 1: check boxes to switches.
    void ExchangeValues(int mode);
    // The OK button: writes the switches and ends with OK.
    void BitBtnClick();

private:
    std::unique_ptr<Ui::TCNumeS> ui;
    int32_t* block_;
};

extern TCNumeS* CNumeS;
