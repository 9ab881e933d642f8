// "Rotary switch test" (global CDebu4): every 500 ms from its creation reads a unit's two ID
// rotary switches and the eight switches of SW1. A failed read empties the panels and the
// switch row; with no unit chosen nothing is read.
#pragma once

#include <QWidget>
#include <memory>

#include "shell/ui/TFeatureFrame.h"

namespace Ui {
class TCDebu4;
}
class QTimer;

class TCDebu4 : public QWidget {
    Q_OBJECT
public:
    static constexpr int MenuTag = 8050;
    explicit TCDebu4(QWidget* owner);
    ~TCDebu4() override;

    int Unit() const;
    void TimerTimer();
    QTimer* Timer() const { return timer_; }
    QString SwitchText(int column) const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::TCDebu4> ui;
    TFeatureFrame frame_;
    QTimer* timer_;
};

extern TCDebu4* CDebu4;
