// The "Program seat" window (form CAutoP, global CAutoP, at most one): the Easy prog wizard's
// result as a tightening program in the editor's three grids (limits Sg1 without I.Torque,
// judge windows Sg2 under SgH, steps Sg5 under SgS), the step rows painted in the colour of
// the stage that made them. The logic is TProgramSheet (programs/): generation, row commands,
// the 42-line program file and the program image.
//
// Cells are never typed into: Enter (or a click) opens the number pad with the column's range
// (the tool's limits without margin), the judge or condition picker, or toggles acc. Save
// writes a program file into Program/<tool type>; Print prints the sheet; Transmit (shown only
// at "All operations", enabled once a spindle and a program were chosen) sends the sheet to
// one unit or to the units chosen under "Select". Open, Receive/Del, Clear and Paste are
// hidden and do nothing.
//
// The wizard owns the sheet: RegisterProgramSheet installs the wizard's Next, which makes it,
// and the wizard's end frees it without the sheet saving its settings.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "programs/AutoCondition.h"
#include "programs/TProgramSheet.h"
#include "programs/ui/TProgramWindowKit.h"

namespace Ui {
class TCAutoP;
}
class QComboBox;
class QPainter;
class QPushButton;
class QRect;
class TStringGridView;

class TCAutoP : public QWidget {
    Q_OBJECT
public:
    // Copies the 380 bytes of condition at once and reads the tool type's tool table.
    TCAutoP(const AutoCondition* condition, QWidget* owner, const QString& toolType);
    ~TCAutoP() override;

    // The sheet as shown (grids, switches, RowStage); call Refresh() after changing it.
    TProgramSheet Sheet;
    int32_t TransmitFlags[32] = {};
    bool NumberSaveFlg = false;
    const AutoCondition& Condition() const { return condition_; }

    void Refresh();
    void BuildProgramSheet(const AutoCondition& condition);
    // dir 1 builds image from the sheet (any other dir: nothing).
    void ExchangeValues(ProgramImage& image, int dir);
    // Reads the unit's tool record: false after warning 105 when that fails, or (compare)
    // after warning 38 when its tool type is not exactly the Tty text.
    bool CheckToolType(int spindle, bool compare);
    bool WriteProgramFile(const QString& path);
    void PrintProgram();
    void FormSettings(int mode);  // 0 load, 1 save (Forms.zin, section CAutoP)

    // Buttons by Tag (1 Save, 2 Transmit, 4 Print, 6 Close, 10-12 row commands; 0, 3, 5, 13
    // nothing).
    void BitBtnClick(int tag);
    QPushButton* ButtonByTag(int tag) const;
    void ComboBoxChange(QComboBox* combo);
    // Enter in a grid (Tag 1, 2 or 5): the current cell's entry.
    void EnterCell(int gridTag);
    TStringGridView* Grid(int tag) const;  // 1 Sg1, 2 Sg2, 5 Sg5, 3 SgH, 4 SgS
    QComboBox* Combo(const char* name) const;

    // The stage colours (stage 1 to 4).
    static QColor StageColour(int stage);
    // The save dialog; tests replace it (path, or "" when cancelled).
    static std::function<QString(QWidget*, const QString& folder, const QString& name)>
        SaveFileHook;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormShow();
    void drawCell(int tag, QPainter& p, int col, int row, const QRect& rect);
    void readControls();
    void saveFile();
    void transmit();

    std::unique_ptr<Ui::TCAutoP> ui;
    TProgramWindowKit kit_;
    AutoCondition condition_;
    bool shown_ = false;
    bool refreshing_ = false;
    bool closing_ = false;  // set on close: a transmission loop ends after its unit
};

extern TCAutoP* CAutoP;
