/*
 * Lists one result in a two-column grid, titles on the left and formatted values on the right, and
 * keeps the window position in Forms.zin. A single row table drives it: each entry gives a title
 * and the bit under which DBase formats the value. ShowResult stores the result before filling the
 * grid, so a later click can open the judge details for it. Titles are written when the window is
 * shown and values when a result arrives, in either order, because the constructor has already
 * made the cells.
 */
#include "waves/ui/TCWaveOn.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTableWidget>

#include "platform/Home.h"
#include "platform/IniFile.h"
#include "results/ui/TCNumeJ.h"
#include "shell/TDBase.h"
#include "shell/ui/TLanguage.h"
#include "ui_TCWaveOn.h"

TCWaveOn* CWaveOn = nullptr;

namespace {
// The bit number counts within one 32-bit word and high picks the word, so Work_Pos and Spindle
// can both use bit 1.
struct Row {
    const char* title;
    bool high;
    int bit;
};
// The order is the order on screen. JudgeCodeRow must stay the index of "JudgeCode" (9), and
// translated titles are looked up by index too, as "Row9".
constexpr Row kRows[TCWaveOn::Rows] = {
    {"Model_Type", false, 30}, {"Serial_No", false, 31}, {"Utility1", true, 0},
    {"Work_Pos", true, 1},     {"Spindle", false, 1},    {"Program", false, 20},
    {"Index", false, 24},      {"Date", false, 25},      {"Judge", false, 22},
    {"JudgeCode", false, 23},  {"E.Step", false, 21},    {"Cycle_time", false, 27},
    {"F.Torque", false, 2},    {"I.Torque", false, 3},   {"F.Time", false, 4},
    {"F.Angle", false, 5},     {"Torque1", false, 6},    {"Time1", false, 7},
    {"Angle1", false, 8},      {"Torque2", false, 9},    {"Time2", false, 10},
    {"Angle2", false, 11},     {"Torque3", false, 12},   {"Time3", false, 13},
    {"Angle3", false, 14},     {"TR(STD)", false, 15},   {"TR(FNL)", false, 16},
    {"TR(FNL%)", false, 17},   {"IN", false, 18},        {"OUT", false, 19},
    {"EndItem", false, 28},
};
}  // namespace

const char* TCWaveOn::RowTitle(int r) {
    return r >= 0 && r < Rows ? kRows[r].title : "";
}

uint64_t TCWaveOn::RowMask(int r) {
    if (r < 0 || r >= Rows) return 0;
    // Shifting a 64-bit one leaves room for the high word: Work_Pos gives 1 << 1 << 32 =
    // 0x200000000, Spindle gives 2.
    return (uint64_t(1) << kRows[r].bit) << (kRows[r].high ? 32 : 0);
}

TCWaveOn::TCWaveOn(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      ui(new Ui::TCWaveOn) {
    ui->setupUi(this);
    // Closing destroys the window, so a pointer to it must not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(201, 527);
    QTableWidget* g = ui->StringGrid;
    g->setRowCount(Rows);
    g->setColumnCount(2);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(16);
    g->setColumnWidth(0, 88);
    g->setColumnWidth(1, 110);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < 2; ++c) {
            // FillRows and showEvent use item() without a null check, so each cell needs its item
            // from the start.
            auto* it = new QTableWidgetItem;
            it->setTextAlignment(Qt::AlignCenter);
            if (c == 0) {
                it->setFlags(Qt::ItemIsEnabled);
                it->setBackground(QColor(212, 208, 200));
            }
            g->setItem(r, c, it);
        }
    // Mouse events of an item view arrive at its viewport, not at the table itself.
    g->viewport()->installEventFilter(this);
    popup_ = new QMenu(this);
    popup_->setObjectName("PopupMenu");
    menuItem1_ = popup_->addAction("JudgeTable");
    menuItem1_->setObjectName("MenuItem1");
    connect(menuItem1_, &QAction::triggered, this, [this] { OpenJudgeDetails(); });
    if (Language) Language->Translate(this);
}

TCWaveOn::~TCWaveOn() {
    if (CWaveOn == this) CWaveOn = nullptr;
}

QTableWidget* TCWaveOn::Grid() const {
    return ui->StringGrid;
}

void TCWaveOn::ShowResult(ZEVNUME result) {
    held_ = result;
    FillRows(held_);
}

void TCWaveOn::FillRows(const ZEVNUME& result) {
    QTableWidget* g = ui->StringGrid;
    for (int r = 0; r < Rows; ++r) {
        QString text;
        // A SpNo of 0 counts as no result: the value cells are then emptied, as they are without
        // DBase.
        if (result.SpNo != 0 && DBase)
            text = QString::fromStdString(DBase->FormatResultColumns(RowMask(r), result));
        g->item(r, 1)->setText(text);
    }
}

// 0 restores the position, anything else saves it. A minimised or maximised window saves nothing,
// so the last normal position stays on file.
void TCWaveOn::FormSettings(int direction) {
    IniFile ini(home::file("Forms.zin"));
    const std::string s = "CWaveOn";
    if (direction == 0) {
        move(ini.readInteger(s, "FormLeft", 0), ini.readInteger(s, "FormTop", 0));
    } else if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        ini.writeInteger(s, "FormTop", y());
        ini.writeInteger(s, "FormLeft", x());
    }
}

void TCWaveOn::showEvent(QShowEvent* e) {
    // A spontaneous show comes from the window system, for example after minimising, and must not
    // move the window back to the stored position.
    if (!e->spontaneous()) {
        FormSettings(0);
        for (int r = 0; r < Rows; ++r) {
            QString title = QString::fromLatin1(kRows[r].title);
            if (Language) title = Language->ReadString("CWaveOn", QString("Row%1").arg(r), title);
            ui->StringGrid->item(r, 0)->setText(title);
        }
    }
    QWidget::showEvent(e);
}

void TCWaveOn::closeEvent(QCloseEvent* e) {
    FormSettings(1);
    QWidget::closeEvent(e);
}

void TCWaveOn::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool TCWaveOn::eventFilter(QObject* o, QEvent* e) {
    if (o == ui->StringGrid->viewport() && e->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(e);
        StringGridMouseUp(me->button(), me->position().toPoint());
    }
    return QWidget::eventFilter(o, e);
}

void TCWaveOn::StringGridMouseUp(Qt::MouseButton button, QPoint pos) {
    QTableWidget* g = ui->StringGrid;
    // The position is in viewport coordinates; both calls give -1 beside the cells.
    const int row = g->rowAt(pos.y()), col = g->columnAt(pos.x());
    if (row < 0 || col < 0) return;
    if (button == Qt::RightButton && col == 1) {
        g->setCurrentCell(row, col);
        popup_->popup(g->viewport()->mapToGlobal(pos));
    } else if (button == Qt::LeftButton && col == 1 && row == JudgeCodeRow && held_.SpNo != 0) {
        OpenJudgeDetails();
    }
}

void TCWaveOn::OpenJudgeDetails() {
    TCNumeJ::Run(this, held_);
}
