// The setting dialog of the "Execute" window (form CMopeS): NG processing and the sound file.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class TCMopeS;
}

class TCMopeS : public QDialog {
    Q_OBJECT
public:
    TCMopeS(QWidget* owner, int* ngProcessing, QString* soundFile);
    ~TCMopeS() override;
    // 0 "..." (choose a wave file), 1 OK (writes both back).
    void BitBtnClick(int tag);
    Ui::TCMopeS* Form() const { return ui.get(); }

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::TCMopeS> ui;
    int* ng_;
    QString* sound_;
};

extern TCMopeS* CMopeS;
