// The frame of the one-button maintenance windows that send one action to the unit chosen in
// their spindle combo (battery reset, program clear): the combo "01" to "32" whose index is kept
// as SpindleIndex, the tagged button running the action, the translation, and the settings
// loaded when the window is made.
#pragma once

#include <QWidget>

#include "shell/ui/TFeatureFrame.h"

class QComboBox;

class TSpindleAction : public QWidget {
public:
    QComboBox* Spindle() const { return spindle_; }
    // The action of the window's button.
    virtual void BitBtnClick() = 0;

protected:
    TSpindleAction(QWidget* owner, const char* section);
    // After the form is set up: fills the combo, keeps its index (defaultIndex when none is
    // kept), wires the buttons, translates the window and loads its settings.
    void Setup(QComboBox* spindle, int defaultIndex);
    // The chosen unit 1 to 32, or 0 after warning 25 when none is chosen.
    int ChosenUnit() const;

    TFeatureFrame frame_;

private:
    QComboBox* spindle_ = nullptr;
};
