/*
 * Edits the FFOLDER record given to the constructor, which is kept as a plain pointer and must
 * outlive the window. showEvent copies the record into the controls, and the edits stay there
 * until OK calls Apply. Apply checks or creates the folder first and changes the record only when
 * that worked. The two number edits are filled through the number pad, and the window position is
 * loaded on show and saved on close.
 */
#include "results/ui/TCFold.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <cstring>
#include <filesystem>

#include "shell/ui/NumberInput.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TUtilsWindow.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCFold.h"

TCFold* CFold = nullptr;

const FKEYRANGE TCFold::KeyRange[2] = {TAKeyN::Range(0, 21000, 0, "Size", "MB"),
                                       TAKeyN::Range(0, 12, 0, "Time")};

TCFold::TCFold(QWidget* owner, FFOLDER* record)
    : QWidget(owner), ui(new Ui::TCFold), record_(record) {
    ui->setupUi(this);
    for (QLineEdit* e : {ui->WSSize, ui->FUTime}) e->installEventFilter(this);
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    if (Language) Language->Translate(this);
}

TCFold::~TCFold() {
    if (CFold == this) CFold = nullptr;
}

void TCFold::FormSettings(int mode) {
    TFormPosition::Exchange(this, "CFold", mode);
}

void TCFold::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A spontaneous show comes from the window system, for example after minimizing. Loading again
    // then would overwrite edits not yet applied.
    if (e->spontaneous()) return;
    FormSettings(0);
    // strnlen stops at the end of the array, so a path that fills it without a closing zero is
    // still read within bounds.
    ui->DataSave->setText(QString::fromLocal8Bit(
        record_->DataSave, int(strnlen(record_->DataSave, sizeof record_->DataSave))));
    ui->WSCheck->setChecked(record_->WriteStepCheck != 0);
    ui->WSSize->setText(QString::number(record_->WriteStopRemainderSize));
    ui->FUCheck->setChecked(record_->FileUpdateCheck != 0);
    ui->FUTime->setText(QString::number(record_->FileUpdateTime));
}

void TCFold::closeEvent(QCloseEvent* e) {
    FormSettings(1);
    QWidget::closeEvent(e);
}

bool TCFold::eventFilter(QObject* watched, QEvent* e) {
    const bool click = e->type() == QEvent::MouseButtonRelease &&
                       static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton;
    const bool enter =
        e->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return ||
                                          static_cast<QKeyEvent*>(e)->key() == Qt::Key_Enter);
    if (click || enter) {
        // The filter is installed on two edits, so whatever is not WSSize is FUTime.
        EditClick(watched == ui->WSSize ? 0 : 1);
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

void TCFold::EditClick(int tag) {
    QLineEdit* edit = tag == 0 ? ui->WSSize : ui->FUTime;
    // The mask keeps the index inside the two ranges; an empty answer leaves the edit unchanged.
    const QString answer = TAKeyN::Ask(this, KeyRange[tag & 1], edit->text());
    if (!answer.isEmpty()) edit->setText(answer);
}

void TCFold::BitBtnClick(int tag) {
    switch (tag) {
        case 0: {
            const QString folder =
                TUtilsWindow::SelectFolder(this, "Select folder", ui->DataSave->text());
            if (!folder.isEmpty()) ui->DataSave->setText(folder);
            return;
        }
        case 2:
            // A failed Apply keeps the window open, so the path can be corrected.
            if (Apply()) TFormPosition::Close(this);
            return;
        case 3:
            TFormPosition::Close(this);
            return;
        default:
            return;
    }
}

bool TCFold::Apply() {
    namespace fs = std::filesystem;
    std::string text = ui->DataSave->text().trimmed().toLocal8Bit().toStdString();
    // The stored folder ends in a slash: "/data" becomes "/data/". The slash is added before the
    // length test because it takes one of the bytes.
    if (!text.empty() && text.back() != '/') text += '/';
    std::error_code ec;
    // The record holds at most 255 bytes: a longer path could not be kept whole.
    bool ok = !text.empty() && text.size() < sizeof record_->DataSave;
    // create_directories also returns false when it made nothing new, so the second is_directory
    // decides by whether the folder is there.
    if (ok && !fs::is_directory(text, ec))
        ok = fs::create_directories(text, ec) || fs::is_directory(text, ec);
    if (!ok) {
        if (Msge) Msge->ShowWarning(29);
        return false;
    }
    // Clearing the whole array first removes the rest of a longer old path and supplies the
    // closing zero, for which the length test left room.
    std::memset(record_->DataSave, 0, sizeof record_->DataSave);
    std::memcpy(record_->DataSave, text.data(), text.size());
    auto number = [](const QString& s) { return numberinput::Int(s, 0); };
    record_->WriteStepCheck = ui->WSCheck->isChecked() ? 1 : 0;
    record_->WriteStopRemainderSize = number(ui->WSSize->text());
    record_->FileUpdateCheck = ui->FUCheck->isChecked() ? 1 : 0;
    // The hour is held within 0 to 12: 15 is stored as 12.
    record_->FileUpdateTime = qBound(0, number(ui->FUTime->text()), 12);
    return true;
}
