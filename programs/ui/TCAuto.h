// The Easy prog wizard (form CAuto, global CAuto): seven pages walked with Back and Next that
// derive a four-stage parameter set from a screw, a tool and the wanted stage kinds, in the
// leave course (stage choices and a target torque) or the free course (more kinds and their
// values). The last page shows the parameter set in eight confirmation grids, saves it as a
// condition file and hands it over with Next.
//
// The logic lives in programs/: the condition record (AutoCondition), its files and the
// transfer to and from the input fields (AutoConditionFiles), the rule file (TAutoProg), the
// stage rules (AutoStageRules), the grids (AutoStageGrids) and the input checks (AutoChecks).
//
// Hand-over to the program sheet: BuildCondition() gives the complete record (inputs from the
// fields, parameter set from the grids) and ToolTypeText() the tool type. Next (Tag 74) calls
// ProgramSheetHook with the wizard, the record and the tool type; the receiver copies the
// record at once, and is the one to ask question 115 before it replaces an open sheet. Next
// stays disabled while no hook is installed.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "programs/AutoCondition.h"
#include "programs/AutoConditionFiles.h"
#include "programs/AutoStageGrids.h"
#include "programs/TAutoProg.h"

namespace Ui {
class TCAuto;
}
class QComboBox;
class QLineEdit;
class QPushButton;
class TStringGridView;

class TCAuto : public QWidget {
    Q_OBJECT
public:
    explicit TCAuto(QWidget* owner);
    ~TCAuto() override;

    // Pages 1 to 7 (index 0 to 6).
    void ShowPage(int index);
    int PageIndex() const;
    int Course() const { return course_; }

    void BitBtnClick(int tag);
    void ComboBoxChange(QComboBox* combo);
    // The number pad of an edit (Enter in it does the same).
    void EditClick(QLineEdit* edit);
    // Enter or a click on column 1 of a confirmation grid.
    void GridEnter(TStringGridView* grid);

    // The input fields as texts and indexes, and back (direction 1 and 0 of the exchange).
    AutoInputs Inputs() const;
    void ShowInputs(const AutoInputs& in);
    // Inputs plus the parameter set of the grids.
    AutoCondition BuildCondition() const;
    QString ToolTypeText() const;
    // Tool pick by name: the tool table's current values when it lists the tool type.
    bool PickTool(const std::string& toolType);

    QPushButton* ButtonByTag(int tag) const;
    TStringGridView* Grid(int stage, bool oGrid) const;
    const AutoStageGrids& StageGrids() const { return grids_; }
    void FormSettings(int mode);  // 0 load, 1 save (Forms.zin, section CAuto)

    static std::function<void(TCAuto*, const AutoCondition&, const QString& toolType)>
        ProgramSheetHook;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void goToConfirmation();
    void openFile();
    bool saveFile();
    void setUpGrids(const AutoCondition& rec);
    std::array<std::string, 4> captionTexts(const AutoCondition& rec) const;
    void updateVisibility();
    void updateNextButtons();
    void applyTemporaryDefault();
    ProgramFormats formats() const;
    QString torqueText(double v) const;
    double value(const QLineEdit* edit) const;

    std::unique_ptr<Ui::TCAuto> ui;
    int course_ = 0;
    QString baseCaption_;
    QString titles_[7];
    TAutoProg rules_;
    AutoStageGrids grids_;
    bool shownOnce_ = false;
    bool closing_ = false;
};

extern TCAuto* CAuto;
