/*
 * Sends single commands to the chosen unit: each run button finds its number field by name and
 * starts that program, and the other buttons send the stop or the reset code. The results of the
 * calls are not looked at. The four number fields are kept in the settings as text.
 */
#include "maintenance/ui/TCDebu3.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "link/TWinComms.h"
#include "maintenance/DebugNumber.h"
#include "platform/IniFile.h"
#include "shell/ui/TLanguage.h"
#include "ui_TCDebu3.h"

TCDebu3* CDebu3 = nullptr;

TCDebu3::TCDebu3(QWidget* owner) : QWidget(owner), ui(new Ui::TCDebu3), frame_(this, "CDebu3") {
    ui->setupUi(this);
    TFeatureFrame::FillSpindles(ui->Sp);
    frame_.SetSpindleCombo(ui->Sp);
    frame_.SetEscapeCloses(true);
    frame_.OwnSettings = [this](IniFile& ini, int mode) {
        for (QLineEdit* e : {ui->Edit1, ui->Edit2, ui->Edit3, ui->Edit4}) {
            // The object names serve as settings keys, so renaming a field in the form loses its
            // stored number.
            const std::string key = e->objectName().toStdString();
            if (mode == 0)
                e->setText(QString::fromStdString(ini.readString("CDebu3", key, "")));
            else
                ini.writeString("CDebu3", key, e->text().toStdString());
        }
    };
    // The four run buttons share tag 0, so each passes itself along to tell which field is meant.
    for (QPushButton* b : {ui->BitBtn1, ui->BitBtn2, ui->BitBtn3, ui->BitBtn4})
        connect(b, &QPushButton::clicked, this, [this, b] { BitBtnClick(0, b); });
    connect(ui->BitBtn5, &QPushButton::clicked, this, [this] { BitBtnClick(1); });
    connect(ui->BitBtn6, &QPushButton::clicked, this, [this] { BitBtnClick(2); });
    connect(ui->BitBtn7, &QPushButton::clicked, this, [this] { BitBtnClick(3); });
    if (Language) Language->Translate(this);
}

TCDebu3::~TCDebu3() {
    if (CDebu3 == this) CDebu3 = nullptr;
}

int TCDebu3::Unit() const {
    return TFeatureFrame::SpindleNumber(ui->Sp);
}

void TCDebu3::BitBtnClick(int tag, QPushButton* sender) {
    if (tag == 3) {
        frame_.Close();
        return;
    }
    const int unit = Unit();
    // Close is handled above this check, so it works without a unit or a link.
    if (unit < 1 || !WinComms) return;
    if (tag == 0 && sender) {
        // The button's hint names the field beside it; the program number decides.
        auto* edit = findChild<QLineEdit*>(sender->toolTip());
        // A hint that names no field gives 0, and program 0 is not started.
        const int64_t program = edit ? debugnumber::Or(edit->text().toStdString(), 0) : 0;
        if (program != 0) WinComms->StartProgram(unit, int(program));
    } else if (tag == 1) {
        WinComms->EmergencyStop(unit);
    } else if (tag == 2) {
        short code = 4;
        WinComms->WriteWords(unit, 1, &code, "C000324", 1);
    }
}
