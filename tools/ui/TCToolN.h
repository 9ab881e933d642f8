// The current tool dialog (form CToolN, global CToolN, modal) for tools of proofreading kind 2:
// the spindle's current torque live (scaled by the override when Override ON is down), and
// Receive and Transmit of the tool's override and its use.
#pragma once

#include <QDialog>
#include <memory>

#include "shell/ui/TFeatureFrame.h"

namespace Ui {
class TCToolN;
}
class QTimer;

class TCToolN : public QDialog {
    Q_OBJECT
public:
    TCToolN(int spindle, QWidget* owner);
    ~TCToolN() override;

    void SpeedButtonClick(int tag);
    void BitBtnClick(int tag);
    void TimerTimer();
    int Spindle() const;
    TFeatureFrame& Frame() { return frame_; }

private:
    std::unique_ptr<Ui::TCToolN> ui;
    TFeatureFrame frame_;
    QTimer* timer_;
};

extern TCToolN* CToolN;
