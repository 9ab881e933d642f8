/*
 * Gives one-button windows their spindle combo and the check of its selection. A derived window
 * calls Setup once its form exists, because the combo and buttons must be there to be filled and
 * wired, and its BitBtnClick can then ask ChosenUnit for the target.
 */
#include "maintenance/ui/TSpindleAction.h"

#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TWindowKit.h"

TSpindleAction::TSpindleAction(QWidget* owner, const char* section)
    : QWidget(owner), frame_(this, section) {}

void TSpindleAction::Setup(QComboBox* spindle, int defaultIndex) {
    spindle_ = spindle;
    TFeatureFrame::FillSpindles(spindle);
    frame_.SetSpindleCombo(spindle, defaultIndex);
    TWindowKit::ConnectButtons(this, [this](int) { BitBtnClick(); });
    if (Language) Language->Translate(this);
    frame_.Settings(0);
}

int TSpindleAction::ChosenUnit() const {
    const int unit = TFeatureFrame::SpindleNumber(spindle_);
    if (unit >= 1 && unit <= 32) return unit;
    if (Msge) Msge->ShowWarning(25);
    return 0;
}
