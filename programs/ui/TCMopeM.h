// The "Program execute - multi" window (form CMopeM, global CMopeM, Program > Execute multi):
// spindles 1 to 31 marked in a 6 x 17 grid, each with two programs; the first programs of all
// marked spindles start together by broadcast, then after the program interval the second
// ones, cycle after cycle for the execution frequency (the run itself is TMopeMultiRun).
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

#include "programs/TMopeMultiRun.h"

namespace Ui {
class TCMopeM;
}
class QTableWidget;
class QTimer;
class TFeatureFrame;

class TCMopeM : public QWidget {
    Q_OBJECT
public:
    explicit TCMopeM(QWidget* owner);
    ~TCMopeM() override;

    static constexpr int MenuTag = 3050;
    static constexpr int WatchMs = 200;
    // The fill of a marked spindle cell (red C3, green C1, blue FF).
    static constexpr unsigned MarkedColour = 0xFFC1C3;

    // 0 Start, 1 Stop.
    void SpeedButtonClick(int tag);
    // 0 ALL ON, 1 ALL OFF, 2 Prg1 ALL clear, 3 Prg2 ALL clear, 4 Emergency, 5 Setting, 6 Close.
    void BitBtnClick(int tag);
    void Timer1Timer();
    void Timer2Timer();
    // Enter or mouse release on a cell below the header.
    void EditCell(int row, int col);
    void EnableControls(bool on);
    // Ends the run (timers off, controls on, Stop down), then names the units that did not
    // answer during it.
    void StopRun();

    // Grid place of a unit (1..32): row and spindle column.
    static int RowOf(int unit) { return (unit - 1) % 16 + 1; }
    static int ColumnOf(int unit) { return unit <= 16 ? 0 : 3; }
    // The unit of a spindle cell, 0 for any other cell (and for the place of unit 32).
    static int SpindleAt(int row, int col);
    // What a cell shows: a spindle cell its unit number, any other cell its text unless 0 or
    // not a number.
    QString DisplayText(int row, int col) const;
    bool Marked(int unit) const;
    QString CellText(int row, int col) const;
    void SetCellText(int row, int col, const QString& text);

    TMopeMultiRun& Run() { return run_; }
    QTimer* Timer(int n) const { return n == 1 ? timer1_ : timer2_; }
    Ui::TCMopeM* Form() const { return ui.get(); }

protected:
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;

private:
    void ownSettings(class IniFile& ini, int mode);
    void start();
    // Timers off, controls on, Stop down.
    void haltRun();
    // Warning 230 naming the units that gave no answer during the run (once).
    void reportUnanswered();

    std::unique_ptr<Ui::TCMopeM> ui;
    TFeatureFrame* frame_;
    QTimer* timer1_;
    QTimer* timer2_;
    TMopeMultiRun run_;
};

extern TCMopeM* CMopeM;
