// The voltage wave settings dialog (form CWaveVs, global CWaveVs, modal): the line colour and
// the manual scale of the window's VoltageWaveSetting (taken only on OK), and the unit's
// sampling interval (Transmit and Receive of "R536005", at once).
#pragma once

#include <QDialog>
#include <memory>

#include "waves/VoltageWaveSetting.h"

namespace Ui {
class TCWaveVs;
}

class TCWaveVs : public QDialog {
    Q_OBJECT
public:
    // setting: the owner window's block, changed only on OK.
    TCWaveVs(int unit, VoltageWaveSetting& setting, QWidget* owner);
    ~TCWaveVs() override;

    // 0 shows the block, 1 takes the controls into it.
    void ExchangeSettings(VoltageWaveSetting& setting, int dir);
    // 0 Transmit, 1 Receive, 2 OK.
    void BitBtnClick(int tag);
    // The number pad for a value cell (column 1..2, row 1..2).
    void StringGridClick(int col, int row);
    void PanelClick();

    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    int32_t PanelColour() const { return colour_; }
    void SetPanelColour(int32_t colour);
    int Unit() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::TCWaveVs> ui;
    VoltageWaveSetting& setting_;
    int32_t colour_ = VoltageWaveSetting::kDefaultColour;
};

extern TCWaveVs* CWaveVs;
