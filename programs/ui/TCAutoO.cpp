/*
 * Lists the condition files of one course and loads the chosen one into a record that the caller
 * owns. Each showing rebuilds the rows, and each row carries its file's full path as hidden item
 * data. OK and a double-click both end in BitBtnClick, which reads that file again and closes the
 * dialog. The dialog keeps only a pointer to the record, so the record must outlive it.
 */
#include "programs/ui/TCAutoO.h"

#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>

#include "programs/AutoConditionFiles.h"
#include "shell/TDBase.h"
#include "shell/ui/TLanguage.h"
#include "ui_TCAutoO.h"

TCAutoO* CAutoO = nullptr;

namespace {
constexpr int PathRole = Qt::UserRole + 1;  // the hidden full path of a row
}

// A course other than 1 counts as 0, so course_ holds one of two values.
TCAutoO::TCAutoO(QWidget* owner, int course, AutoCondition* buffer)
    : QDialog(owner), ui(new Ui::TCAutoO), course_(course == 1 ? 1 : 0), buffer_(buffer) {
    ui->setupUi(this);
    CAutoO = this;
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const int widths[5] = {220, 130, 130, 98, 92};
    for (int c = 0; c < 5; ++c) ui->ListView->setColumnWidth(c, widths[c]);
    ui->ListView->headerItem()->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
    connect(ui->ListView, &QTreeWidget::itemSelectionChanged, this,
            [this] { ui->BitBtn1->setEnabled(!ui->ListView->selectedItems().isEmpty()); });
    connect(ui->ListView, &QTreeWidget::itemDoubleClicked, this, [this] { BitBtnClick(); });
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] { BitBtnClick(); });
    connect(ui->BitBtn2, &QPushButton::clicked, this, [this] { reject(); });
    if (Language) Language->Translate(this);
}

TCAutoO::~TCAutoO() {
    if (CAutoO == this) CAutoO = nullptr;
}

QTreeWidget* TCAutoO::List() const {
    return ui->ListView;
}

QPushButton* TCAutoO::OkButton() const {
    return ui->BitBtn1;
}

void TCAutoO::Rebuild() {
    // Without the database object the target torques are shown with two decimals.
    const std::string torque = DBase ? DBase->TorqueFormat : std::string("%1.2f");
    ui->ListView->setUpdatesEnabled(false);
    ui->ListView->clear();
    for (const AutoConditionFileRow& row :
         ListAutoConditionFiles(AutoConditionFolder(), course_, torque)) {
        auto* item = new QTreeWidgetItem(ui->ListView);
        item->setText(0, QString::fromStdString(row.Name));
        item->setText(1, QString::fromStdString(row.Screw));
        item->setText(2, QString::fromStdString(row.ToolType));
        item->setText(3, QString::fromStdString(row.TrueTightening));
        item->setText(4, QString::fromStdString(row.TargetTorque));
        item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
        item->setData(0, PathRole, QString::fromStdString(row.Path.string()));
    }
    ui->ListView->setUpdatesEnabled(true);
    // The new rows start unselected, so OK stays off until the user picks one.
    ui->BitBtn1->setEnabled(false);
}

void TCAutoO::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, such as a restore after minimising;
    // skipping it keeps the user's selection.
    if (!e->spontaneous()) Rebuild();
}

void TCAutoO::BitBtnClick() {
    const auto items = ui->ListView->selectedItems();
    if (items.isEmpty()) return;
    const std::string path = items.first()->data(0, PathRole).toString().toStdString();
    AutoCondition rec;
    // The file is read into a local record first, so a failed read leaves the caller's record
    // untouched.
    if (buffer_ && ReadAutoConditionFile(path, course_, rec)) {
        *buffer_ = rec;
        accept();
    } else {
        reject();
    }
}
