/*
 * Asks for a unit and a number of results and hands both to the caller through two pointers.
 * Showing the dialog loads the last choices from Forms.zin, a click or key in the count field
 * opens the number pad, and OK writes the caller's places. Ending the dialog saves the choices
 * again, also on Cancel, while the caller's places change on OK alone.
 */
#include "results/ui/TCNumeRs.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <cstring>

#include "link/TWinComms.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/TDBase.h"
#include "shell/ui/NumberInput.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TUtilsWindow.h"
#include "ui_TCNumeRs.h"

TCNumeRs* CNumeRs = nullptr;

TCNumeRs::TCNumeRs(QWidget* owner, int* unit, int* count)
    : QDialog(owner), ui(new Ui::TCNumeRs), unit_(unit), count_(count) {
    ui->setupUi(this);
    // The item text is the number with two digits ("07") and the item data the plain number 7,
    // which BitBtnClick reads.
    for (int n = 1; n <= 32; ++n) ui->Sp->addItem(QString::asprintf("%2.2d", n), n);
    ui->Num->installEventFilter(this);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TCNumeRs::BitBtnClick);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    if (Language) Language->Translate(this);
}

TCNumeRs::~TCNumeRs() {
    if (CNumeRs == this) CNumeRs = nullptr;
}

// Takes the size from the running link when there is one, otherwise from Ostelin.zin, with 2700
// when the key is missing.
int TCNumeRs::MaxCount() {
    if (WinComms) return WinComms->ZEVNumeCount[0];
    return IniFile(home::file("Ostelin.zin")).readInteger("TWinComms", "ZEV_ZEVNumeCount", 2700);
}

void TCNumeRs::FormSettings(int mode) {
    IniFile ini(home::file("Forms.zin"));
    const std::string s = "CNumeRs";
    if (mode == 0) {
        const int index = ini.readInteger(s, "SpindleIndex", 0);
        // The saved value is a list index, not a unit number: index 4 is unit 5. An index outside
        // the list falls back to the first unit.
        ui->Sp->setCurrentIndex(index >= 0 && index < ui->Sp->count() ? index : 0);
        ui->Num->setText(QString::fromStdString(ini.readString(s, "ReceiveCount", "100")));
    } else {
        ini.writeInteger(s, "SpindleIndex", ui->Sp->currentIndex());
        ini.writeString(s, "ReceiveCount", ui->Num->text().toStdString());
    }
}

void TCNumeRs::showEvent(QShowEvent* e) {
    FormSettings(0);
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr)
        move(main->geometry().center() - rect().center());
    QDialog::showEvent(e);
}

// The settings are kept whichever way the dialog ends.
void TCNumeRs::done(int result) {
    FormSettings(1);
    QDialog::done(result);
}

bool TCNumeRs::eventFilter(QObject* watched, QEvent* e) {
    if (watched == ui->Num && TUtilsWindow::OpensNumberPad(e)) {
        EditClick();
        // Returning true keeps the event from the edit field, so the click or key does nothing
        // besides opening the pad.
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TCNumeRs::EditClick() {
    FKEYRANGE range{};
    range.Min = 10;
    range.Max = MaxCount();
    range.Decimals = 0;
    // The copy stops one short of the field, and the zeroed record supplies the closing null.
    std::strncpy(range.Title, "Number", sizeof range.Title - 1);
    AKeyN = new TAKeyN(this);
    const QString answer = AKeyN->Execute(range, ui->Num->text());
    delete AKeyN;
    if (!answer.isEmpty()) ui->Num->setText(answer);
}

void TCNumeRs::BitBtnClick() {
    // A null pointer means the caller does not want that value. Both places are written before
    // accept, so they are ready when exec returns.
    if (unit_)
        *unit_ = TDBase::ComboBoxNumber(ui->Sp->currentIndex() >= 0,
                                        ui->Sp->currentData().value<qlonglong>(),
                                        ui->Sp->currentText().toStdString());
    if (count_) {
        *count_ = numberinput::Int(ui->Num->text(), 0);
    }
    accept();
}
