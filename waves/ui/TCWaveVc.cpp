/*
 * Turns a typed resistance into a capacitance text: the button passes the text in Ans to the
 * dialog's own points and shows what they return in Cap. The resistance is loaded from Forms.zin
 * when the program shows the dialog and written back in done, so it outlives the dialog, which
 * deletes itself on close.
 */
#include "waves/ui/TCWaveVc.h"

#include <QPushButton>
#include <QShowEvent>

#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCWaveVc.h"
#include "waves/ui/TCWaveV.h"

TCWaveVc* CWaveVc = nullptr;

TCWaveVc::TCWaveVc(const CapacitorPoints& points, QWidget* owner)
    : QDialog(owner), ui(new Ui::TCWaveVc), points_(points) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(260, 113);
    QPalette pal = ui->Cap->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    ui->Cap->setPalette(pal);
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    if (Language) Language->Translate(this);
}

TCWaveVc::~TCWaveVc() {
    // Cleared only while it still points here, so that a late destructor cannot wipe the pointer
    // to a newer dialog.
    if (CWaveVc == this) CWaveVc = nullptr;
}

void TCWaveVc::FormSettings(int mode) {
    IniFile ini(home::file("Forms.zin"));
    if (mode == 0)
        ui->Ans->setText(QString::fromStdString(ini.readString("CWaveVc", "Ans", "")));
    else
        ini.writeString("CWaveVc", "Ans", ui->Ans->text().toStdString());
}

void TCWaveVc::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, such as a restore after minimising; loading
    // again then would overwrite a resistance typed but not yet saved.
    if (e->spontaneous()) return;
    TCWaveV::CentreOnMainWindow(this);
    FormSettings(0);
}

// Every way of closing (Close, the close box, Esc) keeps the resistance.
void TCWaveVc::done(int r) {
    FormSettings(1);
    QDialog::done(r);
}

void TCWaveVc::BitBtnClick(int) {
    ui->Cap->setText(QString::fromStdString(points_.Capacitance(ui->Ans->text().toStdString())));
}

QString TCWaveVc::Result() const {
    return ui->Cap->text();
}
