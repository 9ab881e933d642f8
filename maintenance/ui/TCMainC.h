// The I/V amplifier calibration dialog ("Proofreading of I/V amp.", global CMainC): the live
// measured values and the settings (range, hard offset, soft offset, gain) of a unit's U phase,
// W phase, DC current and DC voltage amplifiers; every change of a setting goes to the unit at
// once. The presets of the motor capacity chosen are loaded and can be written back; "Auto"
// walks the current amplifiers' hard offsets to their zero crossing. Made anew and shown
// modally at every menu click; closing it leaves calibration on the unit (command 14).
#pragma once

#include <QDialog>
#include <memory>

#include "maintenance/TAmpCalibration.h"
#include "shell/ui/TFeatureFrame.h"

namespace Ui {
class TCMainC;
}
class QComboBox;
class QLabel;
class QSpinBox;
class QTimer;

class TCMainC : public QDialog {
    Q_OBJECT
public:
    static constexpr int MenuTag = 5020;

    explicit TCMainC(QWidget* owner);
    ~TCMainC() override;

    // A change of the unit (SNo) or of the motor capacity (Cur); false when the preset could
    // not be read (warning 6, nothing set up).
    bool ComboBoxChange(QComboBox* sender);
    // 0 Monitor, 1 ZERO, 2 Write, 3 Receive, 4 Close, 5 Preset, 6 Auto.
    void ButtonClick(int tag);
    // The number pad of a panel; a value entered moves the panel's up-down.
    void PanelClick(QLabel* panel);
    // A new position of an up-down: its panel shows the value, and while the refresh flag is
    // set the settings go to the unit.
    void UpDownChangingEx(QSpinBox* upDown, int position);
    void TimerTimer();
    void Timer2Timer();

    int Unit() const;
    QLabel* PanelOf(const char* kind, int group) const;  // "Mon", "Ran", "Dac", "Das", "Gai"
    QSpinBox* UpDownOf(const char* kind, int group) const;
    const TAutoOffset& AutoOffset() const { return auto_; }
    QTimer* MonitorTimer() const { return timer_; }
    QTimer* AutoTimer() const { return timer2_; }
    double RangeLimit() const { return rangeLimit_; }

    // The record the panels make (check bytes 0, selector 0).
    AmpCalibrationRecord PanelRecord() const;
    bool WriteSettings(int group);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void leaving();

    std::unique_ptr<Ui::TCMainC> ui;
    TFeatureFrame frame_;
    QTimer* timer_;
    QTimer* timer2_;
    double rangeLimit_ = 0;
    int lastUnit_ = -1;
    bool refresh_ = false;
    bool started_ = false;
    bool left_ = false;
    TAutoOffset auto_;
};

extern TCMainC* CMainC;
