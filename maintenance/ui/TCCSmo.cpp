#include "maintenance/ui/TCCSmo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>

#include "link/TWinComms.h"
#include "maintenance/TConnectedList.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMain.h"
#include "shell/ui/TWindowLife.h"
#include "ui_TCCSmo.h"

TCCSmo* CCSmo = nullptr;

namespace {
// Cells as the list draws them: the unit number in columns 0 and 4, the cell of the unit being
// asked green, rows of units of another edition red, tool types left-aligned.
class ListCells : public QStyledItemDelegate {
public:
    explicit ListCells(TCCSmo* w) : QStyledItemDelegate(w), w_(w) {}
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        const int row = i.row() + 1, col = i.column();  // row 0 is the header
        const int unit = TConnectedList::UnitAt(row, col);
        QString text = i.data().toString();
        if (col % 4 == 0) text = unit ? QString::asprintf("%2.2d", unit) : QString();
        const bool asking = unit && col % 4 == 0 && w_->Scanning() && w_->Asking() == unit;
        p->fillRect(o.rect,
                    asking ? QBrush(Qt::green) : o.palette.brush(QPalette::Active, QPalette::Base));
        p->setPen(QColor(Qt::gray));
        p->drawRect(o.rect.adjusted(0, 0, -1, -1));
        p->setPen(unit && w_->Mark(unit) == 2
                      ? QColor(Qt::red)
                      : o.palette.color(QPalette::Active, QPalette::WindowText));
        if (col % 4 == 1)
            p->drawText(o.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        else
            p->drawText(o.rect, Qt::AlignCenter, text);
    }

private:
    TCCSmo* w_;
};
}  // namespace

TCCSmo::TCCSmo(QWidget* owner) : QWidget(owner), ui(new Ui::TCCSmo), frame_(this, "CCSmo") {
    ui->setupUi(this);
    setFixedSize(size());  // the form's own size, also inside the main window's frame
    QTableWidget* g = ui->StringGrid;
    g->setHorizontalHeaderLabels(
        {"NP No.", "Tool type", "Version", "Status", "NP No.", "Tool type", "Version", "Status"});
    const int widths[8] = {64, 132, 64, 64, 64, 133, 64, 64};
    for (int c = 0; c < 8; ++c) g->setColumnWidth(c, widths[c]);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 8; ++c) g->setItem(r, c, new QTableWidgetItem());
    g->setItemDelegate(new ListCells(this));
    connect(ui->SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButtonClick(); });
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] { frame_.Close(); });
    if (Language) Language->Translate(this);
    if (Main) Main->installEventFilter(this);
}

TCCSmo::~TCCSmo() {
    stop_ = true;
    if (CCSmo == this) CCSmo = nullptr;
}

QTableWidget* TCCSmo::Grid() const {
    return ui->StringGrid;
}

QToolButton* TCCSmo::ScanButton() const {
    return ui->SpeedButton1;
}

void TCCSmo::SpeedButtonClick() {
    if (scanning_) {
        stop_ = true;  // the scan ends after the unit being asked
        ui->SpeedButton1->setChecked(true);
        return;
    }
    if (ui->SpeedButton1->isChecked()) scan();
}

void TCCSmo::scan() {
    QPointer<TCCSmo> self(this);
    scanning_ = true;
    stop_ = false;
    // The window's own close stays refused while the scan runs; the program's close stops the
    // scan after the unit being asked and is made once it has ended.
    TWindowLife::Operation operation(
        this,
        [self] {
            if (self) self->stop_ = true;
        },
        true);
    for (int u = 1; u <= TConnectedList::kLastUnit && !stop_; ++u) {
        asking_ = u;
        ui->StringGrid->viewport()->update();
        const int row = TConnectedList::Row(u) - 1, col = TConnectedList::FirstColumn(u);
        const TConnectedList::Answer a = WinComms ? TConnectedList::Ask(*WinComms, u)
                                                  : TConnectedList::Answer{{}, {}, "ERROR", 0};
        ui->StringGrid->item(row, col + 1)->setText(QString::fromStdString(a.toolType));
        ui->StringGrid->item(row, col + 2)->setText(QString::fromStdString(a.version));
        ui->StringGrid->item(row, col + 3)->setText(QString::fromStdString(a.status));
        marks_[size_t(u - 1)] = a.mark;
        if (AfterUnit) AfterUnit(u);
        QApplication::processEvents();
        if (!self) return;  // never touch a window that went meanwhile
    }
    endScan();
}

void TCCSmo::endScan() {
    asking_ = 0;
    ui->SpeedButton1->setChecked(false);
    ui->StringGrid->viewport()->update();
    scanning_ = false;
    stop_ = true;
    if (closeProgram_ && Main) {
        closeProgram_ = false;
        QTimer::singleShot(0, Main, [] {
            if (Main) Main->close();
        });
    }
}

void TCCSmo::closeEvent(QCloseEvent* e) {
    if (scanning_) {
        e->ignore();  // refused while the scan runs
        return;
    }
    QWidget::closeEvent(e);
}

bool TCCSmo::eventFilter(QObject* watched, QEvent* event) {
    // The program closing during a scan: the scan stops first, then the program closes.
    if (watched == Main && event->type() == QEvent::Close && scanning_) {
        stop_ = true;
        closeProgram_ = true;
    }
    return QWidget::eventFilter(watched, event);
}
