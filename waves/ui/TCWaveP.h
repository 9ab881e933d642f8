// The wave parameters dialog "Parametor" (form CWaveP, global CWaveP). Page Display edits the
// wave window's curve styles and chart colour in its WaveSettings (taken on OK); page Detail
// (monitor only) reads and writes a unit's wave recording parameters ("R047200": start step,
// end step, sampling interval, sample count). The pages Zone, Judge and Post Judge stay hidden;
// their fields are carried through the settings.
#pragma once

#include <QDialog>
#include <memory>

#include "waves/WaveSettings.h"

namespace Ui {
class TCWaveP;
}
class QComboBox;
class QTableWidget;
class QTabWidget;

class TCWaveP : public QDialog {
    Q_OBJECT
public:
    // unit: the unit to preselect (0 none); mode: 0 monitor, 1 viewer (the form's Tag).
    TCWaveP(int unit, QWidget* owner, int mode, WaveSettings* settings);
    ~TCWaveP() override;

    // 0: settings to controls, 1: controls to settings.
    void ExchangeSettings(int direction);
    void FormSettings(int mode);
    // By Tag: 0 Transmit, 1 Receive, 2 no action, 3 OK, 4 Cancel.
    void BitBtnClick(int tag);

    QTabWidget* Pages() const;
    QTableWidget* Grid() const;
    QComboBox* Combo(const char* name) const;
    int Mode() const { return mode_; }

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void gridClick(QTableWidget* grid, int row, int col);
    void checkBoxClick(QObject* sender);

    std::unique_ptr<Ui::TCWaveP> ui;
    int unit_;
    int mode_;
    WaveSettings* settings_;
};

extern TCWaveP* CWaveP;
