// The A/D monitor (form CADmo, global CADmo; Monitor > Sensor): the live torque, speed, angle,
// current, voltage, temperature and thermal counter of one unit, its state in the status bar.
#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>

#include "shell/ui/TFeatureFrame.h"

namespace Ui {
class TCADmo;
}
class QLabel;

class TCADmo : public QWidget {
    Q_OBJECT
public:
    explicit TCADmo(QWidget* owner);
    ~TCADmo() override;
    void TimerTimer();
    QTimer& Timer() { return timer_; }
    QString StateText() const;

private:
    std::unique_ptr<Ui::TCADmo> ui;
    TFeatureFrame frame_;
    QTimer timer_;
    QLabel* state_ = nullptr;
};

extern TCADmo* CADmo;
