// The current voltage monitor (form CDebu6, global CDebu6; Debug menu): samples a unit's voltage
// "C000294" about four times a second and shows it, optionally as a moving average over 1 to 10
// seconds, with the lowest and highest value since the start or the last reset.
#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>

#include "maintenance/TVoltageSampler.h"
#include "shell/ui/TFeatureFrame.h"

namespace Ui {
class TCDebu6;
}

class TCDebu6 : public QWidget {
    Q_OBJECT
public:
    explicit TCDebu6(QWidget* owner);
    ~TCDebu6() override;
    void SpeedButtonClick();
    void TimerTimer();
    void BitBtnClick(int tag);
    QTimer& Timer() { return timer_; }
    QString Text(const char* panel) const;

private:
    std::unique_ptr<Ui::TCDebu6> ui;
    TFeatureFrame frame_;
    QTimer timer_;
    TVoltageSampler sampler_;
};

extern TCDebu6* CDebu6;
