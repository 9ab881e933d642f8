/*
 * Turns the four radio groups into one LED word and writes it to the chosen unit at each click.
 * The word is built anew from all groups every time, so a click in one group also sends the other
 * three as they stand.
 */
#include "maintenance/ui/TCDebu5.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "link/TWinComms.h"
#include "maintenance/DebugPanels.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCDebu5.h"

TCDebu5* CDebu5 = nullptr;

TCDebu5::TCDebu5(QWidget* owner) : QWidget(owner), ui(new Ui::TCDebu5), frame_(this, "CDebu5") {
    ui->setupUi(this);
    TFeatureFrame::FillSpindles(ui->Sp, TFeatureFrame::FirstItem::None, true);
    frame_.SetSpindleCombo(ui->Sp);
    // clicked comes only from the user, so checking a button in code writes nothing to the unit.
    for (QGroupBox* g : {ui->RadioGroup1, ui->RadioGroup2, ui->RadioGroup3, ui->RadioGroup4})
        for (QRadioButton* r : g->findChildren<QRadioButton*>())
            connect(r, &QRadioButton::clicked, this, [this] { RadioGroupClick(); });
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] { frame_.Close(); });
    if (Language) Language->Translate(this);
}

TCDebu5::~TCDebu5() {
    if (CDebu5 == this) CDebu5 = nullptr;
}

int TCDebu5::Unit() const {
    return TFeatureFrame::SpindleNumber(ui->Sp);
}

int TCDebu5::LedWord() const {
    // The second group is passed before the first; the order of these arguments decides which LED
    // each choice sets.
    return debugpanels::LedWord(
        TWindowKit::RadioIndex(ui->RadioGroup2), TWindowKit::RadioIndex(ui->RadioGroup1),
        TWindowKit::RadioIndex(ui->RadioGroup3), TWindowKit::RadioIndex(ui->RadioGroup4));
}

void TCDebu5::RadioGroupClick() {
    int word = LedWord();
    if (Unit() >= 1 && WinComms) WinComms->TransferLedTest(Unit(), word, 2);
}

void TCDebu5::closeEvent(QCloseEvent* e) {
    // The 0 is sent before the base class handles the close, to the unit chosen at that moment.
    int off = 0;
    if (Unit() >= 1 && WinComms) WinComms->TransferLedTest(Unit(), off, 2);
    QWidget::closeEvent(e);
}
