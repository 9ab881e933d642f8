/*
 * Offers five numbered choices as radio buttons and hands the chosen index back through the
 * caller's int. Each showing by the program checks the button matching the current value;
 * BitBtnClick stores the selection and accepts, while the other button rejects without writing.
 */
#include "programs/ui/TCProgJ.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

#include "shell/ui/TLanguage.h"
#include "ui_TCProgJ.h"

TCProgJ* CProgJ = nullptr;

TCProgJ::TCProgJ(int* value, QWidget* owner) : QDialog(owner), ui(new Ui::TCProgJ), value_(value) {
    ui->setupUi(this);
    CProgJ = this;
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) group->addButton(Item(i), i);
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] { BitBtnClick(); });
    connect(ui->BitBtn2, &QPushButton::clicked, this, [this] { reject(); });
    if (Language) Language->Translate(this);
}

TCProgJ::~TCProgJ() {
    if (CProgJ == this) CProgJ = nullptr;
}

QRadioButton* TCProgJ::Item(int index) const {
    return findChild<QRadioButton*>(QString("RadioGroup_%1").arg(index));
}

int TCProgJ::SelectedIndex() const {
    for (int i = 0; i < 5; ++i)
        if (Item(i) && Item(i)->isChecked()) return i;
    return -1;
}

void TCProgJ::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (e->spontaneous()) return;
    const int v = value_ ? *value_ : -1;
    // An exclusive group refuses to leave its checked button unchecked, so exclusivity is off
    // while the marks are set. With a value of 7 the loop unchecks all five, and SelectedIndex
    // then gives -1.
    QButtonGroup* group = Item(0)->group();
    group->setExclusive(false);
    for (int i = 0; i < 5; ++i) Item(i)->setChecked(i == v);
    group->setExclusive(true);
}

void TCProgJ::BitBtnClick() {
    const int i = SelectedIndex();
    if (value_ && i >= 0) *value_ = i;
    accept();
}
