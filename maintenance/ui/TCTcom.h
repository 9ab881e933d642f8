// "Communication test" (global CTcom): starts and stops a unit's serial loop test in one of
// four directions and shows its loop and error counts every 500 ms while it runs. "Setting"
// opens the port settings window, which this window then owns. Closing while running sends the
// stop code of the direction chosen at that moment.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "shell/ui/TFeatureFrame.h"

namespace Ui {
class TCTcom;
}
class QTimer;

class TCTcom : public QWidget {
    Q_OBJECT
public:
    static constexpr int MenuTag = 8040;
    explicit TCTcom(QWidget* owner);
    ~TCTcom() override;

    int Unit() const;
    bool Running() const;
    // start true: "Start" pressed, else "Stop".
    void SpeedButtonClick(bool start);
    void TimerTimer();
    void Reset();
    void OpenSetting();
    QTimer* Timer() const { return timer_; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // The port settings window opened here (it closes with this window).
    QPointer<QWidget> setting_;
    std::unique_ptr<Ui::TCTcom> ui;
    TFeatureFrame frame_;
    QTimer* timer_;
};

extern TCTcom* CTcom;
