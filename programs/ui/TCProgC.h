// The "Load condition" dialog (form CProgC, global CProgC while open): picks a step condition
// letter by letter (comparative, branch with its step number, numeric). The letters offered per
// kind and their descriptions come from ProgramCondition.zls in the home folder (sections
// Torque, Time, Angle, TrS, TrF, TrP, IN for kinds 1 to 7); a button without a caption is
// hidden. OK writes the code text ("HAN05", "HRN-3") into the caller's text.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class TCProgC;
}
class QLabel;
class QRadioButton;

class TCProgC : public QDialog {
    Q_OBJECT
public:
    TCProgC(int kind, QWidget* owner, QString& code);
    ~TCProgC() override;

    static const char* SectionOf(int kind);             // "" outside 1 to 7
    QRadioButton* Button(int group, int number) const;  // Rb<group>_<number>
    QLabel* StepPanel(int tag) const;                   // 0 Stp1, 1 Stp2
    // The code the dialog would give on OK.
    QString CodeText() const;
    void BitBtnClick();  // OK
    // A click on a step panel: the number pad over its text.
    void PanelClick(int tag);
    // A letter typed on a radio button of group g.
    void RadioButtonKeyPress(int group, QChar key);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ClearStepPanels();
    std::unique_ptr<Ui::TCProgC> ui;
    QString& code_;
};

extern TCProgC* CProgC;
