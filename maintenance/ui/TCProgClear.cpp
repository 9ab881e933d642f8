/*
 * Asks for confirmation and then has the programs of the unit picked in the spindle list erased.
 */
#include "maintenance/ui/TCProgClear.h"

#include "link/TWinComms.h"
#include "shell/ui/TMsge.h"
#include "ui_TCProgClear.h"

TCProgClear* CProgClear = nullptr;

TCProgClear::TCProgClear(QWidget* owner)
    : TSpindleAction(owner, "CProgClear"), ui(new Ui::TCProgClear) {
    ui->setupUi(this);
    Setup(ui->Sp, DefaultSpindleIndex);
}

TCProgClear::~TCProgClear() {
    if (CProgClear == this) CProgClear = nullptr;
}

void TCProgClear::BitBtnClick() {
    const int unit = ChosenUnit();
    if (unit == 0) return;
    if (!Msge || Msge->AskYesNo(1, false) != TMsge::IDYES) return;
    // A missing link counts as a failed write and gives the warning; Msge was already checked
    // above.
    if (WinComms && WinComms->ClearPrograms(unit))
        Msge->ShowInformation(8);
    else
        Msge->ShowWarning(6);
}
