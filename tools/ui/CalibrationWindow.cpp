/*
 * Carries a calibration dialog from construction to close and leaves its contents to the derived
 * window. SetUp has to follow the derived window's setupUi, since it fills the combo and wires the
 * buttons made there. The first show event runs FormShow at once and leaves FormIdle to the event
 * loop. Both closeEvent and done pass through Shutdown, so one closing can call it twice.
 */
#include "tools/ui/CalibrationWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include "shell/ui/TLanguage.h"
#include "tools/ui/CalibrationKit.h"

CalibrationWindow::CalibrationWindow(QWidget* owner, const char* form, int tag,
                                     const BackupImage* image)
    : QDialog(owner), frame_(this, form), image_(image), tag_(tag) {}

void CalibrationWindow::SetUp(QComboBox* spindles, int spindle, const FKEYRANGE* ranges,
                              int rangeCount, const std::vector<QLineEdit*>& numberEdits,
                              std::vector<QWidget*> restricted) {
    spindles_ = spindles;
    setProperty("Tag", tag_);
    TFeatureFrame::FillSpindles(spindles);
    if (Language) Language->Translate(this);
    if (BackupView()) setWindowTitle(windowTitle() + " (Backup view)");
    // Spindle 5 selects index 4; 0 or 33 leaves nothing selected.
    spindles->setCurrentIndex(spindle >= 1 && spindle <= 32 ? spindle - 1 : -1);
    frame_.SetRanges(ranges, rangeCount);
    for (QLineEdit* e : numberEdits) frame_.AddNumberEdit(e);
    frame_.AdjustRange = [this](FKEYRANGE& r, QLineEdit*) { calkit::TitleFromCaption(this, r); };
    frame_.SetRestrictedButtons(std::move(restricted));
    calkit::ConnectTagged(
        this, [this](int t) { SpeedButtonClick(t); }, [this](int t) { BitBtnClick(t); });
}

int CalibrationWindow::Spindle() const {
    return TFeatureFrame::SpindleNumber(spindles_);
}

const BackupImage* CalibrationWindow::ViewedImage() const {
    return calkit::ViewedImage(image_);
}

void CalibrationWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (shown_) return;
    // Set before FormShow, because a window's combo handler may ignore calls until Shown() is
    // true, as TCToolC's does.
    shown_ = true;
    FormShow();
    QTimer::singleShot(0, this, [this] { FormIdle(); });
}

void CalibrationWindow::closeEvent(QCloseEvent* e) {
    Shutdown();
    QDialog::closeEvent(e);
}

void CalibrationWindow::done(int r) {
    Shutdown();
    QDialog::done(r);
}
