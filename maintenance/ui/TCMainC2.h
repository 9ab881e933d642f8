// The preset dialog of the amplifier calibration ("Preset", global CMainC2): range, hard offset
// and gain of the U/W phase and DC current amplifiers of each motor capacity and of the DC
// voltage amplifier, written as the unit's four presets at once. The texts are kept in
// Forms.zin, also after Cancel.
#pragma once

#include <QDialog>
#include <memory>

#include "shell/ui/TFeatureFrame.h"

namespace Ui {
class TCMainC2;
}
class QLineEdit;

class TCMainC2 : public QDialog {
    Q_OBJECT
public:
    // spindleIndex: the item of Sp to choose.
    TCMainC2(int spindleIndex, QWidget* owner);
    ~TCMainC2() override;

    // Write: question 2, then the preset of each capacity; the dialog ends with OK.
    void BitBtnClick(int tag);
    int Unit() const;
    QLineEdit* Edit(const char* kind, int k, int j) const;  // "Ran", "Har", "Gai"

    void done(int result) override;

private:
    std::unique_ptr<Ui::TCMainC2> ui;
    TFeatureFrame frame_;
    bool saved_ = false;
};

extern TCMainC2* CMainC2;
