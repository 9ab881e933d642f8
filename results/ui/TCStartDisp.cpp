/*
 * Edits the start display choices and the caption suffix kept in the StartDisplay section of
 * Forms.zin. Showing the window loads the window position and the section, OK writes the section
 * and renames the main window, and Cancel closes without writing it. Closing saves the window
 * position in both cases.
 */
#include "results/ui/TCStartDisp.h"

#include <QCloseEvent>
#include <QPushButton>

#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMain.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCStartDisp.h"

TCStartDisp* CStartDisp = nullptr;

TCStartDisp::TCStartDisp(QWidget* owner) : QWidget(owner), ui(new Ui::TCStartDisp) {
    ui->setupUi(this);
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    if (Language) Language->Translate(this);
}

TCStartDisp::~TCStartDisp() {
    if (CStartDisp == this) CStartDisp = nullptr;
}

void TCStartDisp::FormSettings(int mode) {
    TFormPosition::Exchange(this, "CStartDisp", mode);
}

// One table pairs the keys with their check boxes, so loading and saving cannot use different
// names. A missing key loads as unchecked and a missing caption as empty; a mode other than 0
// writes.
void TCStartDisp::StartDisplaySettings(int mode) {
    IniFile ini(home::file("Forms.zin"));
    const std::string s = "StartDisplay";
    const std::pair<const char*, QCheckBox*> boxes[] = {{"Collect", ui->CheckBox_Collect},
                                                        {"Numerical", ui->CheckBox_Numerical},
                                                        {"Wave", ui->CheckBox_Wave},
                                                        {"MultiWave", ui->CheckBox_MultiWave},
                                                        {"WorkMonitor", ui->CheckBox_WorkMonitor}};
    for (auto [key, box] : boxes) {
        if (mode == 0)
            box->setChecked(ini.readBool(s, key, false));
        else
            ini.writeBool(s, key, box->isChecked());
    }
    if (mode == 0)
        ui->Edit_Caption->setText(QString::fromStdString(ini.readString(s, "CaptionString", "")));
    else
        ini.writeString(s, "CaptionString", ui->Edit_Caption->text().toStdString());
}

void TCStartDisp::BitBtnClick(int tag) {
    if (tag == 1) {
        StartDisplaySettings(1);
        // The caption is copied before the close, so the new title does not depend on the edit
        // field afterwards.
        const QString caption = ui->Edit_Caption->text();
        TFormPosition::Close(this);
        // The title is built from the base caption, not from the current title, so pressing OK
        // again replaces the suffix instead of adding a second one.
        if (Main) Main->setWindowTitle(Main->BaseCaption() + " " + caption);
    } else if (tag == 2) {
        TFormPosition::Close(this);
    }
}

void TCStartDisp::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Restoring a minimised window also sends a show event. Reloading then would overwrite choices
    // not yet confirmed.
    if (e->spontaneous()) return;
    FormSettings(0);
    StartDisplaySettings(0);
}

void TCStartDisp::closeEvent(QCloseEvent* e) {
    FormSettings(1);
    QWidget::closeEvent(e);
}
