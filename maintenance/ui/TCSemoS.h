// The serial monitor's Setting dialog (form CSemoS): edits the header and terminal codes of the
// window's code record as hexadecimal lists ("02,06,15").
#pragma once

#include <QDialog>
#include <memory>

#include "maintenance/TSerialMonitor.h"

namespace Ui {
class TCSemoS;
}

class TCSemoS : public QDialog {
    Q_OBJECT
public:
    TCSemoS(SerialCodes* codes, QWidget* owner);
    ~TCSemoS() override;
    // OK: the record takes the edits (codes past the 16th are ignored); Cancel leaves it.
    void BitBtnClick(int tag);

private:
    std::unique_ptr<Ui::TCSemoS> ui;
    SerialCodes* codes_;
};
