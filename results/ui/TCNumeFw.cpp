/*
 * Lets the user pick one radio button and, on OK, writes its position in the group to the caller's
 * int; Cancel leaves that value untouched.
 */
#include "results/ui/TCNumeFw.h"

#include <QPushButton>
#include <QRadioButton>

#include "shell/ui/TLanguage.h"
#include "ui_TCNumeFw.h"

TCNumeFw* CNumeFw = nullptr;

TCNumeFw::TCNumeFw(QWidget* owner, int* option)
    : QDialog(owner), ui(new Ui::TCNumeFw), option_(option) {
    ui->setupUi(this);
    if (Language) Language->Translate(this);
    SetItemIndex(0);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TCNumeFw::AcceptOption);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TCNumeFw::~TCNumeFw() {
    if (CNumeFw == this) CNumeFw = nullptr;
}

int TCNumeFw::ItemIndex() const {
    // findChildren returns the buttons in child order, so that order in the form defines the
    // option numbers. With none checked the result is -1.
    const auto radios = ui->RadioGroup_Option->findChildren<QRadioButton*>();
    for (int i = 0; i < radios.size(); ++i)
        if (radios[i]->isChecked()) return i;
    return -1;
}

void TCNumeFw::SetItemIndex(int i) {
    const auto radios = ui->RadioGroup_Option->findChildren<QRadioButton*>();
    if (i >= 0 && i < radios.size()) radios[i]->setChecked(true);
}

void TCNumeFw::AcceptOption() {
    if (option_) *option_ = ItemIndex();
    accept();
}
