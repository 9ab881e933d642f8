#include "maintenance/ui/TCProgClear.h"

#include <QComboBox>

#include "link/TWinComms.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCProgClear.h"

TCProgClear* CProgClear = nullptr;

TCProgClear::TCProgClear(QWidget* owner)
    : QWidget(owner), ui(new Ui::TCProgClear), frame_(this, "CProgClear") {
    ui->setupUi(this);
    TFeatureFrame::FillSpindles(ui->Sp);
    frame_.SetSpindleCombo(ui->Sp, DefaultSpindleIndex);
    TWindowKit::ConnectButtons(this, [this](int) { BitBtnClick(); });
    if (Language) Language->Translate(this);
    frame_.Settings(0);
}

TCProgClear::~TCProgClear() {
    if (CProgClear == this) CProgClear = nullptr;
}

QComboBox* TCProgClear::Spindle() const {
    return ui->Sp;
}

void TCProgClear::BitBtnClick() {
    const int unit = TFeatureFrame::SpindleNumber(ui->Sp);
    if (unit < 1 || unit > 32) {
        if (Msge) Msge->ShowWarning(25);
        return;
    }
    if (!Msge || Msge->AskYesNo(1, false) != TMsge::IDYES) return;
    if (WinComms && WinComms->ClearPrograms(unit))
        Msge->ShowInformation(8);
    else
        Msge->ShowWarning(6);
}
