/*
 * Runs three tabs whose visibility follows the current user level. A fresh show starts with the
 * user tab alone; a successful ApplyLevel opens the tab for the start level, and the password tab
 * only at level 1. Button clicks arrive as tags in BitBtnClick. DBase holds both the running level
 * and the start level, and the latter is also written to the settings file.
 */
#include "shell/ui/TCPass.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/TDBase.h"
#include "shell/TPasswordHash.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCPass.h"

TCPass* CPass = nullptr;

namespace {
// Finds a button by the form's naming pattern, such as Usr_0 in group Usr. Callers use the result
// unchecked, so both buttons of a group must exist in the form.
QRadioButton* item(const QGroupBox* group, int i) {
    return group->findChild<QRadioButton*>(group->objectName() + "_" + QString::number(i));
}
// Clears a password edit so that its text does not stay in the window.
void wipe(QLineEdit* e) {
    e->setText(QString(e->text().size(), QChar(' ')));
    e->clear();
}
}  // namespace

TCPass::TCPass(QWidget* owner) : QWidget(owner), ui(new Ui::TCPass) {
    ui->setupUi(this);
    // Radio groups may show no selection: the buttons are not auto-exclusive among themselves.
    for (QGroupBox* g : {ui->Usr, ui->Sta}) {
        auto* buttons = new QButtonGroup(g);
        buttons->setExclusive(false);
        for (int i = 0; i < 2; ++i) {
            QRadioButton* b = item(g, i);
            b->setAutoExclusive(false);
            buttons->addButton(b, i);
        }
        connect(buttons, &QButtonGroup::idClicked, this, [this, g](int id) {
            // With exclusivity off a click toggles the button, so clicking the chosen item would
            // clear it; setting the index again leaves just that item checked.
            SetItemIndex(g, id);
            if (g == ui->Usr) RadioGroupClick();
        });
    }
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    if (Language) Language->Translate(this);
}

TCPass::~TCPass() {
    wipe(ui->Pas);
    wipe(ui->Pas2);
    if (CPass == this) CPass = nullptr;
}

// isHidden looks at the button's own flag, so the answer also holds while its tab page is out of
// sight. A checked but hidden button counts as no selection.
int TCPass::ItemIndex(const QGroupBox* group) {
    for (int i = 0; i < 2; ++i)
        if (item(group, i)->isChecked() && !item(group, i)->isHidden()) return i;
    return -1;
}

void TCPass::SetItemIndex(QGroupBox* group, int index) {
    for (int i = 0; i < 2; ++i) item(group, i)->setChecked(i == index);
}

int TCPass::VisibleItems(const QGroupBox* group) {
    int n = 0;
    for (int i = 0; i < 2; ++i) n += item(group, i)->isHidden() ? 0 : 1;
    return n;
}

void TCPass::FormSettings(int mode) {
    TFormPosition::Exchange(this, "CPass", mode);
}

void TCPass::setTabShown(QWidget* page, bool shown) {
    ui->PageControl1->setTabVisible(ui->PageControl1->indexOf(page), shown);
}

void TCPass::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A show caused by the window system, such as a restore from minimized, must not reset the
    // tabs and the choice.
    if (e->spontaneous()) return;
    FormSettings(0);
    setTabShown(ui->TabSheet2, false);
    setTabShown(ui->TabSheet3, false);
    SetItemIndex(ui->Usr, DBase ? DBase->UserLevel : 0);
    // Checking a button from code does not emit idClicked, so the password field has to be updated
    // here.
    RadioGroupClick();
}

void TCPass::closeEvent(QCloseEvent* e) {
    FormSettings(1);
    QWidget::closeEvent(e);
}

void TCPass::RadioGroupClick() {
    // Item 0 needs no password; with no selection (-1) the field is shown as well.
    const bool password = ItemIndex(ui->Usr) != 0;
    ui->Label1->setVisible(password);
    ui->Pas->setVisible(password);
}

void TCPass::ApplyLevel() {
    const int chosen = ItemIndex(ui->Usr);
    if (chosen == 0) {
        setTabShown(ui->TabSheet2, false);
        item(ui->Sta, 1)->setVisible(false);
        DBase->UserLevel = 0;
    } else {
        const std::string password = ui->Pas->text().toStdString();
        wipe(ui->Pas);
        // With no selection chosen is -1, so match is false and the warning follows. A mismatch
        // leaves UserLevel unchanged.
        const bool match = chosen == 1 && TPasswordHash::CheckRegistered(password);
        if (!match) {
            if (Msge) Msge->ShowWarning(30);
            setTabShown(ui->TabSheet2, false);
            setTabShown(ui->TabSheet3, false);
            return;
        }
        item(ui->Sta, 1)->setVisible(true);
        DBase->UserLevel = 1;
    }
    setTabShown(ui->TabSheet2, DBase->UserLevel == 1);
    setTabShown(ui->TabSheet3, true);
    // At level 0 the second button is hidden. If StartUserLevel is 1, ItemIndex then gives -1 and
    // button 3 saves nothing until the user picks the visible item.
    SetItemIndex(ui->Sta, DBase->StartUserLevel);
}

void TCPass::BitBtnClick(int tag) {
    switch (tag) {
        case 1:
            ApplyLevel();
            return;
        case 2: {
            const std::string password = ui->Pas2->text().toStdString();
            // The field is emptied before the checks, so a refused password does not stay in it
            // either.
            wipe(ui->Pas2);
            if (password.empty()) {
                if (Msge) Msge->ShowWarning(175);
                return;
            }
            if (!TPasswordHash::Register(password)) {
                if (Msge) Msge->ShowWarning(178);
                return;
            }
            if (Msge) Msge->ShowInformation(10);
            return;
        }
        case 3: {
            const int level = ItemIndex(ui->Sta);
            if (level < 0) return;
            DBase->StartUserLevel = level;
            IniFile ini(home::file("Ostelin.zin"));
            if (!ini.writeInteger("System", "UserLevel", level)) {
                if (Msge) Msge->ShowWarning(179);
                return;
            }
            if (Msge) Msge->ShowInformation(10);
            return;
        }
        case 4:
            TFormPosition::Close(this);
            return;
        default:
            return;
    }
}
