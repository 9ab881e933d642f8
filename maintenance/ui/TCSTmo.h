// The status monitor (form CSTmo, global CSTmo; Monitor > Status): the state of one unit and,
// while it reports an error, the error's text.
#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>

#include "maintenance/TStatusMonitor.h"
#include "shell/ui/TFeatureFrame.h"

namespace Ui {
class TCSTmo;
}

class TCSTmo : public QWidget {
    Q_OBJECT
public:
    explicit TCSTmo(QWidget* owner);
    ~TCSTmo() override;
    void TimerTimer();
    QTimer& Timer() { return timer_; }

private:
    std::unique_ptr<Ui::TCSTmo> ui;
    TFeatureFrame frame_;
    QTimer timer_;
    TStatusMonitor monitor_;
};

extern TCSTmo* CSTmo;
