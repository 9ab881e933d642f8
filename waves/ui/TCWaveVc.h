// The capacitance dialog (form CWaveVc, global CWaveVc, modal): the capacitance of a capacitor
// discharged through the resistance typed in Ans, from its own copy of the capacitor points.
// Forms.zin [CWaveVc] Ans keeps the last resistance.
#pragma once

#include <QDialog>
#include <memory>

#include "waves/CapacitorPoints.h"

namespace Ui {
class TCWaveVc;
}

class TCWaveVc : public QDialog {
    Q_OBJECT
public:
    TCWaveVc(const CapacitorPoints& points, QWidget* owner);
    ~TCWaveVc() override;

    // 0 loads Ans, 1 saves it.
    void FormSettings(int mode);
    // Calculation.
    void BitBtnClick(int tag);
    QString Result() const;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    std::unique_ptr<Ui::TCWaveVc> ui;
    CapacitorPoints points_;
};

extern TCWaveVc* CWaveVc;
