/*
 * Shows a unit's five further settings as lists and exchanges them with the unit as a block of
 * five shorts. ExchangeValues converts in both directions between the block and the list
 * positions; Receive and Transmit wrap it with the transfer and the messages. The lists start
 * without a choice, and Transmit is refused until each one has a listed value, whether received or
 * picked by hand.
 */
#include "maintenance/ui/TCOthe.h"

#include <QComboBox>
#include <QPushButton>

#include "link/TWinComms.h"
#include "maintenance/TOthersChoices.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "ui_TCOthe.h"

TCOthe* COthe = nullptr;

TCOthe::TCOthe(QWidget* owner) : QWidget(owner), ui(new Ui::TCOthe), frame_(this, "COthe") {
    ui->setupUi(this);
    TFeatureFrame::FillSpindles(ui->Sp);
    frame_.SetSpindleCombo(ui->Sp);
    for (int k = 0; k < TOthersChoices::kFields; ++k) {
        QComboBox* c = Field(k);
        for (const std::string& item : TOthersChoices::Items(k))
            c->addItem(QString::fromStdString(item));
        c->setCurrentIndex(-1);
    }
    frame_.SetRestrictedButtons({ui->BitBtn1});
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] { Transmit(); });
    connect(ui->BitBtn2, &QPushButton::clicked, this, [this] { Receive(); });
    connect(ui->BitBtn3, &QPushButton::clicked, this, [this] { frame_.Close(); });
    if (Language) Language->Translate(this);
}

TCOthe::~TCOthe() {
    if (COthe == this) COthe = nullptr;
}

QComboBox* TCOthe::Field(int k) const {
    // The order here must match the field numbers of TOthersChoices, since k also indexes its
    // items and the block. An index out of range gives null.
    QComboBox* const fields[TOthersChoices::kFields] = {ui->Trci, ui->Trmt, ui->Ssof,
                                                        ui->OperateHistory, ui->TorqueFilter};
    return k >= 0 && k < TOthersChoices::kFields ? fields[k] : nullptr;
}

int TCOthe::Unit() const {
    return TFeatureFrame::SpindleNumber(ui->Sp);
}

bool TCOthe::ExchangeValues(short block[5], int direction) {
    int idx[TOthersChoices::kFields];
    if (direction == 0) {
        TOthersChoices::FromBlock(block, idx);
        for (int k = 0; k < TOthersChoices::kFields; ++k) {
            // A value the list does not offer is shown as it is, as one more item; it is
            // never sent (Transmit asks for a listed value first).
            QComboBox* c = Field(k);
            // Removes the extra item of an earlier receive first. With 3 listed items and an
            // unlisted value 7, "7" is added at position 3 and chosen.
            const int listed = int(TOthersChoices::Items(k).size());
            while (c->count() > listed) c->removeItem(c->count() - 1);
            if (idx[k] < 0) {
                c->addItem(QString::number(block[k]));
                idx[k] = listed;
            }
            c->setCurrentIndex(idx[k]);
        }
        return true;
    }
    for (int k = 0; k < TOthersChoices::kFields; ++k) {
        idx[k] = Field(k)->currentIndex();
        // Position 3 in a list of 3 offered items is the extra one, so it is turned into "no
        // choice".
        if (idx[k] >= int(TOthersChoices::Items(k).size())) idx[k] = -1;
    }
    return TOthersChoices::ToBlock(idx, block);
}

void TCOthe::Receive() {
    short block[5] = {};
    if (WinComms && WinComms->TransferOtherSettings(Unit(), block, 0)) {
        ExchangeValues(block, 0);
        return;
    }
    // After a failed receive the lists are emptied of their choices, so values of another unit
    // cannot be taken for this one's or sent to it.
    for (int k = 0; k < TOthersChoices::kFields; ++k) {
        QComboBox* c = Field(k);
        while (c->count() > int(TOthersChoices::Items(k).size())) c->removeItem(c->count() - 1);
        c->setCurrentIndex(-1);
    }
    if (Msge) Msge->ShowWarning(6);
}

void TCOthe::Transmit() {
    short block[5] = {};
    // A list without a choice would send a value outside it.
    if (!ExchangeValues(block, 1)) {
        if (Msge) Msge->ShowWarning(266);
        return;
    }
    if (!TFeatureFrame::Confirm(2)) return;
    const int unit = Unit();
    const bool ok = WinComms && WinComms->TransferOtherSettings(unit, block, 1);
    if (!ok && Msge) Msge->ShowWarning(6);
    // The history line is written after a failed transfer as well, but not when the question is
    // declined.
    frame_.History(unit);
}
