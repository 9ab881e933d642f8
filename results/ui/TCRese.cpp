/*
 * Edits the receive settings of 32 units in a grid whose cells step through their values on a
 * click. Showing the window copies the store's block into Block and then into the grid. Clicks
 * change the grid, while the program selection works on Block directly. OK brings the grid back
 * into Block and merges the edited elements into the store, through the main window's collection
 * restart when there is a main window. Cancel just closes, and the next opening loads the store
 * afresh.
 */
#include "results/ui/TCRese.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <cstring>

#include "shell/TDBase.h"
#include "shell/ui/TASele.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMain.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCRese.h"

TCRese* CRese = nullptr;

namespace {
using E = SpindleReceiveSetting;
// The element shown in grid columns 1..5.
constexpr int kElement[6] = {-1,      E::Numerical, E::NumericalJudge,
                             E::Wave, E::WaveJudge, E::WaveProgramFilter};
const QColor kFixed(0xf0, 0xf0, 0xf0);
}  // namespace

TCRese::TCRese(QWidget* owner) : QWidget(owner), ui(new Ui::TCRese) {
    ui->setupUi(this);
    std::memset(Block, 0, sizeof Block);
    QTableWidget* h = ui->StringGridH;
    h->setRowCount(1);
    h->setColumnCount(4);
    h->horizontalHeader()->setVisible(false);
    h->verticalHeader()->setVisible(false);
    // The header cells span the columns of the grid below: 129 is two columns of 64 plus 1, and
    // 194 is three columns of 64 plus 2.
    const int hw[4] = {64, 129, 194, 64};
    const QStringList htexts = {"", "Numerical", "Wave", "ZEV"};
    for (int c = 0; c < 4; ++c) {
        h->setColumnWidth(c, hw[c]);
        auto* it = new QTableWidgetItem(htexts[c]);
        it->setTextAlignment(Qt::AlignCenter);
        it->setBackground(kFixed);
        h->setItem(0, c, it);
    }
    h->setRowHeight(0, 18);

    QTableWidget* g = ui->StringGrid;
    g->setColumnCount(6);
    g->setRowCount(32);
    g->setHorizontalHeaderLabels({"SP No.", "Receive", "Judge", "Receive", "Judge", "PrgNo"});
    g->verticalHeader()->setVisible(false);
    g->verticalHeader()->setDefaultSectionSize(16);
    for (int c = 0; c < 6; ++c) g->setColumnWidth(c, 64);
    for (int r = 0; r < 32; ++r) {
        auto* it = new QTableWidgetItem(QString::asprintf("%2.2d", r + 1));
        it->setTextAlignment(Qt::AlignCenter);
        it->setBackground(kFixed);
        it->setFlags(Qt::ItemIsEnabled);
        g->setItem(r, 0, it);
        for (int c = 1; c < 6; ++c) setCell(r + 1, c, 0);
    }
    // The fixed width is the six columns (6 x 64 = 384) plus both frame edges and the vertical
    // scroll bar, so no column is cut off. The header grid gets the same width to stay aligned.
    int width = 2 * g->frameWidth() + g->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < 6; ++c) width += g->columnWidth(c);
    g->setFixedWidth(width);
    g->setMinimumHeight(16 * 24);
    h->setFixedWidth(width);
    connect(g, &QTableWidget::cellClicked, this, [this](int r, int c) {
        // A click made while the right button is held is ignored. The grid's rows count from 0,
        // the handler's from 1.
        if (QApplication::mouseButtons() & Qt::RightButton) return;
        StringGridMouseUp(r + 1, c);
    });
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    if (Language) Language->Translate(this);
}

TCRese::~TCRese() {
    if (CRese == this) CRese = nullptr;
}

// Only the low bits choose the text: one bit in columns 1 and 5, two bits in columns 2 to 4. In
// column 3 the value 2 gives "4", 5 gives "2" (5 & 3 = 1), and 3 gives "?", since the table has no
// fourth entry.
QString TCRese::ValueText(int col, int value) {
    static const char* const noYes[2] = {"No", "Yes"};
    static const char* const judge[3] = {"ALL", "OK", "NG"};
    static const char* const wave[3] = {"No", "2", "4"};
    static const char* const prg[2] = {"ALL", "Select"};
    switch (col) {
        case 1:
            return noYes[value & 1];
        case 5:
            return prg[value & 1];
        case 2:
        case 4:
            return (value & 3) < 3 ? judge[value & 3] : "?";
        case 3:
            return (value & 3) < 3 ? wave[value & 3] : "?";
        default:
            return QString::number(value);
    }
}

void TCRese::setCell(int row, int col, int value) {
    TWindowKit::SetValueCell(ui->StringGrid, row - 1, col, value, ValueText(col, value));
}

// Reads the number kept in the cell's user role, not the shown text, so a value shown as "?" goes
// back unchanged. A cell without an item counts as 0.
int TCRese::CellValue(int row, int col) const {
    const QTableWidgetItem* it = ui->StringGrid->item(row - 1, col);
    return it ? it->data(Qt::UserRole).toInt() : 0;
}

QString TCRese::CellText(int row, int col) const {
    const QTableWidgetItem* it = ui->StringGrid->item(row - 1, col);
    return it ? it->text() : QString();
}

void TCRese::ExchangeValues(int direction) {
    for (int u = 1; u <= 32; ++u) {
        SpindleReceiveSetting& s = Block[u - 1];
        for (int c = 1; c <= 5; ++c) {
            if (direction == 0)
                setCell(u, c, s[kElement[c]]);
            else
                s[kElement[c]] = CellValue(u, c);
        }
        // The sum is worked out after the column loop, when both parts hold the new grid values:
        // numerical 1 and wave 2 give 3, and both off give 0.
        if (direction == 1) s[E::Enabled] = s[E::Numerical] + s[E::Wave];
    }
}

void TCRese::StringGridMouseUp(int row, int col) {
    if (row < 1 || row > 32 || col < 1 || col > 5) return;
    const int v = CellValue(row, col);
    // Columns 1 and 5 switch between 0 and 1. Columns 2 to 4 go 0, 1, 2 and back to 0; a value
    // below 0 or above 2 also restarts at 0.
    const int next = (col == 1 || col == 5) ? (v == 0 ? 1 : 0) : (v >= 2 || v < 0 ? 0 : v + 1);
    setCell(row, col, next);
    if (col == 5 && next == 1) {
        // Switching to "Select" opens the choice of the 31 programs. It edits Block from
        // ProgramBase + 1 on, not the grid, so ExchangeValues does not carry these elements.
        ASele = new TASele(&Block[row - 1][E::ProgramBase + 1], this, true, 31, 1);
        ASele->exec();
    }
}

void TCRese::BitBtnClick(int tag) {
    if (tag == 0) {
        ExchangeValues(1);
        auto apply = [this] {
            // The receive threads stand: the edited elements go into the store's current
            // block, so what the program set meanwhile (the ring layout) is kept.
            SpindleReceiveSetting current[32];
            DBase->GetReceiveBlock(current);
            static const int kEdited[] = {E::Numerical, E::NumericalJudge,    E::Wave,
                                          E::WaveJudge, E::WaveProgramFilter, E::Enabled};
            for (int u = 0; u < 32; ++u) {
                for (int e : kEdited) current[u][e] = Block[u][e];
                for (int p = 1; p <= 31; ++p)
                    current[u][E::ProgramBase + p] = Block[u][E::ProgramBase + p];
            }
            // The merged block must be in the store before ReceiveSettings(1) saves it.
            DBase->SetReceiveBlock(current);
            DBase->ReceiveSettings(1);
        };
        if (Main)
            Main->RestartCollection(apply, false, true);
        else
            apply();
    }
    TFormPosition::Close(this);
}

void TCRese::FormSettings(int mode) {
    TFormPosition::Exchange(this, "CRese", mode);
}

void TCRese::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A show event from the window system, such as a restore after minimising, must not reload the
    // block, or edits not yet confirmed would be lost.
    if (e->spontaneous()) return;
    FormSettings(0);
    DBase->GetReceiveBlock(Block);
    ExchangeValues(0);
}

void TCRese::closeEvent(QCloseEvent* e) {
    FormSettings(1);
    QWidget::closeEvent(e);
}
