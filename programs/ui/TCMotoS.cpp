/*
 * Offers a two-way choice read from the caller's int at each showing, and writes it back only when
 * BitBtn1 accepts the dialog.
 */
#include "programs/ui/TCMotoS.h"

#include "shell/ui/TLanguage.h"
#include "ui_TCMotoS.h"

TCMotoS* CMotoS = nullptr;

TCMotoS::TCMotoS(QWidget* owner, int* standard)
    : QDialog(owner), ui(new Ui::TCMotoS), standard_(standard) {
    ui->setupUi(this);
    setFixedSize(size());
    if (Language) Language->Translate(this);
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] {
        if (standard_) *standard_ = ui->Rg1_1->isChecked() ? 1 : 0;
        accept();
    });
    CMotoS = this;
}

TCMotoS::~TCMotoS() {
    // A newer dialog may own CMotoS by now; its pointer must survive.
    if (CMotoS == this) CMotoS = nullptr;
}

void TCMotoS::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    (standard_ && *standard_ == 1 ? ui->Rg1_1 : ui->Rg1_0)->setChecked(true);
}
