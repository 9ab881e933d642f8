// The date setting window ("Date setting", global ADate): a unit's clock beside the PC's clock,
// and setting the clock of one unit, or of all units at once ("ALL"), to the PC's time. It
// always starts on "ALL".
#pragma once

#include <QWidget>
#include <memory>

#include "shell/ui/TFeatureFrame.h"

namespace Ui {
class TADate;
}
class QTimer;

class TADate : public QWidget {
    Q_OBJECT
public:
    static constexpr int MenuTag = 6021;
    // Receive with "ALL": the clocks are only set, never read.
    static constexpr int kAllNotReadMessage = 270;

    explicit TADate(QWidget* owner);
    ~TADate() override;

    // 0 Receive, 1 Transmit, 2 Close.
    void BitBtnClick(int tag);
    void TimerTimer();
    // The unit of the choice: 255 for "ALL", 0 for none.
    int Unit() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void showControllerClock();
    void receive();
    void transmit();

    std::unique_ptr<Ui::TADate> ui;
    TFeatureFrame frame_;
    QTimer* timer_;
    bool started_ = false;
};

extern TADate* ADate;
