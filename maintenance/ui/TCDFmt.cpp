/*
 * Moves one unit's date format between the radio group DFmt and the controller: Transmit sends the
 * index of the checked button, Receive checks the button of the index read. Both go through
 * TransferDateFormat, whose last argument is 1 to write and 0 to read.
 */
#include "maintenance/ui/TCDFmt.h"

#include "link/TWinComms.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCDFmt.h"

TCDFmt* CDFmt = nullptr;

TCDFmt::TCDFmt(QWidget* owner) : QWidget(owner), ui(new Ui::TCDFmt), frame_(this, "CDFmt") {
    ui->setupUi(this);
    TFeatureFrame::FillSpindles(ui->Sp);
    frame_.SetSpindleCombo(ui->Sp);
    frame_.SetRestrictedButtons({ui->BitBtn1});
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    if (Language) Language->Translate(this);
}

TCDFmt::~TCDFmt() {
    if (CDFmt == this) CDFmt = nullptr;
}

int TCDFmt::Unit() const {
    return TFeatureFrame::SpindleNumber(ui->Sp);
}

int TCDFmt::Format() const {
    return TWindowKit::RadioIndex(ui->DFmt);
}

void TCDFmt::BitBtnClick(int tag) {
    const int unit = Unit();
    if (tag == 0) {
        // No choice yet (before a receive): nothing outside the list is written.
        if (Format() < 0) {
            if (Msge) Msge->ShowWarning(266);
            return;
        }
        // The format is read again inside the callback, so the choice at the moment of sending
        // counts, while the unit stays the one taken at the click.
        frame_.Transmit(unit, [this, unit] {
            int format = Format();
            return WinComms && WinComms->TransferDateFormat(unit, format, 1);
        });
    } else if (tag == 1) {
        int format = 0;
        // A failed read leaves the radio choice as it was.
        if (WinComms && WinComms->TransferDateFormat(unit, format, 0)) {
            TWindowKit::SetRadioIndex(ui->DFmt, format);
            if (Msge) Msge->ShowInformation(8);
        } else if (Msge) {
            Msge->ShowWarning(6);
        }
    } else if (tag == 2) {
        frame_.Close();
    }
}
