/*
 * Edits the torque-adjust table of one spindle in a grid and exchanges it with the unit, a file or
 * a backup image. The grid text is the working copy: before the rows are counted, sent or saved,
 * ExchangeValues reads them back into table_. That read also clears the curve, so BuildCurve has
 * to be the last step before the table is transmitted or written as CSV. Loading a file changes
 * only the window, and the unit is written by tag 4 alone.
 */
#include "tools/ui/TCToolIEdit.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <algorithm>

#include "link/BackupImage.h"
#include "link/TWinComms.h"
#include "link/WordFit.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/TDBase.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TFeatureFrame.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "tools/TorqueAdjustCurve.h"
#include "tools/ui/CalibrationKit.h"
#include "ui_TCToolIEdit.h"

TCToolIEdit* CToolIEdit = nullptr;

namespace {

constexpr int kRows = TorqueAdjustTable::Rows;

using calkit::Warn;

// Values are read back from this text, so the format also limits the precision that is kept: with
// two decimals, 12.346 comes back as 12.35.
QString Torque(float v) {
    const std::string format = DBase ? DBase->TorqueFormat : std::string("%1.2f");
    return QString::asprintf(format.c_str(), double(v));
}

// Creates a missing item on first use, so callers can use the result without a null check. The
// flags leave out editing, as changes go through CellEnter.
QTableWidgetItem* Cell(QTableWidget* grid, int row, int col) {
    QTableWidgetItem* item = grid->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        item->setTextAlignment(col <= 1 ? Qt::AlignCenter : (Qt::AlignRight | Qt::AlignVCenter));
        grid->setItem(row, col, item);
    }
    return item;
}

}  // namespace

TCToolIEdit::TCToolIEdit(int spindle, QWidget* owner, int tag, const BackupImage* image)
    : QDialog(owner),
      ui(new Ui::TCToolIEdit),
      table_(std::make_unique<TorqueAdjustTable>()),
      image_(image),
      tag_(tag) {
    ui->setupUi(this);
    setProperty("Tag", tag);
    TFeatureFrame::FillSpindles(ui->SNo);
    // Spindle 1 is index 0. A number outside 1 to 32 selects nothing, and FormShow then reads no
    // unit.
    ui->SNo->setCurrentIndex(spindle >= 1 && spindle <= 32 ? spindle - 1 : -1);
    QTableWidget* g = ui->StringGrid;
    g->setColumnCount(4);
    g->setRowCount(kRows);
    g->setHorizontalHeaderLabels({"No", "Use", "ZEV Torque", "Def Torque"});
    g->verticalHeader()->setVisible(false);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    const int widths[4] = {32, 80, 80, 80};
    for (int c = 0; c < 4; ++c) g->setColumnWidth(c, widths[c]);
    for (int r = 0; r < kRows; ++r) Cell(g, r, 0)->setText(QString::number(r + 1));
    if (Language) Language->Translate(this);
    g->installEventFilter(this);
    connect(g, &QTableWidget::cellClicked, this, [this](int row, int col) {
        if (col > 0) CellEnter(row, col);
    });
    for (QPushButton* b : findChildren<QPushButton*>()) {
        const QVariant t = b->property("Tag");
        // Buttons without a Tag property are not connected and so never reach BitBtnClick.
        if (t.isValid())
            connect(b, &QPushButton::clicked, this, [this, t] { BitBtnClick(t.toInt()); });
    }
}

TCToolIEdit::~TCToolIEdit() {
    if (CToolIEdit == this) CToolIEdit = nullptr;
}

int TCToolIEdit::Spindle() const {
    return TFeatureFrame::SpindleNumber(ui->SNo);
}

void TCToolIEdit::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Qt can deliver a show event more than once. Loading again would replace unsaved edits with
    // the stored table.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void TCToolIEdit::FormShow() {
    IniFile ini(home::file("Forms.zin"));
    csvVisible_ = ini.readBool("CToolIEdit", "Visible_CSV_Button", false);
    inputRange_ = ini.readInteger("CToolIEdit", "StandardTorqueInputRange", 10);
    // Writing the values straight back puts both keys into the file with their defaults when they
    // were missing.
    ini.writeBool("CToolIEdit", "Visible_CSV_Button", csvVisible_);
    ini.writeInteger("CToolIEdit", "StandardTorqueInputRange", inputRange_);
    ui->BitBtn1->setVisible(csvVisible_);
    *table_ = TorqueAdjustTable{};
    if (tag_ == BackupTag) {
        if (const BackupImage* image = calkit::ViewedImage(image_)) {
            TorqueAdjustTable& t = *table_;
            // A torque takes two words and a use flag one, so the row with i = 3 comes from
            // 503016, 503056 and 503093.
            for (int i = 0; i < kRows; ++i) {
                t.first[i] = calkit::ImageTorque(*image, 503010 + 2 * i);
                t.second[i] = calkit::ImageTorque(*image, 503050 + 2 * i);
                t.inUse[i] = calkit::ImageWord(*image, 503090 + i);
            }
            t.toolMaxTorque = calkit::ImageTorque(*image, 200);
            t.controllerMaxTorque = calkit::ImageTorque(*image, 250);
        }
    } else if (Spindle() >= 1) {
        // Mode 0 reads and mode 1 writes. After a failed read the table is reset, so nothing half
        // filled reaches the grid.
        if (!WinComms || !WinComms->TransferTorqueAdjustTable(Spindle(), table_.get(), 0)) {
            *table_ = TorqueAdjustTable{};
            Warn(6);
        }
    }
    ExchangeValues(*table_, 0);
}

void TCToolIEdit::ExchangeValues(TorqueAdjustTable& t, int dir) {
    QTableWidget* g = ui->StringGrid;
    if (dir == 0) {
        ui->Panel_MaxTorque->setText(Torque(t.controllerMaxTorque));
        // The tooltip is storage as well as display: direction 1 takes toolMaxTorque back from it.
        // Changing or clearing it elsewhere would change the value that is transmitted.
        ui->Panel_MaxTorque->setToolTip(Torque(t.toolMaxTorque));
        for (int r = 0; r < kRows; ++r) {
            Cell(g, r, 1)->setText(t.inUse[r] != 0 ? "Yes" : "");
            Cell(g, r, 2)->setText(Torque(t.first[r]));
            Cell(g, r, 3)->setText(Torque(t.second[r]));
        }
        return;
    }
    // The reset also drops the curve, which the grid does not hold.
    t = TorqueAdjustTable{};
    t.controllerMaxTorque = float(calkit::Number(ui->Panel_MaxTorque->text()));
    t.toolMaxTorque = float(calkit::Number(ui->Panel_MaxTorque->toolTip()));
    for (int r = 0; r < kRows; ++r) {
        // The word "Yes" is the stored state of the row, so this comparison, the display above and
        // the toggle in CellEnter must use the same text.
        t.inUse[r] = Cell(g, r, 1)->text() == "Yes" ? 1 : 0;
        t.first[r] = float(calkit::Number(Cell(g, r, 2)->text()));
        t.second[r] = float(calkit::Number(Cell(g, r, 3)->text()));
    }
}

// Counting refreshes table_ from the grid as a side effect, and the checks that follow it in tag 4
// rely on that.
int TCToolIEdit::CountUsedRows() {
    ExchangeValues(*table_, 1);
    return torqueadjust::CountUsedRows(*table_);
}

// On success table_ holds the rows and their curve, and the grid shows the new row order. Reading
// the grid again with direction 1 before the curve is used would lose it. On failure the user is
// warned here, so callers just return.
bool TCToolIEdit::BuildCurve() {
    ExchangeValues(*table_, 1);
    if (!torqueadjust::BuildCurve(*table_)) {
        Warn(240);
        return false;
    }
    // Show the sorted rows; the curve stays in the window's table.
    TorqueAdjustTable shown = *table_;
    ExchangeValues(shown, 0);
    return true;
}

// Returns true when the table must not be sent, after naming the values at fault. It checks table_
// as it stands, so the grid must have been read first.
bool TCToolIEdit::RefuseUnfit() const {
    const std::vector<wordfit::Unfit> unfit = wordfit::TorqueAdjustValues(*table_);
    if (unfit.empty()) return false;
    if (Msge) Msge->ShowWarningDetail(242, QString::fromStdString(wordfit::Describe(unfit)));
    return true;
}

// The allowed band is inputRange_ percent around the row's ZEV torque, capped at the controller's
// maximum. With 20, 10 percent and a maximum of 21, it runs from 18 to 21.
void TCToolIEdit::DefRange(int row, double& min, double& max) {
    const double z = calkit::Number(Cell(ui->StringGrid, row, 2)->text());
    const double r = inputRange_ / 100.0;
    const double limit = calkit::Number(ui->Panel_MaxTorque->text());
    min = z * (1 - r);
    max = std::min(z * (1 + r), limit);
    // With a ZEV torque of 30 and a maximum of 21, the band would run from 27 to 21; it becomes 21
    // to 21.
    if (min > max) min = max;  // never a range whose minimum lies above its maximum
}

void TCToolIEdit::CellEnter(int row, int column) {
    // The key handler passes the current row, which is -1 when no cell is current.
    if (row < 0 || row >= kRows) return;
    QTableWidget* g = ui->StringGrid;
    if (column == 1) {
        QTableWidgetItem* c = Cell(g, row, 1);
        c->setText(c->text() == "Yes" ? "" : "Yes");
        return;
    }
    if (column != 2 && column != 3) return;
    double min = 0, max = calkit::Number(ui->Panel_MaxTorque->text());
    if (column == 3) DefRange(row, min, max);
    const FKEYRANGE range = TAKeyN::Range(min, max, 2, "ZEV Torque");
    const QString v = TAKeyN::Ask(this, range, Cell(g, row, column)->text());
    // An empty answer leaves the cell unchanged.
    if (!v.isEmpty()) Cell(g, row, column)->setText(v);
}

bool TCToolIEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->StringGrid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter acts on the current cell and is then swallowed like the other keys, so it cannot
        // go on to press a dialog button. Escape is swallowed too while the grid has the focus.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            CellEnter(ui->StringGrid->currentRow(), ui->StringGrid->currentColumn());
        // Arrow keys still move; every other key is swallowed.
        return key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Left &&
               key != Qt::Key_Right && key != Qt::Key_Tab;
    }
    return QDialog::eventFilter(watched, event);
}

void TCToolIEdit::BitBtnClick(int tag) {
    const int n = Spindle();
    switch (tag) {
        case 1: {
            // The CSV needs the curve, so it is built from the current grid just before writing.
            if (!BuildCurve()) return;
            if (!torqueadjust::WriteCurveCsv(home::file("hosei_ad.csv"), *table_)) Warn(9);
            break;
        }
        case 2:
        case 3:
            FileOpenSave(tag == 3);
            break;
        case 4: {
            if (!calkit::HaveSpindle(n)) return;
            // At least four used rows are required. This call comes first because it also loads
            // the grid into table_ for the next two checks.
            if (CountUsedRows() < 4) return Warn(160);
            // Written as a negated comparison, this refuses NaN as well as zero and negative
            // values.
            if (!(table_->toolMaxTorque > 0)) return Warn(240);
            // Rows (and then the curve) its words cannot hold would reach the unit as 0.
            if (RefuseUnfit()) return;
            if (!TFeatureFrame::Confirm(2, false)) return;
            // The curve is built only after the user agrees, so declining leaves the rows in the
            // order entered. The second RefuseUnfit is needed because the first one ran while the
            // curve was still zero.
            if (!BuildCurve() || RefuseUnfit()) return;
            if (WinComms && WinComms->TransferTorqueAdjustTable(n, table_.get(), 1)) {
                if (Msge) Msge->ShowWarningNumber(138, n);
            } else {
                Warn(6);
            }
            break;
        }
        case 5: {
            if (!calkit::HaveSpindle(n)) return;
            TorqueAdjustTable t;
            // The read goes into a local table, so a failure keeps the edits on screen.
            if (!WinComms || !WinComms->TransferTorqueAdjustTable(n, &t, 0)) return Warn(6);
            *table_ = t;
            ExchangeValues(*table_, 0);
            if (Msge) Msge->ShowInformation(8);
            break;
        }
        case 6:
            close();
            break;
        default:
            break;
    }
}

void TCToolIEdit::FileOpenSave(bool save) {
    TorqueAdjustTable t;
    const bool read = calkit::OpenOrSave(
        this, save, "Torque adjust edit file", "zte",
        [&t](const std::string& path) { return torqueadjust::ReadFile(path, t); },
        [this](const std::string& path) {
            ExchangeValues(*table_, 1);  // with a zero curve
            return torqueadjust::WriteFile(path, *table_);
        });
    // The local table is taken over only after a successful open. A save has already refreshed
    // table_ from the grid and needs no redraw.
    if (!read || save) return;
    *table_ = t;
    // A curve that came with the file is not sent as it is, because tag 4 builds a new one from
    // the rows shown here.
    ExchangeValues(*table_, 0);
}
