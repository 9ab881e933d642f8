/*
 * Shows a generated tightening program in grids and lets the user edit, save, print or transmit
 * it. Sheet holds the data, kit_ connects it to the controls, and the methods here keep the two in
 * step: readControls carries the choices into the sheet before it is used, and Refresh shows the
 * sheet again after it changed. The constructor binds the grids and buttons, but the program is
 * built only at the first showing, when the saved choices have been restored. Closing saves the
 * settings and marks the window as closing.
 */
#include "programs/ui/TCAutoP.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <cstring>
#include <filesystem>

#include "platform/CommaText.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "programs/ui/TCProg.h"
#include "programs/ui/TStringGridView.h"
#include "shell/TDBase.h"
#include "shell/ui/TASele.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCAutoP.h"

TCAutoP* CAutoP = nullptr;
std::function<QString(QWidget*, const QString&, const QString&)> TCAutoP::SaveFileHook;

namespace {

const QColor kFixedColour(0xf0, 0xf0, 0xf0);
const char* const kFilter = "ZEV GX Program file (*.zpg)";
constexpr int kHeadWidths[11] = {41, 81, 40, 40, 81, 81, 81, 81, 81, 81, 81};

// Short form for turning the program logic's std::string texts into Qt texts.
QString q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

// A stage outside 1 to 4 gives an invalid colour, which drawCell recognises and replaces by the
// normal background.
QColor TCAutoP::StageColour(int stage) {
    static const QColor colours[4] = {QColor(255, 255, 203), QColor(255, 243, 212),
                                      QColor(201, 255, 255), QColor(230, 255, 238)};
    return stage >= 1 && stage <= 4 ? colours[stage - 1] : QColor();
}

TCAutoP::TCAutoP(const AutoCondition* condition, QWidget* owner, const QString& toolType)
    : QWidget(owner), ui(new Ui::TCAutoP) {
    ui->setupUi(this);
    kit_.Take(*ui);
    // The record is copied, so the caller may drop its own afterwards. A null pointer leaves
    // condition_ as it was default-constructed.
    if (condition) condition_ = *condition;
    if (DBase) Sheet.Editor.Formats = ProgramFormats::From(*DBase);
    kit_.FillNumberLists();
    kit_.SetHeadHeaders("CAutoP");
    // The present header row, joined as comma text, is passed along with the settings key of each
    // of the three grids that have their own header cells.
    for (auto [grid, key] :
         {std::pair{&Sheet.Editor.Sg1, "Sg1"}, std::pair{&Sheet.Editor.Sg2, "Sg2"},
          std::pair{&Sheet.Editor.Sg5, "Sg5"}})
        TCProg::SetGridHeader(*grid, "CAutoP", key, commatext::join(grid->Row(0)));
    if (Language) Language->Translate(this);
    ui->Tty->setText(toolType);
    Sheet.Editor.Tty = toolType.toStdString();
    Sheet.ReadTool(Sheet.Editor.Tty);  // not found: every tool range is 0 to 0

    kit_.BindGrids(Sheet.Editor, {22, 19, 22, 18, 18}, {40, 40, 122, 40, 40},
                   [this](int tag, QPainter& p, int c, int r, const QRect& rect) {
                       drawCell(tag, p, c, r, rect);
                   });
    for (int tag = 1; tag <= 5; ++tag) {
        TStringGridView* view = Grid(tag);
        // The row commands act on the steps grid, so their buttons are enabled when focus enters
        // grid 5 and disabled when it enters another grid. A button click itself enters no grid
        // and leaves them enabled.
        connect(view, &TStringGridView::Entered, this, [this, tag] {
            for (int t : {10, 11, 12, 13}) ButtonByTag(t)->setEnabled(tag == 5);
        });
        // The two header grids take no focus and get no entry handlers; they only display.
        if (tag == 3 || tag == 4) {
            view->setFocusPolicy(Qt::NoFocus);
            continue;
        }
        connect(view, &TStringGridView::MouseReleased, this,
                [this, tag](Qt::MouseButton b, int c, int r) {
                    kit_.CellReleased(tag, b, c, r, [this](int t) { EnterCell(t); });
                });
        // Only Enter opens an entry, in every grid.
        connect(view, &TStringGridView::KeyTyped, this, [this, tag](QChar k) {
            if (k == QChar('\r')) EnterCell(tag);
        });
    }
    // The whole steps grid is repainted when the current cell moves, not just the cells that Qt
    // would redraw.
    connect(ui->Sg5, &TStringGridView::CellSelected, this,
            [this] { ui->Sg5->viewport()->update(); });
    for (int c = 0; c < 11; ++c) ui->SgS->SetColWidth(c, kHeadWidths[c]);

    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    // No grid has been entered yet, so the row commands start disabled; Transmit waits for
    // ComboBoxChange.
    for (int tag : {10, 11, 12, 13}) ButtonByTag(tag)->setEnabled(false);
    ButtonByTag(2)->setEnabled(false);
    // Only the user's choices run the change handler (not a restore from the settings).
    connect(ui->Sp, &QComboBox::activated, this, [this] { ComboBoxChange(ui->Sp); });
    connect(ui->Pr, &QComboBox::activated, this, [this] { ComboBoxChange(ui->Pr); });
}

TCAutoP::~TCAutoP() {
    // The global is cleared only if it still points here, so destroying an old window cannot wipe
    // the pointer to a newer one.
    if (CAutoP == this) CAutoP = nullptr;
}

QPushButton* TCAutoP::ButtonByTag(int tag) const {
    return TWindowKit::ButtonByTag(this, tag);
}

QComboBox* TCAutoP::Combo(const char* name) const {
    return findChild<QComboBox*>(name);
}

TStringGridView* TCAutoP::Grid(int tag) const {
    return kit_.Grid(tag);
}

void TCAutoP::readControls() {
    kit_.ReadChoices(Sheet.Editor);
}

// While the choices are being shown, refreshing_ makes ComboBoxChange return at once, so a refresh
// can neither open the unit selection nor enable Transmit.
void TCAutoP::Refresh() {
    refreshing_ = true;
    kit_.ShowChoices(Sheet.Editor);
    refreshing_ = false;
    kit_.UpdateGrids();
}

void TCAutoP::BuildProgramSheet(const AutoCondition& condition) {
    Sheet.Build(condition);
    Refresh();
}

// The controls are read first, so that the image carries the spindle, program and other choices
// now on screen and not those of the last command.
void TCAutoP::ExchangeValues(ProgramImage& image, int dir) {
    if (dir != 1) return;
    readControls();
    Sheet.ExchangeValues(image, 1);
}

bool TCAutoP::CheckToolType(int spindle, bool compare) {
    return TCProg::CheckUnitToolType(spindle, Sheet.Editor.Tty, compare);
}

bool TCAutoP::WriteProgramFile(const QString& path) {
    readControls();
    return Sheet.WriteProgramFile(path.toStdString());
}

void TCAutoP::PrintProgram() {
    readControls();
    kit_.Print(Sheet.Editor, 1);  // bold title
}

// ---------------------------------------------------------------- drawing

void TCAutoP::drawCell(int tag, QPainter& p, int col, int row, const QRect& rect) {
    TStringGridView* view = Grid(tag);
    // The two header grids are fixed cells throughout.
    const bool fixed = tag == 3 || tag == 4 || col < view->FixedCols() || row < view->FixedRows();
    QColor back = fixed ? kFixedColour : palette().color(QPalette::Base);
    // The row is checked against RowStages before it indexes RowStage. Stage 0 means that no stage
    // made the row, and it keeps the base colour.
    if (tag == 5 && !fixed && row < TProgramSheet::RowStages && Sheet.RowStage[row] != 0) {
        const QColor stage = StageColour(Sheet.RowStage[row]);
        if (stage.isValid()) back = stage;
    }
    p.fillRect(rect, back);
    p.setPen(palette().color(QPalette::Text));
    const std::string& cell = view->Grid()->Cell(col, row);
    if (!fixed) {
        if (tag == 5 && col == 1) {
            // A judge outside 0 to 4 has no text.
            static const char* const kJudges[5] = {"", "Judge1", "Judge2", "Judge3", "Final"};
            // The cell holds the judge as a number and only its text is drawn: 2 appears as Judge2
            // and 0 as an empty cell.
            const int v = TProgramEditor::CellInt(cell);
            p.drawText(rect, Qt::AlignCenter, v >= 0 && v <= 4 ? kJudges[v] : "");
        } else if (tag == 5 && col == 3) {
            p.drawText(rect, Qt::AlignCenter, TProgramEditor::CellInt(cell) != 0 ? "Yes" : "");
        } else {
            // Right-aligned, 3 pixels further right than the usual 2-pixel margin.
            p.drawText(rect.adjusted(0, 0, 1, 0), Qt::AlignRight | Qt::AlignVCenter, q(cell));
        }
        return;
    }
    QFont f = p.font();
    // These limit headers take two lines, the caption at the top and its unit 10 pixels lower.
    // Both boxes are 12 pixels high, so they overlap by 2 pixels.
    if (tag == 1 && row == 0 && col >= 1 && col <= 6) {
        static const char* const kUnits[7] = {"", "Nm", "deg", "sec", "%", "Nm/deg", "Nm/deg"};
        p.drawText(QRect(rect.left(), rect.top(), rect.width(), 12),
                   Qt::AlignHCenter | Qt::AlignTop, q(cell));
        // The smaller font is set after the caption was drawn, so it applies to the unit text
        // alone.
        if (col == 4 || col == 5) f.setPointSize(8), p.setFont(f);
        p.drawText(QRect(rect.left(), rect.top() + 10, rect.width(), 12),
                   Qt::AlignHCenter | Qt::AlignTop, kUnits[col]);
        return;
    }
    if (tag == 5 && col == 0 && row >= 1) {
        // The step number comes from the row index and not from the cell, so it stays consecutive
        // after rows are inserted or deleted: row 3 shows 03.
        p.drawText(rect, Qt::AlignCenter, QString::asprintf("%02d", row));
        return;
    }
    if (tag == 5 && row == 0 && (col == 14 || col == 16)) f.setPointSize(8), p.setFont(f);
    p.drawText(rect, Qt::AlignCenter, q(cell));
}

// ---------------------------------------------------------------- editing

void TCAutoP::EnterCell(int gridTag) {
    // No tool check: without a tool record the tool's ranges are simply 0 to 0.
    kit_.EnterCell(this, Sheet.Editor, gridTag, false);
}

// Index 0 of the spindle list stands for several units: it opens the selection dialog on the
// TransmitFlags array. exec() blocks, so the check below runs after that dialog has closed.
void TCAutoP::ComboBoxChange(QComboBox* combo) {
    if (refreshing_) return;
    if (combo == ui->Sp && ui->Sp->currentIndex() == 0) {
        ASele = new TASele(TransmitFlags, this, true, 32, 1);
        ASele->exec();
    }
    // Enabled once both are chosen; never disabled again.
    if (ui->Sp->currentIndex() >= 0 && ui->Pr->currentIndex() >= 0)
        ButtonByTag(2)->setEnabled(true);
}

// ---------------------------------------------------------------- buttons

void TCAutoP::BitBtnClick(int tag) {
    // Each command starts from the choices on screen. The row commands break out of the switch to
    // reach the repaint at the end; the others return before it.
    readControls();
    const int row = ui->Sg5->Row();
    switch (tag) {
        case 1:
            saveFile();
            return;
        case 2:
            transmit();
            return;
        case 4:
            PrintProgram();
            return;
        case 6:
            TFormPosition::Close(this);
            return;
        case 10:
            Sheet.InsertRow(row);
            break;
        case 11:
            Sheet.DeleteRow(row);
            break;
        case 12:
            Sheet.CopyRow(row);
            break;
        default:  // Open, Receive/Del, Clear and Paste are hidden and do nothing
            return;
    }
    ui->Sg5->viewport()->update();
}

void TCAutoP::saveFile() {
    // The tool type names a folder only through the safe file-name part.
    const std::filesystem::path folder = TProgramEditor::SaveFolder(home::dir(), Sheet.Editor.Tty);
    // With the error code, a folder that cannot be created throws nothing. The save dialog still
    // opens, and a write that fails later gives the warning.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const QString name =
        q(TProgramSheet::DefaultFileName(Sheet.SpindleNumber(), Sheet.ProgramNumber()));
    const QString path =
        TProgramWindowKit::AskSavePath(this, SaveFileHook, q(folder.string()), name, kFilter);
    // An empty path means that the user cancelled, which is no error and gives no message.
    if (path.isEmpty()) return;
    if (!WriteProgramFile(path) && Msge) Msge->ShowWarning(9);
}

// The callback builds the image through ExchangeValues, which reads the controls again, so the
// image reflects the choices at the time it is asked for.
void TCAutoP::transmit() {
    if (!Msge) return;
    const int p = Sheet.ProgramNumber();
    if (p == 0) {  // Transmit is enabled only with a program chosen
        Msge->ShowWarning(90);
        return;
    }
    // The sheet runs no program check before it goes.
    TProgramWindowKit::Transmit(this, Sheet.Editor.Spindle, p, Sheet.Editor.Tty, TransmitFlags,
                                closing_,
                                [this](ProgramImage& image) { ExchangeValues(image, 1); });
}

// ---------------------------------------------------------------- settings and life

void TCAutoP::FormSettings(int mode) {
    const std::string section = "CAutoP";
    TFormPosition::Exchange(this, section, mode);
    IniFile ini(home::file("Forms.zin"));
    if (mode == 0) {
        const TProgramWindowKit::SavedChoices saved =
            TProgramWindowKit::ReadSavedChoices(ini, section);
        NumberSaveFlg = saved.Kept;
        if (NumberSaveFlg) {
            // No change handler runs: Transmit stays disabled until the user chooses.
            refreshing_ = true;
            ui->Sp->setCurrentIndex(saved.SpIndex);
            ui->Pr->setCurrentIndex(saved.PrIndex);
            refreshing_ = false;
        }
        return;
    }
    // The several-units choice is not stored, so the key keeps its earlier value: after index 5
    // was saved, closing with index 0 still leaves 5 in the file. FormShow clears the unit flags,
    // so a restored index 0 would have no units behind it.
    if (ui->Sp->currentIndex() != 0)
        ini.writeInteger(section, "SpindleIndex", ui->Sp->currentIndex());
    ini.writeInteger(section, "ProgramIndex", ui->Pr->currentIndex());
    ini.writeBool(section, "NumberSaveFlg", NumberSaveFlg);
}

// The order matters. The settings restore the choices in the controls, readControls carries them
// into the sheet, and only then is the program built. BuildProgramSheet ends in Refresh, which
// shows the sheet's choices again and would otherwise overwrite the restored ones.
void TCAutoP::FormShow() {
    FormSettings(0);
    std::memset(TransmitFlags, 0, sizeof TransmitFlags);
    ui->Flg->setCurrentIndex(0);
    for (int stage = 1; stage <= 4; ++stage) {
        // The panels are found by name, Stage1ColorPanel to Stage4ColorPanel, and a missing one is
        // skipped. They form the legend to the row colours, so both take their colours from
        // StageColour.
        auto* panel = findChild<QLabel*>(QString("Stage%1ColorPanel").arg(stage));
        if (!panel) continue;
        QPalette pal = panel->palette();
        pal.setColor(QPalette::Window, StageColour(stage));
        panel->setPalette(pal);
        // A label does not fill its background by itself; without this the palette colour would
        // not show.
        panel->setAutoFillBackground(true);
    }
    ButtonByTag(2)->setVisible(DBase && DBase->IsAllOperationsLevel());
    readControls();
    BuildProgramSheet(condition_);
}

void TCAutoP::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The program is built once. A later showing must not run FormShow again, as that would
    // rebuild the sheet from condition_ and lose the user's edits.
    if (TProgramWindowKit::FirstShowing(e, shown_)) FormShow();
}

void TCAutoP::closeEvent(QCloseEvent* e) {
    // The flag is set before anything else, so a transmission still in progress can see that the
    // window is going away.
    closing_ = true;
    FormSettings(1);
    QWidget::closeEvent(e);
}
