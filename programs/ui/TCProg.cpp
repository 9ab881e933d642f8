/*
 * Edits one program held in Editor and keeps the grids, combo boxes and texts in step with it:
 * readControls pulls the choices in, Refresh pushes the editor out, and the button handlers,
 * chosen by tag, run between the two. Programs come and go as files, as ProgramImage blocks
 * exchanged with a unit through WinComms, or out of a backup's words. The first showing loads
 * settings and resets the tool limits, so code that fills a new window has to show it first. Two
 * layouts share the class through wide_, and backup_ marks a view of a backup.
 */
#include "programs/ui/TCProg.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "link/LinkUi.h"
#include "link/TWinComms.h"
#include "link/ToolRecord.h"
#include "platform/CommaText.h"
#include "platform/DateTime.h"
#include "platform/FileLimits.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "platform/TextEncoding.h"
#include "programs/TProgramTransfer.h"
#include "programs/ui/TCCollationList.h"
#include "programs/ui/TCProgC.h"
#include "programs/ui/TCProgJ.h"
#include "programs/ui/TCProgL.h"
#include "programs/ui/TCProgR.h"
#include "programs/ui/TProgramWindowKit.h"
#include "programs/ui/TStringGridView.h"
#include "shell/TDBase.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TASele.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMain.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TPrint.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCProg.h"
#include "ui_TCProgL.h"

TCProg* CProg = nullptr;
// When set, this answers in place of the open dialog. It gets the window and the starting folder,
// and an empty path counts as cancelled.
std::function<QString(QWidget*, const QString&)> TCProg::OpenFileHook;
std::function<QString(QWidget*, const QString&, const QString&)> TCProg::SaveFileHook;

namespace {
const QColor kFixedColour(0xf0, 0xf0, 0xf0);
const QColor kCurrentRow(208, 223, 223);
const QColor kEvenRow(208, 255, 255);
const char* const kFilter = "ZEV GX Program file (*.zpg);;JEX GX Program file (*.PRG97)";
// SgS column widths (in pixels) at Sg5's two horizontal positions.
constexpr int kHeadLeft[11] = {48, 97, 48, 48, 97, 97, 97, 97, 97, 97, 97};
constexpr int kHeadRight[7] = {48, 97, 97, 97, 97, 97, 97};  // columns 4 to 10

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

// The controls both layouts share with the program sheet, and the editor's own.
struct TCProg::Controls : TProgramWindowKit {
    QPushButton *BitBtn12 = nullptr, *BitBtn13 = nullptr;
    QComboBox* Flg2 = nullptr;
    QLabel* Ve = nullptr;
    QLineEdit* Thr = nullptr;
};

TCProg::TCProg(QWidget* owner) : QWidget(owner) {
    build();
}

// wide_ has to be set before build() runs, because build() picks the form by it.
TCProg::TCProg(QWidget* owner, bool wide) : QWidget(owner), wide_(wide) {
    build();
}

// The image is only stored here. FormShow loads it at the first showing, after the resets that
// would otherwise wipe part of what it brings.
TCProg::TCProg(QWidget* owner, int program, const ProgramImage& image) : QWidget(owner) {
    build();
    setProperty("Tag", 1000);
    backup_ = true;
    backupProgram_ = program;
    backupImage_ = image;
    ui->BitBtn12->setEnabled(false);
    setWindowTitle("Backup view");
}

TCProg::~TCProg() {
    if (CProg == this) CProg = nullptr;
}

// Runs once from each constructor. The form comes first, then headers and grid bindings, then the
// signal connections, and last a Refresh that shows the empty editor.
void TCProg::build() {
    ui = std::make_unique<Controls>();
    // The two generated form classes share no base, only member names, so a generic lambda copies
    // the pointers from either into Controls. The rest of the class then works without asking
    // which layout is up.
    auto take = [this](auto* f) {
        f->setupUi(this);
        ui->Take(*f);
        ui->BitBtn12 = f->BitBtn12;
        ui->BitBtn13 = f->BitBtn13;
        ui->Flg2 = f->Flg2;
        ui->Ve = f->Ve;
        ui->Thr = f->Thr;
    };
    if (wide_) {
        wideForm_ = std::make_unique<Ui::TCProgL>();
        take(wideForm_.get());
    } else {
        form_ = std::make_unique<Ui::TCProg>();
        take(form_.get());
    }
    // The grids' widths in the form's own width; they take the width the window gains.
    designWidth_ = width();
    // layoutBottom reads these widths back by position, so its list of grids must keep this same
    // order.
    for (TStringGridView* g : {ui->Sg5, ui->SgS, ui->Sg2, ui->SgH})
        designGridWidths_.push_back(g->width());
    if (DBase) Editor.Formats = ProgramFormats::From(*DBase);
    ui->FillNumberLists();
    if (Language) Language->Translate(this);
    SetGridHeader(Editor.Sg1, "CProg", "Sg1",
                  ",Torque,Angle,Time,TR(FNL),TR(FNL),TR(STD),I.Torque");
    SetGridHeader(Editor.Sg2, "CProg", "Sg2",
                  "Torque,Angle,Time,Torque,Angle,Time,Torque,Angle,Time");
    ui->SetHeadHeaders("CProg");
    SetGridHeader(Editor.Sg5, "CProg", "Sg5",
                  "Step,No.,rpm,acc,Nm,Code,Nm,COND,deg,COND,sec,COND,Code,COND,%,COND,Nm/deg,COND,"
                  "Nm/deg,COND");

    // The view's own column widths (the second layout's are set below).
    ui->BindGrids(Editor, {26, 26, 24, 21, 20}, {0, 0, 0, 0, 0},
                  [this](int tag, QPainter& p, int c, int r, const QRect& rect) {
                      drawCell(tag, p, c, r, rect);
                  });
    for (int tag = 1; tag <= 5; ++tag) {
        TStringGridView* view = Grid(tag);
        if (!wide_)  // the second layout scrolls nothing sideways
            connect(view, &TStringGridView::TopLeftChanged, this,
                    [this, tag] { topLeftChanged(tag); });
        connect(view, &TStringGridView::MouseReleased, this,
                [this, tag](Qt::MouseButton b, int c, int r) {
                    ui->CellReleased(tag, b, c, r, [this](int t) { EnterCell(t); });
                });
        connect(view, &TStringGridView::KeyTyped, this, [this, tag](QChar k) { keyTyped(tag, k); });
        connect(view, &TStringGridView::Entered, this, [this, tag] { gridEntered(tag); });
        // drawCell paints the whole current row of Sg5 in its own colour, so a moved selection
        // changes cells far from the selected one. The whole viewport is repainted for that
        // reason.
        if (!wide_ || tag != 2)
            connect(view, &TStringGridView::CellSelected, this,
                    [view] { view->viewport()->update(); });
    }
    if (wide_) {
        for (TStringGridView* g : {ui->Sg1, ui->Sg2, ui->Sg5}) {
            g->SetDefaultColWidth(48);
            g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
    }
    ui->SgH->SetDefaultColWidth(146);
    ui->SgH->setFocusPolicy(Qt::NoFocus);
    ui->SgS->setFocusPolicy(Qt::NoFocus);
    // SgS starts with the widths for Sg5's left position; topLeftChanged swaps them when Sg5 jumps
    // sideways.
    for (int c = 0; c < 11; ++c) ui->SgS->SetColWidth(c, kHeadLeft[c]);

    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    // The row buttons act on Sg5's current row, so they stay off until gridEntered reports that
    // Sg5 has the focus.
    for (int tag : {10, 11, 12, 13}) ButtonByTag(tag)->setEnabled(false);
    // activated fires for a choice made by the user, not for setCurrentIndex. With
    // currentIndexChanged here, a Refresh that shows index 0 could open the spindle selection by
    // itself.
    connect(ui->Sp, &QComboBox::activated, this, [this] { ComboBoxChange(ui->Sp); });
    for (QComboBox* c : {ui->Sp, ui->Pr, ui->Flg, ui->Flg2})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            // Refresh sets the combo boxes one after another, and each change arrives here.
            // Without the guard the first one would copy the boxes not yet updated back into
            // Editor and lose the new values.
            if (!refreshing_) readControls();
        });
    // Unlike the handler above, this one also runs during Refresh, so the button follows a spindle
    // set by code.
    connect(ui->Sp, &QComboBox::currentIndexChanged, this, [this] { updateReceiveButton(); });
    ui->Thr->installEventFilter(this);
    Refresh();
    updateReceiveButton();
}

// Fills row 0 only. The built-in comma text is handed to the language lookup along with the keys,
// and is used directly when there is no Language object.
void TCProg::SetGridHeader(TProgramGrid& grid, const char* section, const char* key,
                           const std::string& builtIn) {
    const std::string text =
        Language ? Language->ReadString(section, key, q(builtIn)).toStdString() : builtIn;
    grid.SetRow(0, commatext::split(text));
}

QPushButton* TCProg::ButtonByTag(int tag) const {
    return TWindowKit::ButtonByTag(this, tag);
}

TStringGridView* TCProg::Grid(int tag) const {
    return ui->Grid(tag);
}

// ---------------------------------------------------------------- editor and controls

void TCProg::readControls() {
    ui->ReadChoices(Editor);
    // Anything but index 1, including -1 for no selection, is stored as 0.
    Editor.Flg2 = ui->Flg2->currentIndex() == 1 ? 1 : 0;
}

// Copies Editor to the controls and never the other way. Call readControls first if the user's
// latest choices must survive, since this overwrites them.
void TCProg::Refresh() {
    refreshing_ = true;
    ui->ShowChoices(Editor);
    ui->Flg2->setCurrentIndex(Editor.Flg2 == 1 ? 1 : 0);
    ui->Ve->setText(q(Editor.Ve));
    ui->Thr->setText(q(Editor.Thr));
    refreshing_ = false;
    ui->UpdateGrids();
}

// Direction 0 loads the image into the editor, 1 fills the image from the editor. The controls are
// read first in both directions, so a value set in Editor alone is lost unless Refresh has already
// shown it.
void TCProg::ExchangeValues(ProgramImage& image, int dir) {
    readControls();
    Editor.ExchangeValues(image, dir);
    Refresh();
}

bool TCProg::ApplyToolType(const std::string& toolType) {
    const bool found = Editor.ApplyToolType(toolType);
    Refresh();
    return found;
}

// Shows the warnings in the order the editor found them and returns its result; transmit stops on
// 2. A row above 0 names a step, and the selection moves there with its column kept.
int TCProg::CheckProgram() {
    readControls();
    const TProgramEditor::CheckOutcome out = Editor.CheckProgram();
    for (int n : out.Warnings)
        if (Msge) Msge->ShowWarning(n);
    if (out.Row > 0) ui->Sg5->SetCurrent(ui->Sg5->Col(), out.Row);
    return out.Result;
}

bool TCProg::WriteProgramFile(const QString& path) {
    readControls();
    return Editor.WriteProgramFile(path.toStdString());
}

bool TCProg::ReadProgramFile(const QString& path) {
    readControls();
    const bool ok = DBase && Editor.ReadProgramFile(path.toStdString(), *DBase);
    // Done after a failed read too, so the window shows whatever the editor now holds.
    Refresh();
    return ok;
}

// ---------------------------------------------------------------- drawing

void TCProg::drawCell(int tag, QPainter& p, int col, int row, const QRect& rect) {
    TStringGridView* view = Grid(tag);
    const bool fixed = col < view->FixedCols() || row < view->FixedRows();
    QColor back = fixed ? kFixedColour : palette().color(QPalette::Base);
    // The current row wins over the banding: with row 4 selected, row 4 gets kCurrentRow, row 6
    // kEvenRow and row 5 the plain base colour.
    if (tag == 5 && !fixed) {
        if (row == view->Row())
            back = kCurrentRow;
        else if (row % 2 == 0)
            back = kEvenRow;
    }
    p.fillRect(rect, back);
    p.setPen(palette().color(QPalette::Text));
    const QString text = q(view->Grid()->Cell(col, row));
    // In grids 1, 2 and 5 just the top row is a heading. The other two grids consist of headings
    // alone, so all their cells take this branch.
    const bool header = (tag == 1 || tag == 2 || tag == 5) ? row == 0 : true;
    if (header) {
        QFont f = p.font();
        f.setPointSize(tag == 3 ? 10 : 8);
        p.setFont(f);
        if (tag == 1 || tag == 2) {
            // Indexed by column without a bounds check, so the table needs one entry for each Sg1
            // column. A column added to the grid needs a unit here too, even an empty one.
            static const char* const kSg1Units[8] = {"",  "(Nm)",     "(deg)",    "(sec)",
                                                     "%", "(Nm/deg)", "(Nm/deg)", "(Nm)"};
            static const char* const kSg2Units[3] = {"(Nm)", "(deg)", "(sec)"};
            const QString unit = tag == 1 ? kSg1Units[col] : kSg2Units[col % 3];
            p.drawText(QRect(rect.left(), rect.top(), rect.width(), 12),
                       Qt::AlignHCenter | Qt::AlignTop, text);
            p.drawText(QRect(rect.left(), rect.top() + 11, rect.width(), 12),
                       Qt::AlignHCenter | Qt::AlignTop, unit);
        } else {
            p.drawText(rect, Qt::AlignCenter, text);
        }
        return;
    }
    if (col == 0 && tag == 1) {
        static const char* const kRows[4] = {"", "Limit", "Upper", "Lower"};
        // The mask keeps the index within the four entries: rows 1, 2 and 3 give Limit, Upper and
        // Lower.
        p.drawText(rect, Qt::AlignCenter, kRows[row & 3]);
        return;
    }
    if (col == 0 && tag == 5) {
        p.drawText(rect, Qt::AlignCenter, QString::asprintf("%2.2d", row));
        return;
    }
    if (tag == 5 && col == 1) {
        static const char* const kJudges[5] = {"", "Judge1", "Judge2", "Judge3", "Final"};
        const std::string cell = view->Grid()->Cell(col, row);
        // The cell holds a number and the name is only drawn: "4" appears as Final, "1" as Judge1.
        // Blank cells, 0 and values outside 0 to 4 show nothing, and the range test also guards
        // the array index.
        const int v = TProgramEditor::CellInt(cell);
        const bool blank = cell.find_first_not_of(' ') == std::string::npos;
        p.drawText(rect, Qt::AlignCenter, !blank && v >= 0 && v <= 4 ? kJudges[v] : "");
        return;
    }
    if (tag == 5 && col == 3) {
        p.drawText(rect, Qt::AlignCenter,
                   TProgramEditor::CellInt(view->Grid()->Cell(col, row)) != 0 ? "Yes" : "");
        return;
    }
    p.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
}

// ---------------------------------------------------------------- grid events

void TCProg::topLeftChanged(int tag) {
    if (inTopLeft_) return;  // the moves below report again
    inTopLeft_ = true;
    // Sg2 scrolls by whole judge windows of three columns, with SgH one column per window. From
    // left column 0 a step to 1 is turned into 3 and SgH goes to 1; from 3 a step back to 2
    // becomes 0. The position is read back from the view, not assumed, before it is remembered.
    if (tag == 2) {
        const int left = ui->Sg2->LeftCol();
        if (left > sg2Left_)
            ui->Sg2->SetLeftCol(sg2Left_ + 3);
        else if (left < sg2Left_)
            ui->Sg2->SetLeftCol(sg2Left_ - 3);
        ui->SgH->SetLeftCol(ui->Sg2->LeftCol() / 3);
        sg2Left_ = ui->Sg2->LeftCol();
    } else if (tag == 5) {
        // Sg5 has two sideways positions, left column 1 and 7. A step from 1 to 2 lands on 7, and
        // a step from 7 to 6 lands on 1, with SgS following at column 4 or 0.
        if (ui->Sg5->LeftCol() > sg5Left_) {
            ui->Sg5->SetLeftCol(7);
            for (int c = 4; c <= 10; ++c) ui->SgS->SetColWidth(c, kHeadRight[c - 4]);
            ui->SgS->SetLeftCol(4);
        } else {
            ui->Sg5->SetLeftCol(1);
            // Columns 8 to 10 are 97 wide in both tables, so restoring 0 to 7 is enough. If those
            // widths ever differ, this loop has to reach 10.
            for (int c = 0; c <= 7; ++c) ui->SgS->SetColWidth(c, kHeadLeft[c]);
            ui->SgS->SetLeftCol(0);
        }
        sg5Left_ = ui->Sg5->LeftCol();
    }
    inTopLeft_ = false;
}

// Any typed key opens the entry in grids 1 and 2, while Sg5 waits for Enter.
void TCProg::keyTyped(int tag, QChar key) {
    if (tag == 1 || tag == 2)
        EnterCell(tag);
    else if (tag == 5 && key == QChar('\r'))
        EnterCell(5);
}

void TCProg::gridEntered(int tag) {
    for (int t : {10, 11, 12, 13}) ButtonByTag(t)->setEnabled(tag == 5);
}

// Asks for a new value of one cell and writes it into the editor passed in, using no member of
// this window. True means a value was written; false covers a cancelled dialog, a cell that takes
// no entry and a refused one. Repainting is left to the caller.
bool TCProg::EnterEditorCell(QWidget* owner, TProgramEditor& editor, int gridTag, int col, int row,
                             bool toolChecks) {
    const ProgramKeyRange r = editor.EntryRange(gridTag, col);
    // Decimals does double duty: negative means no entry, and in Sg5 certain values select a kind
    // of dialog. Those kinds must be handled before the number pad below, which takes it as a
    // count of decimals.
    if (r.Decimals < 0) return false;
    TProgramGrid& grid = gridTag == 1 ? editor.Sg1 : gridTag == 2 ? editor.Sg2 : editor.Sg5;
    const std::string cell = grid.Cell(col, row);
    if (gridTag == 5 && r.Decimals == TProgramEditor::JudgeEntry) {
        int value = TProgramEditor::CellInt(cell);
        TCProgJ dialog(&value, owner);
        // 0 to 4 are the values drawCell has names for; a dialog that ends with anything else
        // leaves the cell alone.
        if (dialog.exec() != QDialog::Accepted || value < 0 || value > 4) return false;
        grid.SetCell(col, row, std::to_string(value));
        return true;
    }
    if (gridTag == 5 && r.Decimals == TProgramEditor::ToggleEntry) {
        grid.SetCell(col, row, TProgramEditor::ToggleText(cell));
        return true;
    }
    // Offsets 1 to 7 above ConditionEntry choose which code list the dialog shows, so
    // ConditionEntry + 3 opens it with 3. The code travels as text in both directions.
    if (gridTag == 5 && r.Decimals > TProgramEditor::ConditionEntry &&
        r.Decimals <= TProgramEditor::ConditionEntry + 7) {
        QString code = q(cell);
        TCProgC dialog(r.Decimals - TProgramEditor::ConditionEntry, owner, code);
        if (dialog.exec() != QDialog::Accepted) return false;
        grid.SetCell(col, row, code.toStdString());
        return true;
    }
    // A caller can switch this test off with toolChecks. Check 1 needs a usable tool torque and
    // check 2 a usable tool speed; if the editor refuses, warning 28 appears and no pad opens.
    if (toolChecks) {
        const int check = TProgramEditor::EntryCheck(gridTag, col);
        if ((check == 1 && !editor.CheckToolTorque()) || (check == 2 && !editor.CheckToolSpeed())) {
            if (Msge) Msge->ShowWarning(28);
            return false;
        }
    }
    // A torque or speed range of 0 to 0 would refuse every value without a reason: say that
    // the tool's limits are unknown, and which tool type was looked for.
    if (TProgramEditor::EntryCheck(gridTag, col) != 0 && r.Max <= 0 && r.Min >= 0) {
        if (Msge)
            Msge->ShowWarningDetail(
                228, "Tool type: " + (editor.Tty.empty() ? QString("(none)") : q(editor.Tty)));
        return false;
    }
    // Title and Unit are passed as raw pointers into r, so r has to live until Ask returns.
    const FKEYRANGE range =
        TAKeyN::Range(r.Min, r.Max, r.Decimals, r.Title.c_str(), r.Unit.c_str());
    const QString entry = TAKeyN::Ask(owner, range, q(cell));
    // An empty answer means cancelled, so the pad cannot be used to blank a cell.
    if (entry.isEmpty()) return false;
    grid.SetCell(col, row, entry.toStdString());
    return true;
}

void TCProg::EnterCell(int gridTag) {
    ui->EnterCell(this, Editor, gridTag, true);
}

// Accepts 0 to 600 with two decimals. The text is kept in Editor, and Refresh then shows it, so
// the edit itself is never the source of the value.
void TCProg::EditClick() {
    const QString entry = TAKeyN::Ask(this, TAKeyN::Range(0, 600, 2, "Threshhold"), q(Editor.Thr));
    if (entry.isEmpty()) return;
    Editor.Thr = entry.toStdString();
    Refresh();
}

bool TCProg::eventFilter(QObject* watched, QEvent* e) {
    if (watched == ui->Thr && TWindowKit::IsPadRequest(e)) {
        EditClick();
        // The event stops here, otherwise the line edit would handle it as well after the pad
        // closes.
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

void TCProg::ComboBoxChange(QComboBox* combo) {
    if (combo != ui->Sp) return;
    readControls();
    updateReceiveButton();
    if (ui->Sp->currentIndex() == 0) {
        // Index 0 stands for several spindles at once. The dialog marks them in TransmitFlags, one
        // entry for each of the 32, and transmit passes those marks on later.
        ASele = new TASele(TransmitFlags, this, true, 32, 1);
        ASele->exec();
    }
}

// "Receive/Del" works on one spindle: it is enabled only while a spindle number is chosen.
void TCProg::updateReceiveButton() {
    // Both index 0 (several spindles) and -1 (nothing chosen) turn the button off.
    receiveAllowed_ = ui->Sp->currentIndex() > 0;
    ButtonByTag(3)->setEnabled(receiveAllowed_);
}

// ---------------------------------------------------------------- buttons

void TCProg::BitBtnClick(int tag) {
    // Reading the controls first lets all the cases below work from Editor alone.
    readControls();
    switch (tag) {
        case 0:
            openFile();
            break;
        case 1:
            saveFile();
            break;
        case 2:
            transmit();
            break;
        case 3:
            receiveOrDelete();
            break;
        case 4:
            PrintProgram();
            break;
        case 14:
            // ChangeLayout ends by closing this window, so no member may be used after it returns.
            ChangeLayout();
            break;
        case 5:
            if (!Msge || Msge->AskYesNo(1) != TMsge::IDYES) return;
            Editor.Clear();
            // The remembered position has to be zeroed before the grid moves. With 6 still
            // remembered, the jump to 0 would look like a scroll to the left, and topLeftChanged
            // would put the grid on 3 instead.
            sg2Left_ = 0;
            ui->Sg2->SetLeftCol(0);
            ui->SgH->SetLeftCol(0);
            Refresh();
            break;
        case 6:
            TFormPosition::Close(this);
            break;
        case 7: {
            ToolRecord record;
            if (TDBase::SelectToolTableEntry(&record) != 0) return;
            // The name may fill its field with no terminating zero, so the length is bounded by
            // the field size.
            const std::string name(record.Tool_type_name,
                                   strnlen(record.Tool_type_name, sizeof record.Tool_type_name));
            if (!wide_) {
                ApplyToolType(name);
                break;
            }
            // The second layout takes the chosen record as it is, without a second search.
            Editor.Tty = name;
            Editor.MaxTorque = record.TrqInpMax;
            Editor.MaxSpeed = record.SpdInpMax;
            Refresh();
            break;
        }
        case 10:
            // Only Sg5 changes, so repainting its viewport is enough and a full Refresh is not
            // needed.
            Editor.InsertRow(ui->Sg5->Row());
            ui->Sg5->viewport()->update();
            break;
        case 11:
            Editor.DeleteRow(ui->Sg5->Row());
            ui->Sg5->viewport()->update();
            break;
        case 12:
            Editor.CopyRow(ui->Sg5->Row());
            ui->Sg5->viewport()->update();
            break;
        default:
            break;
    }
}

void TCProg::openFile() {
    const QString path = OpenFileHook
                             ? OpenFileHook(this, FileFolder)
                             : QFileDialog::getOpenFileName(this, "Open", FileFolder, kFilter);
    if (path.isEmpty()) return;
    // Remembered before the file is read, so the next dialog opens in this folder even if the file
    // is refused.
    FileFolder = QFileInfo(path).absolutePath();
    // A file far larger than any program file is refused before it is read.
    if (filelimits::Larger(path.toStdString(), filelimits::ProgramFile)) {
        if (Msge) Msge->ShowWarningDetail(294, path);
        return;
    }
    if (!ReadProgramFile(path) && Msge) Msge->ShowWarning(9);
}

// The suggested folder depends on the tool type; without one, the folder last used for opening is
// offered. FileFolder itself stays as it was, so saving does not move the open dialog.
void TCProg::saveFile() {
    QString folder = FileFolder;
    if (!Editor.Tty.empty()) {
        const std::filesystem::path p = TProgramEditor::SaveFolder(home::dir(), Editor.Tty);
        std::error_code ec;
        // The error code overload does not throw on a file system error such as a missing right.
        // The result is not tested: the dialog opens anyway and the user can pick another folder.
        std::filesystem::create_directories(p, ec);
        folder = q(p.string());
    }
    const QString name = q(TProgramEditor::DefaultFileName(ui->Sp->currentText().toStdString(),
                                                           ui->Pr->currentText().toStdString()));
    const QString path = TProgramWindowKit::AskSavePath(this, SaveFileHook, folder, name, kFilter);
    if (path.isEmpty()) return;
    if (!WriteProgramFile(path) && Msge) Msge->ShowWarning(9);
}

// ---------------------------------------------------------------- settings and life

void TCProg::FormSettings(int mode) {
    // The object name is the section, so windows open side by side keep separate settings. It must
    // therefore be final before the first showing, which reads them. Mode 0 reads and mode 1
    // writes.
    const std::string section = objectName().isEmpty() ? "CProg" : objectName().toStdString();
    TFormPosition::Exchange(this, section, mode);
    IniFile ini(home::file("Forms.zin"));
    if (mode == 0) {
        const TProgramWindowKit::SavedChoices saved =
            TProgramWindowKit::ReadSavedChoices(ini, section);
        NumberSaveFlg = saved.Kept;
        if (NumberSaveFlg) {
            Editor.Spindle = saved.SpIndex;
            // The list counts from 0 and programs from 1: saved index 0 is program 1, and index 4
            // is program 5. A negative index becomes -1, no program.
            Editor.Program = saved.PrIndex >= 0 ? saved.PrIndex + 1 : -1;
        }
        FileFolder =
            q(ini.readString(section, "FileOpenFolder", (home::dir() / "Program").string()));
        return;
    }
    // With several spindles or none chosen nothing is written, so the last single spindle stays in
    // the file.
    if (ui->Sp->currentIndex() > 0)
        ini.writeInteger(section, "SpindleIndex", ui->Sp->currentIndex());
    // The program number of a backup view belongs to the backup and must not replace the saved
    // choice.
    if (!backup_) ini.writeInteger(section, "ProgramIndex", ui->Pr->currentIndex());
    ini.writeBool(section, "NumberSaveFlg", NumberSaveFlg);
    ini.writeString(section, "FileOpenFolder", FileFolder.toStdString());
}

// Sets the window up for its first showing. The order counts: saved choices come first, then the
// resets, and a backup image last, so that neither of the earlier steps overwrites it.
void TCProg::FormShow() {
    FormSettings(0);
    std::memset(TransmitFlags, 0, sizeof TransmitFlags);
    Editor.MaxTorque = 0;
    Editor.MaxSpeed = 0;
    Editor.OutputCodeMax = TProgramEditor::OutputCodeMaxDefault;
    Editor.Flg = Editor.Flg2 = 0;
    sg2Left_ = ui->Sg2->LeftCol();
    sg5Left_ = ui->Sg5->LeftCol();
    // Tag 2 is the transmit button; it is hidden without a database or below the level that allows
    // all operations.
    ButtonByTag(2)->setVisible(DBase && DBase->IsAllOperationsLevel());
    Differences.clear();
    Refresh();
    updateReceiveButton();
    if (backup_) {
        // A number outside 1 to 31 becomes -1, which the rest of the window treats as no program.
        Editor.Program = backupProgram_ >= 1 && backupProgram_ <= 31 ? backupProgram_ : -1;
        Editor.ExchangeValues(backupImage_, 0);
        // The limits were zeroed above, so they are looked up again for the tool type the image
        // brought.
        Editor.ApplyToolType(Editor.Tty);
        Refresh();
        ui->Pr->setFocus();
    }
}

void TCProg::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Later showings must skip FormShow, which would clear the spindle marks and tool limits and
    // bring the saved choices back over the current ones.
    if (TProgramWindowKit::FirstShowing(e, shown_)) FormShow();
}

void TCProg::closeEvent(QCloseEvent* e) {
    // Set before anything else, because a transmission may still be running below on the call
    // stack and learns from this flag that it has to stop.
    closing_ = true;
    readControls();
    FormSettings(1);
    QWidget::closeEvent(e);
}

void TCProg::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutBottom();
}

void TCProg::layoutBottom() {
    // The buttons sit in a row 34 pixels above the lower edge and Sg5 ends 8 above them. At height
    // 600, y is 566, and a grid starting at 200 becomes 358 high. Below 60 it no longer shrinks,
    // so a very low window lets it run under the buttons.
    const int y = height() - 34;
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b != ui->BitBtn13) b->move(b->x(), y);
    ui->Sg5->resize(ui->Sg5->width(), std::max(60, y - 8 - ui->Sg5->y()));
    if (designGridWidths_.size() == 4) {
        // The growth is counted from the design width, not from the current one, so repeated
        // resizing does not add up. A window narrower than the design keeps the design widths. The
        // size test above skips this until build() has recorded all four.
        const int grow = std::max(0, width() - designWidth_);
        int i = 0;
        for (TStringGridView* g : {ui->Sg5, ui->SgS, ui->Sg2, ui->SgH})
            g->resize(designGridWidths_[size_t(i++)] + grow, g->height());
    }
}

// ---------------------------------------------------------------- programs on the units

bool TCProg::CheckToolType(int u, bool compare) {
    return CheckUnitToolType(u, Editor.Tty, compare);
}

// Reads the tool record from unit u and, if compare is set, requires its type name to equal
// toolType. Without compare it just confirms that the record can be read. Each refusal shows its
// own warning with the unit number, so callers need not add one.
bool TCProg::CheckUnitToolType(int u, const std::string& toolType, bool compare) {
    ToolRecord record;
    if (!WinComms || WinComms->TransferTool(u, 1, record, 0) != 0) {
        if (Msge) Msge->ShowWarningNumber(105, u);
        return false;
    }
    // The name field is read the way the program image's tool type is, so both texts compare
    // in one encoding.
    const std::string name = textenc::ToUtf8(std::string(
        record.Tool_type_name, strnlen(record.Tool_type_name, sizeof record.Tool_type_name)));
    if (compare && name != toolType) {
        if (Msge) Msge->ShowWarningNumber(38, u);
        return false;
    }
    return true;
}

void TCProg::TransmitToUnit(QWidget* window, int u, int n, ProgramImage& image) {
    if (!WinComms || !Msge) return;
    // The last argument gives the direction: 1 sends the image to the unit, 0 fetches it.
    const int result = WinComms->TransferProgram(u, n, image, 1);
    if (result == 0)
        Msge->ShowInformation(8);
    else if (result == 2)
        Msge->ShowWarningDetail(6, AbsentProgramText(n, {u}));
    else if (result == 3)
        Msge->ShowWarning(158);
    // Written whatever the result was, so the history lists attempts, not successes.
    if (DBase) DBase->AddOperationHistory(window->windowTitle().toStdString(), u, "WOH_TRANSMIT");
}

// Sends one image to each spindle marked in flags, where entry 0 is spindle 1. The closing flag is
// taken by reference, since it can change while messages are processed inside the loop.
void TCProg::TransmitToFlagged(QWidget* window, const int32_t (&flags)[32], int n,
                               ProgramImage& image, const std::string& toolType,
                               const bool& closing) {
    if (!WinComms || !Msge) return;
    // Every chosen spindle in turn, Cancel seen between spindles. A spindle whose tool check,
    // transfer or version gate fails is named in one warning at the end.
    const QPointer<QWidget> self(window);
    // Copied now because the window may be gone by the time a later history line needs its title.
    const std::string caption = window->windowTitle().toStdString();
    std::vector<int> failed, broken;
    bool cancelled = false;
    // One line per spindle, all written in one go when the loop ends (on every way out).
    std::optional<TDBase::OperationHistoryBatch> history;
    history.emplace();
    TLinkUi& link = LinkUi();
    // The wait display runs over 32 steps, and each turn of the loop makes one, marked or not, so
    // progress follows the spindle number.
    link.WaitOpen(window, false, 32);
    for (int s = 1; s <= 32; ++s) {
        if (link.WaitCancelled()) {
            cancelled = true;
            break;
        }
        if (flags[s - 1] != 0) {
            if (CheckUnitToolType(s, toolType, true)) {
                const int result = WinComms->TransferProgram(s, n, image, 1);
                // A result of 2 puts the spindle in both lists: it counts as failed and is named
                // again under the text about the absent program.
                if (result != 0) failed.push_back(s);
                if (result == 2) broken.push_back(s);
                if (DBase) DBase->AddOperationHistory(caption, s, "WOH_TRANSMIT");
            } else {
                // The tool check failed, so nothing was sent and no history line is written for
                // this spindle.
                failed.push_back(s);
            }
            // Handling events here can close or destroy the window. The test below asks self
            // first: closing may be a member of that window, and reading it after destruction
            // would touch freed memory.
            link.ProcessMessages();
            // The window closed meanwhile: the loop ends after this spindle.
            if (!self || closing) {
                link.WaitClose();
                return;
            }
        }
        link.WaitStep(1);
    }
    // Ends the batch before the warnings below, so the history is written without waiting for the
    // user to dismiss them.
    history.reset();
    link.WaitClose();
    if (cancelled) Msge->ShowWarning(14);
    if (!failed.empty()) {
        QString detail = QString::fromStdString(programtransfer::SpindleListText(failed));
        if (!broken.empty()) detail += "\n\n" + AbsentProgramText(n, broken);
        Msge->ShowWarningDetail(220, detail);
    }
}

// Message 225 with the program number put in, then the spindles on a line of their own.
QString TCProg::AbsentProgramText(int n, const std::vector<int>& units) {
    if (!Msge) return {};
    return TMsge::FormatNumber(Msge->Text(225), n) + "\n" +
           QString::fromStdString(programtransfer::SpindleListText(units));
}

void TCProg::transmit() {
    if (!Msge) return;
    const int n = Editor.Program;
    if (n < 1 || n > 31) {
        Msge->ShowWarning(90);
        return;
    }
    // Other results let the transmission go on, after CheckProgram has shown its warnings.
    if (CheckProgram() == 2) return;
    // The image is built through a callback with direction 1, so the kit decides when the editor's
    // values are taken.
    TProgramWindowKit::Transmit(this, Editor.Spindle, n, Editor.Tty, TransmitFlags, closing_,
                                [this](ProgramImage& image) { ExchangeValues(image, 1); });
}

// Fetches a program from one unit, then either loads it into the editor or compares it with what
// the editor holds. Index 0 of the spindle list, several spindles, is refused here, although
// transmit accepts it.
void TCProg::receiveOrDelete() {
    if (!Msge) return;
    const int u = Editor.Spindle;
    if (u < 1 || u > 32) {
        Msge->ShowWarning(25);
        return;
    }
    int m = 0;
    int how = 0;
    {
        // The inner block destroys the dialog before the transfer starts. The dialog leaves the
        // chosen program number in m.
        TCProgR dialog(u, this, &m);
        how = dialog.exec();
    }
    if ((how != TCProgR::ResultReceive && how != TCProgR::ResultCheck) || m < 1 || m > 31) return;
    if (!WinComms) return;
    ProgramImage unitImage{};
    const int result = WinComms->TransferProgram(u, m, unitImage, 0);
    if (result != 0) {
        Msge->ShowWarning(result == 1 ? 7 : 6);
        return;
    }
    if (how == TCProgR::ResultReceive) {
        // Program has to reach the combo box before ExchangeValues, which starts by reading the
        // controls. Without this Refresh the old number in the box would overwrite m.
        Editor.Program = m;
        Refresh();
        ExchangeValues(unitImage, 0);
        Msge->ShowInformation(8);
        return;
    }
    checkAgainst(unitImage);
}

// Builds an image from the editor, so both sides are compared in the same form, and collects the
// deviations in Differences. The list is cleared first, since an empty one after a failed
// comparison carries a meaning below.
void TCProg::checkAgainst(const ProgramImage& unitImage) {
    ProgramImage own{};
    ExchangeValues(own, 1);
    Differences.clear();
    const bool same =
        TDBase::CollateByCheckList(home::file("ProgramCheck.zls"), own, Differences, unitImage);
    if (same) {
        Msge->ShowInformation(92);
        return;
    }
    if (Differences.empty()) {  // the check list could not be read
        Msge->ShowWarning(9);
        return;
    }
    ShowDifferences();
}

void TCProg::ShowDifferences() {
    if (CCollationList) {
        // The old list goes now (with its frame), before the new one is made.
        if (auto* frame = qobject_cast<QMdiSubWindow*>(CCollationList->parentWidget()))
            delete frame;
        else
            delete CCollationList;
        // Lets events left over from the removed list be handled before its successor appears.
        QCoreApplication::processEvents();
    }
    auto* list = new TCCollationList(Differences, nullptr);
    CCollationList = list;
    if (Main)
        Main->AddChild(list)->show();
    else
        list->show();
}

// ---------------------------------------------------------------- print

void TCProg::PrintProgram() {
    readControls();
    ui->Print(Editor, 0);
}

// Prints from the editor and labels passed in, not from the window's controls, so another window
// can use it. It first measures all texts to set the column widths, then prints the limits, the
// judge windows and the steps on one grid of 20 columns.
void TCProg::PrintEditor(const TProgramEditor& editor,
                         const std::pair<QString, QString> (&labels)[4], int titleStyle) {
    TPrint p;
    if (!p.BeginDocument("Program", 1)) return;
    enum { Left = 0, Centre = 1, Right = 2, Advance = 3 };
    auto newLine = [&p] { p.PrintColumn(0, "", Advance); };
    p.PrintTitle("Program", 14, uint8_t(titleStyle), true);
    p.SkipLines(1);
    const std::string date =
        DBase ? DBase->FormatDateTime(DBase->DateFormat, datetime::now()) : std::string();
    p.PrintLine("The printing date : " + q(date));
    p.SkipLines(2);
    p.SetColumns(20);
    for (const auto& [label, text] : labels) {
        p.PrintColumn(0, label, Left);
        p.PrintColumn(2, text, Left);
        newLine();
    }
    newLine();
    // L limit columns (7 in the editor, 6 in the program sheet), the judge windows after them.
    const int L = editor.Sg1.ColCount() - 1;

    // With L = 7 the limits take columns 1 to 7 and the judge windows 8 to 16; with L = 6 they
    // take 1 to 6 and 7 to 15. Column 0 holds the row names in both cases.
    const char* const limits[] = {"Torque",  "Angle",   "Time",    "TR(FNL)",
                                  "TR(FNL)", "TR(STD)", "I.Torque"};
    const char* const judge[] = {"Torque", "Angle", "Time"};
    const char* const rows[] = {"Upper", "Lower"};
    // Values right, codes and conditions centred (the header's alignments hold for the rows).
    static constexpr int kAlign[20] = {Centre, Centre, Right,  Centre, Right,  Centre, Right,
                                       Centre, Right,  Centre, Right,  Centre, Centre, Centre,
                                       Right,  Centre, Right,  Centre, Right,  Centre};
    const char* const steps[20] = {
        "Step", "Judge", "Speed", "acc",  "I-limit", "Out",  "Torque",  "COND", "Angle",   "COND",
        "Time", "COND",  "In",    "COND", "TR(FNL)", "COND", "TR(FNL)", "COND", "TR(STD)", "COND"};

    // The tables' columns as wide as their widest text and a gap, inside the page margins
    // (narrowed in proportion, texts in a smaller font, when the page is too narrow).
    {
        // A text printed below but not measured here may be wider than its column, so a new
        // heading or row needs a take() as well.
        std::vector<int> widths(20, 0);
        const auto take = [&p, &widths](int column, const QString& text) {
            if (column >= 0 && column < 20)
                widths[size_t(column)] = std::max(widths[size_t(column)], p.TextWidth(text));
        };
        take(0, "Limit");
        for (const char* r : rows) take(0, r);
        for (int c = 0; c < L && c < 7; ++c) take(c + 1, limits[c]);
        // Each judge title goes to the middle column of its three: with L = 7 the titles are in 9,
        // 12 and 15, over 8 to 10, 11 to 13 and 14 to 16.
        take(L + 2, "Judge1");
        take(L + 5, "Judge2");
        take(L + 8, "Judge3");
        for (int c = 0; c < 9; ++c) take(L + 1 + c, judge[c % 3]);
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= L; ++c) take(c, q(editor.Sg1.Cell(c, r)));
        for (int r = 1; r <= 2; ++r)
            for (int c = 0; c < 9; ++c) take(L + 1 + c, q(editor.Sg2.Cell(c, r)));
        for (int c = 0; c < 20; ++c) take(c, steps[c]);
        // "00" stands in for the two-digit step numbers, and "Yes" for column 3, whose raw cell is
        // skipped below because it is never printed.
        take(0, "00");
        take(3, "Yes");
        for (int r = 1; r <= TProgramEditor::StepCount; ++r)
            for (int c = 1; c < 20; ++c)
                if (c != 3) take(c, q(editor.Sg5.Cell(c, r)));
        const int gap = p.TextWidth("  ");
        for (int& w : widths) w += gap;
        p.SetColumnWidths(widths);
    }
    p.DrawRule(0, L + 9, true);

    for (int c = 0; c < L; ++c) p.PrintColumn(c + 1, limits[c], Right);
    p.PrintColumn(L + 2, "Judge1", Centre);
    p.PrintColumn(L + 5, "Judge2", Centre);
    p.PrintColumn(L + 8, "Judge3", Centre);
    newLine();
    for (int c = 0; c < 9; ++c) p.PrintColumn(L + 1 + c, judge[c % 3], Right);
    p.DrawRule(0, L, true);

    // The judge windows have no limit row, so the right half of this line is free for the rule
    // under their headings.
    p.PrintColumn(0, "Limit", Left);
    for (int c = 1; c <= L; ++c) p.PrintColumn(c, q(editor.Sg1.Cell(c, 1)), Right);
    p.DrawRule(L + 1, L + 9, true);
    // Sg1 has the limit row in front and Sg2 has not, hence the different offsets: for r = 0,
    // Upper comes from Sg1 row 2 and Sg2 row 1.
    for (int r = 0; r < 2; ++r) {
        p.PrintColumn(0, rows[r], Left);
        for (int c = 1; c <= L; ++c) p.PrintColumn(c, q(editor.Sg1.Cell(c, r + 2)), Right);
        for (int c = 0; c < 9; ++c) p.PrintColumn(L + 1 + c, q(editor.Sg2.Cell(c, r + 1)), Right);
        newLine();
    }
    newLine();
    p.DrawRule(0, 19, true);

    for (int c = 0; c < 20; ++c) p.PrintColumn(c, steps[c], kAlign[c]);
    newLine();
    p.DrawRule(0, 19, true);
    for (int r = 1; r <= TProgramEditor::StepCount; ++r) {
        p.PrintColumn(0, QString::asprintf("%2.2d", r), Centre);
        // The stored judge number is printed here, not the name that drawCell shows on the screen.
        p.PrintColumn(1, q(editor.Sg5.Cell(1, r)), Centre);
        p.PrintColumn(2, q(editor.Sg5.Cell(2, r)), Right);
        p.PrintColumn(3, TProgramEditor::CellInt(editor.Sg5.Cell(3, r)) != 0 ? "Yes" : "", Centre);
        for (int c = 4; c < 20; ++c) p.PrintColumn(c, q(editor.Sg5.Cell(c, r)), kAlign[c]);
        newLine();
    }
    p.EndDocument();
}

// ---------------------------------------------------------------- backup view

TCProg* TCProg::OpenBackupProgram(QWidget* owner, const int16_t* words, size_t count) {
    // Lets the user pick a program out of the backup's words and opens it in its own window.
    // Returns null when the dialog ends without a choice or the words give no image for that
    // number.
    int m = 0;
    int how = 0;
    {
        TCProgR dialog(words, count, owner, &m);
        how = dialog.exec();
    }
    ProgramImage image{};
    if (how != TCProgR::ResultReceive ||
        !programtransfer::BackupProgramImage(words, count, m, image))
        return nullptr;
    const ProgramList list = programtransfer::BackupProgramList(words, count);
    for (int i = 0; i < list.count; ++i) {
        if (list.entries[i].number != m) continue;
        // A name may use all 16 characters with no terminating zero, so its length is bounded.
        std::string name(list.entries[i].name, strnlen(list.entries[i].name, 16));
        // For a name of blanks alone the search returns npos, and adding 1 wraps to 0, so the
        // whole text is erased.
        name.erase(name.find_last_not_of(' ') + 1);  // units pad names with blanks
        std::memcpy(image.toolType, name.data(), name.size());
    }
    // One backup view at a time: the open one goes first.
    QList<QWidget*> views;
    if (Main)
        views = Main->ProgramWindows();
    else if (owner)
        for (TCProg* w : owner->findChildren<TCProg*>()) views << w;
    // The windows were gathered in a list of their own first, so closing one does not disturb the
    // loop.
    for (QWidget* w : views)
        if (auto* p = qobject_cast<TCProg*>(w); p && p->IsBackupView()) TFormPosition::Close(p);
    QWidget* parent = Main ? static_cast<QWidget*>(Main) : owner;
    auto* view = new TCProg(parent, m, image);
    if (Main) {
        // The unique name must be in place before show(), because the first showing uses it as the
        // settings section.
        view->setObjectName(Main->UniqueChildName(view->objectName()));
        Main->AddChild(view)->show();
    } else {
        view->show();
    }
    return view;
}

// ---------------------------------------------------------------- Change

TCProg* TCProg::ChangeLayout() {
    // Opens the other layout with this window's program and then closes this one. A backup view
    // keeps its layout and gets null.
    if (backup_) return nullptr;
    readControls();
    QWidget* owner = Main ? static_cast<QWidget*>(Main) : parentWidget();
    TCProg* next = wide_ ? new TCProg(owner) : new TCProgL(owner);
    if (Main) {
        next->setObjectName(Main->UniqueChildName(next->objectName()));
        Main->AddChild(next);
    }
    next->show();  // its first showing reads its settings and resets the limits
    next->setWindowTitle(windowTitle());
    next->Editor.Spindle = Editor.Spindle;
    next->Editor.Program = Editor.Program;
    next->Editor.Tty = Editor.Tty;
    next->Editor.Flg = Editor.Flg;
    next->Editor.Flg2 = Editor.Flg2;
    // The received threshold and version go along, so the next transmit keeps them.
    next->Editor.Thr = Editor.Thr;
    next->Editor.Ve = Editor.Ve;
    // Row 0 is left out, since the new window has already set its own headings. The same holds for
    // the other two grids.
    for (int r = 1; r < Editor.Sg1.RowCount(); ++r) next->Editor.Sg1.SetRow(r, Editor.Sg1.Row(r));
    for (int r = 1; r < Editor.Sg2.RowCount(); ++r) next->Editor.Sg2.SetRow(r, Editor.Sg2.Row(r));
    for (int r = 1; r < Editor.Sg5.RowCount(); ++r) next->Editor.Sg5.SetRow(r, Editor.Sg5.Row(r));
    next->Refresh();
    // Showing the window zeroed its torque and speed limits, so they are looked up again by tool
    // type.
    next->ApplyToolType(Editor.Tty);
    // The test is on this window's layout, so the new one is of the other kind, which also makes
    // the cast valid.
    if (wide_)
        CProg = next;
    else
        CProgL = static_cast<TCProgL*>(next);
    if (auto* frame = qobject_cast<QMdiSubWindow*>(next->parentWidget())) frame->showNormal();
    // Closing comes last, after the last read of this window's Editor and title.
    TFormPosition::Close(this);
    return next;
}
