/*
 * Reads the step trace of the chosen spindle and shows it in a fixed grid of 32 rows under a
 * header row. The constructor creates the cells once; after that BitBtnClick reads a block over
 * the link and ShowTrace has TTraceRows turn it into texts, which setCell writes over the old
 * ones. Closing goes through the feature frame.
 */
#include "programs/ui/TCTrac.h"

#include <QHeaderView>
#include <QMdiSubWindow>
#include <QTableWidget>

#include "link/TWinComms.h"
#include "programs/TTraceRows.h"
#include "programs/ui/TRunWindowKit.h"
#include "shell/TDBase.h"
#include "shell/ui/TFeatureFrame.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCTrac.h"

TCTrac* CTrac = nullptr;

TCTrac::TCTrac(QWidget* owner)
    : QWidget(owner), ui(new Ui::TCTrac), frame_(new TFeatureFrame(this, "CTrac")) {
    ui->setupUi(this);
    setFixedSize(size());
    TFeatureFrame::FillSpindles(ui->Sp, TFeatureFrame::FirstItem::None, true);
    frame_->SetSpindleCombo(ui->Sp, 0);
    QTableWidget* g = ui->StringGrid;
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    const int widths[4] = {50, 60, 80, 70};
    for (int c = 0; c < 4; ++c) g->setColumnWidth(c, widths[c]);
    // The header does not let a section go below its minimum size, so the minimum is lowered
    // before the 16 pixel heights are set.
    g->verticalHeader()->setMinimumSectionSize(16);
    for (int r = 0; r < 33; ++r) g->setRowHeight(r, 16);
    const QStringList header = {"Step", "Ahead", "Item", "Value"};
    for (int c = 0; c < 4; ++c) setCell(0, c, header[c], true);
    // Grid row 0 holds the captions, so step r sits in row r and its data comes from rows[r - 1].
    for (int r = 1; r <= 32; ++r) {
        setCell(r, 0, QString::asprintf("%2.2d", r), true);
        for (int c = 1; c < 4; ++c) setCell(r, c, "");
    }
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    if (Language) Language->Translate(this);
}

TCTrac::~TCTrac() {
    if (CTrac == this) CTrac = nullptr;
}

bool TCTrac::event(QEvent* e) {
    TRunWindowKit::FixedChildFrame(this, e);
    return QWidget::event(e);
}

void TCTrac::setCell(int row, int col, const QString& text, bool fixed) {
    QTableWidget* g = ui->StringGrid;
    auto* it = g->item(row, col);
    // A cell gets its alignment, flags and background when first written; later calls change only
    // the text, so fixed has no effect on an existing cell. With ItemIsEnabled alone it can be
    // neither edited nor selected.
    if (!it) {
        it = new QTableWidgetItem;
        it->setTextAlignment(Qt::AlignCenter);
        it->setFlags(Qt::ItemIsEnabled);
        if (fixed) it->setBackground(g->palette().button());
        g->setItem(row, col, it);
    }
    it->setText(text);
}

QString TCTrac::Cell(int row, int col) const {
    const QTableWidgetItem* it = ui->StringGrid->item(row, col);
    return it ? it->text() : QString();
}

void TCTrac::ShowTrace(const short block[128]) {
    // Without a database the formats keep the defaults of TTraceRows::Formats.
    TTraceRows::Formats f;
    if (DBase) {
        f.Speed = DBase->SpeedFormat;
        f.Torque = DBase->TorqueFormat;
        f.Angle = DBase->AngleFormat;
        f.Time = DBase->TimeFormat;
        f.TrP = DBase->TrPFormat;
        f.TrF = DBase->TrFFormat;
        f.TrS = DBase->TrSFormat;
    }
    const auto rows = TTraceRows::Make(block, f);
    for (int r = 1; r <= 32; ++r) {
        const TTraceRows::Row& row = rows[size_t(r - 1)];
        setCell(r, 1, QString::fromStdString(row.Ahead));
        setCell(r, 2, QString::fromStdString(row.Item));
        setCell(r, 3, QString::fromStdString(row.Value));
    }
}

void TCTrac::BitBtnClick(int tag) {
    if (tag == 2) {
        frame_->Close();
        return;
    }
    if (tag != 0) return;
    const int unit = TFeatureFrame::SpindleNumber(ui->Sp);
    if (unit == 0) return;
    short block[128] = {};
    // On a failed read the grid is left alone and goes on showing the previous trace.
    if (!WinComms || !WinComms->ReadTrace(unit, block)) {
        if (Msge) Msge->ShowWarning(6);
        return;
    }
    ShowTrace(block);
}
