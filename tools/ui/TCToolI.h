// The proofreading window of the older tool family (form CToolI, global CToolI, modal): the
// tool's full scale, full-scale output and CAL voltage (written only with "Permission
// writing"), the ZERO and CAL allowances, the override and the use of the user torque table,
// all kept in the unit's tool words; live voltage and torque; the unit's auto zero and CAL
// signal; "zti" files; the torque-adjust table editor. Changing SNo while auto zero or CAL is
// ON first switches them off on the spindle left. Tag 1000 opens it as a backup view.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "link/ToolProofreadRecord.h"
#include "shell/ui/TFeatureFrame.h"

namespace Ui {
class TCToolI;
}
class QTimer;
struct BackupImage;

class TCToolI : public QDialog {
    Q_OBJECT
public:
    static constexpr int BackupTag = 1000;
    TCToolI(int spindle, QWidget* owner, int tag, const BackupImage* image = nullptr);
    ~TCToolI() override;

    void ExchangeValues(ToolProofreadRecord& record, int dir);
    bool CheckTransmit() const;
    void SpeedButtonClick(int tag);
    void BitBtnClick(int tag);
    void TimerTimer();
    bool ReadProofreadFile(const std::string& path, ToolProofreadRecord& record);
    bool WriteProofreadFile(const std::string& path, ToolProofreadRecord& record);
    int Spindle() const;
    TFeatureFrame& Frame() { return frame_; }

    // Opens the torque-adjust table editor (spindle, owner, Tag); installed with the windows.
    static std::function<void(int, QWidget*, int)> OpenEditor;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;

private:
    void FormIdle();
    void SwitchOff(int unit);
    void Transmit();
    void OpenFile(bool save);
    void FillFromBackup();

    std::unique_ptr<Ui::TCToolI> ui;
    TFeatureFrame frame_;
    const BackupImage* image_;
    int tag_;
    int lastSpindle_ = -1;
    bool shown_ = false;
    bool shutDown_ = false;
    QTimer* timer_;
};

extern TCToolI* CToolI;
