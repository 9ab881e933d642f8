/*
 * Lets the user choose the spindle, program and work position name of one marker, working on the
 * caller's two ints and 16 byte name buffer. The constructor fills the combos, showEvent turns the
 * caller's values into selections, and OK writes the selections back. The pointers are kept as
 * given, so what they point to must outlive the dialog. DEL and Cancel close it without touching
 * those values.
 */
#include "maintenance/ui/TCWorkSSpdl.h"

#include <QShowEvent>
#include <cstring>

#include "shell/TDBase.h"
#include "shell/TUtils.h"
#include "shell/WorkMarker.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCWorkSSpdl.h"

TCWorkSSpdl* CWorkSSpdl = nullptr;

TCWorkSSpdl::TCWorkSSpdl(QWidget* owner, bool edit, int displayType, int* spindle, int* program,
                         char* name)
    : QDialog(owner),
      ui(new Ui::TCWorkSSpdl),
      displayType_(displayType),
      spindle_(spindle),
      program_(program),
      name_(name) {
    ui->setupUi(this);
    // The placeholder at index 0 makes index and number equal, so index 5 is spindle "05"; loading
    // and storing both use the index as the value.
    ui->ComboBox_SNo->addItem("---");
    for (int u = 1; u <= 32; ++u) ui->ComboBox_SNo->addItem(QString::asprintf("%2.2d", u));
    ui->ComboBox_PNo->addItem("ALL");
    for (int p = 1; p <= 31; ++p) ui->ComboBox_PNo->addItem(QString::asprintf("%2.2d", p));
    ui->ComboBox_Name->addItem("---");
    if (DBase)
        for (const auto& entry : DBase->WorkPositionNames) {
            const std::string n = WorkMarker::FieldText(entry, sizeof entry);
            if (!n.empty()) ui->ComboBox_Name->addItem(QString::fromUtf8(n.c_str()));
        }
    ui->BitBtn1->setVisible(edit);
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    if (Language) Language->Translate(this);
}

TCWorkSSpdl::~TCWorkSSpdl() {
    if (CWorkSSpdl == this) CWorkSSpdl = nullptr;
}

QComboBox* TCWorkSSpdl::SNo() const {
    return ui->ComboBox_SNo;
}
QComboBox* TCWorkSSpdl::PNo() const {
    return ui->ComboBox_PNo;
}
QComboBox* TCWorkSSpdl::Name() const {
    return ui->ComboBox_Name;
}
QPushButton* TCWorkSSpdl::Del() const {
    return ui->BitBtn1;
}

void TCWorkSSpdl::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, for example on restoring a minimized
    // window; reloading then would discard selections not yet confirmed.
    if (e->spontaneous()) return;
    // A value outside the list, such as spindle 40, falls back to index 0.
    ui->ComboBox_SNo->setCurrentIndex(*spindle_ >= 0 && *spindle_ <= 32 ? *spindle_ : 0);
    ui->ComboBox_PNo->setCurrentIndex(*program_ >= 0 && *program_ <= 31 ? *program_ : 0);
    const QString given = QString::fromUtf8(WorkMarker::FieldText(name_, 16).c_str());
    int at = 0;
    for (int i = 1; i < ui->ComboBox_Name->count(); ++i)
        if (ui->ComboBox_Name->itemText(i).compare(given, Qt::CaseInsensitive) == 0) {
            at = i;
            break;
        }
    ui->ComboBox_Name->setCurrentIndex(at);
}

void TCWorkSSpdl::BitBtnClick(int tag) {
    if (tag == 1) {
        done(Abort);
        return;
    }
    if (tag == 3) {
        reject();
        return;
    }
    if (tag != 2) return;
    // An incomplete choice leaves the dialog open with nothing written.
    if (displayType_ == 0 && ui->ComboBox_SNo->currentIndex() <= 0) return;
    if (displayType_ != 0 && ui->ComboBox_Name->currentIndex() <= 0) return;
    *spindle_ = ui->ComboBox_SNo->currentIndex();
    *program_ = std::max(0, ui->ComboBox_PNo->currentIndex());
    const std::string text = TUtils::CutText(ui->ComboBox_Name->currentText().toStdString(), 15);
    // Clearing all 16 bytes and copying at most 15 keeps the name zero terminated and removes the
    // tail of a longer old name.
    std::memset(name_, 0, 16);
    std::memcpy(name_, text.data(), text.size());
    accept();
}
