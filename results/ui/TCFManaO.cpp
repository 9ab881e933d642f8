/*
 * Runs the memo cleaning for a chosen kind on demand and edits the start-up cleaning settings in
 * DBase->Maintenance. Start cleans at once and leaves the dialog open; Close stores the checkbox
 * and kind and ends it.
 */
#include "results/ui/TCFManaO.h"

#include "results/ui/TCFMana.h"
#include "shell/TDBase.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "ui_TCFManaO.h"

TCFManaO* CFManaO = nullptr;

TCFManaO::TCFManaO(QWidget* owner, const QComboBox* kinds) : QDialog(owner), ui(new Ui::TCFManaO) {
    ui->setupUi(this);
    for (int i = 0; kinds && i < kinds->count(); ++i)
        ui->Syu->addItem(kinds->itemText(i), kinds->itemData(i));
    ui->Syu->setCurrentIndex(-1);
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] { BitBtnClick(0); });
    connect(ui->BitBtn2, &QPushButton::clicked, this, [this] { BitBtnClick(1); });
    if (Language) Language->Translate(this);
}

TCFManaO::~TCFManaO() {
    if (CFManaO == this) CFManaO = nullptr;
}

QComboBox* TCFManaO::Kinds() const {
    return ui->Syu;
}

void TCFManaO::showEvent(QShowEvent* e) {
    ui->Ows->setChecked(DBase->Maintenance.OptimizationStarting != 0);
    // findData gives -1 for a kind that is not listed, which leaves the combo empty; BitBtnClick
    // turns that into kind 0.
    ui->Syu->setCurrentIndex(ui->Syu->findData(DBase->Maintenance.OptimizationFileType));
    QDialog::showEvent(e);
}

void TCFManaO::BitBtnClick(int tag) {
    if (tag == 0) {
        if (Msge->AskYesNo(98) != TMsge::IDYES) return;
        // The manager saves and releases its tables before the cleaning and loads them again after
        // it, so it does not go on with memos read before the cleaning.
        if (CFMana) CFMana->MemoTable(1, QString());
        DBase->CleanFileMemos(ui->Syu->currentIndex() >= 0 ? ui->Syu->currentData().toInt() : 0);
        if (CFMana) CFMana->MemoTable(0, QString());
        Msge->ShowInformation(8);
        return;
    }
    DBase->Maintenance.OptimizationStarting = ui->Ows->isChecked() ? 1 : 0;
    DBase->Maintenance.OptimizationFileType =
        ui->Syu->currentIndex() >= 0 ? ui->Syu->currentData().toInt() : 0;
    accept();
}
