// The "Motor operation" window (form CMoto, global CMoto, Manual > Motor): JOG while CW or CCW
// is held, positioning to a target (absolute or relative), stop, servo off, angle reset and
// ZERO on/off of one spindle's motor, with the speed and restriction bars ranged from the
// spindle's tool and a monitor of the unit's live motor values (the block arithmetic is
// TMotoCommand).
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

#include "link/ToolRecord.h"
#include "programs/TMotoCommand.h"

namespace Ui {
class TCMoto;
}
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TFeatureFrame;
class TTrackBar;

class TCMoto : public QWidget {
    Q_OBJECT
public:
    explicit TCMoto(QWidget* owner);
    ~TCMoto() override;

    static constexpr int MenuTag = 4020;
    static constexpr int DesignMax[4] = {15000, 15000, 32000, 30000};

    // A spindle chosen in SNo.
    void ComboBoxChange();
    void Timer1Timer();
    // Bar by Tag: 0 SSpd, 1 RSpd, 2 RTrq, 3 RVol.
    void TrackBarChange(int tag);
    void CheckBoxClick(QObject* sender);
    // Opens the number pad of an edit by Tag (0 Can, 1 SSpdC, 2 RSpdC, 3 RTrqC, 4 RVolC).
    void EditClick(int tag);
    // 1 positioning Start, 2 Stop, 10 Angle rst, 12 ZERO ON, 13 ZERO OFF.
    void SpeedButtonClick(int tag);
    // JOG: tag 3 CW, 4 CCW; the left button only.
    void SpeedButtonMouseDown(int tag);
    void SpeedButtonMouseUp();
    // 0 Servo OFF, 1 Setting, 2 Close.
    void BitBtnClick(int tag);

    // Sends the block of the kind; false when a value was refused (nothing sent) or the write
    // failed, each with its message.
    bool SendMotorCommand(int kind);
    // False, with the refusal naming each field and its range, when a moving command holds a
    // value its words cannot carry.
    bool CommandFits(int kind);
    void ApplyToolLimits(int unit);
    void EnableOperation(bool jogOnly, bool on);
    void LockForPositioning(QWidget* button, bool on);
    void RepeatJog();
    void ClearMonitorTexts();
    TTrackBar* Bar(int tag) const;
    int BarValue(int tag) const;
    void SetBarValue(int tag, int value);

    int Standard() const { return standard_; }
    bool Positioning() const { return positioning_; }
    bool MotorActive() const { return motorActive_; }
    int JogHeld() const { return jogHeld_; }
    const ToolRecord& Tool() const { return tool_; }
    QString StatusPanel(int i) const;
    QTimer* Timer() const { return timer_; }
    Ui::TCMoto* Form() const { return ui.get(); }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* e) override;

private:
    void ownSettings(class IniFile& ini, int mode);
    void endJog();
    int unit() const;
    TMotoCommand::Inputs inputs() const;
    QLineEdit* barEdit(int tag) const;

    std::unique_ptr<Ui::TCMoto> ui;
    TFeatureFrame* frame_;
    QTimer* timer_;
    QLabel* panels_[5] = {};
    ToolRecord tool_{};
    int standard_ = 0;
    bool debug_ = false;
    int32_t angleOrigin_ = 0;
    bool motorActive_ = false;
    bool positioning_ = false;
    int currentUnit_ = -1;
    int cached_[4] = {-1, -1, -1, -1};
    int jogHeld_ = 0;  // 3 CW, 4 CCW while held
    bool shown_ = false;
    // Loaded restriction values, applied when the window is shown.
    int restriction_[3] = {};
};

extern TCMoto* CMoto;
