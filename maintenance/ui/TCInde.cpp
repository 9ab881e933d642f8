/*
 * Shows one index word for each chosen unit, refreshed by a one-second timer, and lets a value be
 * changed through the number pad. flags_ links the parts: its address goes to the selection dialog
 * and to the poll, which hands back one text per unit for the grid. Enter or a left click passes
 * through the event filter to EditCurrent, which works out the unit from the cell, holds the timer
 * while the pad is open and writes the number entered. The write does not touch the grid, which
 * changes only through polling.
 */
#include "maintenance/ui/TCInde.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <cstdio>

#include "link/TWinComms.h"
#include "maintenance/TIndexMonitor.h"
#include "shell/TDBase.h"
#include "shell/ui/NumberInput.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TASele.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCInde.h"

TCInde* CInde = nullptr;

namespace {
// Unit-number cells (even columns) drawn raised in the fixed colour, value cells in the grid
// colour, every text centred.
class IndexCells : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws the whole cell itself without the base class, so background, selection and text all
    // have to be handled here.
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        const QRect r = o.rect;
        const QPalette& pal = o.palette;
        const bool number = i.column() % 2 == 0;
        p->fillRect(r, number ? pal.button() : pal.base());
        if (number) {
            p->setPen(Qt::white);
            p->drawLine(r.topLeft(), r.topRight());
            p->drawLine(r.topLeft(), r.bottomLeft());
            p->setPen(Qt::black);
            p->drawLine(r.bottomLeft(), r.bottomRight());
            p->drawLine(r.topRight(), r.bottomRight());
            p->setPen(Qt::gray);
            // The grey lines lie one pixel inside the black ones and give the raised cell its
            // shaded lower right edge.
            p->drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
            p->drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
        } else if (o.state & QStyle::State_Selected) {
            // The highlight is one pixel smaller on each side, leaving a rim of the base colour
            // around the selected value.
            p->fillRect(r.adjusted(1, 1, -1, -1), pal.highlight());
        }
        p->setPen(pal.color(QPalette::Text));
        p->drawText(r, Qt::AlignCenter, i.data().toString());
    }
};
}  // namespace

TCInde::TCInde(QWidget* owner) : QWidget(owner), ui(new Ui::TCInde), frame_(this, "CInde") {
    ui->setupUi(this);
    setFixedSize(size());  // the form's own size, also inside the main window's frame
    // The view does not take ownership of a delegate; the grid as parent is what frees it.
    ui->StringGrid->setItemDelegate(new IndexCells(ui->StringGrid));
    for (int u = 1; u <= 32; ++u) {
        const int col = TIndexMonitor::NumberColumn(u), row = TIndexMonitor::Row(u);
        auto* n = new QTableWidgetItem(QString::asprintf("%2.2d", u));
        n->setFlags(Qt::ItemIsEnabled);  // unit-number cells cannot be selected
        ui->StringGrid->setItem(row, col, n);
        ui->StringGrid->setItem(row, col + 1, new QTableWidgetItem());
    }
    // Key events arrive at the grid itself but mouse events at its viewport, so both are watched.
    ui->StringGrid->installEventFilter(this);
    ui->StringGrid->viewport()->installEventFilter(this);
    frame_.SetEscapeCloses(true);
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, [this] { TimerTimer(); });
    if (Language) Language->Translate(this);
    // Column 0 holds unit numbers, so the first value cell is made current and EditCurrent has a
    // valid target before any click.
    ui->StringGrid->setCurrentCell(0, 1);
    ui->BitBtn1->setFocus();
    timer_.start();
}

TCInde::~TCInde() {
    if (CInde == this) CInde = nullptr;
}

QTableWidget* TCInde::Grid() const {
    return ui->StringGrid;
}

void TCInde::BitBtnClick(int tag) {
    if (tag == 1) {
        frame_.Close();
        return;
    }
    if (tag != 0) return;
    // The dialog works on flags_ through the pointer, so the array must outlive it; as a member it
    // does. The timer is not stopped here, unlike in EditCurrent.
    auto* sele = new TASele(flags_.data(), this, true, 32, 1);
    ASele = sele;
    sele->exec();
}

void TCInde::TimerTimer() {
    TFeatureFrame::Poll(&timer_, [this] {
        if (!WinComms) return;
        // The texts are new on each tick, so nothing carries over from the last one: a unit whose
        // text stays empty gets a blank cell. Units count from 1 and texts from 0, so unit 5 uses
        // texts[4].
        std::string texts[32];
        TIndexMonitor::Poll(*WinComms, flags_.data(), texts);
        for (int u = 1; u <= 32; ++u) {
            QTableWidgetItem* it =
                ui->StringGrid->item(TIndexMonitor::Row(u), TIndexMonitor::NumberColumn(u) + 1);
            const QString t = QString::fromStdString(texts[u - 1]);
            if (it && it->text() != t) it->setText(t);
        }
    });
}

void TCInde::EditCurrent() {
    const int row = ui->StringGrid->currentRow(), col = ui->StringGrid->currentColumn();
    // Row or column is -1 when no cell is current, and even columns hold the unit numbers.
    if (row < 0 || col < 0 || col % 2 == 0 || !WinComms) return;
    QTableWidgetItem* it = ui->StringGrid->item(row, col);
    int value = 0;
    if (!it || !TIndexMonitor::Editable(it->text().toStdString(), value)) return;
    // Stopped so that no tick changes the cell while its value is being edited.
    timer_.stop();
    // The window can be deleted while the pad is open; after that no member may be touched, not
    // even to restart the timer.
    QPointer<TCInde> self(this);
    const int u = TIndexMonitor::UnitAt(col, row);
    char title[24];
    std::snprintf(title, sizeof title, "SP No.%2.2d", u);
    const QString entered = TAKeyN::Ask(this, TAKeyN::Range(1, 65535, 0, title), it->text());
    if (!self) return;
    // An empty answer writes nothing but still reaches the restart of the timer below.
    if (!entered.isEmpty()) {
        int index = numberinput::Int(entered, 0, numberinput::HexForms::Prefixed);
        WinComms->TransferIndex(u, index, 1);  // the next poll shows what the unit holds
        frame_.History(u, "WOH_TRANSMIT");
    }
    timer_.start();
}

bool TCInde::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->StringGrid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EditCurrent();
            // Enter is consumed here, while a mouse release is passed on so that the grid can
            // finish its click.
            return true;
        }
    }
    if (watched == ui->StringGrid->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* m = static_cast<QMouseEvent*>(event);
        // columnAt gives -1 to the right of the last column, which the test below rejects.
        const int col = ui->StringGrid->columnAt(int(m->position().x()));
        if (m->button() == Qt::LeftButton && col >= 0 && col % 2 == 1) {
            // The release ends the click that chose the cell: edit after it is current.
            QTimer::singleShot(0, this, [this] { EditCurrent(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}
