/*
 * Carries out the work that windows with the same program controls have in common. Take must have
 * set the control pointers before the non-static methods that use them run. ReadChoices and
 * ShowChoices translate between list indexes and the editor's numbers, the grids are reached by
 * Tag, and a mouse release leads through the caller's enter function to EnterCell. Transmit checks
 * the values, then the tool type for a single spindle, then asks, and only then sends.
 */
#include "programs/ui/TProgramWindowKit.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QShowEvent>
#include <utility>
#include <vector>

#include "link/WordFit.h"
#include "platform/IniFile.h"
#include "programs/ui/TCProg.h"
#include "programs/ui/TStringGridView.h"
#include "shell/ui/TMsge.h"

void TProgramWindowKit::FillNumberLists() const {
    // "Select" takes index 0, so a spindle's list index equals its number. The program list has no
    // such entry, and there the number is the index plus 1.
    Sp->addItem("Select", 0);
    for (int i = 1; i <= 32; ++i) Sp->addItem(QString::asprintf("%2.2d", i), i);
    for (int i = 1; i <= 31; ++i) Pr->addItem(QString::asprintf("%2.2d", i), i);
    // A combo box selects the first item added to it, so the choice is cleared afterwards.
    Sp->setCurrentIndex(-1);
    Pr->setCurrentIndex(-1);
}

void TProgramWindowKit::SetHeadHeaders(const char* section) {
    TCProg::SetGridHeader(HeadH, section, "SgH", "\"Judge 1\",\"Judge 2\",\"Judge 3\"");
    TCProg::SetGridHeader(
        HeadS, section, "SgS",
        "Judge,Speed,I-limit,Out,Torque,Angle,Time,In,TR(Final),TR(Final),TR(Standard)");
}

TStringGridView* TProgramWindowKit::Grid(int tag) const {
    switch (tag) {
        case 1:
            return Sg1;
        case 2:
            return Sg2;
        case 3:
            return SgH;
        case 4:
            return SgS;
        case 5:
            return Sg5;
        default:
            return nullptr;
    }
}

void TProgramWindowKit::BindGrids(const TProgramEditor& editor, const int (&rowHeights)[5],
                                  const int (&colWidths)[5], const DrawCell& draw) const {
    // By Tag: the cells shown, fixed columns and rows.
    const struct {
        const TProgramGrid* grid;
        int fixedCols, fixedRows;
    } grids[5] = {{&editor.Sg1, 1, 1},
                  {&editor.Sg2, 0, 1},
                  {&HeadH, 0, 0},
                  {&HeadS, 0, 0},
                  {&editor.Sg5, 1, 1}};
    for (int tag = 1; tag <= 5; ++tag) {
        TStringGridView* view = Grid(tag);
        const auto& g = grids[tag - 1];
        view->Tag = tag;
        view->SetGrid(g.grid);
        view->SetFixed(g.fixedCols, g.fixedRows);
        if (colWidths[tag - 1] > 0) view->SetDefaultColWidth(colWidths[tag - 1]);
        view->SetRowHeight(rowHeights[tag - 1]);
        // The handler outlives this call, so it holds its own copies of draw and tag.
        view->OnDrawCell = [draw, tag](QPainter& p, int c, int r, const QRect& rect) {
            draw(tag, p, c, r, rect);
        };
    }
}

void TProgramWindowKit::UpdateGrids() const {
    for (int tag : {1, 2, 3, 4, 5}) Grid(tag)->viewport()->update();
}

void TProgramWindowKit::ReadChoices(TProgramEditor& editor) const {
    editor.Spindle = Sp->currentIndex();
    // Index 4 is program 5; with nothing chosen the editor gets -1 rather than 0.
    editor.Program = Pr->currentIndex() >= 0 ? Pr->currentIndex() + 1 : -1;
    editor.Flg = Flg->currentIndex() == 1 ? 1 : 0;
}

void TProgramWindowKit::ShowChoices(const TProgramEditor& editor) const {
    const int sp = editor.Spindle;
    const int pr = editor.Program;
    // Numbers outside the lists show as nothing chosen: spindle 40 or program 0 gives index -1.
    Sp->setCurrentIndex(sp >= 0 && sp <= 32 ? sp : -1);
    Pr->setCurrentIndex(pr >= 1 && pr <= 31 ? pr - 1 : -1);
    Flg->setCurrentIndex(editor.Flg == 1 ? 1 : 0);
    Tty->setText(QString::fromStdString(editor.Tty));
}

void TProgramWindowKit::CellReleased(int tag, Qt::MouseButton button, int col, int row,
                                     const std::function<void(int tag)>& enter) const {
    if (button == Qt::RightButton || row < 1 || col < 0) return;
    if (tag != 1 && tag != 2 && tag != 5) return;
    TStringGridView* view = Grid(tag);
    // Sg2 has no fixed column, so a release in its column 0 enters the cell. On the fixed column
    // of Sg5 only the row changes and the current column stays; on that of Sg1 nothing happens.
    if (col >= view->FixedCols())
        enter(tag);
    else if (tag == 5)
        view->SetCurrent(view->Col(), row);
}

void TProgramWindowKit::EnterCell(QWidget* owner, TProgramEditor& editor, int gridTag,
                                  bool toolChecks) const {
    TStringGridView* view = Grid(gridTag);
    // Stops when the tag has no grid or the current cell is missing or lies in a fixed row or
    // column.
    if (!view || view->Row() < view->FixedRows() || view->Col() < view->FixedCols()) return;
    if (TCProg::EnterEditorCell(owner, editor, gridTag, view->Col(), view->Row(), toolChecks))
        view->viewport()->update();
}

void TProgramWindowKit::Print(const TProgramEditor& editor, int titleStyle) const {
    const std::pair<QString, QString> labels[4] = {
        {Panel1->text(), Sp->currentText()},
        {Panel2->text(), Pr->currentText()},
        {Panel3->text(), Tty->text()},
        {Panel5->text(), Flg->currentText()},
    };
    TCProg::PrintEditor(editor, labels, titleStyle);
}

QString TProgramWindowKit::AskSavePath(QWidget* window, const SaveHook& hook, const QString& folder,
                                       const QString& name, const char* filter) {
    QString path = hook ? hook(window, folder, name)
                        : QFileDialog::getSaveFileName(
                              window, "Save", QDir(folder).filePath(name + ".zpg"), filter);
    // Any suffix counts: "P1" becomes "P1.zpg", but "P1.v2" stays as it is. The empty path of a
    // cancelled dialog must stay empty, since callers know the cancel by it.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += ".zpg";
    return path;
}

void TProgramWindowKit::Transmit(QWidget* window, int u, int n, const std::string& toolType,
                                 const int32_t (&flags)[32], const bool& closing,
                                 const std::function<void(ProgramImage&)>& makeImage) {
    // Without the message window no question can be answered, so nothing is sent.
    if (!Msge) return;
    if (u < 0 || u > 32) {  // no spindle chosen at all
        Msge->ShowWarning(25);
        return;
    }
    // One image for every spindle of this Transmit. A value its words cannot hold would reach
    // the unit as 0: refused before any question or transfer.
    ProgramImage image{};
    makeImage(image);
    const std::vector<wordfit::Unfit> unfit = wordfit::ProgramImageValues(image);
    if (!unfit.empty()) {
        Msge->ShowWarningDetail(222, QString::fromStdString(wordfit::Describe(unfit)));
        return;
    }
    if (u > 0) {
        // For a single spindle the tool type is checked before the question, so a mismatch ends
        // the transfer without asking. For the flagged spindles toolType is handed on to
        // TransmitToFlagged instead.
        if (!TCProg::CheckUnitToolType(u, toolType, true)) return;
        if (Msge->AskYesNoNumber(91, u) != TMsge::IDYES) return;
    } else if (Msge->AskYesNo(2) != TMsge::IDYES) {
        return;
    }
    if (u > 0)
        TCProg::TransmitToUnit(window, u, n, image);
    else
        TCProg::TransmitToFlagged(window, flags, n, image, toolType, closing);
}

TProgramWindowKit::SavedChoices TProgramWindowKit::ReadSavedChoices(const IniFile& ini,
                                                                    const std::string& section) {
    SavedChoices c;
    c.Kept = ini.readBool(section, "NumberSaveFlg", false);
    if (!c.Kept) return c;
    // A missing key reads as 0, which chooses "Select" and program 01.
    const int sp = ini.readInteger(section, "SpindleIndex", 0);
    const int pr = ini.readInteger(section, "ProgramIndex", 0);
    c.SpIndex = sp >= 0 && sp <= 32 ? sp : -1;
    // These are list indexes, not numbers: the 31 programs end at index 30, while the spindle list
    // with "Select" goes up to 32.
    c.PrIndex = pr >= 0 && pr <= 30 ? pr : -1;
    return c;
}

bool TProgramWindowKit::FirstShowing(const QShowEvent* e, bool& shown) {
    // A spontaneous event, such as a restore from minimized, returns before shown is set and so
    // does not use up the first showing.
    if (e->spontaneous() || shown) return false;
    shown = true;
    return true;
}
