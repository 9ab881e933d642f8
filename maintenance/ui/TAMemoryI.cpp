/*
 * Edits one 16-bit word through a pointer that the caller owns and must keep alive while the
 * dialog runs. The constructor formats the word into the edit, and OK parses the text back through
 * the same pointer, so cancelling leaves the word untouched.
 */
#include "maintenance/ui/TAMemoryI.h"

#include <QLineEdit>
#include <QPushButton>

#include "maintenance/TMemoryControl.h"
#include "shell/ui/TLanguage.h"
#include "ui_TAMemoryI.h"

TAMemoryI* AMemoryI = nullptr;
std::function<bool(TAMemoryI&)> TAMemoryI::Hook;

TAMemoryI::TAMemoryI(QWidget* owner, const QString& caption, int mode, int16_t* value)
    : QDialog(owner), ui(new Ui::TAMemoryI), mode_(mode), value_(value) {
    ui->setupUi(this);
    if (Language) Language->Translate(this);
    setWindowTitle(caption);
    setProperty("Tag", mode);
    ui->Label1->setText(QString("Data") + (mode == 1 ? "(HEX):" : "(DEC):"));
    ui->Ans->setText(QString::fromStdString(TMemoryControl::EntryText(*value, mode == 1)));
    connect(ui->Ans, &QLineEdit::textEdited, this, [this](const QString& t) {
        // setText moves the cursor to the end, so its position is saved and put back. It does not
        // emit textEdited, so this handler does not call itself.
        const int pos = ui->Ans->cursorPosition();
        ui->Ans->setText(t.toUpper());
        ui->Ans->setCursorPosition(pos);
    });
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] { BitBtnClick(); });
}

TAMemoryI::~TAMemoryI() {
    if (AMemoryI == this) AMemoryI = nullptr;
}

QLineEdit* TAMemoryI::Ans() const {
    return ui->Ans;
}

void TAMemoryI::BitBtnClick() {
    *value_ = TMemoryControl::EntryValue(ui->Ans->text().toStdString(), mode_ == 1);
    accept();
}

bool TAMemoryI::Run() {
    if (Hook) return Hook(*this);
    return exec() == QDialog::Accepted;
}
