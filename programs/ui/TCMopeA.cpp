/*
 * Ties the alarm sound to the dialog's lifetime: the constructor plays a readable file by its
 * absolute path, the destructor stops it, and CMopeA points to the newest dialog until that one is
 * destroyed.
 */
#include "programs/ui/TCMopeA.h"

#include <QFileInfo>

#include "shell/ui/TLanguage.h"
#include "ui_TCMopeA.h"

TCMopeA* CMopeA = nullptr;

TCMopeA::TCMopeA(QWidget* owner, const QString& soundFile)
    : QDialog(owner), ui(new Ui::TCMopeA), sound_(TAlarmSound::Make()) {
    ui->setupUi(this);
    setFixedSize(size());
    const QFileInfo file(soundFile);
    if (!soundFile.isEmpty() && file.isFile() && file.isReadable()) {
        sound_->Play(file.absoluteFilePath());
        playing_ = true;
    }
    if (Language) Language->Translate(this);
    CMopeA = this;
}

TCMopeA::~TCMopeA() {
    if (sound_) sound_->Stop();
    if (CMopeA == this) CMopeA = nullptr;
}
