// The "Program" window (form CProg, global CProg: the newest one): one tightening program
// edited as three owner-drawn grids (overall limits Sg1, judge limits Sg2 with its header SgH,
// steps Sg5 with its header SgS) over a TProgramEditor, which holds every text. Program > New
// makes a further window each time (component names CProg, CProg_1, ...: each has its own
// Forms.zin section). A backup view (Tag 1000) shows a program of a backup image.
//
// Cells are never typed into: values go through the number pad with the column's range, the
// judge through the judge picker, acc through a toggle and conditions through the condition
// picker. Transmit (Tag 2) sends the program to one spindle or to the spindles chosen under
// "Select"; Receive/Del (Tag 3) opens the unit's program list to receive, check or delete a
// program; Print (Tag 4) prints it. Transmit is shown only at "All operations".
#pragma once

#include <QString>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "link/ProgramImage.h"
#include "programs/TProgramEditor.h"

namespace Ui {
class TCProg;
class TCProgL;
}  // namespace Ui
class QComboBox;
class QPainter;
class QPushButton;
class QRect;
class TStringGridView;

class TCProg : public QWidget {
    Q_OBJECT
public:
    explicit TCProg(QWidget* owner);
    // The backup view of program number program of a backup image.
    TCProg(QWidget* owner, int program, const ProgramImage& image);
    // What the backup window does with a unit's backup image of count words (word w is the
    // unit's word R w): the program list dialog over the image (owned by owner, run modally);
    // on OK an open backup view closes and a new one shows the chosen program (its body from
    // the image, the tool type from its name, the other fields 0). The new view, or nullptr
    // when nothing was chosen.
    static TCProg* OpenBackupProgram(QWidget* owner, const int16_t* words, size_t count);
    ~TCProg() override;

    // The second layout (every column visible, nothing scrolls sideways).
    bool IsWide() const { return wide_; }
    // Change (Tag 14): the program moves into a new window of the other layout, which is shown;
    // this one closes. The new window, or nullptr for a backup view.
    TCProg* ChangeLayout();

    // Everything the window shows; after changing it call Refresh().
    TProgramEditor Editor;
    // Copies the editor's fields into the controls and repaints the grids.
    void Refresh();

    // dir 0 fills the window from image, 1 builds image from the window.
    void ExchangeValues(ProgramImage& image, int dir);
    bool ApplyToolType(const std::string& toolType);
    int CheckProgram();  // shows the warnings in order, makes the named row current
    bool WriteProgramFile(const QString& path);
    bool ReadProgramFile(const QString& path);

    // Reads the tool record of unit u; false after warning 105 when that fails, or (compare)
    // after warning 38 when its tool type is not exactly the Tty text.
    bool CheckToolType(int u, bool compare);
    // The same for any window: unit u's tool must be of type toolType (with compare).
    static bool CheckUnitToolType(int u, const std::string& toolType, bool compare);
    // Transmit of program n to one unit u: 8, 6 (naming the program now absent on the unit) or
    // (the unit refuses the program) 158, and an
    // operation-history line with window's caption whatever the result.
    static void TransmitToUnit(QWidget* window, int u, int n, ProgramImage& image);
    // Transmit to every spindle flagged (flag s - 1 for spindle s) under the wait dialog (bar
    // 32, Cancel between spindles: warning 14): each one's tool check (toolType), transfer and
    // history line; one warning 220 names the spindles that failed. Closing the window (closing
    // set, or window gone) ends the loop after the current spindle.
    static void TransmitToFlagged(QWidget* window, const int32_t (&flags)[32], int n,
                                  ProgramImage& image, const std::string& toolType,
                                  const bool& closing);
    // The note that program n is now absent on the given spindles (a transfer that broke off
    // leaves the program marked absent there), followed by the spindle list.
    static QString AbsentProgramText(int n, const std::vector<int>& units);
    // Prints the program as shown (landscape, 20 columns); nothing when the dialog is
    // cancelled.
    void PrintProgram();
    // The disagreement list over Differences: an open one is closed first (and gone), then a
    // new one is shown.
    void ShowDifferences();
    // Buttons by Tag (0 Open, 1 Save, 2 Transmit, 3 Receive/Del, 5 Clear, 6 Close, 7 tool
    // table, 10-12 row commands).
    void BitBtnClick(int tag);
    QPushButton* ButtonByTag(int tag) const;
    // A grid's header row from the language table (section, key: a comma text), else builtIn.
    static void SetGridHeader(TProgramGrid& grid, const char* section, const char* key,
                              const std::string& builtIn);
    // Cell entry: the number pad, pickers or toggle of the current cell of grid Tag 1, 2 or 5.
    void EnterCell(int gridTag);
    // The entry of cell (col, row) of an editor's grid Tag 1, 2 or 5 (owner owns the pad and
    // pickers); with toolChecks a torque or speed entry without tool limits gives warning 28
    // instead. True when the cell changed.
    static bool EnterEditorCell(QWidget* owner, TProgramEditor& editor, int gridTag, int col,
                                int row, bool toolChecks);
    // Prints an editor's program (landscape, 20 columns): the four label lines (caption and
    // value), the limit grid's columns, the judge windows after them and the 32 steps; the
    // title in titleStyle (0 plain, 1 bold). Nothing when the dialog is cancelled.
    static void PrintEditor(const TProgramEditor& editor,
                            const std::pair<QString, QString> (&labels)[4], int titleStyle);
    // Enter or a click on the threshold.
    void EditClick();
    void ComboBoxChange(QComboBox* combo);
    void FormSettings(int mode);

    TStringGridView* Grid(int tag) const;  // 1 Sg1, 2 Sg2, 5 Sg5, 3 SgH, 4 SgS
    bool IsBackupView() const { return backup_; }
    // Receive/Del may act: a spindle (not "Select") is chosen.
    bool ReceiveAllowed() const { return receiveAllowed_; }
    int32_t TransmitFlags[32] = {};
    std::vector<std::string> Differences;  // lines of the last program check
    QString FileFolder;                    // the file dialogs' folder ("FileOpenFolder")
    bool NumberSaveFlg = false;

    // File dialogs; tests replace them (path, or "" when cancelled).
    static std::function<QString(QWidget*, const QString& folder)> OpenFileHook;
    static std::function<QString(QWidget*, const QString& folder, const QString& name)>
        SaveFileHook;

protected:
    // wide: the second layout's form.
    TCProg(QWidget* owner, bool wide);
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void build();
    void FormShow();
    void drawCell(int tag, QPainter& p, int col, int row, const QRect& rect);
    void topLeftChanged(int tag);
    void keyTyped(int tag, QChar key);
    void gridEntered(int tag);
    void readControls();
    void openFile();
    void saveFile();
    void layoutBottom();
    void transmit();
    void receiveOrDelete();
    void checkAgainst(const ProgramImage& unitImage);
    void updateReceiveButton();

    struct Controls;  // the controls of either form, by their component names
    std::unique_ptr<Controls> ui;
    std::unique_ptr<Ui::TCProg> form_;
    std::unique_ptr<Ui::TCProgL> wideForm_;
    bool wide_ = false;
    bool backup_ = false;
    int backupProgram_ = 0;
    ProgramImage backupImage_{};
    int sg2Left_ = 0, sg5Left_ = 1;
    bool receiveAllowed_ = false;
    bool refreshing_ = false;
    bool inTopLeft_ = false;
    bool shown_ = false;
    int designWidth_ = 0;
    std::vector<int> designGridWidths_;
    bool closing_ = false;  // set on close: a transmission loop ends after its spindle
};

extern TCProg* CProg;
