/*
 * Turns the header and terminal codes into editable text and, on OK, parses the text back into the
 * caller's record.
 */
#include "maintenance/ui/TCSemoS.h"

#include "shell/ui/TLanguage.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCSemoS.h"

// The record is kept by pointer and must outlive the dialog.
TCSemoS::TCSemoS(SerialCodes* codes, QWidget* owner)
    : QDialog(owner), ui(new Ui::TCSemoS), codes_(codes) {
    ui->setupUi(this);
    ui->Hed->setText(
        QString::fromStdString(TSerialMonitor::CodesText(codes->header, codes->headerCount)));
    ui->Ter->setText(
        QString::fromStdString(TSerialMonitor::CodesText(codes->terminal, codes->terminalCount)));
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    if (Language) Language->Translate(this);
}

TCSemoS::~TCSemoS() = default;

void TCSemoS::BitBtnClick(int tag) {
    if (tag != 0) {
        reject();
        return;
    }
    // Both lists are parsed into a fresh record that replaces the old one whole, so no earlier
    // code or count remains.
    SerialCodes c;
    c.headerCount = TSerialMonitor::ParseCodes(ui->Hed->text().toStdString(), c.header);
    c.terminalCount = TSerialMonitor::ParseCodes(ui->Ter->text().toStdString(), c.terminal);
    *codes_ = c;
    accept();
}
