// The multi-spindle wave monitor's "Setting" dialog (global CWaveOs): edits the monitor's
// settings block in place on OK. The user sees the data line colour and the display refreshing
// switch; the other colours and flags, the zone table and the judge page are hidden but carried.
#pragma once

#include <QDialog>
#include <memory>

#include "waves/WaveMultiSettings.h"

namespace Ui {
class TCWaveOs;
}
class QCheckBox;
class QFrame;
class QTableWidget;

class TCWaveOs : public QDialog {
    Q_OBJECT
public:
    TCWaveOs(QWidget* owner, WaveMultiSettings* block);
    ~TCWaveOs() override;

    // 0: block to controls; 1: controls to block.
    void ExchangeSettings(WaveMultiSettings& block, int direction);
    void BitBtnClick(int tag);
    // A click on one of the five display check boxes (its new state already set).
    void CheckBoxClick(QCheckBox* box);
    // The zone grid cell of unit 1..32.
    static int ZoneColumn(int unit) { return ((unit - 1) / 8) * 2 + 1; }
    static int ZoneRow(int unit) { return (unit - 1) % 8; }
    QTableWidget* ZoneGrid() const;
    // The colour shown by a colour panel.
    static uint32_t PanelColour(const QFrame* panel);
    static void SetPanelColour(QFrame* panel, uint32_t colour);

private:
    void PanelClick(QFrame* panel);
    void StringGridClick(int row, int col);
    bool eventFilter(QObject* o, QEvent* e) override;

    std::unique_ptr<Ui::TCWaveOs> ui;
    WaveMultiSettings* block_;
    static bool checking_;  // shared by all dialogs of this class: blocks re-entry
};

extern TCWaveOs* CWaveOs;
