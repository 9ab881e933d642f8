// The I/O monitor (mode 0, Monitor > I/O) and I/O operation (mode 1, Manual > I/O) window
// (form CIOmo, global CIOmo): the 32 input and 32 output bits of one unit with their names from
// IOlist.zls; in mode 1 the PC may take over the unit's inputs or outputs and force single bits.
// Whichever way the window goes (close, "All close", deletion) it hands the I/O back to the unit
// ("D000000" = 0), so no unit stays under PC-driven I/O.
#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>

#include "maintenance/TIoPanel.h"
#include "shell/ui/TFeatureFrame.h"

namespace Ui {
class TCIOmo;
}
class QToolButton;

class TCIOmo : public QWidget {
    Q_OBJECT
public:
    TCIOmo(QWidget* owner, int mode);
    ~TCIOmo() override;

    int Mode() const { return mode_; }
    // One poll (the timer's tick).
    void TimerTimer();
    // The user chose another unit in Sp / another PC I/O mode in Cm.
    void SpChange();
    void CmChange();
    // A click on bit button index (0..31) of kind 0 inputs or 1 outputs.
    void BitClick(int kind, int index);

    QToolButton* Button(int kind, int index) const { return buttons_[kind & 1][index & 31]; }
    QTimer& Timer() { return timer_; }
    const TIoPanel& Panel() const { return panel_; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    int unit() const;
    void paint(int kind);
    void enableBoxes();
    void releaseIo(int unit);

    std::unique_ptr<Ui::TCIOmo> ui;
    TFeatureFrame frame_;
    QTimer timer_;
    TIoPanel panel_;
    QToolButton* buttons_[2][32] = {};
    int mode_ = 0;
    bool refresh_ = false;
    int previousUnit_ = 0;
    bool started_ = false;
    bool released_ = false;  // "D000000" = 0 written to the chosen unit at the close
};

extern TCIOmo* CIOmo;
