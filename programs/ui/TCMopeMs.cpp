/*
 * Edits a flag that belongs to the caller: the constructor checks the radio button matching its
 * value, and OK stores the index of the checked one, so closing the dialog without OK leaves the
 * flag unchanged.
 */
#include "programs/ui/TCMopeMs.h"

#include <QRadioButton>

#include "shell/ui/TLanguage.h"
#include "ui_TCMopeMs.h"

TCMopeMs* CMopeMs = nullptr;

TCMopeMs::TCMopeMs(QWidget* owner, int* flag) : QDialog(owner), ui(new Ui::TCMopeMs), flag_(flag) {
    ui->setupUi(this);
    setFixedSize(size());
    if (Language) Language->Translate(this);
    QRadioButton* const radios[3] = {ui->RadioGroup1_0, ui->RadioGroup1_1, ui->RadioGroup1_2};
    if (flag_ && *flag_ >= 0 && *flag_ < 3) radios[*flag_]->setChecked(true);
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this, radios] {
        for (int i = 0; i < 3; ++i)
            if (radios[i]->isChecked() && flag_) *flag_ = i;
        accept();
    });
    CMopeMs = this;
}

TCMopeMs::~TCMopeMs() {
    if (CMopeMs == this) CMopeMs = nullptr;
}
