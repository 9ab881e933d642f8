/*
 * Shows the latest numerical results in a grid, as one row per work position, one row per spindle
 * or a running list. RefreshRows filters DBase->LatestNumerical into RowBuffer, and drawRows
 * brings the grid up to date from that buffer, rewriting just the rows that differ from the last
 * drawing. CellText and CellMarked supply each cell's text and look. DisplayFilter, ColumnShown
 * and the display type steer this; they are loaded on the first show, saved on close and changed
 * through the button dialogs. A column index means the same column in the titles, masks, widths
 * and visibility flags.
 */
#include "results/ui/TCNume.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Home.h"
#include "platform/IniFile.h"
#include "results/ui/TCNumeJ.h"
#include "results/ui/TCNumeL.h"
#include "results/ui/TCNumeRs.h"
#include "results/ui/TCNumeS.h"
#include "shell/TDBase.h"
#include "shell/ui/TCWPSetting.h"
#include "shell/ui/TLanguage.h"
#include "ui_TCNume.h"

TCNume* CNume = nullptr;
// The constructor enables the receive button by testing this function once, so it has to be set
// before the window is created.
std::function<void(TCNume*, int, int)> TCNume::ReceiveViewer;

// Split at the commas into the column titles. Their order is that of kMasks and of the sample
// texts in FitColumnWidths; moving a title means moving its entry in both.
const char* const TCNume::Header =
    "Model_Type,Serial_No,Utility1,Work_Pos,Spindle,Program,Index,Date,Judge,JudgeCode,E.Step,"
    "CycleTime,F.Torque,I.Torque,F.Time,F.Angle,Torque1,Time1,Angle1,Torque2,Time2,Angle2,"
    "Torque3,Time3,Angle3,TR(STD),TR(FNL),TR(FNL%),IN,OUT,EndItem";

namespace {
// One bit per column, spread over two words. Passing a single pair to FormatResultColumns yields
// the text of that one column, and marked uses the same pair to decide on highlighting.
constexpr uint32_t kMasks[TCNume::Columns][2] = {
    {0x40000000, 0}, {0x80000000, 0}, {0, 0x00000001}, {0, 0x00000002}, {0x00000002, 0},
    {0x00100000, 0}, {0x01000000, 0}, {0x02000000, 0}, {0x00400000, 0}, {0x00800000, 0},
    {0x00200000, 0}, {0x08000000, 0}, {0x00000004, 0}, {0x00000008, 0}, {0x00000010, 0},
    {0x00000020, 0}, {0x00000040, 0}, {0x00000080, 0}, {0x00000100, 0}, {0x00000200, 0},
    {0x00000400, 0}, {0x00000800, 0}, {0x00001000, 0}, {0x00002000, 0}, {0x00004000, 0},
    {0x00008000, 0}, {0x00010000, 0}, {0x00020000, 0}, {0x00040000, 0}, {0x00080000, 0},
    {0x10000000, 0}};

}  // namespace

const uint32_t (&TCNume::ColumnMaskTable)[TCNume::Columns][2] = kMasks;

namespace {
QString workPositionName(int r) {
    // An index outside the 32 names, or no data store, gives an empty name. The length is bounded
    // by the array, so a name without a closing zero is read safely within it.
    if (!DBase || r < 0 || r >= 32) return QString();
    const char* n = DBase->WorkPositionNames[r];
    return QString::fromLocal8Bit(n, int(strnlen(n, sizeof DBase->WorkPositionNames[r])));
}
}  // namespace

TCNume::TCNume(QWidget* owner) : QWidget(owner), ui(new Ui::TCNume) {
    ui->setupUi(this);
    // The window works on its own copy of the masks; the shared table stays constant.
    std::memcpy(ColumnMasks, kMasks, sizeof ColumnMasks);
    for (int c = 0; c < Columns; ++c) {
        ColumnWidths[c] = c == 0 ? 150 : c == 1 ? 147 : 74;
        ColumnShown[c] = 1;
    }
    // Entries 0 to 31 switch spindles 1 to 32, and 32 to 62 switch programs 1 to 31. Entry 63 is
    // no switch but the judge mode: 0 shows all, 1 judge class 0 alone, 2 the other classes.
    for (int i = 0; i < 63; ++i) DisplayFilter[i] = 1;
    DisplayFilter[63] = 0;
    ui->DisplayType->setCurrentIndex(2);
    QTableWidget* g = ui->StringGrid;
    g->setColumnCount(Columns);
    g->setHorizontalHeaderLabels(QString(Header).split(','));
    g->verticalHeader()->setVisible(false);
    g->verticalHeader()->setDefaultSectionSize(18);
    for (int c = 0; c < Columns; ++c) g->setColumnWidth(c, ColumnWidths[c]);
    g->setSelectionMode(QAbstractItemView::NoSelection);
    g->setFocusPolicy(Qt::NoFocus);
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(ui->StatusBar);
        l->setMinimumWidth(i == 1 ? 120 : 50);
        ui->StatusBar->addWidget(l);
    }
    ui->StatusBar->setMaximumHeight(22);
    for (QPushButton* b : {ui->BitBtn1, ui->BitBtn2, ui->BitBtn3, ui->BitBtn4, ui->BitBtn5}) {
        const int tag = b->property("Tag").toInt();
        connect(b, &QPushButton::clicked, this, [this, tag] { BitBtnClick(tag); });
    }
    // Receive needs the numerical file viewer.
    ui->BitBtn2->setEnabled(bool(ReceiveViewer));
    connect(ui->DisplayType, &QComboBox::currentIndexChanged, this, [this] { RefreshRows(); });
    connect(g, &QTableWidget::cellPressed, this, &TCNume::StringGridPress);
    connect(g, &QTableWidget::cellClicked, this, &TCNume::StringGridClick);
    escShortcut();
    if (Language) Language->Translate(this);
    FitColumnWidths(ui->StringGrid, ColumnWidths);
}

// Widens columns so that the sample text and the title both fit, and writes the resulting widths
// back. It does not narrow: with a sample of 70 pixels, a title of 58 and a column of 74, the need
// is 70 + 12 = 82 and the column grows to 82; a column of 150 would stay. An empty sample leaves
// the decision to the title.
void TCNume::FitColumnWidths(QTableView* g, int32_t* widths) {
    static const char* const kLongest[Columns] = {
        "",         "",         "00",          "",         "00",
        "00",       "00000",    "00/00 00:00", "ALARM",    "00:00:00:00",
        "00",       "-000.000", "-0000.00",    "-0000.00", "-000.000",
        "-00000.0", "-0000.00", "-000.000",    "-00000.0", "-0000.00",
        "-000.000", "-00000.0", "-0000.00",    "-000.000", "-00000.0",
        "-000.000", "-000.000", "-000.00",     "00",       "00",
        "Tr(F)PH"};
    // Measured in bold because marked cells are drawn bold and take more room.
    QFont bold = g->font();
    bold.setBold(true);
    const QFontMetrics value(bold), header(g->horizontalHeader()->font());
    const QStringList titles = QString(Header).split(',');
    for (int c = 0; c < Columns; ++c) {
        const int need =
            qMax(value.horizontalAdvance(kLongest[c]), header.horizontalAdvance(titles.value(c))) +
            12;
        if (need > g->columnWidth(c)) g->setColumnWidth(c, need);
        widths[c] = g->columnWidth(c);
    }
}

TCNume::~TCNume() {
    if (CNume == this) CNume = nullptr;
}

int TCNume::DisplayTypeIndex() const {
    return ui->DisplayType->currentIndex();
}
void TCNume::SetDisplayType(int index) {
    ui->DisplayType->setCurrentIndex(index);
}

void TCNume::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    escShortcut();  // the frame the monitor has now
    // Settings load once, so showing the window again keeps the current choices. The order
    // matters: ApplyColumns needs the loaded visibility flags and RefreshRows the loaded filter.
    if (shownOnce_) return;
    shownOnce_ = true;
    FormSettings(0);
    ApplyColumns();
    RefreshRows();
}

void TCNume::closeEvent(QCloseEvent* e) {
    FormSettings(1);
    QWidget::closeEvent(e);
}

// Esc closes the monitor whichever of its children has focus, and also when its MDI frame
// itself has it (an open drop-down list closes first).
void TCNume::escShortcut() {
    QWidget* scope = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    // The shortcut belongs to the frame or to the window itself. It is rebuilt when the window has
    // moved to another parent, since its reach is that widget and its children.
    if (esc_ && esc_->parent() == scope) return;
    delete esc_;
    esc_ = new QShortcut(QKeySequence(Qt::Key_Escape), scope);
    esc_->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc_, &QShortcut::activated, this, [this] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        CloseMonitor();
    });
}

void TCNume::CloseMonitor() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void TCNume::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        CloseMonitor();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Mode 0 loads the settings; any other mode saves them. Position and size are those of the MDI
// frame when there is one, as that is the widget that moves.
void TCNume::FormSettings(int mode) {
    IniFile ini(home::file("Forms.zin"));
    const std::string s = "CNume";
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    if (mode == 0) {
        // Without saved settings the window takes its design size (frame included).
        const QSize design = QSize(900, 520) + (frame->size() - size());
        frame->move(ini.readInteger(s, "FormLeft", 0), ini.readInteger(s, "FormTop", 0));
        frame->resize(ini.readInteger(s, "FormWidth", design.width()),
                      ini.readInteger(s, "FormHeight", design.height()));
        for (int c = 0; c < Columns; ++c) {
            // A hidden column reports width 0; the width already held is kept, so the column does
            // not come back with no width.
            ColumnWidths[c] = ui->StringGrid->columnWidth(c) > 0 ? ui->StringGrid->columnWidth(c)
                                                                 : ColumnWidths[c];
            ColumnShown[c] = ini.readInteger(s, "ItemChecked" + std::to_string(c), 1);
        }
        const int type = ini.readInteger(s, "DisplayType", 2);
        // Without the blocker, changing the type would run RefreshRows before the filter entries
        // below are loaded.
        QSignalBlocker block(ui->DisplayType);
        // A stored type outside 0 to 2 falls back to 2, the running list.
        ui->DisplayType->setCurrentIndex(type >= 0 && type < 3 ? type : 2);
        for (int u = 0; u < 32; ++u)
            DisplayFilter[u] = ini.readInteger(s, "Scb" + std::to_string(u + 1), 1);
        // There are 31 program switches, not 32, because the last entry of the filter holds the
        // judge mode.
        for (int p = 0; p < 31; ++p)
            DisplayFilter[32 + p] = ini.readInteger(s, "Pcb" + std::to_string(p + 1), 1);
        DisplayFilter[63] = ini.readInteger(s, "Judge", 0);
    } else {
        // Geometry of a minimized or maximized frame is not saved, so the last normal position and
        // size remain in the settings.
        if (!(frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
            ini.writeInteger(s, "FormTop", frame->y());
            ini.writeInteger(s, "FormLeft", frame->x());
            ini.writeInteger(s, "FormWidth", frame->width());
            ini.writeInteger(s, "FormHeight", frame->height());
        }
        for (int c = 0; c < Columns; ++c)
            ini.writeInteger(s, "ItemChecked" + std::to_string(c), ColumnShown[c]);
        ini.writeInteger(s, "DisplayType", ui->DisplayType->currentIndex());
        for (int u = 0; u < 32; ++u)
            ini.writeInteger(s, "Scb" + std::to_string(u + 1), DisplayFilter[u]);
        for (int p = 0; p < 31; ++p)
            ini.writeInteger(s, "Pcb" + std::to_string(p + 1), DisplayFilter[32 + p]);
        ini.writeInteger(s, "Judge", DisplayFilter[63]);
    }
}

void TCNume::ApplyColumns() {
    ApplyColumns(ui->StringGrid, ColumnWidths, ColumnShown);
}

// Works on whatever grid and arrays it is given. Widths are set for shown columns alone, so the
// width entry of a hidden one is not used.
void TCNume::ApplyColumns(QTableView* grid, const int32_t* widths, const int32_t* shown) {
    for (int c = 0; c < Columns; ++c) {
        grid->setColumnHidden(c, shown[c] == 0);
        if (shown[c]) grid->setColumnWidth(c, widths[c]);
    }
}

// Builds RowBuffer anew from the latest results. Type 0 puts a result in the row of its work
// position, type 1 in the row of its spindle, and type 2 appends it to a list. In types 0 and 1
// the first match in the array wins and later ones are ignored.
void TCNume::RefreshRows() {
    // A zero SpNo marks an empty row; the code below and the cell methods rely on it.
    for (auto& r : RowBuffer) r = ZEVNUME{};
    int count = 0;
    const int type = ui->DisplayType->currentIndex();
    if (DBase) {
        for (int i = 0; i < TDBase::LatestNumericalCount; ++i) {
            const ZEVNUME& rec = DBase->LatestNumerical[i];
            // The first record without a spindle number ends the filled part of the array.
            if (rec.SpNo == 0) break;
            const int u = uint16_t(rec.SpNo) - 1;
            const int p = int(uint16_t(rec.PrNo)) - 1;
            // Numbers start at 1 and indexes at 0. Program 0 gives p = -1 and spindle 33 gives u =
            // 32; both are dropped here, before they could index the filter or the row buffer.
            if (p < 0 || u > 31 || p > 30 || DisplayFilter[u] == 0 || DisplayFilter[32 + p] == 0)
                continue;
            const int cls = TDBase::JudgeClass(rec);
            if (DisplayFilter[63] == 1 && cls != 0) continue;
            if (DisplayFilter[63] == 2 && cls == 0) continue;
            if (type == 0) {
                for (int j = 0; j < 32; ++j) {
                    // The length test is needed besides strncmp, which stops at the size of the
                    // record's field: a longer listed name whose start equals a full field would
                    // otherwise match.
                    if (std::strncmp(DBase->WorkPositionNames[j], rec.WorkPosName,
                                     sizeof rec.WorkPosName) == 0 &&
                        std::strlen(DBase->WorkPositionNames[j]) ==
                            strnlen(rec.WorkPosName, sizeof rec.WorkPosName)) {
                        if (RowBuffer[j].SpNo == 0) RowBuffer[j] = rec;
                        break;
                    }
                }
            } else if (type == 1) {
                if (RowBuffer[u].SpNo == 0) RowBuffer[u] = rec;
            } else if (type == 2) {
                RowBuffer[count++] = rec;
            }
        }
    }
    // The list has as many rows as results, but at least one, so an empty list shows one blank
    // row. The other two types have 32 fixed rows.
    drawRows(type == 2 ? qMax(count, 1) : 32);
}

bool TCNume::marked(const ZEVNUME& rec, int col) const {
    return ColumnMarked(ColumnMasks[col], TDBase::JudgeCodeFlags(rec));
}

// Gives the text of one cell from RowBuffer, or an empty text for an empty row or an index outside
// the grid.
QString TCNume::CellText(int row, int col) const {
    if (row < 0 || row >= ui->StringGrid->rowCount() || col < 0 || col >= Columns) return {};
    const int type = ui->DisplayType->currentIndex();
    // In the fixed layouts the key column names the row even when it has no result: the work
    // position for type 0, the spindle number for type 1, where row 0 shows "01".
    if (type == 0 && col == 3) return workPositionName(row);
    if (type == 1 && col == 4) return QString::asprintf("%02d", row + 1);
    if (row >= Rows || RowBuffer[row].SpNo == 0 || !DBase) return {};
    return QString::fromStdString(
        DBase->FormatResultColumns(ColumnMasks[col][0], ColumnMasks[col][1], RowBuffer[row]));
}

bool TCNume::CellMarked(int row, int col) const {
    if (row < 0 || row >= Rows || RowBuffer[row].SpNo == 0) return false;
    return marked(RowBuffer[row], col);
}

int TCNume::DataRowCount() const {
    return ui->StringGrid->rowCount();
}

// Everything a cell's text and look depend on besides its row's result: the display type, the
// column masks, the formats and names the texts are made with, the grid's font and text colour.
std::string TCNume::drawKey() const {
    QTableWidget* g = ui->StringGrid;
    std::string key = std::to_string(ui->DisplayType->currentIndex());
    // The raw bytes of the masks go into the key, so a change in one of them alters it.
    key.append(reinterpret_cast<const char*>(ColumnMasks), sizeof ColumnMasks);
    key += g->font().toString().toStdString();
    key += std::to_string(g->palette().text().color().rgba());
    if (DBase) {
        for (const std::string* f :
             {&DBase->DateFormat, &DBase->FileDateFormat, &DBase->TimeSeparator,
              &DBase->SpeedFormat, &DBase->TorqueFormat, &DBase->AngleFormat, &DBase->TimeFormat,
              &DBase->TrSFormat, &DBase->TrFFormat, &DBase->TrPFormat, &DBase->LimFormat,
              &DBase->ListSeparator}) {
            // The separator keeps neighbouring texts apart: "ab" and "c" do not give the same key
            // as "a" and "bc".
            key += '\x1f';
            key += *f;
        }
        key.append(&DBase->WorkPositionNames[0][0], sizeof DBase->WorkPositionNames);
    }
    return key;
}

// Only rows whose result changed are written again. In the list of the latest results a new
// result moves the others down a row: the grid's rows move with them, and only the new rows
// are formatted. Anything else a cell depends on changed (drawKey): every row is written.
void TCNume::drawRows(int rowCount) {
    QTableWidget* g = ui->StringGrid;
    // Painting is held back until the end of the method, so inserted but still unfilled rows are
    // not shown.
    g->setUpdatesEnabled(false);
    rowCount = std::clamp(rowCount, 0, int(Rows));
    // Marks rows whose cells are already right; everything starts as false and is then written.
    std::vector<bool> current(size_t(rowCount), false);
    const std::string key = drawKey();
    // Compares all bytes of two results, so a difference in any field causes the row to be written
    // again.
    auto same = [](const ZEVNUME& a, const ZEVNUME& b) {
        return std::memcmp(&a, &b, sizeof(ZEVNUME)) == 0;
    };
    if (key == drawnKey_ && g->rowCount() == drawnCount_) {
        int shift = 0;
        if (ui->DisplayType->currentIndex() == 2 && drawnCount_ > 0 && RowBuffer[0].SpNo != 0) {
            // The smallest move that lines the rows drawn up with the new ones.
            shift = -1;
            // Tries moves from 0 upward and takes the first where all overlapping rows agree.
            // Drawn A B C and new N A B C: k = 0 fails at N against A, k = 1 matches three rows,
            // so shift is 1 and only N is written. If no move fits, shift becomes 0 and rows are
            // compared in place.
            for (int k = 0; k < rowCount && shift < 0; ++k) {
                bool fits = true;
                int matched = 0;
                for (int i = k; i < rowCount && i - k < drawnCount_ && fits; ++i, ++matched)
                    fits = same(RowBuffer[i], drawn_[size_t(i - k)]);
                if (fits && matched > 0 && drawn_[0].SpNo != 0) shift = k;
            }
            if (shift < 0) shift = 0;
        }
        // Items move down with their rows. setRowCount then cuts what was pushed past the end, as
        // when a full list gains a result and loses its oldest row.
        for (int k = 0; k < shift; ++k) g->insertRow(0);
        g->setRowCount(rowCount);
        // Compares each row with the one drawn shift rows higher; rows beyond those drawn before
        // stay false.
        for (int i = shift; i < rowCount && i - shift < drawnCount_; ++i)
            current[size_t(i)] = same(RowBuffer[i], drawn_[size_t(i - shift)]);
    } else {
        g->setRowCount(rowCount);
    }
    QFont normal = g->font();
    QFont bold = normal;
    bold.setBold(true);
    const QBrush black = g->palette().text();
    const QBrush red(QColor(255, 0, 0));
    for (int r = 0; r < rowCount; ++r) {
        if (current[size_t(r)]) continue;
        for (int c = 0; c < Columns; ++c) {
            QTableWidgetItem* it = g->item(r, c);
            // Inserted or added rows have no items yet; existing items are reused and get new
            // text, colour and font.
            if (!it) {
                it = new QTableWidgetItem;
                it->setTextAlignment(Qt::AlignCenter);
                it->setFlags(Qt::ItemIsEnabled);
                g->setItem(r, c, it);
            }
            const bool ng = CellMarked(r, c);
            // Text, colour and font are all set each time, so a reused item keeps no red or bold
            // from its former result.
            it->setText(CellText(r, c));
            it->setForeground(ng ? red : black);
            it->setFont(ng ? bold : normal);
        }
    }
    // Remembers what the grid now shows. The next call compares against this copy, so it must be
    // stored after the rows are written and together with the count and key.
    drawn_.assign(RowBuffer, RowBuffer + rowCount);
    drawnCount_ = rowCount;
    drawnKey_ = key;
    g->setUpdatesEnabled(true);
}

void TCNume::BitBtnClick(int tag) {
    if (tag == 4) {
        CloseMonitor();
        return;
    }
    if (tag == 0) {
        // The dialog is modal and the global points to it while it runs. On OK the rows are
        // rebuilt from the filter and the current settings.
        CWPSetting = new TCWPSetting(this);
        const bool ok = CWPSetting->exec() == QDialog::Accepted;
        delete CWPSetting;
        if (ok) RefreshRows();
        return;
    }
    if (tag == 1) {
        if (!ReceiveViewer) return;
        // The dialog gets the addresses of these two values, and they are passed on to the viewer
        // after OK alone.
        int unit = 0, count = 0;
        CNumeRs = new TCNumeRs(this, &unit, &count);
        const bool ok = CNumeRs->exec() == QDialog::Accepted;
        delete CNumeRs;
        if (ok) ReceiveViewer(this, unit, count);
        return;
    }
    if (tag == 2) {
        CNumeS = new TCNumeS(this, ColumnBlock);
        const bool ok = CNumeS->exec() == QDialog::Accepted;
        delete CNumeS;
        if (ok) ApplyColumns();
        return;
    }
    if (tag == 3) {
        CNumeL = new TCNumeL(this, DisplayFilter);
        const bool ok = CNumeL->exec() == QDialog::Accepted;
        delete CNumeL;
        // The filter decides which results enter RowBuffer, so a change needs a full RefreshRows,
        // not just a redraw of the columns.
        if (ok) RefreshRows();
    }
}

// When set, it receives the clicked result in place of the judge details dialog.
std::function<void(const ZEVNUME&)> TCNume::JudgeDetailsHook;

// Keeps a copy of the result under the mouse when the button goes down, because RefreshRows may
// put another result in that row before the click is reported. Column 9 is JudgeCode; a press
// elsewhere clears the memory.
void TCNume::StringGridPress(int row, int col) {
    pressedRow_ = -1;
    if (col != 9 || row < 0 || row >= Rows) return;
    pressed_ = RowBuffer[row];
    pressedRow_ = row;
}

void TCNume::StringGridClick(int row, int col) {
    // Judge details of the result in the row, from its judge code cell: the result taken when
    // the row was pressed (the live update may have replaced the row since).
    const bool pressed = pressedRow_ == row;
    // The remembered press serves one click. A click without a press in the same row takes the
    // row's present result instead.
    pressedRow_ = -1;
    if (col != 9 || row < 0 || row >= Rows) return;
    const ZEVNUME result = pressed ? pressed_ : RowBuffer[row];
    // An empty row has no judge details to show.
    if (result.SpNo == 0) return;
    if (JudgeDetailsHook) {
        JudgeDetailsHook(result);
        return;
    }
    TCNumeJ::Run(this, result);
}
