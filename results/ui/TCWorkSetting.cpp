/*
 * Moves four values, three texts and one number, between the window's edits and the unit chosen in
 * its combo box. Button tags reach BitBtnClick, which either fills a WorkSettingRecord from the
 * edits and sends it, or has a record filled and copies it back into the edits. Both directions
 * use the same TransferWorkSetting call and differ in its last argument. Showing the window
 * restores the saved unit and empties the edits, and closing it saves the unit again.
 */
#include "results/ui/TCWorkSetting.h"

#include <QCloseEvent>
#include <QPushButton>
#include <cstring>

#include "link/TWinComms.h"
#include "link/WorkSettingRecord.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/TUtils.h"
#include "shell/ui/NumberInput.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCWorkSetting.h"

TCWorkSetting* CWorkSetting = nullptr;

namespace {
int integerOf(const QString& s) {
    return numberinput::Int(s, 0);
}
// The edit's text cut to the field (n bytes, whole characters), zero-terminated.
void putText(char* field, int n, const QString& text) {
    const std::string cut = TUtils::CutText(text.toStdString(), n);
    TUtils::CopyText(field, cut.c_str(), n);
}
// The length is bounded by the field, so a 16-byte field filled to its last byte without a NUL is
// not read beyond its end.
QString textOf(const char* field, int n) {
    return QString::fromUtf8(field, int(strnlen(field, size_t(n))));
}
}  // namespace

TCWorkSetting::TCWorkSetting(QWidget* owner) : QWidget(owner), ui(new Ui::TCWorkSetting) {
    ui->setupUi(this);
    // The items run from "01" to "32", so index i stands for unit i + 1. BitBtnClick takes the
    // unit from the text, FormSettings keeps the index.
    for (int u = 1; u <= 32; ++u) ui->Sp->addItem(QString::asprintf("%2.2d", u));
    for (QLineEdit* e :
         {ui->Edit_ModelType, ui->Edit_SerialNo, ui->Edit_WorkPosition, ui->Edit_Utility1})
        e->setAttribute(Qt::WA_InputMethodEnabled, false);
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    if (Language) Language->Translate(this);
}

TCWorkSetting::~TCWorkSetting() {
    // The global is cleared only when it points at this window, so destroying another instance
    // leaves it alone.
    if (CWorkSetting == this) CWorkSetting = nullptr;
}

void TCWorkSetting::FormSettings(int mode) {
    TFormPosition::Exchange(this, "CWorkSetting", mode);
    IniFile ini(home::file("Forms.zin"));
    // A saved -1, nothing chosen, is kept as a valid state; 40 would become 31, the last item, and
    // -5 would become -1.
    if (mode == 0)
        ui->Sp->setCurrentIndex(qBound(-1, ini.readInteger("CWorkSetting", "SpindleIndex", 0), 31));
    else
        ini.writeInteger("CWorkSetting", "SpindleIndex", ui->Sp->currentIndex());
}

void TCWorkSetting::BitBtnClick(int tag) {
    if (tag == 3) {
        TFormPosition::Close(this);
        return;
    }
    if (tag != 1 && tag != 2) return;
    const int unit = integerOf(ui->Sp->currentText());
    if (unit < 1 || unit > 32) {
        // No unit chosen: nothing is sent.
        if (Msge) Msge->ShowWarning(25);
        return;
    }
    WorkSettingRecord record;
    if (tag == 1) {
        putText(record.ModelType, 16, ui->Edit_ModelType->text());
        putText(record.SerialNo, 16, ui->Edit_SerialNo->text());
        putText(record.WorkPosition, 8, ui->Edit_WorkPosition->text());
        record.Utility = integerOf(ui->Edit_Utility1->text());
        // A missing WinComms counts as a failed transfer and gives the same warning.
        const bool ok = WinComms && WinComms->TransferWorkSetting(unit, record, true);
        if (Msge) ok ? Msge->ShowInformation(8) : Msge->ShowWarning(6);
        return;
    }
    if (WinComms && WinComms->TransferWorkSetting(unit, record, false)) {
        // The values are shown before "Completed" is, not behind its box.
        ui->Edit_ModelType->setText(textOf(record.ModelType, 16));
        ui->Edit_SerialNo->setText(textOf(record.SerialNo, 16));
        ui->Edit_WorkPosition->setText(textOf(record.WorkPosition, 8));
        ui->Edit_Utility1->setText(QString::number(record.Utility));
        if (Msge) Msge->ShowInformation(8);
    } else {
        // After a failed read the edits are emptied, so values of a unit read earlier cannot be
        // taken for those of the unit now chosen.
        if (Msge) Msge->ShowWarning(6);
        for (QLineEdit* e :
             {ui->Edit_ModelType, ui->Edit_SerialNo, ui->Edit_WorkPosition, ui->Edit_Utility1})
            e->clear();
    }
}

void TCWorkSetting::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Returning here keeps what the user has typed.
    if (e->spontaneous()) return;
    FormSettings(0);
    for (QLineEdit* ed :
         {ui->Edit_ModelType, ui->Edit_SerialNo, ui->Edit_WorkPosition, ui->Edit_Utility1})
        ed->clear();
}

void TCWorkSetting::closeEvent(QCloseEvent* e) {
    FormSettings(1);
    QWidget::closeEvent(e);
}
