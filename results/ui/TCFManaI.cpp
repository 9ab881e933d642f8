/*
 * Lets the user edit one line of text in a modal dialog. The caller's string is held by reference:
 * showEvent copies it into the edit and only OK writes it back, so Cancel leaves it as it was.
 */
#include "results/ui/TCFManaI.h"

#include "shell/ui/TLanguage.h"
#include "ui_TCFManaI.h"

TCFManaI* CFManaI = nullptr;
std::function<bool(QString&)> TCFManaI::Hook;

TCFManaI::TCFManaI(QWidget* owner, QString& text)
    : QDialog(owner), ui(new Ui::TCFManaI), text_(text) {
    ui->setupUi(this);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TCFManaI::BitBtnClick);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // The memo is one line of its table: line breaks typed or pasted in are dropped at once.
    connect(ui->Edit1, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!t.contains('\n') && !t.contains('\r')) return;
        QString one = t;
        one.remove('\r').remove('\n');
        // setText does not emit textEdited, so this handler does not call itself.
        ui->Edit1->setText(one);
    });
    if (Language) Language->Translate(this);
}

TCFManaI::~TCFManaI() {
    if (CFManaI == this) CFManaI = nullptr;
}

void TCFManaI::showEvent(QShowEvent* e) {
    ui->Edit1->setText(text_);
    QDialog::showEvent(e);
}

void TCFManaI::BitBtnClick() {
    text_ = ui->Edit1->text();
    text_.remove('\r').remove('\n');
    accept();
}

bool TCFManaI::Execute(QWidget* owner, QString& text) {
    if (Hook) return Hook(text);
    CFManaI = new TCFManaI(owner, text);
    const bool ok = CFManaI->exec() == QDialog::Accepted;
    // The destructor also clears CFManaI, so the global does not point to a deleted dialog.
    delete CFManaI;
    return ok;
}
