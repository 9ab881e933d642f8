/*
 * Shows the stored waves of a filtered slot set as small charts with value grids, one page and
 * view at a time. A view change, filter load or setting change ends in TabControlChange, which
 * loads the filters into the combos and then scales and draws each slot in view. Slot number, view
 * and position are tied by slot = view * n + position - 1, with n the positions per view. The
 * waves live in slots_, the filters and curve colour in settings_, and tabIndex_ holds the view
 * that the combos belong to. Handlers stay idle until the first show has loaded the settings and
 * set shown_.
 */
#include "waves/ui/TCWaveO.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QValueAxis>
#include <algorithm>

#include "platform/Home.h"
#include "platform/IniFile.h"
#include "results/ui/TCNumeJ.h"
#include "shell/TDBase.h"
#include "shell/ui/TCWPSetting.h"
#include "shell/ui/TChartView.h"
#include "shell/ui/TFastLineSeriesEx.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TUtilsWindow.h"
#include "ui_TCWaveO.h"
#include "waves/TWaveUtil.h"
#include "waves/ui/TCWave.h"
#include "waves/ui/TCWaveOn.h"
#include "waves/ui/TCWaveOs.h"
#include "waves/ui/WaveRegistration.h"

TCWaveO* CWaveO = nullptr;

namespace {
// One value of the grid: its title and the number of its bit in the column mask that
// FormatResultColumns takes.
struct Column {
    const char* title;
    int bit;
};
// The order is the row order of the four-spindle grid, so kJudgeCodeRow has to follow any
// insertion or move here.
constexpr Column kGrid1[12] = {{"Program", 20},    {"Index", 24},   {"Time", 26},
                               {"F.Torque", 2},    {"I.Torque", 3}, {"F.Time", 4},
                               {"F.Angle", 5},     {"TR(STD)", 15}, {"TR(FNL)", 16},
                               {"Cycle_time", 27}, {"Judge", 22},   {"JudgeCode", 23}};
// The order is the column order of the eight-spindle grid; the bits mean the same as in kGrid1.
constexpr Column kGrid2[4] = {{"Prg", 20}, {"Index", 24}, {"F.Torque", 2}, {"F.Angle", 5}};
// Index of JudgeCode in kGrid1, and so the grid row whose right click opens the judge menu.
constexpr int kJudgeCodeRow = 11;
const QColor kFixed(212, 208, 200);

// Red sits in the lowest byte and blue in the third: 0x00FF8000 gives red 0, green 128, blue 255.
// The top byte is ignored.
QColor colourOf(uint32_t c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Label formats: the chart kit's "0" and "0.00" as printf formats.
void setValueFormat(TChartView* chart, const char* format) {
    // Any format other than "0.00" falls back to whole numbers.
    const QString f = QString(format) == "0.00" ? "%.2f" : "%.0f";
    chart->setLabelFormat(Qt::Vertical, f);
    chart->setLabelFormat(Qt::Horizontal, f);
    chart->setProperty("ValueFormat", QString(format));
}
}  // namespace

const char* TCWaveO::GridTitle(int page, int i) {
    // An index past the table gives an empty title, as GridMask gives an empty mask, so callers
    // need no range check of their own.
    if (page == 0) return i >= 0 && i < 12 ? kGrid1[i].title : "";
    return i >= 0 && i < 4 ? kGrid2[i].title : "";
}

uint64_t TCWaveO::GridMask(int page, int i) {
    // The shift is made on a 64-bit one. Row 3 of page 0 is F.Torque with bit 2, so its mask is 4.
    if (page == 0) return i >= 0 && i < 12 ? uint64_t(1) << kGrid1[i].bit : 0;
    return i >= 0 && i < 4 ? uint64_t(1) << kGrid2[i].bit : 0;
}

// Binds the form's widgets to the position table by object name, fills the fixed lists and
// connects the signals. Settings, series and texts wait for the first showEvent.
TCWaveO::TCWaveO(QWidget* owner) : QWidget(owner), ui(new Ui::TCWaveO) {
    ui->setupUi(this);
    setMinimumSize(1020, 608);
    for (int page = 0; page < Pages; ++page) {
        const QString p = QString::number(page + 1);
        QWidget* tc = TabControl(page);
        auto* bar = new QTabBar(tc);
        bar->setObjectName(QString("TabControl%1Tabs").arg(p));
        bar->setExpanding(false);
        bar->setDrawBase(false);
        // The tabs read 1/8 to 8/8 on the first page and 1/4 to 4/4 on the second. They are added
        // before currentChanged is connected, so filling the strip does not call TabChanged.
        for (int v = 0; v < Views[page]; ++v)
            bar->addTab(QString("%1/%2").arg(v + 1).arg(Views[page]));
        bar->move(0, 0);
        bar->lower();
        tabBars_[size_t(page)] = bar;
        connect(bar, &QTabBar::currentChanged, this, [this, page](int i) { TabChanged(page, i); });
        for (int k = 1; k <= Positions[page]; ++k) {
            PositionWidgets& w = pos(page, k);
            const QString s = QString("%1_%2").arg(p).arg(k);
            // Names are built from page and position, both from 1: position 5 of the second page
            // has Chart2_5. The pointers are used without a null check, so the form must keep a
            // widget under each of these names.
            w.box = findChild<QGroupBox*>("GroupBox" + s);
            w.spLabel = findChild<QLabel*>("Label_Sp" + s);
            w.prLabel = findChild<QLabel*>("Label_Pr" + s);
            w.chart = findChild<TChartView*>("Chart" + s);
            w.grid = findChild<QTableWidget*>("StringGrid" + s);
            w.combos[0] = findChild<QComboBox*>("ComboBox_Sp" + s);
            w.combos[1] = findChild<QComboBox*>("ComboBox_Pr" + s);
            w.combos[2] = findChild<QComboBox*>("ComboBox_Wp" + s);
            w.panel = findChild<QFrame*>("Panel" + s);
            // Construction step 2: the unit and program lists, the work position panel.
            w.combos[0]->addItem("--");
            // Item 0 is "--", so the index equals the unit number: index 5 reads 05. The filters
            // store this index, so the order of the list is part of the saved settings.
            for (int u = 1; u <= 32; ++u) w.combos[0]->addItem(QString::asprintf("%2.2d", u));
            // Item 0 is ALL and index n is program n, stored in the filter in the same way.
            w.combos[1]->addItem("ALL");
            for (int n = 1; n <= 31; ++n) w.combos[1]->addItem(QString::asprintf("%2.2d", n));
            for (QComboBox* c : w.combos) {
                c->setMaxVisibleItems(11);
                // Connected after the unit and program lists are filled, because the first item
                // added already changes the current index.
                connect(c, &QComboBox::currentIndexChanged, this, [this, c] { ComboBoxChange(c); });
            }
            // The same offsets of 120 and 68 appear in FormResize, which moves the panel along
            // with its box; change both together.
            w.panel->move(w.box->x() + (page == 0 ? 120 : 68), w.box->y() - 4);
            w.panel->raise();
            for (QComboBox* c : {w.combos[0], w.combos[1]}) c->raise();
            // Value grid.
            QTableWidget* g = w.grid;
            const int cols = page == 0 ? 2 : 4, rows = page == 0 ? 12 : 2;
            g->setColumnCount(cols);
            g->setRowCount(rows);
            g->horizontalHeader()->hide();
            g->verticalHeader()->hide();
            g->verticalHeader()->setMinimumSectionSize(10);
            g->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
            // Twelve rows of 16 pixels take 192 and two rows take 32, which fits the grid heights
            // of 204 and 34 set in FormResize.
            g->verticalHeader()->setDefaultSectionSize(16);
            g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            g->setFrameShape(QFrame::NoFrame);
            g->setEditTriggers(QAbstractItemView::NoEditTriggers);
            g->setSelectionMode(QAbstractItemView::SingleSelection);
            const int widths1[2] = {65, 57}, widths2[4] = {37, 60, 60, 60};
            for (int c = 0; c < cols; ++c)
                g->setColumnWidth(c, page == 0 ? widths1[c] : widths2[c]);
            if (page == 0) {
                QFont f("Arial");
                f.setPixelSize(12);
                g->setFont(f);
                // The name column as wide as its longest name in the font in use.
                const QFontMetrics fm(f);
                int names = widths1[0];
                // Adds 10 pixels of room to each name and never goes below the 65 pixels of
                // widths1.
                for (const Column& n : kGrid1)
                    names = std::max(names, fm.horizontalAdvance(QString(n.title)) + 10);
                g->setColumnWidth(0, names);
                // Name column, value column and 3 pixels to spare: 65 + 57 + 3 gives 125 when no
                // name needs more. FormResize takes this width away from the chart.
                gridWidth_ = names + widths1[1] + 3;
            }
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c) {
                    // Each cell needs an item now, since FillGrid and WriteGridTitles write
                    // through item() without checking for null.
                    auto* it = new QTableWidgetItem;
                    it->setTextAlignment(Qt::AlignCenter);
                    const bool fixed = page == 0 ? c == 0 : r == 0;
                    if (fixed) {
                        // Enabled but not selectable, so the title cells cannot become the
                        // selection.
                        it->setFlags(Qt::ItemIsEnabled);
                        it->setBackground(kFixed);
                    }
                    g->setItem(r, c, it);
                }
            // Mouse events of a scroll area arrive at its viewport, so the filter and the two
            // properties that eventFilter reads go there and not on the grid or chart itself.
            g->viewport()->installEventFilter(this);
            g->viewport()->setProperty("Page", page);
            g->viewport()->setProperty("Position", k);
            w.chart->viewport()->installEventFilter(this);
            w.chart->viewport()->setProperty("Page", page);
            w.chart->viewport()->setProperty("Position", k);
            TChartView* chart = w.chart;
            // A zoomed range can be narrower than one unit, so the axis labels get two decimals
            // until the zoom is undone.
            connect(chart, &TChartView::zoomed, this, [chart] { setValueFormat(chart, "0.00"); });
            connect(chart, &TChartView::undoZoomed, this, [chart] { setValueFormat(chart, "0"); });
        }
    }
    for (QComboBox* c : {ui->Scale, ui->GraphSelect, ui->DisplayType})
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] { ComboBoxChange(c); });
    for (QPushButton* b : {ui->BitBtn4, ui->BitBtn3, ui->BitBtn1, ui->BitBtn2}) {
        // The button's Tag property selects the action in BitBtnClick, so the order of the buttons
        // in this list has no effect on what they do.
        const int tag = b->property("Tag").toInt();
        connect(b, &QPushButton::clicked, this, [this, tag] { BitBtnClick(tag); });
    }
    connect(ui->PageControl, &QTabWidget::currentChanged, this, [this] {
        if (shown_) PageControlChange();
    });
    popup_ = new QMenu(this);
    popup_->setObjectName("PopupMenu");
    QAction* item = popup_->addAction("JudgeTable");
    item->setObjectName("MenuItem1");
    item->setProperty("Tag", 1);
    connect(item, &QAction::triggered, this, [this] { OpenJudgeTable(popupSlot_); });
    if (Language) Language->Translate(this);
    // The slot store is made zeroed with the window; the remembered serial number is empty.
}

TCWaveO::~TCWaveO() {
    // The global is reset only when it still points here, so destroying one window does not drop
    // the pointer to another.
    if (CWaveO == this) CWaveO = nullptr;
}

QWidget* TCWaveO::TabControl(int page) const {
    return page == 0 ? ui->TabControl1 : ui->TabControl2;
}
TChartView* TCWaveO::Chart(int page, int position) const {
    return pos(page, position).chart;
}
QTableWidget* TCWaveO::Grid(int page, int position) const {
    return pos(page, position).grid;
}
QGroupBox* TCWaveO::Box(int page, int position) const {
    return pos(page, position).box;
}
QFrame* TCWaveO::Panel(int page, int position) const {
    return pos(page, position).panel;
}
QComboBox* TCWaveO::SlotCombo(int page, int position, int kind) const {
    // kind is a ComboKind, which counts from 1, while the array counts from 0.
    return pos(page, position).combos[kind - 1];
}

int TCWaveO::ActivePage() const {
    // Any index other than 0 counts as the second page, even -1, so the result can always index
    // the per-page arrays.
    return ui->PageControl->currentIndex() == 0 ? 0 : 1;
}
int TCWaveO::DisplayTypeIndex() const {
    return ui->DisplayType->currentIndex() == 1 ? 1 : 0;
}
int TCWaveO::GraphIndex() const {
    const int g = ui->GraphSelect->currentIndex();
    // No choice, or an index beyond the known graph kinds, falls back to graph 0, so XKind and
    // YKind get a valid kind.
    return g < 0 || g >= TWaveUtil::GraphKinds ? 0 : g;
}

void TCWaveO::SetActivePage(int page) {
    ui->PageControl->setCurrentIndex(page == 0 ? 0 : 1);
}

void TCWaveO::SetTabIndex(int page, int index) {
    // Goes through the strip's change signal, so TabChanged saves the old filters and redraws just
    // as on a click.
    tabBars_[size_t(page)]->setCurrentIndex(index);
}

MultiWaveSources TCWaveO::Sources() const {
    // Without the database object the slots work from a default-made source set.
    return DBase ? MultiWaveSources::Of(*DBase) : MultiWaveSources{};
}

// ---- showing, closing, settings ----

void TCWaveO::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The setup below runs on the first show only; later shows keep the slots and the view as they
    // are.
    if (shown_) return;
    // The order matters. The charts need their series before anything is drawn, and RefillSlots
    // needs the display type from FormSettings and the filters from MultiSettingFile.
    PrepareCharts();
    FormSettings(0);
    MultiSettingFile(0);
    shown_ = true;
    WriteGridTitles();
    RefillSlots();
    // Has to come before PageControlChange: it rebuilds the work position lists, and
    // ExchangeFilters can select a stored index only in a filled list.
    ApplyDisplayType();
    PageControlChange();
    // resizeEvent skips this layout while shown_ is false, so the size restored above is applied
    // to the boxes here.
    FormResize();
}

void TCWaveO::closeEvent(QCloseEvent* e) {
    // Settings are written and child windows closed once, even if further close events follow.
    if (!closed_) {
        closed_ = true;
        MultiSettingFile(1);
        FormSettings(1);
        // Windows made by this monitor close through their own close (their settings saved).
        if (viewer_) TUtilsWindow::CloseChild(viewer_);
        // The result window is a global that may belong to another window, so it is closed only
        // when this monitor is its parent.
        if (CWaveOn && CWaveOn->parent() == this) CWaveOn->close();
    }
    QWidget::closeEvent(e);
}

void TCWaveO::MultiSettingFile(int direction) {
    const auto path = home::file(WaveMultiSettings::FileName);
    if (direction == 0)
        settings_.Load(path);
    else
        settings_.Save(path);  // a failed write keeps the old file, silently
}

void TCWaveO::FormSettings(int direction) {
    IniFile ini(home::file("Forms.zin"));
    const std::string s = "CWaveO";
    // Inside an MDI area the position and size belong to the surrounding subwindow, otherwise to
    // the window itself.
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    if (direction == 0) {
        // The default size is the design size plus the frame's border. A frame of 808 x 632 around
        // a window of 800 x 600 adds 8 and 32, which gives 1028 x 640.
        const QSize design = QSize(1020, 608) + (frame->size() - size());
        frame->move(ini.readInteger(s, "FormLeft", 0), ini.readInteger(s, "FormTop", 0));
        TFormPosition::Resize(this, ini.readInteger(s, "FormWidth", design.width()),
                              ini.readInteger(s, "FormHeight", design.height()));
        // Reads a stored index and takes 0 when it lies outside the list, for instance after a
        // list became shorter.
        auto index = [&](const char* key, int count) {
            const int v = ini.readInteger(s, key, 0);
            return v >= 0 && v < count ? v : 0;
        };
        // The page keeps its rule: 0 the first page, any other value the second.
        const int page = ini.readInteger(s, "PageControlIndex", 0) == 0 ? 0 : 1;
        const int t1 = index("TabControl1TabIndex", Views[0]);
        const int t2 = index("TabControl2TabIndex", Views[1]);
        // Blocked so that restoring the choices does not run the change handlers one by one;
        // showEvent draws once at the end.
        QSignalBlocker b1(tabBars_[0]), b2(tabBars_[1]), b3(ui->Scale), b4(ui->GraphSelect),
            b5(ui->DisplayType), b6(ui->PageControl);
        tabBars_[0]->setCurrentIndex(t1);
        tabBars_[1]->setCurrentIndex(t2);
        // TabChanged is blocked here, so the remembered views are set by hand to match the strips.
        tabIndex_ = {t1, t2};
        ui->Scale->setCurrentIndex(index("Scale", ui->Scale->count()));
        ui->GraphSelect->setCurrentIndex(index("GraphSelect", ui->GraphSelect->count()));
        ui->DisplayType->setCurrentIndex(index("DisplayType", ui->DisplayType->count()));
        ui->PageControl->setCurrentIndex(page);
        return;
    }
    // A minimized or maximized frame leaves the stored geometry alone, so the next start gets the
    // last normal size.
    if (!(frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        ini.writeInteger(s, "FormTop", frame->y());
        ini.writeInteger(s, "FormLeft", frame->x());
        ini.writeInteger(s, "FormWidth", frame->width());
        ini.writeInteger(s, "FormHeight", frame->height());
    }
    ini.writeInteger(s, "PageControlIndex", ui->PageControl->currentIndex());
    ini.writeInteger(s, "TabControl1TabIndex", tabIndex_[0]);
    ini.writeInteger(s, "TabControl2TabIndex", tabIndex_[1]);
    ini.writeInteger(s, "Scale", ui->Scale->currentIndex());
    ini.writeInteger(s, "GraphSelect", ui->GraphSelect->currentIndex());
    ini.writeInteger(s, "DisplayType", ui->DisplayType->currentIndex());
}

// ---- slots and filters ----

void TCWaveO::RefillSlots() {
    // Fills the store without drawing; showEvent draws the view afterwards through
    // PageControlChange.
    slots_.Refill(settings_, DisplayTypeIndex(), Sources());
}

void TCWaveO::AddWave(int unit) {
    const MultiWaveSlots::AddOutcome out =
        slots_.AddWave(unit, settings_, DisplayTypeIndex(), Sources());
    if (!out.Accepted) return;
    // When the store reports that it was cleared, the whole view is redrawn first so that no old
    // curve stays beside the new wave.
    if (out.Cleared) PageControlChange();
    const int active = ActivePage();
    for (const auto& [page, slot] : out.Matched) {
        if (page != active) continue;
        const STWAVEDATA& d = slots_.Slot(page, slot);
        // DrawSlot ignores a slot outside the current view. The result window below is still
        // updated for it, as it depends only on the active page.
        DrawSlot(page, slot, &d);
        if (CWaveOn) CWaveOn->ShowResult(d.Wave.Nume);
    }
}

int TCWaveO::SlotPosition(int page, int slot) const {
    // 0 also covers a slot of the inactive page and a number outside the page, so callers can pass
    // any slot and test for 0.
    if (page != ActivePage() || slot < 0 || slot >= MultiWaveSlots::SlotsPerPage) return 0;
    const int n = Positions[page];
    // Slot 13 of the eight-spindle page: 13 / 8 is view 1, and 13 % 8 + 1 is position 6.
    if (slot / n != tabIndex_[size_t(page)]) return 0;
    return slot % n + 1;
}

void TCWaveO::ExchangeFilters(int page, int direction) {
    const int n = Positions[page], t = tabIndex_[size_t(page)];
    for (int k = 1; k <= n; ++k) {
        // View 2, position 3 of the four-spindle page is filter 2 * 4 + 3 - 1 = 10, the box titled
        // No.11.
        SlotFilter& f = settings_.Filters[page][t * n + k - 1];
        int32_t* values[3] = {&f.Unit, &f.Program, &f.WorkPosition};
        for (int c = 0; c < 3; ++c) {
            QComboBox* combo = pos(page, k).combos[c];
            if (direction == 0) {
                // A stored index outside the list shows no choice and is kept as it is.
                const int v = *values[c];
                // An unblocked change would reach ComboBoxChange, which empties the slot.
                QSignalBlocker block(combo);
                combo->setCurrentIndex(v >= 0 && v < combo->count() ? v : -1);
            } else if (combo->currentIndex() >= 0) {
                *values[c] = combo->currentIndex();
            }
        }
    }
}

void TCWaveO::ApplyDisplayType() {
    const bool wp = DisplayTypeIndex() == 1;
    if (wp) {
        QStringList names;
        if (DBase)
            for (const std::string& n : MultiWaveSlots::WorkPositionList(DBase->WorkPositionNames))
                names << QString::fromStdString(n);
        for (int page = 0; page < Pages; ++page)
            for (int k = 1; k <= Positions[page]; ++k) {
                QComboBox* c = pos(page, k).combos[2];
                // clear() and addItems() both change the current index. They also lose the
                // selection, so callers must follow with TabControlChange, directly or through
                // ClearSlots, to bring the stored choice back.
                QSignalBlocker block(c);
                c->clear();
                c->addItems(names);
            }
    }
    for (int page = 0; page < Pages; ++page)
        for (int k = 1; k <= Positions[page]; ++k) pos(page, k).panel->setVisible(wp);
}

void TCWaveO::ClearSlots() {
    slots_.ClearAll();
    // Only the stored waves are dropped; the redraw loads the same filters from settings_ again.
    PageControlChange();
}

void TCWaveO::PageControlChange() {
    TabControlChange();
}

void TCWaveO::TabChanged(int page, int index) {
    if (!shown_) {
        // Before the first show the view is only remembered; the combos hold no filters yet that
        // could be written back.
        tabIndex_[size_t(page)] = index;
        return;
    }
    // Qt raises no event before a tab strip changes: the filters go back for the view that
    // was shown, then the new view is drawn.
    if (page == ActivePage()) ExchangeFilters(page, 1);
    // ExchangeFilters finds its slots through tabIndex_, so this must come after the write-back.
    // Set earlier, the combos of the old view would overwrite the filters of the new one.
    tabIndex_[size_t(page)] = index;
    if (page == ActivePage()) TabControlChange();
}

void TCWaveO::TabControlChange() {
    const int page = ActivePage(), n = Positions[page], t = tabIndex_[size_t(page)];
    // The filters go from settings_ to the combos, so a choice not yet stored there would be lost;
    // ComboBoxChange stores each one as it is made.
    ExchangeFilters(page, 0);
    for (int k = 1; k <= n; ++k) {
        const int s = t * n + k - 1;
        QGroupBox* box = pos(page, k).box;
        // The Tag keeps the slot number from 0 for the double clicks and the judge menu, while the
        // title counts from 1: slot 9 reads No.10.
        box->setProperty("Tag", s);
        box->setTitle(QString::asprintf("No.%2.2d", s + 1));
        ScaleSlot(page, s);
        DrawSlot(page, s, &slots_.Slot(page, s));
        pos(page, k).grid->viewport()->update();
    }
}

void TCWaveO::ComboBoxChange(QComboBox* combo) {
    if (!shown_) return;
    // Scale and graph affect only the drawing, so the stored waves stay and are drawn again.
    if (combo == ui->Scale || combo == ui->GraphSelect) {
        TabControlChange();
        return;
    }
    // The display type decides which part of a filter counts, so waves matched under the old type
    // are dropped on both pages.
    if (combo == ui->DisplayType) {
        ApplyDisplayType();
        ClearSlots();
        return;
    }
    // The filter combos share this handler: HelpContext gives the ComboKind and Tag the position
    // within the view, from 1.
    const int kind = combo->property("HelpContext").toInt();
    const int k = combo->property("Tag").toInt();
    const int page = ActivePage(), n = Positions[page];
    // An index of -1 means no choice, for example while a list is empty, and must not overwrite
    // the stored filter.
    if (kind < 1 || kind > 3 || k < 1 || k > n || combo->currentIndex() < 0) return;
    const int s = tabIndex_[size_t(page)] * n + k - 1;
    SlotFilter& f = settings_.Filters[page][s];
    (kind == UnitCombo      ? f.Unit
     : kind == ProgramCombo ? f.Program
                            : f.WorkPosition) = combo->currentIndex();
    // The slot stays empty until a matching wave arrives; its grid keeps its texts until the
    // view is drawn again.
    slots_.ClearSlot(page, s);
    DrawSlot(page, s, nullptr);
}

void TCWaveO::BitBtnClick(int tag) {
    switch (tag) {
        case 0: {
            CWPSetting = new TCWPSetting(this);
            const bool ok = CWPSetting->exec() == QDialog::Accepted;
            delete CWPSetting;
            // The dialog may have changed the work position names, so the lists are rebuilt before
            // the slots are emptied and the view is drawn.
            if (ok) {
                ApplyDisplayType();
                ClearSlots();
            }
            break;
        }
        case 1:
            ClearSlots();
            break;
        case 2: {
            // The dialog gets the monitor's own settings object. On OK the redraw takes the
            // filters and the curve colour from it; this branch does not empty the slots.
            CWaveOs = new TCWaveOs(this, &settings_);
            const bool ok = CWaveOs->exec() == QDialog::Accepted;
            delete CWaveOs;
            if (ok) PageControlChange();
            break;
        }
        case 3:
            TUtilsWindow::CloseChild(this);
            break;
        default:
            break;
    }
}

// ---- slot display ----

void TCWaveO::PrepareCharts() {
    QFont labels("Arial");
    labels.setPixelSize(12);
    for (int page = 0; page < Pages; ++page)
        for (int k = 1; k <= Positions[page]; ++k) {
            TChartView* c = pos(page, k).chart;
            c->setBackgroundColour(Qt::black);
            c->setTextColour(Qt::yellow);
            c->setGridColour(QColor(64, 64, 64));
            c->setTitleFont(labels);
            c->chart()->legend()->hide();
            c->chart()->setTitle(QString());
            for (QValueAxis* a : {c->axisX(), c->axisY()}) {
                a->setLinePenColor(Qt::white);
                a->setLabelsFont(labels);
                a->setMinorTickCount(0);
            }
            c->setFrameShape(QFrame::Panel);
            c->setFrameShadow(QFrame::Sunken);
            setValueFormat(c, "0");
            c->setAutomatic();
            // The look above can be applied again at any call, but the series are added once; a
            // second pass would add four more to each chart.
            if (c->property("Prepared").toBool()) continue;
            c->setProperty("Prepared", true);
            // Series 0 carries the wave; 1 to 3 stay empty (2 and 3 with circle points).
            c->addSeries(new TFastLineSeriesEx);
            c->addSeries(new TFastLineSeriesEx);
            for (int i = 0; i < 2; ++i) {
                auto* s = new QLineSeries;
                s->setPointsVisible(true);
                s->setMarkerSize(2);
                c->addSeries(s);
            }
        }
}

void TCWaveO::DrawSlot(int page, int slot, const STWAVEDATA* data) {
    const int k = SlotPosition(page, slot);
    // Widgets exist only for the slots in view; another slot is drawn when its view is opened.
    if (k == 0) return;
    TChartView* chart = pos(page, k).chart;
    const QList<QAbstractSeries*> series = chart->chart()->series();
    QList<QXYSeries*> xy;
    // The fast line series are gathered first and the others after them, so that xy.first() is the
    // series that carries the wave.
    for (QXYSeries* s : chart->findChildren<TFastLineSeriesEx*>()) xy << s;
    for (QAbstractSeries* s : series)
        if (auto* x = qobject_cast<QXYSeries*>(s); x && !xy.contains(x)) xy << x;
    for (QXYSeries* s : xy) s->clear();
    // With no data the curves are gone but the grid is left untouched, because FillGrid is not
    // reached.
    if (!data) return;
    if (!xy.isEmpty() && WaveUtil) {
        QXYSeries* s0 = xy.first();
        s0->setColor(colourOf(settings_.DataLineColor));
        // The chosen graph fixes both axes: it is turned into one kind of value for x and one for
        // y, read for the same sample index.
        const int g = GraphIndex(), xk = TWaveUtil::XKind(g), yk = TWaveUtil::YKind(g);
        const int count = TWaveUtil::SampleCount(data->Wave);
        QList<QPointF> points;
        points.reserve(count);
        for (int i = 0; i < count; ++i)
            points.append(QPointF(WaveUtil->GetXValue(i, data->Wave, xk),
                                  WaveUtil->GetYValue(i, data->Wave, yk)));
        // Replacing all points at once raises one change signal instead of one for each sample.
        s0->replace(points);
    }
    // Runs even when no curve could be drawn, so the numbers do not depend on WaveUtil.
    FillGrid(page, k, &data->Wave.Nume);
}

void TCWaveO::FillGrid(int page, int position, const ZEVNUME* rec) {
    QTableWidget* g = pos(page, position).grid;
    const int cells = page == 0 ? 12 : 4;
    for (int i = 0; i < cells; ++i) {
        QString text;
        // SpNo 0 marks a slot without a result; its cells are written empty, which also removes
        // the texts of an earlier wave.
        if (rec && rec->SpNo != 0 && DBase)
            text = QString::fromStdString(DBase->FormatResultColumns(GridMask(page, i), *rec));
        (page == 0 ? g->item(i, 1) : g->item(1, i))->setText(text);
    }
}

void TCWaveO::WriteGridTitles() {
    for (int page = 0; page < Pages; ++page)
        for (int k = 1; k <= Positions[page]; ++k) {
            QTableWidget* g = pos(page, k).grid;
            // Titles go down column 0 on the first page and along row 0 on the second, the cells
            // that FillGrid leaves alone.
            for (int i = 0; i < (page == 0 ? 12 : 4); ++i)
                (page == 0 ? g->item(i, 0) : g->item(0, i))->setText(GridTitle(page, i));
        }
}

void TCWaveO::ScaleSlot(int page, int slot) {
    const int k = SlotPosition(page, slot);
    if (k == 0) return;
    TChartView* chart = pos(page, k).chart;
    // The first choice, or none, leaves both axes automatic. Any other choice fits the vertical
    // axis to the samples and does not touch the horizontal one.
    if (ui->Scale->currentIndex() <= 0) {
        chart->setAutomatic();
        return;
    }
    // The limits start reversed so that the samples pull them in: 1.5, 4 and 3 end as min 1.5 and
    // max 4.
    float max = -99999.0f, min = 99999.0f;
    const ZEVWAVE& w = slots_.Slot(page, slot).Wave;
    const int yk = TWaveUtil::YKind(GraphIndex());
    const int count = TWaveUtil::SampleCount(w);
    for (int i = 0; i < count && WaveUtil; ++i) {
        const float y = WaveUtil->GetYValue(i, w, yk);
        if (y > max) max = y;
        if (y < min) min = y;
    }
    // Still reversed means that no sample was read, so the range becomes 0 to 0.
    if (min > max) min = max = 0;
    // A zero span shows an empty chart (the view keeps the range as asked).
    chart->setAxisRange(Qt::Vertical, min, max);
}

void TCWaveO::FormResize() {
    QWidget* tc = ui->TabControl1;
    // Both pages are laid out from the size of TabControl1, including the one not on show.
    const int tw = tc->width(), th = tc->height();
    // Page 0.
    {
        // Two boxes across and two down: a tab control of 1000 x 500 gives boxes of 489 x 228.
        const int W = tw / 2 - 11, H = th / 2 - 22;
        QGroupBox* first = pos(0, 1).box;
        for (int k = 1; k <= 4; ++k) {
            PositionWidgets& w = pos(0, k);
            // Box 1 keeps its place and is sized first, since the others take their x and y from
            // its new width and height.
            const int x = (k == 2 || k == 4) ? first->x() + first->width() + 6 : w.box->x();
            const int y = (k == 3 || k == 4) ? first->y() + first->height() + 10 : w.box->y();
            w.box->setGeometry(x, y, W, H);
            // With W 489 and a grid of 125, the chart runs from 8 to 353 and the grid starts at
            // 356, which leaves a gap of 3 and a right margin of 8.
            w.chart->setGeometry(8, 24, W - 19 - gridWidth_, H - 32);
            w.grid->setGeometry(W - 8 - gridWidth_, 25, gridWidth_, 204);
            // The combos and the panel are placed with the box's own x and y added, so they have
            // to be moved each time the box moves.
            w.combos[0]->move(x + w.spLabel->x() + w.spLabel->width() - 8, y - 4);
            w.combos[1]->move(x + w.prLabel->x() + w.prLabel->width() - 8, y - 4);
            w.panel->move(x + 120, y - 4);
        }
    }
    // Page 1.
    {
        // Four boxes across and two down: 1000 x 500 gives 243 x 226.
        const int W = (tw - 28) / 4, H = (th - 47) / 2;
        for (int k = 1; k <= 8; ++k) {
            PositionWidgets& w = pos(1, k);
            const int col = (k - 1) % 4;
            int x = w.box->x(), y = w.box->y();
            if (col != 0) {
                // col is also the number of the box to the left in the upper row: box 7 has col 2
                // and stands right of box 2, in the same column as box 3. The upper row is
                // therefore placed first.
                QGroupBox* left = pos(1, col).box;
                x = left->x() + left->width() + 6;
            }
            if (k >= 5) y = pos(1, 1).box->y() + pos(1, 1).box->height() + 10;
            if (k == 5) x = w.box->x();
            w.box->setGeometry(x, y, W, H);
            // The chart ends at H - 44, 3 pixels above the grid, which sits below it here instead
            // of beside it.
            w.chart->setGeometry(8, 28, W - 16, H - 72);
            w.grid->setGeometry(8, H - 41, 221, 34);
            w.combos[0]->move(x + w.spLabel->x() + 20, y - 4);
            w.combos[1]->move(x + w.prLabel->x() + 20, y - 4);
            w.panel->move(x + 68, y - 4);
        }
    }
}

void TCWaveO::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const int w = width(), h = height();
    // The page control fills the window above the bottom row; the bottom row keeps its
    // distance to the bottom edge, the buttons also to the right edge.
    ui->PageControl->setGeometry(0, 0, w - 16, h - 71);
    // The row starts 3 pixels below the page control, whose height is h - 71.
    const int top = h - 68;
    for (QWidget* c : {static_cast<QWidget*>(ui->Scale), static_cast<QWidget*>(ui->GraphSelect),
                       static_cast<QWidget*>(ui->DisplayType)})
        c->move(c->x(), top);
    for (QWidget* l : {ui->Label1, ui->Label2, ui->Label19}) l->move(l->x(), top + 4);
    // This is the left edge of the last button, kept 96 pixels from the right edge. At a width of
    // 1020 the four buttons start at 684, 764, 844 and 924.
    const int buttonsRight = w - (1020 - 924);
    int x = buttonsRight - 3 * 80;
    for (QPushButton* b : {ui->BitBtn4, ui->BitBtn3, ui->BitBtn1, ui->BitBtn2}) {
        b->move(x, top);
        x += 80;
    }
    if (shown_) FormResize();
}

// ---- mouse ----

bool TCWaveO::eventFilter(QObject* o, QEvent* e) {
    const QVariant pageV = o->property("Page");
    // Objects without the Page property are not chart or grid viewports and go on to the base
    // class.
    if (!pageV.isValid()) return QWidget::eventFilter(o, e);
    const int page = pageV.toInt(), k = o->property("Position").toInt();
    if (page != ActivePage() || k < 1 || k > Positions[page]) return QWidget::eventFilter(o, e);
    PositionWidgets& w = pos(page, k);
    if (e->type() == QEvent::MouseButtonDblClick) {
        // A double click is consumed, so the chart or grid does not also handle it in its own way.
        if (o == w.chart->viewport()) {
            ChartDblClick(page, k);
            return true;
        }
        if (o == w.grid->viewport()) {
            StringGridDblClick(page, k);
            return true;
        }
    }
    if (e->type() == QEvent::MouseButtonRelease && o == w.grid->viewport() && page == 0) {
        auto* me = static_cast<QMouseEvent*>(e);
        const QPoint p = me->position().toPoint();
        // rowAt and columnAt give -1 beside the cells, which fails the test below; column 0 with
        // the names is excluded as well.
        const int row = w.grid->rowAt(p.y()), col = w.grid->columnAt(p.x());
        if (me->button() == Qt::RightButton && row == kJudgeCodeRow && col >= 1) {
            w.grid->setCurrentCell(row, col);
            // The slot must be stored before popup(), which returns at once; the menu action reads
            // popupSlot_ later, when it is chosen.
            popupSlot_ = w.box->property("Tag").toInt();
            popup_->actions().first()->setProperty("HelpContext", popupSlot_);
            popup_->popup(w.grid->viewport()->mapToGlobal(p));
        }
    }
    return QWidget::eventFilter(o, e);
}

void TCWaveO::OpenJudgeTable(int slot) {
    if (slot < 0 || slot >= MultiWaveSlots::SlotsPerPage) return;
    // A copy, so a new wave that arrives in the slot while the dialog is open does not change the
    // record on show.
    const ZEVNUME rec = slots_.Slot(ActivePage(), slot).Wave.Nume;
    TCNumeJ::Run(this, rec);
}

void TCWaveO::StringGridDblClick(int page, int position) {
    const int slot = pos(page, position).box->property("Tag").toInt();
    // Made on first use and then shared: later double clicks and AddWave put their results into
    // the same window.
    if (!CWaveOn) CWaveOn = new TCWaveOn(this);
    CWaveOn->ShowResult(slots_.Slot(page, slot).Wave.Nume);
    CWaveOn->show();
}

void TCWaveO::ChartDblClick(int page, int position) {
    const int slot = pos(page, position).box->property("Tag").toInt();
    TChartView* clicked = pos(page, position).chart;
    // The old viewer is closed and gone (settings written) before the new one reads its file.
    TCWave* v = OpenOwnedViewer(this);
    // A guarded pointer that turns null when the viewer is destroyed, so closeEvent can test it.
    viewer_ = v;
    if (auto* pc = v->findChild<QTabWidget*>("PageControl1")) pc->setCurrentIndex(0);
    QComboBox* sca = v->findChild<QComboBox*>("CH1_Sca");
    QComboBox* gra = v->findChild<QComboBox*>("CH1_Gra");
    // Choices set here raise no change event (the viewer would open its manual scale dialog).
    auto choose = [](QComboBox* c, int index) {
        if (!c) return;
        QSignalBlocker block(c);
        c->setCurrentIndex(index);
    };
    // Scale and graph are chosen before the wave is handed over, so the viewer starts with the
    // same choices as the monitor.
    choose(sca, ui->Scale->currentIndex());
    choose(gra, ui->GraphSelect->currentIndex());
    const STWAVEDATA& d = slots_.Slot(page, slot);
    v->ShowWaveData(d.Wave, d.Zone);
    // Read from the clicked chart, so a zoom made there is carried over as well as a fitted scale.
    const bool autoX = clicked->isAxisAutomatic(Qt::Horizontal);
    const bool autoY = clicked->isAxisAutomatic(Qt::Vertical);
    if (!autoX || !autoY) choose(sca, 2);
    if (auto* c1 = v->findChild<TChartView*>("Chart1")) {
        // The view keeps a range as given, so the order of minimum and maximum does not
        // matter here.
        for (auto [o, automatic] :
             {std::pair{Qt::Horizontal, autoX}, std::pair{Qt::Vertical, autoY}}) {
            // Each axis is copied on its own: with x zoomed to 10 to 20 and y automatic, the
            // viewer gets that x range and keeps y automatic.
            if (automatic)
                c1->setAxisAutomatic(o);
            else
                c1->setAxisRange(o, clicked->axisMin(o), clicked->axisMax(o));
        }
    }
}
