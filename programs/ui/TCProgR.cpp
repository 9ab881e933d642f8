/*
 * Lists programs and lets the user choose one by number, or delete one on the unit. Both
 * constructors go through build(); the first showing centres the dialog over its owner's window
 * and calls Reload, which takes the rows either from the link or from the list prepared out of the
 * backup words. Button and double clicks end in BitBtnClick, which acts on the selected row's
 * stored number.
 */
#include "programs/ui/TCProgR.h"

#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <cstdio>
#include <cstring>

#include "link/ProgramImage.h"
#include "link/TWinComms.h"
#include "programs/TProgramTransfer.h"
#include "shell/TDBase.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "ui_TCProgR.h"

TCProgR* CProgR = nullptr;

TCProgR::TCProgR(int unit, QWidget* owner, int* program)
    : QDialog(owner), ui(new Ui::TCProgR), unit_(unit), program_(program) {
    build();
}

TCProgR::TCProgR(const int16_t* words, size_t count, QWidget* owner, int* program)
    : QDialog(owner), ui(new Ui::TCProgR), program_(program), backup_(true) {
    backupList_ = programtransfer::BackupProgramList(words, count);
    build();
    setProperty("Tag", 1000);
    ui->BitBtn1->hide();
    ui->BitBtn2->hide();
    ui->BitBtn3->setText(Language ? Language->ReadString("CProgR", "BackupBitBtn3", "OK")
                                  : QStringLiteral("OK"));
}

TCProgR::~TCProgR() {
    if (CProgR == this) CProgR = nullptr;
}

void TCProgR::build() {
    ui->setupUi(this);
    CProgR = this;
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    ui->ListView->setColumnWidth(0, 40);
    ui->ListView->setColumnWidth(1, 120);
    ui->ListView->setColumnWidth(2, 112);
    for (int tag = 0; tag < 4; ++tag)
        connect(Button(tag), &QPushButton::clicked, this, [this, tag] { BitBtnClick(tag); });
    connect(ui->ListView, &QTreeWidget::itemDoubleClicked, this, [this] { BitBtnClick(0); });
    if (Language) Language->Translate(this);
}

QPushButton* TCProgR::Button(int tag) const {
    switch (tag) {
        case 0:
            return ui->BitBtn1;
        case 1:
            return ui->BitBtn2;
        case 2:
            return ui->BitBtn3;
        case 3:
            return ui->BitBtn4;
        default:
            return nullptr;
    }
}

QTreeWidget* TCProgR::List() const {
    return ui->ListView;
}

void TCProgR::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Filled once only: a later showing keeps the rows and does not read the unit again. Reload is
    // the way to refresh them.
    if (e->spontaneous() || filled_) return;
    filled_ = true;
    if (parentWidget()) {
        const QWidget* top = parentWidget()->window();
        move(top->geometry().center() - rect().center());
    }
    Reload();
}

void TCProgR::Reload() {
    if (backup_) {
        fill(backupList_);
        return;
    }
    ProgramList list;
    if (!WinComms || !WinComms->ReadProgramList(unit_, list)) {
        if (Msge) Msge->ShowWarning(6);
        // A failed read may have filled part of the list, so it is replaced by an empty one and
        // the rows of the previous read disappear too.
        list = ProgramList{};
    }
    fill(list);
}

void TCProgR::fill(const ProgramList& list) {
    ui->ListView->clear();
    // The count comes from outside and bounds the index into entries, so it is held to 0 to 31: -1
    // gives no rows, 40 gives 31.
    const int n = list.count < 0 ? 0 : (list.count > 31 ? 31 : list.count);
    for (int i = 0; i < n; ++i) {
        const ProgramListEntry& e = list.entries[i];
        char number[16];
        std::snprintf(number, sizeof number, "%2.2d", int(e.number));
        // A name that fills all 16 characters has no terminator, hence the bounded length.
        std::string name(e.name, strnlen(e.name, 16));
        // For "AB  " the last non-blank is at 1, so erasing starts at 2. For an all-blank name
        // npos + 1 wraps to 0 and the name becomes empty.
        name.erase(name.find_last_not_of(' ') + 1);  // units pad names with blanks
        const std::string date =
            e.date != 0 && DBase ? DBase->FormatDateTime("ddddd hh:nn", e.date) : std::string();
        auto* item = new QTreeWidgetItem({QString::fromLatin1(number), QString::fromStdString(name),
                                          QString::fromStdString(date)});
        // The number is kept beside its two-digit text, so selectedNumber needs no parsing.
        item->setData(0, Qt::UserRole, int(e.number));
        ui->ListView->addTopLevelItem(item);
    }
}

int TCProgR::selectedNumber() const {
    const QTreeWidgetItem* item = ui->ListView->currentItem();
    if (!item || !item->isSelected()) return 0;
    return item->data(0, Qt::UserRole).toInt();
}

void TCProgR::BitBtnClick(int tag) {
    // Cancel comes before the selection check, so it works on an empty list as well.
    if (tag == 3) {
        reject();
        return;
    }
    const int n = selectedNumber();
    if (n <= 0) return;
    switch (tag) {
        case 0:  // Receive, or a double click on a row
        case 2:
            if (program_) *program_ = n;
            // Tag 2 is Check only for a unit's list; in the backup list the same button gives
            // ResultReceive.
            done(tag == 2 && !backup_ ? ResultCheck : ResultReceive);
            return;
        case 1: {
            if (backup_ || !Msge || Msge->AskYesNo(5) != TMsge::IDYES) return;
            ProgramImage image{};
            if (!WinComms || WinComms->TransferProgram(unit_, n, image, 2) != 0) {
                Msge->ShowWarning(6);
                return;
            }
            Msge->ShowInformation(8);
            // The list is read again after a successful delete so that it shows what the unit now
            // holds.
            Reload();
            return;
        }
        default:
            return;
    }
}
