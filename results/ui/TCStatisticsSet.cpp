/*
 * Holds the settings as text in two grids while the dialog is open, so the cells are the working
 * copy and the caller's record changes just on OK. Showing the dialog fills the cells from the
 * record. A left click then goes from the event filter to StringGridMouseUp, which asks for a
 * colour or a number and hands the answer to CellEntered, where Interval and Count are kept
 * consistent. BitBtnClick parses the cells back into the record. Data rows count from 1 in these
 * methods, while the table's own items count from 0.
 */
#include "results/ui/TCStatisticsSet.h"

#include <QColorDialog>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <cstring>

#include "results/TNumeCondition.h"
#include "shell/ui/NumberInput.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TLanguage.h"
#include "ui_TCStatisticsSet.h"

TCStatisticsSet* CStatisticsSet = nullptr;

namespace {

// Value cells of rows 1 to 3 are colour swatches: the colour the cell's number names, 4 pixels
// inside the cell (the grid's colour when the text is no number).
class SwatchDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Rows count from 0 here, so 0 to 2 are the three colour rows at the top of both grids.
        if (index.column() != 1 || index.row() > 2) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        p->fillRect(option.rect, option.palette.base());
        int v = 0;
        const bool ok = numberinput::ReadInt(index.data().toString(), v);
        p->fillRect(option.rect.adjusted(4, 4, -4, -4),
                    ok ? TCStatisticsSet::ColourOf(v) : option.palette.base().color());
    }
};

// The order is fixed: loading, clicking and saving address these rows by number, and both lists
// must start with the three colours for the swatches and the colour dialog to apply.
const char* const kHistogramRows[] = {"Line Color", "Back Color", "Font Color", "Width"};
const char* const kQcRows[] = {"Line Color", "Back Color", "Font Color", "Interval",
                               "Number of cases"};

// Gives both cells of each row an item, which later code relies on when it calls setText on a
// value cell without a null check.
void setUpGrid(QTableWidget* g, const char* const* rows, int n) {
    g->setColumnCount(2);
    g->setRowCount(n);
    g->setHorizontalHeaderLabels({"Item", "Value"});
    g->verticalHeader()->setVisible(false);
    g->horizontalHeader()->setStretchLastSection(true);
    g->setColumnWidth(0, 130);
    for (int r = 0; r < n; ++r) {
        auto* label = new QTableWidgetItem(rows[r]);
        label->setTextAlignment(Qt::AlignCenter);
        label->setBackground(g->palette().button());
        g->setItem(r, 0, label);
        auto* value = new QTableWidgetItem;
        value->setTextAlignment(Qt::AlignCenter);
        g->setItem(r, 1, value);
    }
    // A view does not own its delegate, so the grid is made its parent and deletes it.
    g->setItemDelegate(new SwatchDelegate(g));
}

}  // namespace

// Red is the lowest byte: 255 gives pure red and 16711680 (0xFF0000) pure blue. Bits above the
// 24th are ignored.
QColor TCStatisticsSet::ColourOf(int v) {
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

int TCStatisticsSet::ValueOf(const QColor& c) {
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

// The settings pointer is kept, not copied, so the record must outlive the dialog's use.
TCStatisticsSet::TCStatisticsSet(QWidget* owner, FSTATSETTING* settings)
    : QDialog(owner), ui(new Ui::TCStatisticsSet), settings_(settings) {
    ui->setupUi(this);
    setUpGrid(ui->StringGrid_Histogram, kHistogramRows, 4);
    setUpGrid(ui->StringGrid_QC, kQcRows, 5);
    // Mouse events of a table arrive at its viewport, so the filter is installed there and not on
    // the grid.
    for (QTableWidget* g : {ui->StringGrid_Histogram, ui->StringGrid_QC})
        g->viewport()->installEventFilter(this);
    if (Language) Language->Translate(this);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TCStatisticsSet::BitBtnClick);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    resize(360, 260);
}

TCStatisticsSet::~TCStatisticsSet() {
    // Another instance may be the current global one; its pointer is left alone.
    if (CStatisticsSet == this) CStatisticsSet = nullptr;
}

QTableWidget* TCStatisticsSet::Grid(int tag) const {
    return tag == 0 ? ui->StringGrid_Histogram : ui->StringGrid_QC;
}

QString TCStatisticsSet::Value(int tag, int row) const {
    QTableWidgetItem* it = Grid(tag)->item(row - 1, 1);
    return it ? it->text() : QString();
}

// Reloads on each show, which drops edits left from a cancelled session. The width is rounded to
// two decimals here, so 0.126 shows as 0.13 and OK then stores 0.13.
void TCStatisticsSet::showEvent(QShowEvent* e) {
    if (settings_) {
        const FSTATSETTING& s = *settings_;
        auto set = [this](int tag, int row, const QString& t) {
            Grid(tag)->item(row - 1, 1)->setText(t);
        };
        set(0, 1, QString::number(s.Histogram_LineColor));
        set(0, 2, QString::number(s.Histogram_BackColor));
        set(0, 3, QString::number(s.Histogram_FontColor));
        set(0, 4, QString::asprintf("%1.2f", double(s.Histogram_Width)));
        set(1, 1, QString::number(s.QC_LineColor));
        set(1, 2, QString::number(s.QC_BackColor));
        set(1, 3, QString::number(s.QC_FontColor));
        set(1, 4, QString::number(s.Interval));
        set(1, 5, QString::number(s.Count));
    }
    QDialog::showEvent(e);
}

// Empty text means no new value and changes nothing.
void TCStatisticsSet::CellEntered(int tag, int row, const QString& text) {
    if (text.isEmpty() || row < 1 || row > Grid(tag)->rowCount()) return;
    Grid(tag)->item(row - 1, 1)->setText(text);
    if (tag != 1) return;
    const int interval = TNumeCondition::IntegerOf(Value(1, 4).toStdString());
    const int count = TNumeCondition::IntegerOf(Value(1, 5).toStdString());
    // Item row 4 is data row 5, Count. With Interval 10 and Count 8, entering Interval 5 sets
    // Count to 5; entering Count 12 instead sets Interval to 12.
    if (row == 4 && interval < count) Grid(1)->item(4, 1)->setText(QString::number(interval));
    if (row == 5 && count > interval) Grid(1)->item(3, 1)->setText(QString::number(count));
}

void TCStatisticsSet::StringGridMouseUp(int tag, int row, int col) {
    if (col != 1 || row < 1 || row > Grid(tag)->rowCount()) return;
    if (row <= 3) {
        int v = 0;
        const bool ok = numberinput::ReadInt(Value(tag, row), v);
        const QColor c = QColorDialog::getColor(ok ? ColourOf(v) : QColor(Qt::white), this);
        // A cancelled colour dialog returns an invalid colour, and the cell keeps its number.
        if (c.isValid()) CellEntered(tag, row, QString::number(ValueOf(c)));
        return;
    }
    FKEYRANGE range{};
    const char* title = tag == 0 ? "Width" : row == 4 ? "Interval" : "Number of cases";
    if (tag == 0) {
        range.Min = 0.01;
        range.Max = 9999.99;
        range.Decimals = 2;
    } else {
        range.Min = 2;
        range.Max = 99999;
        range.Decimals = 0;
    }
    // The record starts zeroed and the last byte is never copied over, so the title stays
    // terminated.
    std::strncpy(range.Title, title, sizeof range.Title - 1);
    AKeyN = new TAKeyN(this);
    const QString answer = AKeyN->Execute(range, Value(tag, row));
    delete AKeyN;
    CellEntered(tag, row, answer);
}

bool TCStatisticsSet::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(e);
        for (int tag = 0; tag < 2; ++tag) {
            if (o != Grid(tag)->viewport() || me->button() != Qt::LeftButton) continue;
            const QModelIndex idx = Grid(tag)->indexAt(me->position().toPoint());
            if (idx.isValid()) StringGridMouseUp(tag, idx.row() + 1, idx.column());
            // A left release on either grid ends here, even outside the cells; other buttons go on
            // to the grid.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Every field is parsed from its cell, including those the user did not touch, and the record is
// replaced in one assignment before the dialog closes.
void TCStatisticsSet::BitBtnClick() {
    if (settings_) {
        auto integer = [this](int tag, int row) {
            return TNumeCondition::IntegerOf(Value(tag, row).trimmed().toStdString());
        };
        FSTATSETTING s;
        s.Histogram_LineColor = integer(0, 1);
        s.Histogram_BackColor = integer(0, 2);
        s.Histogram_FontColor = integer(0, 3);
        s.Histogram_Width = numberinput::Float(Value(0, 4), 0);
        s.QC_LineColor = integer(1, 1);
        s.QC_BackColor = integer(1, 2);
        s.QC_FontColor = integer(1, 3);
        s.Interval = integer(1, 4);
        s.Count = integer(1, 5);
        *settings_ = s;
    }
    accept();
}
