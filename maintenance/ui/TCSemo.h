// The serial monitor (form CSemo, global CSemo; Monitor > Serial): watches one serial port of a
// unit. The unit records the port's bytes in an IN and an OUT ring; every 200 ms the window
// fetches the new bytes, cuts one message out of each fetch by the header and terminal codes,
// keeps the last 100 and shows them as ASCII or hexadecimal lines.
#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>

#include "maintenance/TSerialMonitor.h"
#include "shell/ui/TFeatureFrame.h"

namespace Ui {
class TCSemo;
}
class QTextEdit;

class TCSemo : public QWidget {
    Q_OBJECT
public:
    explicit TCSemo(QWidget* owner);
    ~TCSemo() override;
    // "Monitor" pressed down (start) or released (stop).
    void SpeedButtonClick();
    void TimerTimer();
    // "Display form" changed: every stored message shown again.
    void RadioGroupClick();
    void BitBtnClick(int tag);

    SerialCodes& Codes() { return codes_; }
    const TSerialMonitor& History() const { return monitor_; }
    QTextEdit* Edit() const;
    QTimer& Timer() { return timer_; }
    int ReadPosition(int ring) const { return position_[ring & 1]; }

private:
    void fetch(int ring);
    void show(const SerialEntry& e);
    bool hex() const;

    std::unique_ptr<Ui::TCSemo> ui;
    TFeatureFrame frame_;
    QTimer timer_;
    SerialCodes codes_;
    TSerialMonitor monitor_;
    int position_[2] = {};
};

extern TCSemo* CSemo;
