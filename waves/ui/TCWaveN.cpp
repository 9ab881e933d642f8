/*
 * Shows the result records of a set of waves in a grid and opens the judgement details of a chosen
 * one. ShowRows fills records_ and the cells together; clicks and the popup menu later look the
 * record up by grid row, where row 0 holds the titles and row r belongs to records_[r - 1].
 * Geometry and column visibility are loaded at the first show and saved at close, both through
 * FormSettings, which works on the MDI frame when there is one.
 */
#include "waves/ui/TCWaveN.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <cstring>

#include "platform/Home.h"
#include "platform/IniFile.h"
#include "results/ui/TCNume.h"
#include "results/ui/TCNumeJ.h"
#include "results/ui/TCNumeS.h"
#include "shell/TDBase.h"
#include "shell/ui/TLanguage.h"
#include "ui_TCWaveN.h"

TCWaveN* CWaveN = nullptr;
std::function<void(QWidget*, const ZEVNUME&)> TCWaveN::JudgeDetailsHook;

namespace {
const char* const kSection = "CWaveN";
const QColor kFixedColour(212, 208, 200);
}  // namespace

TCWaveN::TCWaveN(QWidget* owner)
    : QWidget(owner), ui(new Ui::TCWaveN), owner_(owner), records_(new ZEVNUME[Rows]()) {
    static_assert(TCNume::Columns == Columns, "the wave rows show the monitor's columns");
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    std::memcpy(ColumnMasks, TCNume::ColumnMaskTable, sizeof ColumnMasks);
    for (int c = 0; c < Columns; ++c) {
        // Defaults that must stand before FormSettings and ApplyColumns run at the first show.
        ColumnWidths[c] = c < 2 ? 149 : 74;
        ColumnShown[c] = 1;
    }
    QTableWidget* g = ui->StringGrid;
    g->setColumnCount(Columns);
    g->setRowCount(Rows + 1);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(16);
    const QStringList titles = QString(TCNume::Header).split(',');
    // Each cell gets its item here, because ShowRows and ClearRows use item() without a null
    // check. A title list shorter than Columns leaves the remaining titles empty.
    for (int r = 0; r <= Rows; ++r)
        for (int c = 0; c < Columns; ++c) {
            auto* it = new QTableWidgetItem(r == 0 ? titles.value(c) : QString());
            it->setTextAlignment(Qt::AlignCenter);
            if (r == 0) {
                it->setFlags(Qt::ItemIsEnabled);
                it->setBackground(kFixedColour);
            }
            g->setItem(r, c, it);
        }
    // Mouse events of a table arrive at its viewport, so a filter on the table itself would miss
    // the clicks on cells.
    g->viewport()->installEventFilter(this);
    popup_ = new QMenu(this);
    popup_->setObjectName("PopupMenu");
    menuItem1_ = popup_->addAction("JudgeTable");
    menuItem1_->setObjectName("MenuItem1");
    connect(menuItem1_, &QAction::triggered, this, [this] { MenuItemClick(1); });
    // The tags run opposite to the button names: BitBtn2 sends 1 for the column dialog, BitBtn1
    // sends 2 to close.
    connect(ui->BitBtn2, &QPushButton::clicked, this, [this] { BitBtnClick(1); });
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] { BitBtnClick(2); });
    if (Language) Language->Translate(this);
}

TCWaveN::~TCWaveN() {
    if (CWaveN == this) CWaveN = nullptr;
}

QTableWidget* TCWaveN::Grid() const {
    return ui->StringGrid;
}

// The widget to move, resize and close: the MDI subwindow around this one, or this widget itself
// when it stands alone.
QWidget* TCWaveN::frame() const {
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    return sub ? static_cast<QWidget*>(sub) : const_cast<TCWaveN*>(this);
}

void TCWaveN::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (shownOnce_) return;
    shownOnce_ = true;
    // Done at the first show rather than in the constructor, where the parent is still the owner
    // and frame() could not find a subwindow added later. ApplyColumns follows because it needs
    // the ColumnShown values just read.
    FormSettings(0);
    ApplyColumns();
}

void TCWaveN::closeEvent(QCloseEvent* e) {
    if (!settingsSaved_) {
        settingsSaved_ = true;
        FormSettings(1);
    }
    QWidget::closeEvent(e);
}

void TCWaveN::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        // Closing the subwindow also closes the widget inside it, so closeEvent still saves the
        // settings.
        frame()->close();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Mode 0 loads, any other mode saves. Without stored keys the frame goes to 0,0, keeps its present
// size and shows all columns.
void TCWaveN::FormSettings(int mode) {
    IniFile ini(home::file("Forms.zin"));
    const std::string s = kSection;
    QWidget* f = frame();
    if (mode == 0) {
        f->move(ini.readInteger(s, "FormLeft", 0), ini.readInteger(s, "FormTop", 0));
        f->resize(ini.readInteger(s, "FormWidth", f->width()),
                  ini.readInteger(s, "FormHeight", f->height()));
        for (int c = 0; c < Columns; ++c)
            ColumnShown[c] = ini.readInteger(s, "ItemChecked" + std::to_string(c), 1) != 0;
        return;
    }
    // A minimized or maximized frame leaves the stored geometry alone, so the next start gets the
    // last normal size back; the column flags are saved either way.
    if (!(f->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        ini.writeInteger(s, "FormTop", f->y());
        ini.writeInteger(s, "FormLeft", f->x());
        ini.writeInteger(s, "FormWidth", f->width());
        ini.writeInteger(s, "FormHeight", f->height());
    }
    for (int c = 0; c < Columns; ++c)
        ini.writeInteger(s, "ItemChecked" + std::to_string(c), ColumnShown[c] ? 1 : 0);
}

void TCWaveN::ApplyColumns() {
    TCNume::ApplyColumns(ui->StringGrid, ColumnWidths, ColumnShown);
}

void TCWaveN::ShowRows(const ZEVWAVE* waves) {
    QTableWidget* g = ui->StringGrid;
    for (int i = 0; i < Rows; ++i) {
        // Reset first, so a row without a wave has SpNo 0 and OpenJudgeDetails refuses it. A null
        // waves pointer empties all rows this way.
        records_[size_t(i)] = ZEVNUME{};
        const bool has = waves && waves[i].Nume.SpNo != 0 && DBase;
        if (has) records_[size_t(i)] = waves[i].Nume;
        const uint64_t flags = has ? TDBase::JudgeCodeFlags(records_[size_t(i)]) : 0;
        for (int c = 0; c < Columns; ++c) {
            QTableWidgetItem* it = g->item(i + 1, c);
            // Two 32-bit halves form one 64-bit mask, index 1 being the high one: halves 2 and 1
            // at indexes 0 and 1 give 0x100000002. The same mask picks the column's text and tests
            // its judgement flags.
            const uint64_t mask = (uint64_t(ColumnMasks[c][1]) << 32) | ColumnMasks[c][0];
            it->setText(
                has ? QString::fromStdString(DBase->FormatResultColumns(mask, records_[size_t(i)]))
                    : QString());
            const bool ng = (flags & mask) != 0;
            // The items are reused from call to call, so colour and bold are set for good results
            // too, or an earlier red would remain.
            it->setForeground(ng ? QColor(Qt::red) : g->palette().color(QPalette::Text));
            QFont font = g->font();
            font.setBold(ng);
            it->setFont(font);
        }
    }
}

void TCWaveN::ClearRows() {
    QTableWidget* g = ui->StringGrid;
    for (int r = 1; r <= Rows; ++r)
        for (int c = 0; c < Columns; ++c) g->item(r, c)->setText(QString());
}

bool TCWaveN::eventFilter(QObject* o, QEvent* e) {
    if (o == ui->StringGrid->viewport() && e->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(e);
        const QPoint p = me->position().toPoint();
        StringGridMouseUp(me->button(), ui->StringGrid->rowAt(p.y()),
                          ui->StringGrid->columnAt(p.x()));
    }
    return QWidget::eventFilter(o, e);
}

void TCWaveN::StringGridMouseUp(Qt::MouseButton button, int row, int column) {
    // Rejects the title row and the -1 that rowAt and columnAt return outside the cells.
    if (row < 1 || row > Rows || column < 0) return;
    QTableWidget* g = ui->StringGrid;
    if (button == Qt::RightButton) {
        // popup() returns before an item is chosen, so the clicked row is kept as the current
        // cell, where MenuItemClick finds it.
        g->setCurrentCell(row, column);
        popup_->popup(QCursor::pos());
    } else if (button == Qt::LeftButton && column == JudgeCodeColumn) {
        OpenJudgeDetails(row);
    }
}

void TCWaveN::MenuItemClick(int tag) {
    if (tag == 1) OpenJudgeDetails(ui->StringGrid->currentRow());
}

void TCWaveN::OpenJudgeDetails(int row) {
    // Checked again because the menu passes currentRow(), which is -1 without a current cell.
    if (row < 1 || row > Rows || records_[size_t(row - 1)].SpNo == 0) return;
    const ZEVNUME& r = records_[size_t(row - 1)];
    if (JudgeDetailsHook)
        JudgeDetailsHook(this, r);
    else
        TCNumeJ::Run(this, r);
}

void TCWaveN::BitBtnClick(int tag) {
    if (tag == 1) {
        auto* d = new TCNumeS(this, ColumnBlock);
        CNumeS = d;
        const int r = d->exec();
        delete d;
        if (r == QDialog::Accepted) ApplyColumns();
    } else if (tag == 2) {
        frame()->close();
    }
}
