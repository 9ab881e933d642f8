/*
 * Edits a caller's array of 64 integers through two groups of check boxes and one set of radio
 * buttons. The constructor copies the array into the controls, SetGroup changes controls alone,
 * and BitBtnClick writes the whole array back before it accepts. Cancel goes straight to reject,
 * so the caller's values stay as they were. The dialog keeps the bare pointer, so the array must
 * outlive it.
 */
#include "results/ui/TCNumeL.h"

#include <QCheckBox>
#include <QRadioButton>

#include "shell/ui/TLanguage.h"
#include "ui_TCNumeL.h"

TCNumeL* CNumeL = nullptr;

TCNumeL::TCNumeL(QWidget* owner, int32_t* filter)
    : QDialog(owner), ui(new Ui::TCNumeL), filter_(filter) {
    ui->setupUi(this);
    connect(ui->AllOn1, &QPushButton::clicked, this, [this] { SetGroup(1, true); });
    connect(ui->AllOff1, &QPushButton::clicked, this, [this] { SetGroup(1, false); });
    connect(ui->AllOn2, &QPushButton::clicked, this, [this] { SetGroup(2, true); });
    connect(ui->AllOff2, &QPushButton::clicked, this, [this] { SetGroup(2, false); });
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TCNumeL::BitBtnClick);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    if (Language) Language->Translate(this);
    // Box numbers start at 1 and array places at 0: Scb5 shows filter_[4], Pcb1 shows filter_[32]
    // and Pcb31 shows filter_[62].
    for (int n = 1; n <= 32; ++n)
        findChild<QCheckBox*>(QString("Scb%1").arg(n))->setChecked(filter_[n - 1] != 0);
    for (int n = 1; n <= 31; ++n)
        findChild<QCheckBox*>(QString("Pcb%1").arg(n))->setChecked(filter_[32 + n - 1] != 0);
    const QList<QRadioButton*> items = ui->Jud->findChildren<QRadioButton*>();
    // A stored index outside the radio buttons is skipped, so the choice set in the form stands.
    if (filter_[63] >= 0 && filter_[63] < items.size()) items[filter_[63]]->setChecked(true);
}

TCNumeL::~TCNumeL() {
    if (CNumeL == this) CNumeL = nullptr;
}

void TCNumeL::SetGroup(int group, bool on) {
    QWidget* box = group == 1 ? ui->GroupBox1 : ui->GroupBox2;
    for (QCheckBox* c : box->findChildren<QCheckBox*>()) c->setChecked(on);
}

void TCNumeL::BitBtnClick() {
    for (int n = 1; n <= 32; ++n)
        filter_[n - 1] = findChild<QCheckBox*>(QString("Scb%1").arg(n))->isChecked() ? 1 : 0;
    for (int n = 1; n <= 31; ++n)
        filter_[32 + n - 1] = findChild<QCheckBox*>(QString("Pcb%1").arg(n))->isChecked() ? 1 : 0;
    const QList<QRadioButton*> items = ui->Jud->findChildren<QRadioButton*>();
    // 0 remains when no radio button is checked. The index counts the same findChildren list as in
    // the constructor, so both directions agree.
    filter_[63] = 0;
    for (int i = 0; i < items.size(); ++i)
        if (items[i]->isChecked()) filter_[63] = i;
    accept();
}
