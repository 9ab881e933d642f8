// The "Execute" window (form CMope, global CMope, Program > Execute): a sequence of up to 8
// programs with their intervals run on one spindle for a number of cycles, one tick every
// 100 ms (the run itself is TMopeRun); Pause, Stop at the end of a cycle, Emergency stop, the
// NG processing setting and the alarm sound dialog.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

#include "programs/TMopeRun.h"

namespace Ui {
class TCMope;
}
class QLabel;
class QTableWidget;
class QTimer;
class TFeatureFrame;

class TCMope : public QWidget {
    Q_OBJECT
public:
    explicit TCMope(QWidget* owner);
    ~TCMope() override;

    static constexpr int MenuTag = 3020;
    static constexpr int TickMs = 100;

    // 0 Start, 1 Stop, 2 Emergency stop, 3 Setting, 4 Close.
    void BitBtnClick(int tag);
    // Pause toggled (released: one tick at once, which resumes a paused run).
    void SpeedButtonClick();
    // One tick of the run (the timer is off meanwhile and on again only when the run goes on).
    void Timer1Timer();
    // Opens the number pad of a non-fixed grid cell (Enter or mouse release).
    void EditCell(int row, int col);
    // Leaving the cycle count: clamped to 1..99999.
    void EditExit();

    // The status text shown in the first panel.
    QString StatusText() const;
    // The built-in text of status index 0..7 after translation.
    QString StatusMessage(int index) const { return texts_[index & 7]; }
    // The status text of an alarm code (a translated text that is no one-number format falls
    // back to the built-in one).
    QString AlarmText(int code) const;
    TMopeRun& Run() { return run_; }
    QTimer* Timer() const { return timer_; }
    QTableWidget* Grid() const;
    Ui::TCMope* Form() const { return ui.get(); }

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* e) override;

private:
    void ownSettings(class IniFile& ini, int mode);
    void start();
    void showState();
    void playAlarmSound();
    int unit() const;

    std::unique_ptr<Ui::TCMope> ui;
    TFeatureFrame* frame_;
    QTimer* timer_;
    QLabel* panels_[2] = {};
    TMopeRun run_;
    QString texts_[8];
};

extern TCMope* CMope;
