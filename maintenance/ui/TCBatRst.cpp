/*
 * Writes a reset command, with argument 1, to the chosen unit; unit 0 sends nothing, and a missing
 * link or failed write raises warning 6.
 */
#include "maintenance/ui/TCBatRst.h"

#include "link/TWinComms.h"
#include "shell/ui/TMsge.h"
#include "ui_TCBatRst.h"

TCBatRst* CBatRst = nullptr;

TCBatRst::TCBatRst(QWidget* owner) : TSpindleAction(owner, "CBatRst"), ui(new Ui::TCBatRst) {
    ui->setupUi(this);
    Setup(ui->Sp, DefaultSpindleIndex);
}

TCBatRst::~TCBatRst() {
    if (CBatRst == this) CBatRst = nullptr;
}

void TCBatRst::BitBtnClick() {
    const int unit = ChosenUnit();
    if (unit == 0) return;
    if (!WinComms || !WinComms->WriteResetCommand(unit, 1)) {
        if (Msge) Msge->ShowWarning(6);
    }
}
