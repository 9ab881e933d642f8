/*
 * Shows 31 column switches of a caller's array as check boxes and writes them back on OK.
 * ExchangeValues does both directions, and Cancel leaves the array untouched; the array must
 * outlive the dialog.
 */
#include "results/ui/TCNumeS.h"

#include <QCheckBox>

#include "shell/ui/TLanguage.h"
#include "ui_TCNumeS.h"

TCNumeS* CNumeS = nullptr;

TCNumeS::TCNumeS(QWidget* owner, int32_t* block)
    : QDialog(owner), ui(new Ui::TCNumeS), block_(block) {
    ui->setupUi(this);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TCNumeS::BitBtnClick);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    if (Language) Language->Translate(this);
    ExchangeValues(0);
}

TCNumeS::~TCNumeS() {
    if (CNumeS == this) CNumeS = nullptr;
}

void TCNumeS::ExchangeValues(int mode) {
    for (int n = 1; n <= 31; ++n) {
        auto* box = findChild<QCheckBox*>(QString("CheckBox%1").arg(n));
        if (!box) continue;
        // The switches follow 31 other integers: CheckBox1 is block_[31] and CheckBox31 is
        // block_[61].
        int32_t& sw = block_[31 + n - 1];
        if (mode == 0)
            box->setChecked(sw != 0);
        else
            sw = box->isChecked() ? 1 : 0;
    }
}

void TCNumeS::BitBtnClick() {
    ExchangeValues(1);
    accept();
}
