#include "maintenance/ui/TCBatRst.h"

#include <QComboBox>

#include "link/TWinComms.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCBatRst.h"

TCBatRst* CBatRst = nullptr;

TCBatRst::TCBatRst(QWidget* owner) : QWidget(owner), ui(new Ui::TCBatRst), frame_(this, "CBatRst") {
    ui->setupUi(this);
    TFeatureFrame::FillSpindles(ui->Sp);
    frame_.SetSpindleCombo(ui->Sp, DefaultSpindleIndex);
    TWindowKit::ConnectButtons(this, [this](int) { BitBtnClick(); });
    if (Language) Language->Translate(this);
    frame_.Settings(0);
}

TCBatRst::~TCBatRst() {
    if (CBatRst == this) CBatRst = nullptr;
}

QComboBox* TCBatRst::Spindle() const {
    return ui->Sp;
}

void TCBatRst::BitBtnClick() {
    const int unit = TFeatureFrame::SpindleNumber(ui->Sp);
    if (unit < 1 || unit > 32) {
        if (Msge) Msge->ShowWarning(25);
        return;
    }
    if (!WinComms || !WinComms->WriteResetCommand(unit, 1)) {
        if (Msge) Msge->ShowWarning(6);
    }
}
