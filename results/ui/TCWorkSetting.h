// The work setting window (form CWorkSetting, global CWorkSetting): model type, serial number,
// work position and utility value held by one unit from "D009200" on.
#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TCWorkSetting;
}

class TCWorkSetting : public QWidget {
    Q_OBJECT
public:
    explicit TCWorkSetting(QWidget* owner);
    ~TCWorkSetting() override;
    void FormSettings(int mode);
    // 1 Transmit, 2 Receive, 3 Close.
    void BitBtnClick(int tag);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    std::unique_ptr<Ui::TCWorkSetting> ui;
};

extern TCWorkSetting* CWorkSetting;
