/*
 * Runs the wave window, either as live monitor (mode 0) or as viewer (mode 1), holding up to 32
 * waves in slots_ and drawing them on seven charts over three tab pages. Waves come in through
 * RefreshLive, LoadWaves, ShowResultWave or ShowWaveData, which fill slots_ and lead to
 * PlotCharts. Settings says which slots are shown and holds the colours and manual scales, while
 * the boxes beside each chart pick its curve kind and scaling. UpdateCursor must follow
 * PlotCharts, because it takes the cursor's height from the plotted points. Settings and form
 * state are read at the start and written on closing.
 */
#include "waves/ui/TCWave.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QValueAxis>
#include <algorithm>
#include <cstring>

#include "link/TWinComms.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/TDBase.h"
#include "shell/ui/TASele.h"
#include "shell/ui/TChartView.h"
#include "shell/ui/TFastLineSeriesEx.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TLanguage.h"
#include "ui_TCWave.h"
#include "waves/TWaveUtil.h"
#include "waves/ui/TCWaveDb.h"
#include "waves/ui/TCWaveM.h"
#include "waves/ui/TCWaveN.h"
#include "waves/ui/TCWaveP.h"
#include "waves/ui/WaveColours.h"

// Indexed by mode, 0 for the monitor and 1 for the viewer. The destructor clears the entry only if
// it still refers to the window being destroyed.
TCWave* CWave[2] = {nullptr, nullptr};

namespace {
// The limits start crossed, so that the first ordinary sample replaces both. PlotCharts takes
// unchanged values to mean that no sample was seen.
constexpr float kNoMin = 99999.0f, kNoMax = -99999.0f;
// Positions in the scale boxes. ChartScale::XMode numbers the same choices differently (0 Manual,
// 1 Auto, 2 Data), so the two must not be assigned to each other.
enum Scale { ScaleAuto = 0, ScaleData = 1, ScaleManual = 2 };
// Row 1 of the slot grid: the slot's colour inset in its cell when its display flag is set.
class SlotGridDelegate : public QStyledItemDelegate {
public:
    SlotGridDelegate(TCWave* w, QObject* parent) : QStyledItemDelegate(parent), w_(w) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (index.row() == 0) {
            p->drawText(option.rect, Qt::AlignCenter, index.data().toString());
            return;
        }
        // The settings are read at paint time, so code that changes a slot's colour or display
        // flag only has to update the grid's viewport.
        const int k = index.column();
        if (k >= 0 && k < TCWave::SlotCount && w_->Settings.Slot[k].Display != 0)
            p->fillRect(option.rect.adjusted(3, 2, -3, -2), WinColour(w_->Settings.Slot[k].Colour));
    }

private:
    TCWave* w_;
};

// Falls back to a local instance while the shared one isn't set, so plotting doesn't depend on who
// created it first.
const TWaveUtil& util() {
    static const TWaveUtil local;
    return WaveUtil ? *WaveUtil : local;
}

// Stored widths come from the file unchecked and are bounded here: 9 becomes 5 and -1 becomes 0,
// which Qt draws as a one-pixel line.
int penWidth(int32_t w) {
    return std::clamp<int32_t>(w, 0, 5);
}
}  // namespace

// A mode other than 1 counts as 0, because mode_ indexes the two entries of CWave. Settings must
// be loaded before ApplyChartColours and createSeries, which read the colours from it. Window
// position and box choices are restored later, in formShow.
TCWave::TCWave(QWidget* owner, int mode)
    : QWidget(owner), ui(new Ui::TCWave), mode_(mode == 1 ? 1 : 0) {
    ui->setupUi(this);
    setProperty("Tag", mode_);
    // Grid: a column per slot, Ref1 and Ref2 in the viewer only.
    QTableWidget* g = ui->StringGrid;
    const int cols = mode_ == 1 ? SlotCount : WaveSlots;
    g->setColumnCount(cols);
    g->setRowCount(2);
    g->horizontalHeader()->setVisible(false);
    g->verticalHeader()->setVisible(false);
    g->horizontalHeader()->setDefaultSectionSize(56);
    g->verticalHeader()->setDefaultSectionSize(20);
    // Both rows whole above the scroll bar the columns need.
    g->setFixedHeight(2 * 20 + g->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                      2 * g->frameWidth());
    for (int c = 0; c < cols; ++c) {
        auto* it = new QTableWidgetItem(c < WaveSlots ? QString::asprintf("%2.2d", c + 1)
                                                      : QString(c == 30 ? "Ref1" : "Ref2"));
        g->setItem(0, c, it);
        g->setItem(1, c, new QTableWidgetItem);
    }
    g->setItemDelegate(new SlotGridDelegate(this, g));
    connect(g, &QTableWidget::currentCellChanged, this,
            [this](int, int col) { ShowChannelNames(col); });

    WaveSettingsFile(0);
    // make_unique value-initialises the records, so the slots start in the same state as the
    // ZEVWAVE() used later to empty them.
    slots_ = std::make_unique<ZEVWAVE[]>(SlotCount);

    {
        const QSignalBlocker b1(ui->SNo), b2(ui->WNo);
        ui->SNo->clear();
        // Each item carries its number as data, so 0 means that no single unit is chosen. In the
        // wave box below, 1 to 30 stand for slots 0 to 29.
        ui->SNo->addItem("Select", 0);
        for (int u = 1; u <= 32; ++u) ui->SNo->addItem(QString::asprintf("%2.2d", u), u);
        ui->WNo->clear();
        ui->WNo->addItem("--", 0);
        for (int w = 1; w <= WaveSlots; ++w) ui->WNo->addItem(QString::asprintf("%2.2d", w), w);
    }
    ApplyChartColours();

    QPushButton* buttons[10] = {ui->BitBtn1, ui->BitBtn2, ui->BitBtn3, ui->BitBtn4, ui->BitBtn5,
                                ui->BitBtn6, ui->BitBtn7, ui->BitBtn8, ui->BitBtn9, ui->BitBtn10};
    for (QPushButton* b : buttons) {
        // The command depends on the button's Tag property in the form, not on its name, so
        // changing a tag there changes what BitBtnClick runs.
        const int tag = b->property("Tag").toInt();
        connect(b, &QPushButton::clicked, this, [this, tag] { BitBtnClick(tag); });
    }
    ui->BitBtn1->setVisible(mode_ == 0);
    ui->BitBtn3->setVisible(mode_ != 0);
    ui->BitBtn10->setVisible(mode_ != 0);

    for (int n = 1; n <= Charts; ++n) {
        for (QComboBox* box : {ScaleBox(n), GraphBox(n)})
            connect(box, &QComboBox::currentIndexChanged, this,
                    [this, box] { ComboBoxChange(box); });
        TChartView* c = Chart(n);
        connect(c, &TChartView::zoomed, this, [this, n] { ChartZoom(n); });
        connect(c, &TChartView::scrolled, this, [this, n] { ChartScroll(n); });
        connect(c, &TChartView::undoZoomed, this, [this, n] { ChartUndoZoom(n); });
        // Only these charts react to a mouse release: chart 1 places the cursor, and charts 2 and
        // 3 pass on their X range.
        if (n <= 3)
            connect(c, &TChartView::mouseReleased, this,
                    [this, n](Qt::MouseButton b, QPointF v) { ChartMouseUp(n, b, v.x()); });
    }
    connect(ui->SNo, &QComboBox::currentIndexChanged, this, [this] { sNoChange(true); });
    connect(ui->WNo, &QComboBox::currentIndexChanged, this, [this] { ComboBoxChange(ui->WNo); });
    connect(ui->TrackBar, &QSlider::valueChanged, this, [this] { TrackBarChange(); });
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this] { PlotCharts(0); });

    if (Language) Language->Translate(this);
    if (mode_ == 1) {
        setWindowTitle(Language ? Language->ReadString("CWave", "Captionoff", "Wave") : "Wave");
        ui->BitBtn5->setText(Language ? Language->ReadString("CWave", "BitBtn5off", "Skip")
                                      : "Skip");
    }
    OpenFileName.clear();
    if (Language) {
        chartFontName_ = Language->ReadString("Font", "Name", "Arial");
        chartCharset_ = Language->ReadString("Font", "Charset", "0").toInt();
    }
    // Has to follow the reading of the font entries, which it applies to the axis titles.
    createSeries();
    std::fill(std::begin(HeaderValues), std::end(HeaderValues), 0.0f);
}

TCWave::~TCWave() {
    // The series belong to their charts, which the form frees.
    if (CWave[mode_] == this) CWave[mode_] = nullptr;
}

// ---- parts -------------------------------------------------------------------------------

TChartView* TCWave::Chart(int n) const {
    // Found by object name, so the names Chart1 to Chart7 in the form must stay. Charts count from
    // 1 here, while series_ and Settings.Scale count from 0, hence the n - 1 in their users.
    return findChild<TChartView*>(QString("Chart%1").arg(n));
}
QComboBox* TCWave::ScaleBox(int n) const {
    return findChild<QComboBox*>(QString("CH%1_Sca").arg(n));
}
QComboBox* TCWave::GraphBox(int n) const {
    return findChild<QComboBox*>(QString("CH%1_Gra").arg(n));
}
QComboBox* TCWave::Combo(const QString& name) const {
    return findChild<QComboBox*>(name);
}
QTabWidget* TCWave::Pages() const {
    return ui->PageControl1;
}
QTableWidget* TCWave::Grid() const {
    return ui->StringGrid;
}
QSlider* TCWave::Track() const {
    return ui->TrackBar;
}
QLabel* TCWave::Panel(const QString& name) const {
    return findChild<QLabel*>(name);
}
bool TCWave::Synchronized(int n) const {
    if (n == 2) return ui->CH2_Synchronize->isChecked();
    if (n == 3) return ui->CH3_Synchronize->isChecked();
    return false;
}

// Changes the box without its signal, which would otherwise run ComboBoxChange and, for the Manual
// entry, open the manual scale dialog.
void TCWave::setBlocked(QComboBox* box, int index) {
    const QSignalBlocker block(box);
    box->setCurrentIndex(index);
}

void TCWave::setScaleIndex(int n, int index) {
    setBlocked(ScaleBox(n), index);
}

// A slot counts as shown only if it has samples and its display flag is set. The range test comes
// first and guards both array reads, so callers may pass -1, which is what an unselected wave box
// gives.
bool TCWave::IsSlotShown(int k) const {
    return k >= 0 && k < SlotCount && TWaveUtil::SampleCount(slots_[size_t(k)]) != 0 &&
           Settings.Slot[k].Display != 0;
}

// PlotCharts(0) handles just these charts. Those on other pages keep their old points until the
// page changes, when the tab signal plots again.
QList<int> TCWave::pageCharts() const {
    switch (ui->PageControl1->currentIndex()) {
        case 0:
            return {1};
        case 1:
            return {2, 3};
        default:
            return {4, 5, 6, 7};
    }
}

// Makes one series per chart and slot, 7 * 32 = 224 in all, once for the window's life. Plotting
// then only replaces or clears their points, so series_[n - 1][k] belongs to slot k throughout.
void TCWave::createSeries() {
    QFont font;
    font.setFamily(chartFontName_);
    for (int n = 1; n <= Charts; ++n) {
        TChartView* c = Chart(n);
        for (int k = 0; k < SlotCount; ++k) {
            auto* s = new TFastLineSeriesEx();
            s->setColor(WinColour(Settings.Slot[k].Colour));
            c->addSeries(s);
            series_[n - 1][k] = s;
        }
        QFont title = c->axisY()->titleFont();
        title.setFamily(chartFontName_);
        c->axisY()->setTitleFont(title);
        c->axisY()->setProperty("fontCharset", chartCharset_);
    }
    TChartView* c1 = Chart(1);
    // Painted after the curves (added last), so both marks stay on top of them.
    cursor_ = new TFastLineSeriesEx();
    cursor_->setObjectName("Series_Cursor");
    cursor_->setVisible(false);
    c1->addSeries(cursor_, false);
    rect_ = new TFastLineSeriesEx();
    rect_->setObjectName("Series_Rectangle");
    rect_->setColor(Qt::white);
    rect_->setVisible(false);
    c1->addSeries(rect_);
}

// ---- showing and closing ---------------------------------------------------------------------

void TCWave::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Qt can send this event again after the window was hidden. Without the flag, the stored
    // position and choices would then overwrite the current ones.
    if (shownOnce_) return;
    shownOnce_ = true;
    formShow();
}

// FormSettings comes first because sNoChange reads the unit choice it restores. Passing false
// keeps a restored "Select" entry from opening the unit chooser as the window appears.
void TCWave::formShow() {
    FormSettings(0);
    RecordNumber = 0;
    setBlocked(ui->WNo, 0);
    if (mode_ == 1) {
        ui->SNo->setVisible(false);
        ui->Label_SNo->setVisible(false);
    } else {
        sNoChange(false);
    }
    SetAxisTitles();
}

void TCWave::closeEvent(QCloseEvent* e) {
    // The flag keeps a second close event from writing the files again.
    if (!settingsSaved_) {
        settingsSaved_ = true;
        WaveSettingsFile(1);
        FormSettings(1);
    }
    QWidget::closeEvent(e);
}

// Inside an MDI area the frame is the parent sub-window, so the close goes there. Qt passes it on
// to this widget, and closeEvent still saves.
void TCWave::closeWindow() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

// Direction 0 loads and any other value saves. Loading needs no error path, as Load falls back to
// the defaults.
void TCWave::WaveSettingsFile(int direction) {
    const auto file = home::file(WaveSettings::FileName(mode_));
    if (direction == 0)
        Settings = WaveSettings::Load(file, mode_);
    else
        Settings.Save(file);  // a failed write keeps the old file, without a message
}

// Mode 0 restores the form state and any other value writes it, with a separate section for
// monitor and viewer. The position belongs to the MDI frame if there is one, otherwise to the
// widget itself.
void TCWave::FormSettings(int mode) {
    IniFile ini(home::file("Forms.zin"));
    const std::string s = mode_ == 0 ? "Wave_Monitor" : "Wave_Viewer";
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    // An index the box doesn't have falls back to 0, so a file written with a longer list does no
    // harm: 9 in a box of seven entries selects the first. Signals stay blocked so that restoring
    // neither plots nor opens a dialog.
    auto index = [&](QComboBox* box, const std::string& key) {
        const int i = ini.readInteger(s, key, 0);
        setBlocked(box, i >= 0 && i < box->count() ? i : 0);
    };
    if (mode == 0) {
        // The default is 1000 by 700 for the widget plus whatever the frame adds. A frame 8 wider
        // and 30 taller than the widget gives 1008 by 730.
        const QSize design = QSize(1000, 700) + (frame->size() - size());
        frame->move(ini.readInteger(s, "FormLeft", 0), ini.readInteger(s, "FormTop", 0));
        TFormPosition::Resize(this, ini.readInteger(s, "FormWidth", design.width()),
                              ini.readInteger(s, "FormHeight", design.height()));
        for (int n = 1; n <= Charts; ++n) {
            index(ScaleBox(n), "CH" + std::to_string(n) + "_Sca");
            index(GraphBox(n), "CH" + std::to_string(n) + "_Gra");
        }
        index(ui->SNo, "SpindleIndex");
        for (int u = 0; u < 32; ++u)
            SelectFlags[u] = ini.readInteger(s, "SelectSpindle" + std::to_string(u + 1), 0);
        const int page = ini.readInteger(s, "PageControlPageIndex", 0);
        if (page >= 0 && page <= 2) {
            const QSignalBlocker block(ui->PageControl1);
            ui->PageControl1->setCurrentIndex(page);
        }
        ui->CH2_Synchronize->setChecked(ini.readBool(s, "CH2_Synchronize", false));
        ui->CH3_Synchronize->setChecked(ini.readBool(s, "CH3_Synchronize", false));
        FileSaveFolder = QString::fromStdString(
            ini.readString(s, "FileSaveFolder", DBase ? DBase->DataFolder() : std::string()));
        OpenFileName = QString::fromStdString(ini.readString(s, "OpenFileName", ""));
        for (int d = 1; d <= 40; ++d) {
            const bool on =
                d == 1 || (d >= 6 && d <= 11) || d == 13 || d == 15 || d == 16 || d == 32;
            // Keys count from 1 and the array from 0: item 6 lands in PrintItems[5] and is 1
            // unless the file says otherwise.
            PrintItems[d - 1] = ini.readInteger(s, "PrintItemsArray" + std::to_string(d), on);
        }
        return;
    }
    // A minimised or maximised frame doesn't have its normal size, so the geometry saved earlier
    // is kept in that case.
    if (!(frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        ini.writeInteger(s, "FormTop", frame->y());
        ini.writeInteger(s, "FormLeft", frame->x());
        ini.writeInteger(s, "FormWidth", frame->width());
        ini.writeInteger(s, "FormHeight", frame->height());
    }
    for (int n = 1; n <= Charts; ++n) {
        ini.writeInteger(s, "CH" + std::to_string(n) + "_Sca", ScaleBox(n)->currentIndex());
        ini.writeInteger(s, "CH" + std::to_string(n) + "_Gra", GraphBox(n)->currentIndex());
    }
    ini.writeInteger(s, "SpindleIndex", ui->SNo->currentIndex());
    for (int u = 0; u < 32; ++u)
        ini.writeInteger(s, "SelectSpindle" + std::to_string(u + 1), SelectFlags[u]);
    ini.writeInteger(s, "PageControlPageIndex", ui->PageControl1->currentIndex());
    ini.writeBool(s, "CH2_Synchronize", ui->CH2_Synchronize->isChecked());
    ini.writeBool(s, "CH3_Synchronize", ui->CH3_Synchronize->isChecked());
    ini.writeString(s, "FileSaveFolder", FileSaveFolder.toStdString());
    ini.writeString(s, "OpenFileName", OpenFileName.toStdString());
    for (int d = 1; d <= 40; ++d)
        ini.writeInteger(s, "PrintItemsArray" + std::to_string(d), PrintItems[d - 1]);
}

// ---- unit choice and live waves ------------------------------------------------------------

void TCWave::sNoChange(bool chooser) {
    // Receive reads the rings of one unit: enabled only while one unit is chosen.
    if (mode_ == 0) ui->BitBtn5->setEnabled(ui->SNo->currentIndex() >= 1);
    // Entry 0 stands for a set of units held in SelectFlags. The dialog has to finish before
    // RefreshLive runs, which reads those flags to fill the slots.
    if (chooser && ui->SNo->currentIndex() == 0) {
        auto* d = new TASele(SelectFlags, this, true, 32, 1);
        d->exec();
    }
    RefreshLive(0);
}

// Copies the latest live waves into the slots. A single chosen unit supplies its 30 entries to
// slots 0 to 29. With "Select", entry 0 of each flagged unit goes into the next slot, so flags on
// units 3 and 7 fill slots 0 and 1, and units beyond the 30th flagged one are left out. With
// replot false, drawing waits for FlushLive.
void TCWave::RefreshLive(int unit, bool replot) {
    if (mode_ != 0 || !DBase) return;
    const int chosen = ui->SNo->currentData().toInt();
    if (chosen >= 1 && chosen <= 32) {
        for (int k = 0; k < WaveSlots; ++k) slots_[size_t(k)] = DBase->LatestWaves[chosen - 1][k];
    } else if (ui->SNo->currentIndex() == 0) {
        int k = 0;
        for (int u = 0; u < 32 && k < WaveSlots; ++u)
            if (SelectFlags[u] != 0) slots_[size_t(k++)] = DBase->LatestWaves[u][0];
    }
    // This unit need not be the one chosen in the box. It sets CurrentUnit and the header values,
    // from which PlotCharts draws the torque/angle window; 0 leaves both as they are.
    if (unit >= 1 && unit <= 32) {
        CurrentUnit = unit;
        std::memcpy(HeaderValues, DBase->LatestWaves[unit - 1][0].HeaderValues,
                    sizeof HeaderValues);
    }
    livePending_ = true;
    if (replot) FlushLive();
}

// However many refreshes came in since the last drawing, they are drawn once, and with nothing
// pending the call costs nothing.
void TCWave::FlushLive() {
    if (!livePending_) return;
    livePending_ = false;
    ui->StringGrid->setCurrentCell(1, 0);
    PlotCharts(0);
    // Called directly because the grid sends no change signal if cell (1, 0) was already current,
    // although the wave in it may be new.
    ShowChannelNames(0);
}

// ---- other windows' entry points ---------------------------------------------------------------

void TCWave::LoadWaves(const ZEVWAVE* records, int count, int mode, const ZoneJudgeBlock* zone) {
    // Mode 1 adds the records to the empty slots, mode 2 fills the two reference slots, and any
    // other mode replaces all 30 wave slots. A SpNo of 0 marks an empty record or slot. A null
    // pointer counts as no records, so the default mode then empties the wave slots.
    count = records ? std::clamp(count, 0, WaveSlots) : 0;
    if (mode == 1) {
        // The first empty record ends the list, even if filled ones follow. With slots 0 and 2
        // taken, two records go to slots 1 and 3.
        for (int r = 0; r < count && records[r].Nume.SpNo != 0; ++r) {
            for (int k = 0; k < WaveSlots; ++k) {
                if (slots_[size_t(k)].Nume.SpNo != 0) continue;
                slots_[size_t(k)] = records[r];
                break;
            }  // no empty slot: the record is dropped
        }
        for (int k = 0; k < WaveSlots; ++k)
            if (slots_[size_t(k)].Nume.SpNo != 0) Settings.Slot[k].Display = 1;
    } else if (mode == 2) {
        for (int r = 0; r < 2; ++r) {
            // Records 0 and 1 go to slots 30 and 31. A missing one empties its slot and turns it
            // off, so no earlier reference stays on the charts.
            const int k = WaveSlots + r;
            if (r < count && records[r].Nume.SpNo != 0) {
                slots_[size_t(k)] = records[r];
                Settings.Slot[k].Display = 1;
            } else {
                slots_[size_t(k)] = ZEVWAVE();
                Settings.Slot[k].Display = 0;
            }
        }
    } else {
        for (int k = 0; k < WaveSlots; ++k) {
            slots_[size_t(k)] = k < count ? records[k] : ZEVWAVE();
            if (slots_[size_t(k)].Nume.SpNo != 0) Settings.Slot[k].Display = 1;
        }
    }
    // Zone data is reset even if none is passed, so that it can't outlast the waves it came with.
    ZoneCopy = ZoneJudgeBlock{};
    if (zone) ZoneCopy = *zone;
    PlotCharts(0);
    ShowChannelNames(0);
    UpdateCursor();
    ui->StringGrid->viewport()->update();
}

void TCWave::ShowResultWave(const ZEVWAVE& result) {
    CloseSkip();
    // The wave now shown didn't come from that file, which command 9 would otherwise open again.
    OpenFileName.clear();
    for (int k = 0; k < WaveSlots; ++k) slots_[size_t(k)] = ZEVWAVE();
    slots_[0] = result;
    PlotCharts(0);
    ShowChannelNames(0);
    UpdateCursor();
}

void TCWave::ShowWaveData(const ZEVWAVE& wave, const ZoneJudgeBlock& zone) {
    // Making the wave's own unit the current one lets PlotCharts pick slot 0 as the current
    // series. The display choices below change Settings itself, so they are also stored when the
    // window closes.
    CurrentUnit = wave.Nume.SpNo;
    Settings.PostJudgeDisplay = 0;
    Settings.ZoneLineDisplay[0] = Settings.ZoneLineDisplay[1] = 1;
    Settings.Slot[0].Display = 1;
    for (int k = 0; k < WaveSlots; ++k) slots_[size_t(k)] = ZEVWAVE();
    slots_[0] = wave;
    ZoneCopy = zone;
    PlotCharts(0);
    ShowChannelNames(0);
    UpdateCursor();
    ui->StringGrid->viewport()->update();
}

void TCWave::SetSource(const QString& file, int recordNumber) {
    OpenFileName = file;
    RecordNumber = recordNumber;
}

void TCWave::ChannelNames(const ZEVWAVE& w, QString& exp1, QString& exp2) {
    exp1.clear();
    exp2.clear();
    if (!WinComms) return;
    std::string name;
    if (WinComms->FindWaveSelect(TWaveUtil::Exp1Code(w), nullptr, &name))
        exp1 = QString::fromStdString(name);
    name.clear();
    if (WinComms->FindWaveSelect(TWaveUtil::Exp2Code(w), nullptr, &name))
        exp2 = QString::fromStdString(name);
}

void TCWave::ShowChannelNames(int column) {
    QString exp1, exp2;
    // Reference columns and slots that aren't drawn leave both names empty, which clears those of
    // the column selected before.
    if (column >= 0 && column < WaveSlots && IsSlotShown(column))
        ChannelNames(slots_[size_t(column)], exp1, exp2);
    ui->ONEx1->setText(exp1);
    ui->ONEx2->setText(exp2);
}

// ---- charts ------------------------------------------------------------------------------------

void TCWave::PlotCharts(int n) {
    // Plots chart n, or the charts of the visible page if n is outside 1 to 7. The first pass
    // fills the series and collects the data range; the axes follow in a second pass because the
    // Data scale needs the finished range. An open CWaveN window owned by this one is refreshed
    // along with the plot.
    if (CWaveN && CWaveN->Owner() == this) CWaveN->ShowRows(slots_.get());
    currentSeries_ = -1;
    rect_->setVisible(false);
    const QList<int> charts = n >= 1 && n <= Charts ? QList<int>{n} : pageCharts();
    const bool firstPage = ui->PageControl1->currentIndex() == 0;
    float dataMin = kNoMin, dataMax = kNoMax;
    const TWaveUtil& u = util();
    QList<QPointF> points;
    for (int c : charts) {
        const int kind = GraphBox(c)->currentIndex();
        // The graph choice is split into a source for X and one for Y, which GetXValue and
        // GetYValue look up for each sample.
        const int xk = TWaveUtil::XKind(kind), yk = TWaveUtil::YKind(kind);
        for (int k = 0; k < SlotCount; ++k) {
            TFastLineSeriesEx* s = series_[c - 1][k];
            if (!IsSlotShown(k)) {
                // Clearing also matters to UpdateCursor, which measures the points of each series
                // in chart 1 and would otherwise count hidden waves.
                if (s->count() > 0) s->clear();
                continue;
            }
            const ZEVWAVE& w = slots_[size_t(k)];
            const int count = TWaveUtil::SampleCount(w);
            const QColor colour = WinColour(Settings.Slot[k].Colour);
            QPen pen(colour);
            pen.setWidth(penWidth(Settings.Slot[k].LineWidth));
            if (s->pen() != pen) s->setPen(pen);
            points.resize(count);
            for (int i = 0; i < count; ++i) {
                const float y = u.GetYValue(i, w, yk);
                points[i] = QPointF(u.GetXValue(i, w, xk), y);
                dataMin = std::min(dataMin, y);
                dataMax = std::max(dataMax, y);
            }
            s->replace(points);
            // Takes the first shown slot holding a wave of the current unit, and only while chart
            // 1 is plotted on the first page. The window below is drawn in that slot's colour.
            if (firstPage && c == 1 && currentSeries_ < 0 && CurrentUnit != 0 &&
                w.Nume.SpNo == CurrentUnit)
                currentSeries_ = k;
        }
    }
    // The torque/angle window of the current unit.
    if (GraphBox(1)->currentIndex() == 1 && currentSeries_ >= 0 && HeaderValues[2] != 0 &&
        HeaderValues[3] != 0 && HeaderValues[4] != 0 && HeaderValues[5] != 0) {
        // A zero in any of the four limits leaves the window hidden. Elements 4 and 5 are the X
        // limits, 2 and 3 the Y limits: with elements 2 to 5 at 10, 12, 90 and 120, the box spans
        // X 90 to 120 and Y 10 to 12.
        rect_->setColor(WinColour(Settings.Slot[currentSeries_].Colour));
        rect_->replace(TChartView::RectanglePoints(QRectF(
            QPointF(HeaderValues[4], HeaderValues[2]), QPointF(HeaderValues[5], HeaderValues[3]))));
        rect_->setVisible(true);
    }
    for (int c : charts) {
        TChartView* v = Chart(c);
        const ChartScale& e = Settings.Scale[c - 1];
        // Data sets the vertical axis alone, and leaves it unchanged if no sample was seen. Manual
        // takes all four limits from Settings, so they must be stored there before a replot. Any
        // other index is treated as automatic.
        switch (ScaleBox(c)->currentIndex()) {
            case ScaleData:
                if (dataMin != kNoMin && dataMax != kNoMax)
                    v->setAxisRange(Qt::Vertical, dataMin, dataMax);
                break;
            case ScaleManual:
                v->setAxisRange(Qt::Vertical, e.YMin, e.YMax);
                v->setAxisRange(Qt::Horizontal, e.XMin, e.XMax);
                break;
            default:
                v->setAutomatic();
                break;
        }
    }
}

// Kinds 3 to 6 take their title from the channel name labels, so ShowChannelNames has to run first
// for a new name to appear. An unlisted kind gets an empty vertical title.
void TCWave::SetAxisTitles() {
    for (int n = 1; n <= 3; ++n) {
        const int kind = GraphBox(n)->currentIndex();
        TChartView* c = Chart(n);
        c->setAxisTitle(Qt::Horizontal, TWaveUtil::AngleOnX(kind) ? "Angle(deg)" : "Time(ms)");
        QString left;
        switch (kind) {
            case 0:
            case 1:
                left = "Torque(Nm)";
                break;
            case 2:
                left = "Angle(deg)";
                break;
            case 3:
            case 5:
                left = ui->ONEx1->text();
                break;
            case 4:
            case 6:
                left = ui->ONEx2->text();
                break;
            default:
                break;
        }
        c->setAxisTitle(Qt::Vertical, left);
    }
}

void TCWave::ApplyChartColours() {
    const QColor back = WinColour(Settings.BackColour);
    const QColor text = TWaveUtil::BlackTextOn(Settings.BackColour) ? Qt::black : Qt::white;
    for (int n = 1; n <= Charts; ++n) {
        Chart(n)->setBackgroundColour(back);
        Chart(n)->setTextColour(text);
    }
    // The constructor calls this before createSeries, hence the null test; createSeries then sets
    // the same colours itself.
    for (int k = 0; k < SlotCount; ++k)
        for (int n = 1; n <= Charts; ++n)
            if (series_[n - 1][k]) series_[n - 1][k]->setColor(WinColour(Settings.Slot[k].Colour));
}

// Sets up the cursor for the wave chosen in the box, or disables it and clears the value labels if
// no shown wave is chosen. The line's height covers the points of all waves in chart 1, so it
// crosses the other curves too.
void TCWave::UpdateCursor() {
    const int w = ui->WNo->currentData().toInt();
    QSlider* t = ui->TrackBar;
    if (w >= 1 && IsSlotShown(w - 1)) {
        t->setEnabled(true);
        cursor_->setColor(WinColour(Settings.Slot[w - 1].Colour));
        bool any = false;
        double lo = 0, hi = 0;
        for (int k = 0; k < SlotCount; ++k) {
            const auto pts = series_[0][k]->points();
            for (const QPointF& p : pts) {
                // The first point sets both limits, so that the starting 0 doesn't widen the
                // range: points at 5 and 8 give 5 to 8, not 0 to 8.
                lo = any ? std::min(lo, p.y()) : p.y();
                hi = any ? std::max(hi, p.y()) : p.y();
                any = true;
            }
        }
        cursorYMin_ = lo;
        cursorYMax_ = hi;
        const int max = TWaveUtil::SampleCount(slots_[size_t(w - 1)]) - 1;
        {
            // Changing the maximum can move the slider, and its signal would then update the
            // readout halfway. TrackBarChange is called once below instead. A wave of 500 samples
            // gives positions 0 to 499.
            const QSignalBlocker block(t);
            t->setMaximum(std::max(0, max));
            if (t->value() > t->maximum()) t->setValue(t->maximum());
        }
        cursor_->setVisible(true);
        TrackBarChange();
        return;
    }
    {
        const QSignalBlocker block(t);
        t->setValue(0);
    }
    t->setEnabled(false);
    for (QLabel* l : {ui->Loa, ui->Sto, ui->Tim, ui->Ex1, ui->Ex2}) l->clear();
    cursor_->setVisible(false);
}

void TCWave::TrackBarChange() {
    const int c = ui->WNo->currentData().toInt() - 1;
    if (c < 0 || c >= WaveSlots || !IsSlotShown(c)) return;
    const ZEVWAVE& w = slots_[size_t(c)];
    // The slider position is a sample index, and the wave may have become shorter since the
    // slider's range was set, hence the clamp. IsSlotShown has already ruled out a count of 0,
    // which would make the upper bound -1.
    const int i = std::clamp(ui->TrackBar->value(), 0, TWaveUtil::SampleCount(w) - 1);
    ui->Loa->setText(QString::asprintf("%1.2f", double(w.Ch[ZEVWAVE::Torque][i])));
    ui->Sto->setText(QString::asprintf("%1.2f", double(w.Ch[ZEVWAVE::Angle][i])));
    // Time is the index times the wave's sample interval: position 150 at an interval of 2 shows
    // 300.
    ui->Tim->setText(QString::asprintf("%d", i * TWaveUtil::Interval(w)));
    ui->Ex1->setText(QString::asprintf("%1.3f", double(w.Ch[ZEVWAVE::Channel3][i])));
    ui->Ex2->setText(QString::asprintf("%1.3f", double(w.Ch[ZEVWAVE::Channel4][i])));
    // X follows the graph kind of chart 1, so the line meets the curve whether the axis shows time
    // or angle.
    const double x = util().GetXValue(i, w, TWaveUtil::XKind(GraphBox(1)->currentIndex()));
    cursor_->replace(TChartView::VerticalLinePoints(x, cursorYMin_, cursorYMax_));
}

// After a zoom or a pan: the chart's scale box "Manual" and its entry its axis ranges.
ChartScale& TCWave::keepChartRanges(int n) {
    // The ranges on screen are stored because the box now says Manual, and the next PlotCharts
    // applies the stored entry. Without this the zoom would be lost at the next plot. The returned
    // reference points into Settings.
    TChartView* v = Chart(n);
    setScaleIndex(n, ScaleManual);
    ChartScale& e = Settings.Scale[n - 1];
    e.YMin = float(v->axisMin(Qt::Vertical));
    e.YMax = float(v->axisMax(Qt::Vertical));
    e.XMin = float(v->axisMin(Qt::Horizontal));
    e.XMax = float(v->axisMax(Qt::Horizontal));
    e.XMode = 0;
    return e;
}

void TCWave::ChartZoom(int n) {
    const ChartScale& e = keepChartRanges(n);
    // Charts 2 and 3 pass their X range on if XAll is set or their own synchronise box is ticked;
    // charts 4 to 7 depend on XAll alone. A zoom in chart 4 then reaches 5, 6 and 7.
    const bool passOn = (n >= 2 && e.XAll != 0) || (n == 2 && ui->CH2_Synchronize->isChecked()) ||
                        (n == 3 && ui->CH3_Synchronize->isChecked());
    if (!passOn) return;
    for (int j : pageCharts()) {
        if (j == n) continue;
        setScaleIndex(j, ScaleManual);
        ChartScale& f = Settings.Scale[j - 1];
        f.XMin = e.XMin;
        f.XMax = e.XMax;
        // Manual makes PlotCharts apply all four limits, so the chart's present Y range is stored
        // as well. Otherwise an older entry would replace it.
        f.YMin = float(Chart(j)->axisMin(Qt::Vertical));
        f.YMax = float(Chart(j)->axisMax(Qt::Vertical));
        f.XMode = 0;
    }
    PlotCharts(0);
}

void TCWave::ChartScroll(int n) {
    // The new range is only stored here. Charts 2 and 3 pass it to each other in ChartMouseUp,
    // once the button is released.
    keepChartRanges(n);
}

// Only the box and the axes go back to automatic, while the stored limits stay in Settings.Scale.
// The partner chart follows if the synchronise box of chart n itself is ticked.
void TCWave::ChartUndoZoom(int n) {
    setScaleIndex(n, ScaleAuto);
    Chart(n)->setAutomatic();
    int other = 0;
    if (n == 2 && ui->CH2_Synchronize->isChecked()) other = 3;
    if (n == 3 && ui->CH3_Synchronize->isChecked()) other = 2;
    if (other) {
        setScaleIndex(other, ScaleAuto);
        Chart(other)->setAutomatic();
    }
}

void TCWave::ChartMouseUp(int n, Qt::MouseButton button, double x) {
    // For charts 2 and 3 any button will do, as the test for the left button applies to chart 1
    // alone.
    if (n == 2 || n == 3) {
        const int other = n == 2 ? 3 : 2;
        if (!Synchronized(n)) return;
        setScaleIndex(other, ScaleManual);
        Chart(other)->setAxisRange(Qt::Horizontal, Chart(n)->axisMin(Qt::Horizontal),
                                   Chart(n)->axisMax(Qt::Horizontal));
        return;
    }
    if (n != 1 || button != Qt::LeftButton || !cursor_->isVisible()) return;
    const int c = ui->WNo->currentData().toInt() - 1;
    if (c < 0 || c >= SlotCount) return;
    const auto pts = series_[0][c]->points();
    // Looks for the first sample at or to the right of the click, not the nearest one: with X
    // values 0, 2 and 4, a click at 3 gives index 2. A click beyond the last sample keeps this
    // starting value and goes to the end.
    int pos = ui->TrackBar->maximum();
    for (int i = 0; i < pts.size(); ++i)
        if (pts[i].x() >= x) {
            pos = i;
            break;
        }
    // The slider's change signal runs TrackBarChange, which moves the line and updates the values.
    ui->TrackBar->setValue(pos);
    ui->TrackBar->setFocus();
}

float TCWave::TorqueAtAngle(const ZEVWAVE& wave, float angle) {
    return TWaveUtil::TorqueAtAngle(wave, angle);
}

// ---- commands ----------------------------------------------------------------------------------

void TCWave::ComboBoxChange(QComboBox* sender) {
    // Choosing a wave changes only the cursor and its readout, so no curve is plotted again.
    if (sender == ui->WNo) {
        UpdateCursor();
        if (ui->TrackBar->isEnabled()) ui->TrackBar->setFocus();
        return;
    }
    const int n = sender->property("Tag").toInt();
    if (n < 1 || n > Charts) return;
    // Hidden while the dialog and the plotting run, since a new graph kind can change the line's X
    // position. UpdateCursor shows it again if a wave is chosen.
    cursor_->setVisible(false);
    // The names have the form CH2_Sca or CH2_Gra, so three characters from position 4 tell the
    // scale box from the graph box. Only a choice made in the box opens the dialog, because
    // setScaleIndex blocks the signal.
    if (sender->objectName().mid(4, 3) == "Sca" && sender->currentIndex() == ScaleManual) {
        ChartScale& e = Settings.Scale[n - 1];
        auto* d = new TCWaveM(this, &e);
        CWaveM = d;
        const int r = d->exec();
        delete d;
        // XAll copies the X limits and X mode to all seven charts, while each keeps its own Y
        // limits.
        if (r == QDialog::Accepted && e.XAll != 0)
            for (ChartScale& f : Settings.Scale) {
                f.XMin = e.XMin;
                f.XMax = e.XMax;
                f.XMode = e.XMode;
            }
    }
    PlotCharts(n);
    SetAxisTitles();
    UpdateCursor();
}

void TCWave::BitBtnClick(int tag) {
    switch (tag) {
        case 0: {
            auto* d = new TCWaveDb(this);
            CWaveDb = d;
            d->exec();
            delete d;
            return;
        }
        case 1: {
            // CWaveP is shared by both windows, so a dialog open in one also blocks it in the
            // other.
            if (CWaveP) return;
            const int unit = mode_ == 0 ? ui->SNo->currentData().toInt() : 0;
            auto* d = new TCWaveP(unit, this, mode_, &Settings);
            CWaveP = d;
            const int r = d->exec();
            delete d;
            if (r != QDialog::Accepted) return;
            // Everything drawn from Settings is refreshed: grid cells, chart colours and curves.
            // The file is written at once, without waiting for the window to close.
            ui->StringGrid->viewport()->update();
            ApplyChartColours();
            PlotCharts(0);
            WaveSettingsFile(1);
            return;
        }
        case 2:
            OpenWaveFile(QString());
            return;
        case 3:
            SaveCommand();
            return;
        case 4:
            if (mode_ == 1)
                SkipCommand();
            else
                ReceiveCommand();
            return;
        case 5:
            DataCommand();
            return;
        case 6:
            PrintCommand();
            return;
        case 7:
            ClearWaves();
            return;
        case 8:
            closeWindow();
            return;
        case 9:
            OpenWaveFile(OpenFileName);
            return;
        default:
            return;
    }
}
