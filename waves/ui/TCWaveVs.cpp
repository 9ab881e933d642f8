/*
 * Edits the line colour and scale limits of the voltage wave and exchanges the sampling interval
 * with a unit. Colour and limits are copied into the controls on show and reach the caller's block
 * only when tag 2 copies them back, so leaving by another way keeps the block unchanged. The
 * interval goes through WinComms at once, so closing without OK does not undo a transmission. The
 * block is held by reference and must outlive the dialog.
 */
#include "waves/ui/TCWaveVs.h"

#include <QColorDialog>
#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>

#include "link/TWinComms.h"
#include "shell/ui/NumberInput.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCWaveVs.h"
#include "waves/ui/TCWaveV.h"
#include "waves/ui/WaveColours.h"

TCWaveVs* CWaveVs = nullptr;

namespace {
// The choices of the Smp box: steps of 1 up to 30, of 2 up to 40, then 50 and 60. A received 31
// therefore matches no entry.
const int kIntervals[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                          14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
                          27, 28, 29, 30, 32, 34, 36, 38, 40, 50, 60};

// The number pad's ranges by grid row: 1 voltage, 2 time.
FKEYRANGE rowRange(int row) {
    // Any row but 1 gets the time range; StringGridClick lets only rows 1 and 2 come this far.
    return row == 1 ? TAKeyN::Range(-400, 400, 2, "Voltage", "V")
                    : TAKeyN::Range(0, 30000, 2, "Time", "ms");
}

// A cell that is not a number (or lies beyond the float range) counts as 0.
float cellValue(const QString& text) {
    return numberinput::Float(text, 0);
}

// Calls onClick when a mouse button, whichever it is, is released on the watched widget. The
// parent owns the filter, so it needs no delete of its own.
class PanelClickFilter : public QObject {
public:
    PanelClickFilter(QObject* parent, std::function<void()> onClick)
        : QObject(parent), onClick_(std::move(onClick)) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonRelease) {
            onClick_();
            // True ends the handling of the release here; the widget itself does not receive it.
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> onClick_;
};
}  // namespace

TCWaveVs::TCWaveVs(int unit, VoltageWaveSetting& setting, QWidget* owner)
    : QDialog(owner), ui(new Ui::TCWaveVs), setting_(setting) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(244, 198);
    QTableWidget* g = ui->StringGrid;
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    for (int i = 0; i < 3; ++i) g->setRowHeight(i, 16);
    g->setColumnWidth(0, 63);
    g->setColumnWidth(1, 64);
    g->setColumnWidth(2, 64);
    const char* fixed[3][3] = {{"Scale", "Min", "Max"}, {"Voltage", "", ""}, {"Time", "", ""}};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            auto* it = new QTableWidgetItem(QString::fromLatin1(fixed[row][col]));
            it->setTextAlignment(Qt::AlignCenter);
            // Enabled but neither editable nor selectable: cell values change through the number
            // pad and SetCell, not by typing into the grid. The table takes ownership of the item.
            it->setFlags(Qt::ItemIsEnabled);
            if (row == 0 || col == 0) it->setBackground(palette().color(QPalette::Button));
            g->setItem(row, col, it);
        }
    }
    // The signal delivers row before column, while StringGridClick takes column first, hence the
    // swap.
    connect(g, &QTableWidget::cellClicked, this,
            [this](int row, int col) { StringGridClick(col, row); });
    for (int u = 1; u <= 32; ++u) ui->SNo->addItem(QString::asprintf("%2.2d", u), u);
    for (int v : kIntervals) ui->Smp->addItem(QString::number(v), v);
    // Filling a combo box selects its first entry; removing that choice keeps Transmit from
    // sending an interval nobody picked.
    ui->Smp->setCurrentIndex(-1);
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    ui->Col->installEventFilter(new PanelClickFilter(ui->Col, [this] { PanelClick(); }));
    if (Language) Language->Translate(this);
    // The index is the unit less one: unit 7 selects index 6, shown as 07. A unit outside 1 to 32
    // selects nothing, and Transmit and Receive then return without doing anything.
    ui->SNo->setCurrentIndex(unit >= 1 && unit <= 32 ? unit - 1 : -1);
    ui->PageControl1->setCurrentIndex(0);
}

TCWaveVs::~TCWaveVs() {
    if (CWaveVs == this) CWaveVs = nullptr;
}

void TCWaveVs::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (e->spontaneous()) return;
    TCWaveV::CentreOnMainWindow(this);
    ExchangeSettings(setting_, 0);
}

int TCWaveVs::Unit() const {
    return TCWaveV::UnitOf(*ui->SNo);
}

QString TCWaveVs::Cell(int col, int row) const {
    const QTableWidgetItem* it = ui->StringGrid->item(row, col);
    return it ? it->text() : QString();
}

void TCWaveVs::SetCell(int col, int row, const QString& text) {
    if (QTableWidgetItem* it = ui->StringGrid->item(row, col)) it->setText(text);
}

void TCWaveVs::SetPanelColour(int32_t colour) {
    // The stored number is kept beside the palette because WinColour drops its top byte; OK writes
    // back colour_, so a colour that was not changed returns exactly as it came.
    colour_ = colour;
    QPalette pal = ui->Col->palette();
    pal.setColor(QPalette::Window, WinColour(colour));
    ui->Col->setPalette(pal);
}

void TCWaveVs::ExchangeSettings(VoltageWaveSetting& s, int dir) {
    if (dir == 0) {
        SetPanelColour(s.Colour);
        // The limits travel as text with two decimals, so OK stores what the cell shows: 1.239
        // appears as 1.24 and is written back as 1.24 even if nobody touched it.
        SetCell(1, 1, QString::asprintf("%1.2f", double(s.VoltMin)));
        SetCell(2, 1, QString::asprintf("%1.2f", double(s.VoltMax)));
        SetCell(1, 2, QString::asprintf("%1.2f", double(s.TimeMin)));
        SetCell(2, 2, QString::asprintf("%1.2f", double(s.TimeMax)));
    } else if (dir == 1) {
        s.Colour = colour_;
        s.VoltMin = cellValue(Cell(1, 1));
        s.VoltMax = cellValue(Cell(2, 1));
        s.TimeMin = cellValue(Cell(1, 2));
        s.TimeMax = cellValue(Cell(2, 2));
    }
}

void TCWaveVs::StringGridClick(int col, int row) {
    if (col < 1 || col > 2 || row < 1 || row > 2) return;
    const QString answer = TAKeyN::Ask(this, rowRange(row), Cell(col, row));
    // An empty answer leaves the cell as it was.
    if (!answer.isEmpty()) SetCell(col, row, answer);
}

void TCWaveVs::PanelClick() {
    const QColor chosen = QColorDialog::getColor(WinColour(colour_), this);
    // The colour dialog returns an invalid colour when it is cancelled, and the old one then
    // stays.
    if (chosen.isValid()) SetPanelColour(ToWinColour(chosen));
}

void TCWaveVs::BitBtnClick(int tag) {
    switch (tag) {
        case 0: {
            const int unit = Unit();
            if (ui->Smp->currentIndex() < 0 || unit == 0 || !WinComms) return;
            int value = ui->Smp->currentData().toInt();
            // The last argument gives the direction: 1 sends value to the unit, 0 in the next case
            // fills value from it.
            if (WinComms->TransferVoltageWaveSetting(unit, value, 1)) {
                if (Msge) Msge->ShowInformation(8);
            } else if (Msge) {
                Msge->ShowWarning(6);
            }
            return;
        }
        case 1: {
            const int unit = Unit();
            if (unit == 0 || !WinComms) return;
            int value = 0;
            // A number outside the list, or no answer, leaves no choice.
            if (WinComms->TransferVoltageWaveSetting(unit, value, 0))
                ui->Smp->setCurrentIndex(ui->Smp->findData(value));
            else
                ui->Smp->setCurrentIndex(-1);
            return;
        }
        case 2:
            // Copied before accept, so the caller finds the new settings in its block once the
            // dialog has ended.
            ExchangeSettings(setting_, 1);
            accept();
            return;
        default:
            return;
    }
}
