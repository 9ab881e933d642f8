// The index window (form CInde, global CInde; Monitor > Index): the index word "D000220" of
// every chosen unit in a 4 x 16 grid (unit numbers in raised cells, values beside them), read
// every second; Enter or a click on a value edits it through the number pad.
#pragma once

#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>

#include "shell/ui/TFeatureFrame.h"

namespace Ui {
class TCInde;
}
class QTableWidget;

class TCInde : public QWidget {
    Q_OBJECT
public:
    explicit TCInde(QWidget* owner);
    ~TCInde() override;
    void TimerTimer();
    // Edits the index of the current value cell (Enter or mouse release on a value column).
    void EditCurrent();
    void BitBtnClick(int tag);
    int32_t* Flags() { return flags_.data(); }
    QTableWidget* Grid() const;
    QTimer& Timer() { return timer_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TCInde> ui;
    TFeatureFrame frame_;
    QTimer timer_;
    std::array<int32_t, 32> flags_{};
};

extern TCInde* CInde;
