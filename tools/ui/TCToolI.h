// The proofreading window of the older tool family (form CToolI, global CToolI, modal): the
// tool's full scale, full-scale output and CAL voltage (written only with "Permission
// writing"), the ZERO and CAL allowances, the override and the use of the user torque table,
// all kept in the unit's tool words; live voltage and torque; the unit's auto zero and CAL
// signal; "zti" files; the torque-adjust table editor. Changing SNo while auto zero or CAL is
// ON first switches them off on the spindle left. Tag 1000 opens it as a backup view.
#pragma once

#include <functional>
#include <memory>

#include "link/ToolProofreadRecord.h"
#include "tools/ui/CalibrationWindow.h"

namespace Ui {
class TCToolI;
}
class QTimer;

class TCToolI : public CalibrationWindow {
    Q_OBJECT
public:
    TCToolI(int spindle, QWidget* owner, int tag, const BackupImage* image = nullptr);
    ~TCToolI() override;

    void ExchangeValues(ToolProofreadRecord& record, int dir);
    bool CheckTransmit() const;
    void SpeedButtonClick(int tag) override;
    void BitBtnClick(int tag) override;
    void TimerTimer();

    // Opens the torque-adjust table editor (spindle, owner, Tag); installed with the windows.
    static std::function<void(int, QWidget*, int)> OpenEditor;

protected:
    void FormIdle() override;
    // Once: the timer stops, auto zero and CAL go off on the spindle shown.
    void Shutdown() override;

private:
    void SwitchOff(int unit);
    void Transmit();
    void OpenFile(bool save);
    void FillFromBackup();

    std::unique_ptr<Ui::TCToolI> ui;
    int lastSpindle_ = -1;
    bool shutDown_ = false;
    QTimer* timer_;
};

extern TCToolI* CToolI;
