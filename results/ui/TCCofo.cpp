/*
 * Shows and edits two collection flags for each of 32 units and exchanges them with the units
 * through WinComms. The grid cells hold the values themselves; setValue is where they are written,
 * and the text shown also depends on whether the data store marks the unit as collected. Transmit
 * packs both cells of a row into one number, and Receive unpacks it again.
 */
#include "results/ui/TCCofo.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include "link/TWinComms.h"
#include "shell/SpindleReceiveSetting.h"
#include "shell/TDBase.h"
#include "shell/TUtils.h"
#include "shell/ui/NumberInput.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCCofo.h"

TCCofo* CCofo = nullptr;

TCCofo::TCCofo(QWidget* owner) : QWidget(owner), ui(new Ui::TCCofo) {
    ui->setupUi(this);
    QTableWidget* g = ui->StringGrid;
    g->setColumnCount(3);
    g->setRowCount(32);
    const std::string header = "Spindle,Numerical, Wave";
    QStringList labels;
    for (int i = 0; i < 3; ++i) labels << QString::fromStdString(TUtils::CommaItem(header, i));
    g->setHorizontalHeaderLabels(labels);
    g->verticalHeader()->setVisible(false);
    g->verticalHeader()->setDefaultSectionSize(18);
    for (int r = 0; r < 32; ++r) {
        auto* it = new QTableWidgetItem(QString::asprintf("%2.2d", r + 1));
        it->setTextAlignment(Qt::AlignCenter);
        it->setBackground(QColor(0xf0, 0xf0, 0xf0));
        it->setFlags(Qt::ItemIsEnabled);
        g->setItem(r, 0, it);
        for (int c = 1; c <= 2; ++c) setValue(r + 1, c, QString());
    }
    TWindowKit::FitGridWidth(g);
    // The grid counts its rows from 0, this class from 1, so every access converts by one.
    connect(g, &QTableWidget::cellClicked, this,
            [this](int r, int c) { StringGridClick(r + 1, c); });
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    if (Language) Language->Translate(this);
}

TCCofo::~TCCofo() {
    if (CCofo == this) CCofo = nullptr;
}

void TCCofo::FormSettings(int mode) {
    TFormPosition::Exchange(this, "CCofo", mode);
}

void TCCofo::setValue(int row, int col, const QString& value) {
    // Only the shown text depends on this test: a unit that is not collected shows "--", but its
    // value is handed to the cell all the same and can appear after a later Redraw.
    const bool collected = DBase && DBase->ReceiveValue(row, SpindleReceiveSetting::Enabled) != 0;
    TWindowKit::SetValueCell(ui->StringGrid, row - 1, col, value,
                             collected ? ((numberinput::Int(value) & 1) ? "Yes" : "No") : "--");
}

QString TCCofo::CellValue(int row, int col) const {
    const QTableWidgetItem* it = ui->StringGrid->item(row - 1, col);
    return it ? it->data(Qt::UserRole).toString() : QString();
}

QString TCCofo::CellText(int row, int col) const {
    const QTableWidgetItem* it = ui->StringGrid->item(row - 1, col);
    return it ? it->text() : QString();
}

void TCCofo::Redraw() {
    // Writing each value back unchanged is enough, because setValue asks the data store again
    // which units are collected.
    for (int r = 1; r <= 32; ++r)
        for (int c = 1; c <= 2; ++c) setValue(r, c, CellValue(r, c));
}

void TCCofo::StringGridClick(int row, int col) {
    if (row < 1 || row > 32 || col < 1 || col > 2) return;
    // Anything but 0 turns to "0", and 0 turns to "1". Cells showing "--" switch as well, without
    // a visible change.
    setValue(row, col, numberinput::Int(CellValue(row, col)) == 0 ? "1" : "0");
}

void TCCofo::BitBtnClick(int tag) {
    int flags[32] = {};
    switch (tag) {
        case 0: {
            // Without a message window there is no question, and the transfer goes ahead.
            if (Msge && Msge->AskYesNo(2) != TMsge::IDYES) return;
            // Bit 0 is the numerical flag, bit 1 the wave flag: "1" and "1" give 3, "0" and "1"
            // give 2.
            for (int u = 1; u <= 32; ++u)
                flags[u - 1] =
                    numberinput::Int(CellValue(u, 1)) + 2 * numberinput::Int(CellValue(u, 2));
            int written = 0, toWrite = 0;
            const bool ok =
                WinComms && WinComms->TransferCollectFlags(flags, 1, this, &written, &toWrite);
            // Completed only when every collected unit took its flags; else how many of how many.
            if (!Msge) return;
            // A partial transfer reports its progress, such as "3 / 5"; the plain warning remains
            // for the case that toWrite is still 0.
            if (ok)
                Msge->ShowInformation(8);
            else if (toWrite > 0)
                Msge->ShowWarningDetail(295, QString("%1 / %2").arg(written).arg(toWrite));
            else
                Msge->ShowWarning(6);
            return;
        }
        case 1: {
            const bool ok = WinComms && WinComms->TransferCollectFlags(flags, 0, this);
            // The cells change only after a complete success, so a failed Receive leaves the grid
            // as it was.
            if (ok) {
                for (int u = 1; u <= 32; ++u) {
                    setValue(u, 1, QString::number(flags[u - 1] & 1));
                    setValue(u, 2, QString::number((flags[u - 1] >> 1) & 1));
                }
            }
            if (Msge) ok ? Msge->ShowInformation(8) : Msge->ShowWarning(6);
            return;
        }
        case 2:
            TFormPosition::Close(this);
            return;
        default:
            return;
    }
}

void TCCofo::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous events come from the window system, for example when a minimized window is
    // restored; they must not set the position again.
    if (e->spontaneous()) return;
    FormSettings(0);
    Redraw();
}

void TCCofo::closeEvent(QCloseEvent* e) {
    FormSettings(1);
    QWidget::closeEvent(e);
}
