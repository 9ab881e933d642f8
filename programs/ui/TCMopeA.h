// The alarm sound dialog of the "Execute" window (form CMopeA): plays the sound file in a loop
// from its creation until it is destroyed; its Stop button closes it. A file that cannot be
// read plays nothing.
#pragma once

#include <QDialog>
#include <memory>

#include "programs/ui/TModal.h"

namespace Ui {
class TCMopeA;
}

class TCMopeA : public QDialog {
    Q_OBJECT
public:
    TCMopeA(QWidget* owner, const QString& soundFile);
    ~TCMopeA() override;
    bool Playing() const { return playing_; }
    Ui::TCMopeA* Form() const { return ui.get(); }

private:
    std::unique_ptr<Ui::TCMopeA> ui;
    std::unique_ptr<TAlarmSound> sound_;
    bool playing_ = false;
};

extern TCMopeA* CMopeA;
