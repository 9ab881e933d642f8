/*
 * Edits the maintenance settings kept in DBase->Maintenance, so DBase must exist before the dialog
 * is shown. showEvent fills the controls from that record, and BitBtnClick copies them back on OK
 * alone, so Cancel drops the edits. An event filter on the two number edits leads to EditClick,
 * which lets the number pad supply the value.
 */
#include "results/ui/TCFManaM.h"

#include <QKeyEvent>

#include "shell/TDBase.h"
#include "shell/ui/FKeyRange.h"
#include "shell/ui/NumberInput.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TUtilsWindow.h"
#include "ui_TCFManaM.h"

TCFManaM* CFManaM = nullptr;

TCFManaM::TCFManaM(QWidget* owner) : QDialog(owner), ui(new Ui::TCFManaM) {
    ui->setupUi(this);
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] { BitBtnClick(0); });
    connect(ui->BitBtn2, &QPushButton::clicked, this, [this] { BitBtnClick(1); });
    ui->Edit1->installEventFilter(this);
    ui->Edit2->installEventFilter(this);
    if (Language) Language->Translate(this);
}

TCFManaM::~TCFManaM() {
    if (CFManaM == this) CFManaM = nullptr;
}

void TCFManaM::showEvent(QShowEvent* e) {
    const MaintenanceSettings& m = DBase->Maintenance;
    ui->Msg->setChecked(m.AtStart != 0);
    ui->Reg->setChecked(m.RegularTime != 0);
    ui->CheckBox1->setChecked(m.Flg1 != 0);
    ui->CheckBox2->setChecked(m.Flg2 != 0);
    ui->Edit1->setText(QString::number(m.SpecifiedDays));
    ui->Edit2->setText(QString::number(m.TotalFileSize));
    QDialog::showEvent(e);
}

bool TCFManaM::eventFilter(QObject* o, QEvent* e) {
    // 0 stands for any other object, whose events take the normal path.
    const int field = o == ui->Edit1 ? 1 : o == ui->Edit2 ? 2 : 0;
    if (field && TUtilsWindow::OpensNumberPad(e)) {
        EditClick(field);
        // The event ends here, so the edit itself does not handle it as well.
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void TCFManaM::EditClick(int field) {
    QLineEdit* edit = field == 1 ? ui->Edit1 : ui->Edit2;
    const FKEYRANGE r = field == 1 ? TAKeyN::Range(1, 4000, 0, "Day", "Day")
                                   : TAKeyN::Range(1, 999999, 0, "File size", "MB");
    const QString answer = TAKeyN::Ask(this, r, edit->text());
    // An empty answer from the pad keeps the number already in the edit.
    if (!answer.isEmpty()) edit->setText(answer);
}

void TCFManaM::BitBtnClick(int tag) {
    if (tag != 0) {
        reject();
        return;
    }
    MaintenanceSettings& m = DBase->Maintenance;
    // The flags are stored as 1 or 0; showEvent takes any nonzero value as checked.
    m.AtStart = ui->Msg->isChecked() ? 1 : 0;
    m.RegularTime = ui->Reg->isChecked() ? 1 : 0;
    m.Flg1 = ui->CheckBox1->isChecked() ? 1 : 0;
    m.Flg2 = ui->CheckBox2->isChecked() ? 1 : 0;
    m.SpecifiedDays = numberinput::Int(ui->Edit1->text(), 0);
    m.TotalFileSize = numberinput::Int(ui->Edit2->text(), 0);
    accept();
}
