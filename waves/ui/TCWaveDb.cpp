/*
 * Reads and changes the two wave channel items of one unit through WinComms. Showing the dialog
 * restores the last unit, fills both channel lists from WaveSelect and then reads the unit's
 * present choice; picking another unit reads again. Transmit sends the numbers of both chosen
 * items, reports the outcome and adds a history line. Closing stores the unit index in Forms.zin.
 */
#include "waves/ui/TCWaveDb.h"

#include <QSignalBlocker>

#include "link/TWinComms.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/TDBase.h"
#include "shell/ui/NumberInput.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "ui_TCWaveDb.h"

TCWaveDb* CWaveDb = nullptr;

TCWaveDb::TCWaveDb(QWidget* owner) : QDialog(owner), ui(new Ui::TCWaveDb) {
    ui->setupUi(this);
    {
        const QSignalBlocker block(ui->SNo);
        ui->SNo->clear();
        for (int u = 1; u <= 32; ++u) ui->SNo->addItem(QString::asprintf("%2.2d", u));
    }
    connect(ui->SNo, &QComboBox::currentIndexChanged, this, [this] {
        if (!loading_) ComboBoxClick();
    });
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TCWaveDb::BitBtnClick);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    if (Language) Language->Translate(this);
}

TCWaveDb::~TCWaveDb() {
    if (CWaveDb == this) CWaveDb = nullptr;
}

QComboBox* TCWaveDb::Unit() const {
    return ui->SNo;
}
QComboBox* TCWaveDb::Exp1() const {
    return ui->Cu1;
}
QComboBox* TCWaveDb::Exp2() const {
    return ui->Cu2;
}

void TCWaveDb::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Holds back the read until both lists are filled, because ComboBoxClick looks the unit's
    // numbers up in them.
    loading_ = true;
    FormSettings(0);
    for (QComboBox* c : {ui->Cu1, ui->Cu2}) {
        const QSignalBlocker block(c);
        c->clear();
        if (WinComms)
            for (const WaveSelectEntry& w : WinComms->WaveSelect)
                c->addItem(QString::fromStdString(w.Name),
                           (w.FactorIndex << 16) | (w.Number & 0xFFFF));
        // Qt selects the first item added to an empty box, so the choice is taken back until the
        // unit has been read.
        c->setCurrentIndex(-1);
    }
    loading_ = false;
    ComboBoxClick();
}

void TCWaveDb::done(int r) {
    FormSettings(1);
    QDialog::done(r);
}

void TCWaveDb::FormSettings(int mode) {
    IniFile ini(home::file("Forms.zin"));
    if (mode == 0) {
        const int i = ini.readInteger("CWaveDb", "SpindleNo", 0);
        const QSignalBlocker block(ui->SNo);
        ui->SNo->setCurrentIndex(i >= 0 && i < ui->SNo->count() ? i : 0);
    } else {
        ini.writeInteger("CWaveDb", "SpindleNo", ui->SNo->currentIndex());
    }
}

void TCWaveDb::ComboBoxClick() {
    // The text carries the number: "07" gives unit 7. With no item chosen, 0 fails the test below
    // and both boxes end up without a choice.
    const int unit = ui->SNo->currentIndex() >= 0 ? numberinput::Int(ui->SNo->currentText()) : 0;
    int exp1 = 0, exp2 = 0;
    const bool ok = WinComms && unit >= 1 && WinComms->TransferWaveChannels(unit, exp1, 0, exp2);
    for (QComboBox* c : {ui->Cu1, ui->Cu2}) {
        const int want = c == ui->Cu1 ? exp1 : exp2;
        int found = -1;
        if (ok)  // when several items carry the number, the last one
            for (int i = 0; i < c->count(); ++i)
                if ((c->itemData(i).toInt() & 0xFFFF) == want) found = i;
        const QSignalBlocker block(c);
        c->setCurrentIndex(found);
    }
}

void TCWaveDb::BitBtnClick() {
    // Without a choice for both channels nothing is sent.
    if (ui->Cu1->currentIndex() < 0 || ui->Cu2->currentIndex() < 0) return;
    const int unit = numberinput::Int(ui->SNo->currentText());
    // The item data holds FactorIndex above bit 16 and Number below it, e.g. 2 and 5 make 0x20005;
    // the mask leaves the 5 to send.
    int exp1 = ui->Cu1->currentData().toInt() & 0xFFFF;
    int exp2 = ui->Cu2->currentData().toInt() & 0xFFFF;
    const bool ok = WinComms && WinComms->TransferWaveChannels(unit, exp1, 1, exp2);
    if (Msge) {
        if (ok)
            Msge->ShowInformation(8);
        else
            Msge->ShowWarning(6);
    }
    // The history line is added whether or not the transfer succeeded.
    if (DBase) DBase->AddOperationHistory(windowTitle().toStdString(), unit, "WOH_TRANSMIT");
}
