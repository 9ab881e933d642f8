/*
 * Shows one checkable button per number from first to last, preset from the caller's flags, and
 * sizes the dialog to fit the rows in use. OK copies the button states back into the same array
 * and Cancel leaves it alone, so the array must outlive the dialog.
 */
#include "shell/ui/TASele.h"

#include <QToolButton>

#include "shell/ui/TLanguage.h"
#include "ui_TASele.h"

TASele* ASele = nullptr;

TASele::TASele(int32_t* flags, QWidget* owner, bool allowAllUp, int last, int first)
    : QDialog(owner), ui(new Ui::TASele), flags_(flags) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    if (owner) setPalette(owner->palette());
    // Numbers stop at 64. With first 1 and last 31 there are 31 buttons, and flag 0 belongs to
    // number 1 on button 1.
    const int count = qMin(last, 64) - first + 1;
    for (int i = 0; i < count; ++i) {
        QToolButton* b = Button(i + 1);
        b->setText(QString::asprintf("%2.2d", first + i));
        // Every button toggles by itself; with allow-all-up clear a pressed one may go up.
        b->setCheckable(true);
        b->setProperty("allowAllUp", allowAllUp);
        b->setChecked(flags_ && flags_[i] != 0);
        b->setVisible(true);
    }
    int bottom = 12;
    if (count > 0) bottom = Button(count)->geometry().bottom() + 1 + 12;
    ui->Panel1->setFixedHeight(bottom);
    ui->Panel2->move(0, bottom);
    ui->BitBtn1->setVisible(true);
    setFixedSize(452, bottom + ui->Panel2->height());
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TASele::AcceptSelection);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    if (Language) Language->Translate(this);
}

TASele::~TASele() {
    if (ASele == this) ASele = nullptr;
}

QToolButton* TASele::Button(int i) const {
    return findChild<QToolButton*>(QString("SpeedButton%1").arg(i));
}

void TASele::AcceptSelection() {
    for (int i = 0; i < 64; ++i) {
        QToolButton* b = Button(i + 1);
        // A missing or hidden button ends the loop, so the flags after it keep their values.
        if (!b || b->isHidden()) break;
        if (flags_) flags_[i] = b->isChecked() ? 1 : 0;
    }
    done(QDialog::Accepted);
}
