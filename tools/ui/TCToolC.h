// The proofreading window of a tool with its own microcontroller (form CToolC, global
// CToolC, modal): reads and writes the tool's record through the tool-microcontroller link,
// shows the tool's live A/D value as voltage and torque, switches the tool's CAL signal and
// the unit's auto zero, writes the unit's four calibration words and loads and saves the set
// as a "ztm" file. From showing to closing exactly the spindle shown in SNo is in the
// tool-link mode; closing, however it happens, leaves it and switches auto zero and CAL off.
// Tag 1000 opens it as a backup view on the backup image's tool words.
#pragma once

#include <memory>

#include "tools/TToolMCUCom.h"
#include "tools/ToolCalibrationFiles.h"
#include "tools/ui/CalibrationWindow.h"

namespace Ui {
class TCToolC;
}
class QTimer;

class TCToolC : public CalibrationWindow {
    Q_OBJECT
public:
    // image: the backup image a backup view (tag 1000) shows; may be null otherwise.
    TCToolC(int spindle, QWidget* owner, int tag, const BackupImage* image = nullptr);
    ~TCToolC() override;

    void ExchangeValues(ToolMcuFileRecord& record, int dir);
    void SpeedButtonClick(int tag) override;
    void BitBtnClick(int tag) override;
    void ComboBoxChange();
    void TimerTimer();
    void ErrTimerTimer();
    bool TransmitCalibration();
    // 0 all, 1 the tool answered some items, 2 failure.
    int ReceiveCalibration();

    int LinkSpindle() const { return linkSpindle_; }
    ToolMcuFileRecord& Working() { return working_; }

protected:
    void FormShow() override;
    void FormIdle() override;
    // Once, after the first showing: the timers stop, auto zero and CAL go off and the spindle
    // leaves the tool-link mode.
    void Shutdown() override;

private:
    void Regist();
    void OpenFile(bool save);
    void PickToolTable();
    void FillFromBackup();

    std::unique_ptr<Ui::TCToolC> ui;
    TToolMCUCom mcu_;
    ToolMcuFileRecord working_;
    int linkSpindle_ = -1;
    bool shutDown_ = false;
    bool debugGroup_ = false;
    bool registVisible_ = false;
    QTimer* timer_;
    QTimer* errTimer_;
};

extern TCToolC* CToolC;
