/*
 * Edits the NG processing value and the sound file path through pointers to the caller's
 * variables, which must outlive the dialog. The controls are filled on show and written back on
 * OK, so until then changes stay in the dialog. Either pointer may be null; its part then shows a
 * default and is not stored.
 */
#include "programs/ui/TCMopeS.h"

#include <QRadioButton>

#include "shell/ui/TFileDialog.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCMopeS.h"

TCMopeS* CMopeS = nullptr;

TCMopeS::TCMopeS(QWidget* owner, int* ngProcessing, QString* soundFile)
    : QDialog(owner), ui(new Ui::TCMopeS), ng_(ngProcessing), sound_(soundFile) {
    ui->setupUi(this);
    setFixedSize(size());
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    if (Language) Language->Translate(this);
    CMopeS = this;
}

TCMopeS::~TCMopeS() {
    if (CMopeS == this) CMopeS = nullptr;
}

void TCMopeS::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    QRadioButton* const radios[3] = {ui->Rg_0, ui->Rg_1, ui->Rg_2};
    const int ng = ng_ ? *ng_ : 0;
    if (ng >= 0 && ng < 3) radios[ng]->setChecked(true);
    ui->Sf->setText(sound_ ? *sound_ : QString());
}

void TCMopeS::BitBtnClick(int tag) {
    if (tag == 0) {
        TFileDialog::Request r;
        r.Title = windowTitle();
        r.Folder = ui->Sf->text();
        r.Filter = "wave file (*.wav)|*.wav";
        r.DefaultSuffix = "wav";
        const QString chosen = TFileDialog::Run(this, r);
        // An empty result keeps the path that was there.
        if (!chosen.isEmpty()) ui->Sf->setText(chosen);
        return;
    }
    if (tag == 1) {
        if (ng_) *ng_ = ui->Rg_1->isChecked() ? 1 : ui->Rg_2->isChecked() ? 2 : 0;
        if (sound_) *sound_ = ui->Sf->text();
        accept();
    }
}
