/*
 * Polls one unit through WinComms on a timer and writes the samples into eight grids, four on each
 * of two pages, as word and byte values. A poll runs from Timer1Timer through Show into log_,
 * which decides whether the grids change and which record they show. layOut and showSample walk
 * the grids with the same running byte count taken from layout_, so the rows must be laid out
 * before a sample is written in that layout. shown_ keeps the record drawn last, so that a new
 * value type can redraw it without another read.
 */
#include "maintenance/ui/TCAnybusMoni.h"

#include <QComboBox>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include "link/TWinComms.h"
#include "maintenance/DebugNumber.h"
#include "platform/IniFile.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TRaisedCellDelegate.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCAnybusMoni.h"

TCAnybusMoni* CAnybusMoni = nullptr;

namespace {
const char* const kSection = "CAnybusMoni";
const QColor kDataColour(255, 244, 244);

// Creates the item on first use and returns the same one afterwards, so repeated layouts reuse
// cells instead of replacing them. The table owns the item once setItem has taken it. New items
// are enabled but neither selectable nor editable.
QTableWidgetItem* Cell(QTableWidget* g, int r, int c) {
    QTableWidgetItem* it = g->item(r, c);
    if (!it) {
        it = new QTableWidgetItem;
        it->setTextAlignment(Qt::AlignCenter);
        it->setFlags(Qt::ItemIsEnabled);
        g->setItem(r, c, it);
    }
    return it;
}
}  // namespace

TCAnybusMoni::TCAnybusMoni(QWidget* owner)
    : QWidget(owner), ui(new Ui::TCAnybusMoni), frame_(this, kSection), timer_(new QTimer(this)) {
    ui->setupUi(this);
    TFeatureFrame::FillSpindles(ui->SNo, TFeatureFrame::FirstItem::None, true);
    for (int p = 1; p <= 2; ++p)
        for (int k = 1; k <= 4; ++k) {
            // The grids are found by object name, so all eight names from StringGrid1_1 to
            // StringGrid2_4 must exist in the form.
            QTableWidget* g = Grid(p, k);
            g->setColumnCount(4);
            g->horizontalHeader()->hide();
            g->verticalHeader()->hide();
            g->setSelectionMode(QAbstractItemView::NoSelection);
            g->setEditTriggers(QAbstractItemView::NoEditTriggers);
            g->setFocusPolicy(Qt::NoFocus);
            g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            g->verticalHeader()->setDefaultSectionSize(17);
            g->verticalHeader()->setMinimumSectionSize(10);
            g->horizontalHeader()->setDefaultSectionSize(52);
            // Four columns of 52 pixels make 208, plus the frame on both sides. The scroll bars
            // are off, so a narrower grid would cut the last column.
            g->setFixedWidth(4 * 52 + 2 * g->frameWidth());
            // The two header rows and the two address columns are fixed cells: raised boxes,
            // a merged one over its whole span.
            g->setItemDelegate(new TRaisedCellDelegate(
                g, [](int row, int column) { return row < 2 || column < 2; },
                g->palette().color(QPalette::Button)));
        }
    // A layout is needed before the first sample arrives: without it the grids would have no rows
    // and no addresses to show.
    layout_ = TAnybusMonitorLog::LayoutFor(0);
    layOut(layout_);
    TWindowKit::SetRadioIndex(ui->RadioGroup1_ValueType, TAnybusMonitorLog::Hex);
    TWindowKit::SetRadioIndex(ui->RadioGroup2_ValueType, TAnybusMonitorLog::Hex);
    // A click on a value type redraws the stored record in the new format. It causes no read and
    // works while polling is stopped too.
    for (QGroupBox* g : {ui->RadioGroup1_ValueType, ui->RadioGroup2_ValueType})
        for (QRadioButton* r : g->findChildren<QRadioButton*>())
            connect(r, &QRadioButton::clicked, this, [this] { showSample(shown_); });
    timer_->setObjectName("Timer1");
    connect(timer_, &QTimer::timeout, this,
            [this] { TFeatureFrame::Poll(timer_, [this] { Timer1Timer(); }); });
    connect(ui->ComboBox_Interval, &QComboBox::activated, this, [this] { setInterval(); });
    connect(ui->SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButtonClick(1); });
    connect(ui->SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButtonClick(2); });
    connect(ui->SpeedButton3, &QPushButton::clicked, this, [this] { SpeedButtonClick(3); });
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] { frame_.Close(); });
    // Mode 0 loads the settings, other modes store them. A stored index that no longer fits its
    // list becomes no selection for the unit, but the first entry for the interval, so that an
    // interval is chosen when the list has entries.
    frame_.OwnSettings = [this](IniFile& ini, int mode) {
        if (mode == 0) {
            const int s = ini.readInteger(kSection, "SNoItemIndex", 0);
            ui->SNo->setCurrentIndex(s >= 0 && s < ui->SNo->count() ? s : -1);
            const int i = ini.readInteger(kSection, "Interval_Index", 0);
            ui->ComboBox_Interval->setCurrentIndex(
                i >= 0 && i < ui->ComboBox_Interval->count() ? i : 0);
        } else {
            ini.writeInteger(kSection, "SNoItemIndex", ui->SNo->currentIndex());
            ini.writeInteger(kSection, "Interval_Index", ui->ComboBox_Interval->currentIndex());
        }
    };
    if (Language) Language->Translate(this);
}

TCAnybusMoni::~TCAnybusMoni() {
    // The global is cleared only while it still points here, so destroying this window cannot wipe
    // the pointer to a newer one.
    if (CAnybusMoni == this) CAnybusMoni = nullptr;
}

int TCAnybusMoni::Unit() const {
    return TFeatureFrame::SpindleNumber(ui->SNo);
}

// Gives null when no grid has that name. The callers use the result unchecked, so page must be 1
// or 2 and k 1 to 4.
QTableWidget* TCAnybusMoni::Grid(int page, int k) const {
    return findChild<QTableWidget*>(QString("StringGrid%1_%2").arg(page).arg(k));
}

QString TCAnybusMoni::CellText(int page, int k, int row, int column) const {
    QTableWidgetItem* it = Grid(page, k)->item(row, column);
    return it ? it->text() : QString();
}

// Reads the highlight back from the background of the byte value cell, so it reflects the last
// layOut and not the sample. It depends on kDataColour differing from the palette's base colour.
bool TCAnybusMoni::Highlighted(int page, int k, int row) const {
    QTableWidgetItem* it = Grid(page, k)->item(row, 3);
    return it && it->background().color() == kDataColour;
}

int TCAnybusMoni::valueType(int page) const {
    return TWindowKit::RadioIndex(page == 1 ? ui->RadioGroup1_ValueType
                                            : ui->RadioGroup2_ValueType);
}

void TCAnybusMoni::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The start-up work belongs to the first show. Later shows, such as after a restore, keep the
    // chosen page and the values on screen.
    if (started_) return;
    started_ = true;
    ui->PageControl->setCurrentIndex(0);
    setInterval();
    clearValues();
}

// Takes the period from the text of the chosen entry, not from its index. Text that gives no
// positive number falls back to 100 ms, because a zero interval would make the timer fire without
// pause. This sets the period but does not start the timer.
void TCAnybusMoni::setInterval() {
    const int64_t ms = debugnumber::Or(ui->ComboBox_Interval->currentText().toStdString(), 0);
    timer_->setInterval(ms > 0 ? int(ms) : 100);
}

// Rebuilds the rows, addresses and colours of all grids for layout l and makes it the current one.
// Values are not written here, so a caller that changes the layout must follow with showSample.
void TCAnybusMoni::layOut(const TAnybusMonitorLog::Layout& l) {
    layout_ = l;
    int byte = 0;
    for (int k = 1; k <= 4; ++k) {
        const int bytes = l.bytes[k - 1];
        for (int p = 1; p <= 2; ++p) {
            QTableWidget* g = Grid(p, k);
            // Merged cells of the previous layout have to go first, since the new row count may
            // place the word pairs differently.
            g->clearSpans();
            g->setRowCount(2 + bytes);
            for (int r = 0; r < g->rowCount(); ++r) g->setRowHeight(r, 17);
            // The height is taken after the row heights are set, because the header length is
            // their sum. With the scroll bars off, the grid must be exactly as tall as its rows.
            g->setFixedHeight(g->verticalHeader()->length() + 2 * g->frameWidth());
            g->setVisible(k < 4 || l.fourth);
            g->setSpan(0, 0, 1, 2);
            g->setSpan(0, 2, 1, 2);
            Cell(g, 0, 0)->setText("Address");
            Cell(g, 0, 2)->setText("Value");
            const char* heads[4] = {"WORD", "BYTE", "WORD", "BYTE"};
            for (int c = 0; c < 4; ++c) Cell(g, 1, c)->setText(heads[c]);
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 4; ++c) Cell(g, r, c)->setBackground(g->palette().button());
            for (int i = 0; i < bytes; ++i) {
                // Addresses run on from grid to grid. If the first grid has 4 bytes, row 2 of the
                // second grid is byte 4 and word 2, and row 3 is byte 5, also word 2.
                const int row = 2 + i, b = byte + i, w = b / 2;
                // Two rows share one word cell, merged from the even row. With an odd byte count
                // the last row has no partner and stays single, so no span reaches past the grid.
                if (i % 2 == 0 && i + 1 < bytes) {
                    g->setSpan(row, 0, 2, 1);
                    g->setSpan(row, 2, 2, 1);
                }
                Cell(g, row, 0)->setText(QString::number(w));
                Cell(g, row, 1)->setText(QString::number(b));
                Cell(g, row, 0)->setBackground(g->palette().button());
                Cell(g, row, 1)->setBackground(g->palette().button());
                // firstData and lastData are word numbers and both belong to the data part. With 8
                // and 15, bytes 16 to 31 are coloured.
                const bool data = w >= l.firstData && w <= l.lastData;
                for (int c = 2; c < 4; ++c)
                    Cell(g, row, c)->setBackground(data ? QBrush(kDataColour)
                                                        : g->palette().base());
            }
        }
        // Advanced once per grid number and outside the page loop, because both pages use the same
        // addresses.
        byte += bytes;
    }
    // The window grows or shrinks with its grids.
    adjustSize();
    // When the window sits in an MDI frame, the frame does not follow the size of its content by
    // itself, so it is adjusted too.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) frame->adjustSize();
}

// Blanks the value columns of grids 1 to 3 from row 2 on. Headers, addresses and colours belong to
// layOut and stay as they are.
void TCAnybusMoni::clearValues() {
    for (int p = 1; p <= 2; ++p)
        for (int k = 1; k <= 3; ++k) {
            QTableWidget* g = Grid(p, k);
            for (int r = 2; r < g->rowCount(); ++r) {
                Cell(g, r, 2)->setText(QString());
                Cell(g, r, 3)->setText(QString());
            }
        }
}

void TCAnybusMoni::showSample(const AnybusMonitorRecord& s) {
    // Kept before drawing so that a later change of value type can repeat this call with the same
    // record.
    shown_ = s;
    for (int p = 1; p <= 2; ++p) {
        const int type = valueType(p);
        // Must count exactly as layOut does, or values would stand beside the wrong addresses. It
        // starts again at 0 for each page.
        int byte = 0;
        for (int k = 1; k <= 4; ++k) {
            QTableWidget* g = Grid(p, k);
            const int bytes = layout_.bytes[k - 1];
            for (int i = 0; i < bytes; ++i) {
                const int b = byte + i, w = b / 2;
                // The word text goes into both rows of a pair, and the merged cell shows the upper
                // one. The page is passed as p - 1 because the log counts the halves from 0.
                Cell(g, 2 + i, 2)
                    ->setText(QString::fromStdString(
                        TAnybusMonitorLog::WordText(s, p - 1, w, layout_, type)));
                Cell(g, 2 + i, 3)
                    ->setText(QString::fromStdString(
                        TAnybusMonitorLog::ByteText(s, p - 1, b, layout_, type)));
            }
            byte += bytes;
        }
    }
}

void TCAnybusMoni::Show(const AnybusMonitorRecord& sample) {
    // A false result means there is nothing to redraw, so the grids keep their content.
    if (log_.Poll(true, sample)) {
        const TAnybusMonitorLog::Layout& l = log_.CurrentLayout();
        // Laying out again is costly and resizes the window, so it happens only when the size
        // class or the fourth grid changes. It must come before showSample, which formats by
        // layout_.
        if (l.large != layout_.large || l.fourth != layout_.fourth) layOut(l);
        // Draws the record the log selects, which need not be the sample just passed in.
        showSample(log_.Shown());
    }
}

void TCAnybusMoni::Timer1Timer() {
    AnybusMonitorRecord sample;
    const int unit = Unit();
    // No unit chosen, no link and a failed read are treated alike: the log is told that the poll
    // failed.
    const bool ok = unit >= 1 && WinComms && WinComms->ReadAnybusMonitor(unit, sample);
    if (ok) {
        Show(sample);
        return;
    }
    // The values are blanked only if the log reports both a change and a cleared state. Otherwise
    // a failed poll leaves the last values visible.
    if (log_.Poll(false, sample) && log_.Cleared()) clearValues();
}

void TCAnybusMoni::SpeedButtonClick(int tag) {
    if (tag == 1) {
        const bool on = ui->SpeedButton1->isChecked();
        // The log is started afresh and set to page 0 when polling stops as well as when it
        // starts.
        log_.Start();
        log_.SetPage(0);
        ui->Panel_Logging->setText("Monitor");
        // The unit cannot be changed while polling runs, so the samples of one run come from the
        // same unit.
        ui->SNo->setEnabled(!on);
        if (on)
            timer_->start();
        else
            timer_->stop();
        return;
    }
    // Tag 2 steps one page back, any other tag reaching this point one page forward. The caption
    // below reads the page back from the log, so it names the page the log really holds.
    log_.SetPage(log_.Page() + (tag == 2 ? -1 : 1));
    ui->Panel_Logging->setText(log_.Page() == 0 ? QString("Monitor")
                                                : QString::asprintf("%d Page", log_.Page()));
    showSample(log_.Shown());
}
