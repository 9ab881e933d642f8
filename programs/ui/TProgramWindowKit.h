// What the program window (both layouts) and the Easy prog's program sheet window ("Program
// seat") share: the controls of one program over a TProgramEditor, found in either form by
// their component names (spindle, program and "Pickup data" lists, the tool type, their
// captions, the three grids and the two header grids), and what both windows do with them
// alike: the number lists, the grids by Tag, the choices read into the editor and shown from
// it, cell entry, printing, the Save path, the Transmit of a checked program, the list choices
// kept in the settings and the first showing.
#pragma once

#include <QString>
#include <Qt>
#include <cstdint>
#include <functional>
#include <string>

#include "link/ProgramImage.h"
#include "programs/TProgramEditor.h"

class IniFile;
class QComboBox;
class QLabel;
class QPainter;
class QRect;
class QShowEvent;
class QWidget;
class TStringGridView;

class TProgramWindowKit {
public:
    QComboBox *Sp = nullptr, *Pr = nullptr, *Flg = nullptr;
    QLabel *Panel1 = nullptr, *Panel2 = nullptr, *Panel3 = nullptr, *Panel5 = nullptr;
    QLabel* Tty = nullptr;
    TStringGridView *Sg1 = nullptr, *Sg2 = nullptr, *Sg5 = nullptr, *SgH = nullptr, *SgS = nullptr;
    // The header grids over the judge windows (SgH) and the steps (SgS).
    TProgramGrid HeadH{3, 1};
    TProgramGrid HeadS{11, 1};

    // The controls of a form (any generated form with these component names).
    template <class Form>
    void Take(const Form& f) {
        Sp = f.Sp, Pr = f.Pr, Flg = f.Flg;
        Panel1 = f.Panel1, Panel2 = f.Panel2, Panel3 = f.Panel3, Panel5 = f.Panel5;
        Tty = f.Tty;
        Sg1 = f.Sg1, Sg2 = f.Sg2, Sg5 = f.Sg5, SgH = f.SgH, SgS = f.SgS;
    }

    // The spindle list ("Select", 01 to 32) and the program list (01 to 31), nothing chosen.
    void FillNumberLists() const;
    // The header rows of SgH and SgS from the language table section (built-in texts else).
    void SetHeadHeaders(const char* section);
    // 1 Sg1, 2 Sg2, 3 SgH, 4 SgS, 5 Sg5; nullptr for any other tag.
    TStringGridView* Grid(int tag) const;
    // Each grid by Tag shows its cells (the editor's grids, the header grids) with its fixed
    // columns and rows, row height (index tag - 1), default column width (0 leaves the view's
    // own) and the window's drawing.
    using DrawCell = std::function<void(int tag, QPainter&, int col, int row, const QRect&)>;
    void BindGrids(const TProgramEditor& editor, const int (&rowHeights)[5],
                   const int (&colWidths)[5], const DrawCell& draw) const;
    void UpdateGrids() const;

    // Spindle, program and "Pickup data" from the lists into the editor.
    void ReadChoices(TProgramEditor& editor) const;
    // The editor's spindle, program, "Pickup data" and tool type into the controls.
    void ShowChoices(const TProgramEditor& editor) const;

    // A mouse release on a cell of grid Tag 1, 2 or 5 (not the right button, not the header
    // row): enter(tag) for a data cell; on the step number column the row becomes current.
    void CellReleased(int tag, Qt::MouseButton button, int col, int row,
                      const std::function<void(int tag)>& enter) const;
    // The entry of the current cell of grid Tag 1, 2 or 5 (TCProg::EnterEditorCell, owner owns
    // the pad and pickers); the grid is repainted when the cell changed.
    void EnterCell(QWidget* owner, TProgramEditor& editor, int gridTag, bool toolChecks) const;
    // Prints the editor's program under the four captions and list texts (TCProg::PrintEditor).
    void Print(const TProgramEditor& editor, int titleStyle) const;

    // The save dialog of a program file (hook: the tests' replacement) in folder with the
    // default name; ".zpg" is added to a path without suffix. "" when cancelled.
    using SaveHook = std::function<QString(QWidget*, const QString& folder, const QString& name)>;
    static QString AskSavePath(QWidget* window, const SaveHook& hook, const QString& folder,
                               const QString& name, const char* filter);
    // Transmit of program n once the window's own checks passed: spindle u 1 to 32 after its
    // tool check (toolType) and question 91, or (u 0, "Select") the flagged spindles after
    // question 2; warning 25 for no spindle chosen. The image is made only when the transfer
    // goes ahead.
    static void Transmit(QWidget* window, int u, int n, const std::string& toolType,
                         const int32_t (&flags)[32], const bool& closing,
                         const std::function<void(ProgramImage&)>& makeImage);

    // The list choices a window's section of "Forms.zin" keeps while its "NumberSaveFlg" is
    // set: the spindle and program list indexes (-1 nothing chosen; so is a stored index out
    // of range). Without the flag Kept is false and both are -1.
    struct SavedChoices {
        bool Kept = false;
        int SpIndex = -1, PrIndex = -1;
    };
    static SavedChoices ReadSavedChoices(const IniFile& ini, const std::string& section);
    // True once: at the window's first showing that the system did not cause (shown notes it).
    static bool FirstShowing(const QShowEvent* e, bool& shown);
};
