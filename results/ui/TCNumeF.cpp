/*
 * Shows saved results in a grid and lets the user sort, mark, save, print and export them. The
 * list is filled either by RunQuery, from a database file, or by readUnit, from a unit's history
 * on the first show when the viewer was opened with a unit number. The model keeps no results of
 * its own: it asks the viewer for cell text and colours, so a change in the number of rows must be
 * followed by its Reset and other changes by a repaint. RunQuery handles events while it loads,
 * and loading_ is what blocks a second load or a close and carries a cancel request. Mouse events
 * reach the sort, mark and menu code through eventFilter, where row 0 is the header and row 1 the
 * first result.
 */
#include "results/ui/TCNumeF.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <cstring>
#include <vector>

#include "link/TWinComms.h"
#include "platform/DateTime.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "results/TDBModule.h"
#include "results/ui/TCNume.h"
#include "results/ui/TCNumeFs.h"
#include "results/ui/TCNumeFw.h"
#include "results/ui/TCNumeJ.h"
#include "results/ui/TCNumeS.h"
#include "shell/TDBase.h"
#include "shell/ui/TAWait.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TPrint.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCNumeF.h"

TCNumeF* CNumeF = nullptr;
// Being static, the direction is shared by successive viewers: the first header sort runs
// descending and each later one the opposite way, whichever column it is on.
bool TCNumeF::SortDescending = true;
std::function<void(TCNumeF*, const ZEVWAVE&, const QString&, int)> TCNumeF::ShowWaveHook;
std::function<void(TCNumeF*, ZEVWAVE*, int)> TCNumeF::LoadWavesHook;

namespace {
const char* const kDataFilter = "ZEV Data file(*.mdb)|*.mdb";
const char* const kCsvFilter = "CSV file (*.csv)|*.csv";
constexpr int kNoResultsMessage = 300;  // the unit answered with an empty history
}  // namespace

// The grid's rows drawn from the viewer's list on demand.
class TCNumeFModel : public QAbstractTableModel {
public:
    // The viewer is also the QObject parent, so it deletes the model; v_ is a plain back pointer
    // and needs no release.
    explicit TCNumeFModel(TCNumeF* viewer) : QAbstractTableModel(viewer), v_(viewer) {}

    // The model has no rows to replace, so an empty reset is enough to make the view ask for the
    // row count and the cells again.
    void Reset() {
        beginResetModel();
        endResetModel();
    }
    // A valid parent means a child of a cell, which a flat table does not have. The count is the
    // list's grid rows, which can exceed its results: an empty unit history still gives one blank
    // row.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : v_->List().GridRows();
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : TCNumeF::Columns;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Model rows start at 0 but the viewer's cell methods count the header as row 0, so model
        // row 0 is asked for as row 1. Marked takes the row from 0 and gets index.row() unchanged.
        const int r = index.row() + 1, c = index.column();
        switch (role) {
            case Qt::DisplayRole:
                return v_->CellText(r, c);
            case Qt::TextAlignmentRole:
                return int(Qt::AlignCenter);
            case Qt::BackgroundRole:
                if (v_->List().Marked(index.row())) return QColor(0, 0, 255);
                return {};
            case Qt::ForegroundRole:
                // NG is tested before the mark, so an NG value stays red on the blue of a marked
                // row while the row's other cells turn white.
                if (v_->CellNg(r, c)) return QColor(255, 0, 0);
                if (v_->List().Marked(index.row())) return QColor(255, 255, 255);
                return {};
            case Qt::FontRole:
                if (v_->CellNg(r, c)) {
                    QFont f = v_->Grid()->font();
                    f.setBold(true);
                    return f;
                }
                return {};
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal) return {};
        if (role == Qt::DisplayRole) return titles.value(section);
        // The pressed column is kept as its number plus one, which leaves 0 free for no press:
        // column 0 is compared as 1.
        if (role == Qt::BackgroundRole && v_->HeaderPressed() == section + 1)
            return QColor(128, 128, 128);
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignHCenter | Qt::AlignTop);
        return {};
    }
    void SetTitles(const QStringList& t) {
        titles = t;
        emit headerDataChanged(Qt::Horizontal, 0, TCNumeF::Columns - 1);
    }

    QStringList titles;

private:
    TCNumeF* v_;
};

TCNumeF::TCNumeF(QWidget* owner, int unit, int count)
    : QWidget(owner), ui(new Ui::TCNumeF), unit_(unit), count_(count) {
    ui->setupUi(this);
    // The viewer works on its own copy of the mask table; both arrays are 31 pairs, so the size of
    // the destination covers the whole table.
    std::memcpy(ColumnMasks, TCNume::ColumnMaskTable, sizeof ColumnMasks);
    for (int c = 0; c < Columns; ++c) {
        ColumnWidths[c] = c == 0 ? 150 : c == 1 ? 147 : 74;
        ColumnShown[c] = 1;
    }
    model_ = new TCNumeFModel(this);
    model_->titles = QString(TCNume::Header).split(',');
    QTableView* g = ui->StringGrid;
    g->setModel(model_);
    g->verticalHeader()->setVisible(false);
    g->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    g->verticalHeader()->setDefaultSectionSize(18);
    // The header's own click handling is off because eventFilter turns presses and releases there
    // into sorting.
    g->horizontalHeader()->setSectionsClickable(false);
    g->horizontalHeader()->setHighlightSections(false);
    g->setFocusPolicy(Qt::NoFocus);
    for (int c = 0; c < Columns; ++c) g->setColumnWidth(c, ColumnWidths[c]);
    // Qt delivers a scroll area's mouse events to its viewport, so the filter goes on the
    // viewports of the grid and the header, not on the widgets themselves.
    g->viewport()->installEventFilter(this);
    g->horizontalHeader()->viewport()->installEventFilter(this);

    // Panel 0 names the file or spindle, panel 1 the number of results found, and panel 2 the load
    // progress and then the number loaded or left. setPanel finds the labels by their order of
    // creation.
    const int widths[4] = {140, 50, 50, 50};
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(ui->StatusBar);
        l->setMinimumWidth(widths[i]);
        if (i == 1 || i == 2) l->setAlignment(Qt::AlignCenter);
        ui->StatusBar->addWidget(l);
    }
    ui->StatusBar->setMaximumHeight(22);

    popup_ = new QMenu(this);
    popup_->setObjectName("PopupMenu");
    QAction* m1 = popup_->addAction("Show wave");
    m1->setObjectName("MenuItem1");
    m1->setProperty("Tag", 1);
    QAction* m2 = popup_->addAction("JudgeTable");
    m2->setObjectName("MenuItem2");
    m2->setProperty("Tag", 2);
    connect(m1, &QAction::triggered, this, [this] { MenuItemClick(1); });
    connect(m2, &QAction::triggered, this, [this] { MenuItemClick(2); });
    // Tag 0 is no menu entry: it makes MenuItemClick enable or disable the two entries for the
    // current result just before the menu appears.
    connect(popup_, &QMenu::aboutToShow, this, [this] { MenuItemClick(0); });

    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    if (Language) Language->Translate(this);
    // This must follow the translation, because the widths are measured with the translated
    // headers and font. The open button's caption is also taken after it, so that
    // setLoadingButtons restores the translated text.
    TCNume::FitColumnWidths(g, ColumnWidths);
    openHint_ = ui->BitBtn1->text();
    ui->BitBtn1->setToolTip(openHint_);
    // The wave viewer is wired by the program that has it.
    ui->BitBtn8->setEnabled(bool(LoadWavesHook));
    // A viewer opened on a unit has no source file, so the buttons hidden here leave just BitBtn2,
    // which saves the list, and BitBtn9.
    if (unit_ != 0) {
        for (QPushButton* b : {ui->BitBtn1, ui->BitBtn3, ui->BitBtn4, ui->BitBtn5, ui->BitBtn6,
                               ui->BitBtn7, ui->BitBtn8})
            b->hide();
    }
}

TCNumeF::~TCNumeF() {
    // The grid outlives this part of the window: it must not ask the model (which asks this
    // window) for rows while the base classes are taken down.
    ui->StringGrid->setModel(nullptr);
    ClearList();
    if (CNumeF == this) CNumeF = nullptr;
}

QTableView* TCNumeF::Grid() const {
    return ui->StringGrid;
}

QAction* TCNumeF::MenuItem(int tag) const {
    for (QAction* a : popup_->actions())
        if (a->property("Tag").toInt() == tag) return a;
    return nullptr;
}

QString TCNumeF::OpenCaption() const {
    return ui->BitBtn1->text();
}

QString TCNumeF::PanelText(int panel) const {
    const auto labels = ui->StatusBar->findChildren<QLabel*>();
    return panel >= 0 && panel < labels.size() ? labels[panel]->text() : QString();
}

void TCNumeF::setPanel(int panel, const QString& text) {
    const auto labels = ui->StatusBar->findChildren<QLabel*>();
    if (panel >= 0 && panel < labels.size()) labels[panel]->setText(text);
}

// Row 1 is Records[0]. The header row, blank grid rows past the last result and columns out of
// range give an empty text, so callers need not check first.
QString TCNumeF::CellText(int row, int col) const {
    if (row < 1 || row > int(list_.Records.size()) || col < 0 || col >= Columns || !DBase)
        return {};
    return QString::fromStdString(DBase->FormatResultColumns(
        ColumnMasks[col][0], ColumnMasks[col][1], list_.Records[size_t(row - 1)]));
}

bool TCNumeF::CellNg(int row, int col) const {
    if (row < 1 || row > int(list_.Records.size()) || col < 0 || col >= Columns) return false;
    return TCNume::ColumnMarked(ColumnMasks[col],
                                TDBase::JudgeCodeFlags(list_.Records[size_t(row - 1)]));
}

// Null when no row has been chosen or the chosen row has no result. The pointer leads into the
// list itself, so it must be used before the list is loaded, sorted or cleared.
const ZEVNUME* TCNumeF::CurrentRecord() const {
    const int i = currentRow_ - 1;
    return i >= 0 && i < int(list_.Records.size()) ? &list_.Records[size_t(i)] : nullptr;
}

QStringList TCNumeF::headerTitles() const {
    return model_->titles;
}

void TCNumeF::repaintGrid() {
    ui->StringGrid->viewport()->update();
    ui->StringGrid->horizontalHeader()->viewport()->update();
}

void TCNumeF::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (shownOnce_) return;
    shownOnce_ = true;
    // The settings must be read before ApplyColumns, which uses the switches they fill, and the
    // panels are blanked before readUnit writes its count and spindle number into them. Later
    // shows skip all this and keep the list.
    FormSettings(0);
    ApplyColumns();
    for (int i = 0; i < 4; ++i) setPanel(i, QString());
    if (unit_ != 0) readUnit();
}

void TCNumeF::readUnit() {
    // The unit's ring layout picks which of the two history sizes applies; a value other than 1,
    // or no DBase, falls back to layout 0.
    const int layout =
        DBase && DBase->ReceiveValue(unit_, SpindleReceiveSetting::RingLayout) == 1 ? 1 : 0;
    const int ring = WinComms ? std::max(WinComms->ZEVNumeCount[layout], 0) : 0;
    // One record more than the ring holds, so the buffer has room for at least one result even
    // when the ring size is 0 or WinComms is missing.
    std::vector<ZEVNUME> records(size_t(ring) + 1);
    int n = WinComms ? WinComms->ReadNumericalHistory(unit_, records.data(), this, count_, ring + 1)
                     : -1;
    if (n == -1) {
        if (Msge) Msge->ShowWarning(6);
    } else if (n < 0) {
        if (Msge) Msge->ShowWarning(148);
        // A negative answer other than -1 carries the number of results read in its low 16 bits:
        // -65531 is 0xFFFF0005 and leaves 5. Those results are still shown after the warning.
        n &= 0xFFFF;
    } else if (n == 0) {
        // The unit answered but holds no result: said, rather than an empty list alone.
        if (Msge) Msge->ShowInformation(kNoResultsMessage);
    }
    setPanel(1, QString::number(n));
    list_.Clear();
    // The loop is bounded by the buffer as well as by n, since the masked count can be as high as
    // 65535. With n at -1 it copies nothing, and the grid gets its one blank row.
    for (int i = 0; i < n && i < int(records.size()); ++i)
        list_.Records.push_back(records[size_t(i)]);
    list_.SetGridRows(std::max(n, 1));
    model_->Reset();
    setPanel(0, QString::asprintf("SP No.:%2.2d", unit_));
}

void TCNumeF::closeEvent(QCloseEvent* e) {
    // During a load RunQuery is still on the call stack, inside its event handling, so the window
    // must not go away beneath it. The close is refused, not postponed: the user has to cancel or
    // wait and then close again.
    if (loading_) {
        e->ignore();
        return;
    }
    FormSettings(1);
    QWidget::closeEvent(e);
}

// Mode 0 reads the settings and any other mode writes them. Column switches and folders are
// stored, but column widths are not.
void TCNumeF::FormSettings(int mode) {
    const std::string s = "CNumeF";
    TFormPosition::Exchange(this, s, mode);
    IniFile ini(home::file("Forms.zin"));
    QWidget* frame = TFormPosition::Frame(this);
    const std::string data = DBase ? DBase->DataFolder() : std::string();
    if (mode == 0) {
        // The size stored is that of the frame, so the default adds the frame's border to the
        // design size: a frame 16 wider and 39 higher than the form gives 916 by 559.
        const QSize design = QSize(900, 520) + (frame->size() - size());
        frame->resize(ini.readInteger(s, "FormWidth", design.width()),
                      ini.readInteger(s, "FormHeight", design.height()));
        for (int c = 0; c < Columns; ++c) {
            // A hidden column reports width 0; skipping it keeps the earlier width for when the
            // column is switched on again.
            if (ui->StringGrid->columnWidth(c) > 0)
                ColumnWidths[c] = ui->StringGrid->columnWidth(c);
            ColumnShown[c] = ini.readInteger(s, "ItemChecked" + std::to_string(c), 1);
        }
        openFolder_ = QString::fromStdString(ini.readString(s, "FileOpenFolder", data));
        saveFolder_ = QString::fromStdString(ini.readString(s, "FileSaveFolder", data));
        return;
    }
    // A minimized or maximized size is not written, so the next start gets the last normal size.
    if (!(frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        ini.writeInteger(s, "FormWidth", frame->width());
        ini.writeInteger(s, "FormHeight", frame->height());
    }
    for (int c = 0; c < Columns; ++c)
        ini.writeInteger(s, "ItemChecked" + std::to_string(c), ColumnShown[c]);
    ini.writeString(s, "FileOpenFolder", openFolder_.toStdString());
    ini.writeString(s, "FileSaveFolder", saveFolder_.toStdString());
}

void TCNumeF::ApplyColumns() {
    TCNume::ApplyColumns(ui->StringGrid, ColumnWidths, ColumnShown);
}

void TCNumeF::ClearList() {
    list_.Clear();
}

void TCNumeF::ClearMarks() {
    list_.ClearMarks();
}

void TCNumeF::setLoadingButtons(bool loading) {
    ui->BitBtn1->setText(loading ? QStringLiteral("Cancel") : openHint_);
    // While a read runs only its Cancel acts.
    for (QPushButton* b : {ui->BitBtn2, ui->BitBtn3, ui->BitBtn4, ui->BitBtn5, ui->BitBtn6,
                           ui->BitBtn7, ui->BitBtn9})
        b->setEnabled(!loading);
    // BitBtn8 is handled apart from the others because the end of a load must not enable it when
    // no wave hook is set.
    ui->BitBtn8->setEnabled(!loading && bool(LoadWavesHook));
}

// Returns false if a load is already running or there is no DBModule. True means the load was run,
// even if the user stopped it part way.
bool TCNumeF::RunQuery(const SqlStatement& condition) {
    if (loading_ || !DBModule) return false;
    // Without a condition the old search text no longer describes the list, and PrintList would
    // print it.
    if (condition.empty()) ConditionText.clear();
    loading_ = true;
    setLoadingButtons(true);
    ClearList();
    ClearMarks();
    model_->Reset();
    const QFileInfo info(fileName_);
    ui->StatusBar->setToolTip(fileName_);
    setPanel(0, info.fileName());
    if (!fileName_.isEmpty()) openFolder_ = info.absolutePath() + "/";
    // Lets the Cancel caption, the emptied grid and the file name be painted before Load takes
    // over the thread.
    QApplication::processEvents();
    bool repainted = false;
    const int n = list_.Load(
        *DBModule, fileName_.toStdString(), condition,
        [this](int count) {
            model_->Reset();
            setPanel(1, count < 1 ? QStringLiteral("0") : QString::number(count));
        },
        [this, &repainted](int i, int count) {
            // i counts from 0, so i = 49 of 200 shows 25 %.
            setPanel(2, QString::asprintf("%1.0f %%", double(i + 1) / count * 100.0));
            // The grid is painted once when the rows read fill it; the rest is painted as the
            // user scrolls.
            const int visible = ui->StringGrid->viewport()->height() /
                                std::max(1, ui->StringGrid->verticalHeader()->defaultSectionSize());
            if (!repainted && i > visible) {
                repainted = true;
                repaintGrid();
            }
            if (OnProgress) OnProgress(i, count);
            QApplication::processEvents();
            // Handling events just before this lets a click on Cancel reach BitBtnClick, which
            // clears loading_; the false returned here then tells Load of the cancel.
            return loading_;
        });
    // Needed also for short lists, which never pass the visible row count and so were not
    // repainted during the load.
    repaintGrid();
    setPanel(2, QString::number(n));
    setLoadingButtons(false);
    loading_ = false;
    return true;
}

void TCNumeF::SaveToDatabase(const QString& file) {
    if (!DBModule) return;
    AWait = new TAWait(this, 11);
    // The callback and the clean-up use this local pointer, so they keep to this window even if
    // the global AWait changes while events are handled.
    TAWait* wait = AWait;
    wait->ShowProgress(int(list_.Records.size()));
    // Results read from a unit have no source file, so an empty name is passed for them. The
    // callback returns false once the wait window's cancel flag is set, and a cancelled save gives
    // no warning: only a failed insert does.
    const TNumeList::SaveResult r =
        list_.SaveTo(*DBModule, file.toStdString(),
                     unit_ != 0 ? std::string() : fileName_.toStdString(), [wait] {
                         QApplication::processEvents();
                         wait->StepProgress();
                         return !wait->CancelFlag;
                     });
    if (r == TNumeList::SaveResult::InsertFailed && Msge) Msge->ShowWarning(87);
    wait->close();
    delete wait;
    saveFolder_ = QFileInfo(file).absolutePath() + "/";
}

bool TCNumeF::WriteCsv(const QString& file) {
    if (!DBase) return false;
    std::vector<std::string> titles;
    for (const QString& t : headerTitles()) titles.push_back(t.toStdString());
    return list_.WriteCsv(file.toStdString(), *DBase, titles);
}

void TCNumeF::PrintList() {
    TPrint p;
    const QString caption = windowTitle();
    if (!p.BeginDocument(caption, 1)) return;
    p.PrintTitle(caption, 14, FPRNT::Bold, true);
    p.SkipLines(1);
    if (DBase)
        p.PrintLine(QString::fromStdString(
            DBase->FormatDateTime("'The printing date : '" + DBase->DateFormat, datetime::now())));
    if (!ConditionText.isEmpty()) p.PrintLine("Search condition : " + ConditionText);
    p.SkipLines(2);
    p.SetFontSize(7);
    p.PrintColumn(0, "", 3);
    std::vector<int> shown;
    for (int c = 0; c < Columns; ++c)
        if (ColumnShown[c]) shown.push_back(c);
    // The page label needs two columns.
    const int k = std::max(int(shown.size()), 2);
    const QStringList titles = headerTitles();
    // Each column as wide as its widest text (title or value) and a gap, the last two at
    // least as wide as the page label; a row wider than the page is printed in a smaller font
    // (down to 4 points) before its columns are narrowed.
    std::vector<std::vector<QString>> texts(shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        texts[i].push_back(titles.value(shown[i]));
        if (DBase)
            for (const ZEVNUME& rec : list_.Records)
                texts[i].push_back(QString::fromStdString(DBase->FormatResultColumns(
                    ColumnMasks[shown[i]][0], ColumnMasks[shown[i]][1], rec)));
    }
    const int room = p.Layout().PageWidth() - 2 * p.Layout().LeftMargin();
    std::vector<int> widths;
    // Stops at the first size whose columns fit. The font and widths of the last size tried stay
    // in force, so they always belong together.
    for (int size = 7; size >= 4; --size) {
        p.SetFontSize(size);
        widths.assign(size_t(k), 0);
        const int gap = p.TextWidth(QStringLiteral("  "));
        for (size_t i = 0; i < shown.size(); ++i) {
            int w = 0;
            for (const QString& t : texts[i]) w = std::max(w, p.TextWidth(t));
            widths[i] = w + gap;
        }
        widths[size_t(k - 2)] = std::max(widths[size_t(k - 2)], p.TextWidth("Page") + gap);
        // The result count plus one stands in for the highest page number: 250 results reserve
        // room for "251". The page number rises at most once per result, so it cannot outgrow
        // this.
        widths[size_t(k - 1)] = std::max(
            widths[size_t(k - 1)], p.TextWidth(QString::number(list_.Records.size() + 1)) + gap);
        long long total = 0;
        for (int w : widths) total += w;
        if (total <= room) break;
    }
    p.SetColumnWidths(widths);
    int page = 1;
    bool newPage = true;
    for (const ZEVNUME& rec : list_.Records) {
        // The heading is printed when a result needs it, not when a page ends, so a page change
        // after the last result leaves no heading without rows.
        if (newPage) {
            p.PrintColumn(k - 2, "Page", 2);
            p.PrintColumn(k - 1, QString::number(page), 2);
            p.PrintColumn(0, "", 3);
            p.DrawRule(0, k - 1, true);
            for (size_t i = 0; i < shown.size(); ++i)
                p.PrintColumn(int(i), titles.value(shown[i]), 1);
            p.PrintColumn(0, "", 3);
            p.DrawRule(0, k - 1, true);
            ++page;
        }
        for (size_t i = 0; i < shown.size(); ++i) {
            const int c = shown[i];
            p.PrintColumn(
                int(i),
                QString::fromStdString(
                    DBase ? DBase->FormatResultColumns(ColumnMasks[c][0], ColumnMasks[c][1], rec)
                          : std::string()),
                1);
        }
        // Ends the row; the value returned says whether the next result must start with the page
        // label and titles again.
        newPage = p.PrintColumn(0, "", 3);
    }
    PrintedPages = p.Pages();
    p.EndDocument();
}

void TCNumeF::BitBtnClick(int tag) {
    switch (tag) {
        case 0: {
            // While loading, this same button is Cancel. It just clears the flag; RunQuery,
            // further up the call stack, restores the buttons itself.
            if (loading_) {
                loading_ = false;
                return;
            }
            const QString file =
                TFileDialog::Open(this, ui->BitBtn1->text(), openFolder_, kDataFilter, "mdb");
            if (file.isEmpty()) return;
            fileName_ = file;
            RunQuery({});
            return;
        }
        case 1: {
            if (list_.Records.empty()) return;
            const QString file =
                TFileDialog::Save(this, ui->BitBtn2->text(), saveFolder_, kDataFilter, "mdb");
            if (!file.isEmpty()) SaveToDatabase(file);
            return;
        }
        case 2:
            // The window is created once and shown again on later clicks, as long as CNumeFs still
            // points to it.
            if (!CNumeFs) CNumeFs = new TCNumeFs(this);
            CNumeFs->ShowNormal();
            return;
        case 3:
            if (!list_.Records.empty()) PrintList();
            return;
        case 4: {
            const int left = list_.DeleteMarked();
            // Deleting changes the number of rows, so the model must be reset; a repaint alone
            // would leave the view with the old count.
            model_->Reset();
            repaintGrid();
            setPanel(2, QString::number(left));
            return;
        }
        case 5: {
            if (list_.Records.empty()) return;
            const QString file =
                TFileDialog::Save(this, ui->BitBtn6->text(), saveFolder_, kCsvFilter, "csv");
            // An empty name means the dialog was cancelled, which is not an error; the warning is
            // for a write that failed.
            if (!file.isEmpty() && !WriteCsv(file) && Msge) Msge->ShowWarning(9);
            return;
        }
        case 6: {
            CNumeS = new TCNumeS(this, ColumnBlock);
            const bool ok = CNumeS->exec() == QDialog::Accepted;
            delete CNumeS;
            if (!ok) return;
            ApplyColumns();
            // The file is read again without a condition, so the results of an earlier search give
            // way to an unfiltered list.
            RunQuery({});
            return;
        }
        case 7:
            loadWaves();
            return;
        case 8:
            TFormPosition::Close(this);
            return;
    }
}

void TCNumeF::loadWaves() {
    if (!LoadWavesHook || !DBModule) return;
    // At most 30 waves are taken, in grid order. The hook gets no count, just this array filled
    // from the front.
    std::vector<ZEVWAVE> waves(30);
    int read = 0;
    for (int row = 0; row < list_.GridRows() && read < 30; ++row) {
        if (!list_.Marked(row) || row >= int(list_.Records.size())) continue;
        if (DBModule->ReadRecord(fileName_.toStdString(), list_.Records[size_t(row)].RecNo,
                                 waves[size_t(read)]))
            ++read;
        else
            waves[size_t(read)] = ZEVWAVE{};
    }
    if (read == 0) return;
    int option = 0;
    CNumeFw = new TCNumeFw(this, &option);
    const bool ok = CNumeFw->exec() == QDialog::Accepted;
    delete CNumeFw;
    if (ok) LoadWavesHook(this, waves.data(), option);
}

void TCNumeF::GridMouseDown(int row, int col, Qt::MouseButton, Qt::KeyboardModifiers mods) {
    if (row == 0) {
        // The column is stored plus one so that 0 can mean no header press. A press beyond the
        // last column arrives as -1 and stores 0, so its release does not sort.
        gridTag_ = col + 1;
        model_->headerDataChanged(Qt::Horizontal, 0, Columns - 1);
        repaintGrid();
        return;
    }
    // The old state is read before ClearMarks wipes it. A plain click on a marked row therefore
    // unmarks it, and on another row leaves that one alone marked. With Ctrl or Shift the other
    // marks stay and just this row toggles; Shift selects no range.
    const bool noted = list_.Marked(row - 1);
    if (!(mods & (Qt::ControlModifier | Qt::ShiftModifier))) ClearMarks();
    if (row >= 1 && row <= int(list_.Records.size())) list_.SetMark(row - 1, !noted);
    repaintGrid();
    if (col >= 0 && col < Columns) currentCol_ = col;
    if (row >= 1 && row < GridRowCount()) currentRow_ = row;
}

void TCNumeF::GridMouseUp(int row, int col, Qt::MouseButton button) {
    // A header press is pending, so the release sorts by the column under the pointer. The row
    // count is unchanged, which is why a repaint does without a model reset.
    if (gridTag_ != 0) {
        list_.Sort(col, SortDescending);
        gridTag_ = 0;
        model_->headerDataChanged(Qt::Horizontal, 0, Columns - 1);
        repaintGrid();
        SortDescending = !SortDescending;
        return;
    }
    if (row < 1) return;
    if (button == Qt::RightButton && row <= int(list_.Records.size())) {
        popup_->popup(QCursor::pos());
    } else if (button == Qt::LeftButton && col == 9) {
        // The current row was set when the button went down, so the details belong to the row
        // pressed even if the pointer has moved to another before the release.
        const ZEVNUME* rec = CurrentRecord();
        if (rec && rec->SpNo != 0) {
            TCNumeJ::Run(this, *rec);
        }
    }
}

void TCNumeF::MenuItemClick(int tag) {
    const ZEVNUME* rec = CurrentRecord();
    switch (tag) {
        case 0:
            // Show wave needs a result that has wave data and a program that has set the hook; the
            // judge table needs just a current result.
            MenuItem(1)->setEnabled(!list_.Records.empty() && rec && rec->WaveCnt != 0 &&
                                    bool(ShowWaveHook));
            MenuItem(2)->setEnabled(!list_.Records.empty() && rec);
            return;
        case 1: {
            if (!rec || !ShowWaveHook || !DBModule) return;
            // The wave record lives on the heap and is freed when this case ends, so the hook must
            // copy whatever it wants to keep.
            auto w = std::make_unique<ZEVWAVE>();
            if (DBModule->ReadRecord(fileName_.toStdString(), rec->RecNo, *w))
                ShowWaveHook(this, *w, fileName_, rec->RecNo);
            else if (Msge)
                Msge->ShowWarning(101);
            return;
        }
        case 2:
            if (!rec) return;
            TCNumeJ::Run(this, *rec);
            return;
    }
}

bool TCNumeF::eventFilter(QObject* o, QEvent* e) {
    const bool press = e->type() == QEvent::MouseButtonPress;
    const bool release = e->type() == QEvent::MouseButtonRelease;
    if (!press && !release) return QWidget::eventFilter(o, e);
    auto* me = static_cast<QMouseEvent*>(e);
    const QPoint pos = me->position().toPoint();
    int row = -1, col = -1;
    if (o == ui->StringGrid->horizontalHeader()->viewport()) {
        QHeaderView* h = ui->StringGrid->horizontalHeader();
        row = 0;
        col = h->logicalIndexAt(pos.x());
        // A press on a column border resizes the column (the header's own), and so does the
        // release that ends it.
        const int left = h->sectionViewportPosition(col);
        // Within 4 pixels of either edge counts as the border. For a column at 150 with width 147,
        // x = 152 is 2 from the left edge and x = 295 is 2 from the right one, so both resize.
        const bool border =
            col >= 0 && (pos.x() - left < 4 || left + h->sectionSize(col) - pos.x() < 4);
        if ((press && border) || (release && gridTag_ == 0)) return QWidget::eventFilter(o, e);
    } else if (o == ui->StringGrid->viewport()) {
        const QModelIndex idx = ui->StringGrid->indexAt(pos);
        // The model row is raised by one to the viewer's numbering. A click below the last row
        // gives row -1 but still gets its column from the x position.
        row = idx.isValid() ? idx.row() + 1 : -1;
        col = idx.isValid() ? idx.column() : ui->StringGrid->columnAt(pos.x());
    } else {
        return QWidget::eventFilter(o, e);
    }
    if (press)
        GridMouseDown(row, col, me->button(), me->modifiers());
    else
        GridMouseUp(row, col, me->button());
    // The event ends here, so the grid's and header's own press handling does not run as well;
    // marks take the place of Qt's selection.
    return true;
}
