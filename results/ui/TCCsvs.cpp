/*
 * Edits the settings of the numerical, wave and sample CSV files. showEvent copies the data
 * store's CsvSetting into the controls, the user changes only the controls, and Apply writes them
 * all back, so closing without Apply drops the changes. The two sample columns are rows of a grid
 * whose header is drawn by a delegate of its own. DBase is used without a test, so the data store
 * must exist before the window is shown or applied.
 */
#include "results/ui/TCCsvs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <cstring>

#include "shell/TDBase.h"
#include "shell/TUtils.h"
#include "shell/ui/NumberInput.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TUtilsWindow.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCCsvs.h"

TCCsvs* CCsvs = nullptr;

// Templates for the number pad: StringGridMouseUp works on a copy and replaces the title with the
// heading of the column.
const FKEYRANGE TCCsvs::DecimalRange = TAKeyN::Range(1, 5, 0, "Decimal");
const FKEYRANGE TCCsvs::SecondRange = TAKeyN::Range(0, 3, 0, "Second");

namespace {

const QColor kFixed(0xf0, 0xf0, 0xf0);

// Hints show 10 ms after the pointer rests and stay up to 10 s (Qt's own hide time); the
// setting is the application's and stays in force after the window closes.
class HintStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override {
        if (hint == SH_ToolTip_WakeUpDelay) return 10;
        if (hint == SH_ToolTip_FallAsleepDelay) return 10000;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

// Header cells in the fixed colour; merged header cells get a raised edge.
class GridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (index.row() < TCCsvs::DataRow) {
            // The delegate's parent is the grid it was created for, which is where the spans of a
            // cell can be asked.
            const auto* table = qobject_cast<const QTableWidget*>(parent());
            const bool merged = table && (table->rowSpan(index.row(), index.column()) > 1 ||
                                          table->columnSpan(index.row(), index.column()) > 1);
            if (merged)
                TUtilsWindow::Draw3DBox(*p, kFixed, option.rect.adjusted(0, 0, -1, -1));
            else
                p->fillRect(option.rect, kFixed);
            // Header cells are finished here; returning before the base class paints keeps
            // selection and focus marks off them.
            p->drawText(option.rect, Qt::AlignCenter, index.data().toString());
            return;
        }
        QStyledItemDelegate::paint(p, option, index);
    }
};

}  // namespace

TCCsvs::TCCsvs(QWidget* owner) : QWidget(owner), ui(new Ui::TCCsvs) {
    ui->setupUi(this);
    // The style belongs to the whole application, so it is set only once, however many windows are
    // created. The base is a new style made from the current one's name: QProxyStyle takes
    // ownership of its base, and setStyle deletes the style it replaces, so the running style
    // itself must not be wrapped.
    static bool hintsSet = false;
    if (!hintsSet) {
        hintsSet = true;
        QApplication::setStyle(new HintStyle(QStyleFactory::create(QApplication::style()->name())));
    }
    ui->WaveFileName->setToolTip(
        "Substitution string\n[DAY]  : day\n[MON]  : Month\n[YEAR] : year\n[SPNO] : Spindle "
        "No.\n[IDX]   : Index No.\n[SENO] : Serial No.\n[WPN]   : Work Position Name");
    QTableWidget* g = ui->StringGrid;
    g->setRowCount(4);
    g->setColumnCount(5);
    g->horizontalHeader()->setVisible(false);
    g->verticalHeader()->setVisible(false);
    g->verticalHeader()->setDefaultSectionSize(20);
    g->setItemDelegate(new GridDelegate(g));
    // The empty fields keep the texts in their columns: in head0 "Digit Number" is item 4 and item
    // 3 is empty, which is why the merged cell gets its text copied further down.
    const std::string head0 = ",Data,Title,,\"Digit Number\"", head1 = ",Data,Title,Decimal,Second";
    // Every cell gets an item here, so the code that sets and reads cells later can use item()
    // without a test.
    for (int c = 0; c < 5; ++c) {
        for (int r = 0; r < 4; ++r) {
            auto* it = new QTableWidgetItem;
            it->setTextAlignment(Qt::AlignCenter);
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            g->setItem(r, c, it);
        }
        g->item(0, c)->setText(QString::fromStdString(TUtils::CommaItem(head0, c)));
        g->item(1, c)->setText(QString::fromStdString(TUtils::CommaItem(head1, c)));
    }
    const int widths[5] = {80, 70, 110, 70, 70};
    // The grid is sized to its content: the columns add up to 400 and the four rows to 80 pixels,
    // each plus the frame on both sides. Nothing is left to scroll, so both scroll bars are
    // switched off.
    int total = 2 * g->frameWidth();
    for (int c = 0; c < 5; ++c) {
        g->setColumnWidth(c, widths[c]);
        total += widths[c];
    }
    g->setFixedSize(total, 4 * 20 + 2 * g->frameWidth());
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int c = 0; c < 3; ++c) g->setSpan(0, c, 2, 1);
    // Row 0 of columns 3 and 4 is one cell; it reads the text of column 4 ("Digit Number").
    g->setSpan(0, 3, 1, 2);
    g->item(0, 3)->setText(g->item(0, 4)->text());
    g->item(DataRow, 0)->setText("Column 1");
    g->item(DataRow + 1, 0)->setText("Column 2");
    for (int r = DataRow; r < 4; ++r) {
        g->item(r, 0)->setBackground(kFixed);
        // Titles are typed in place; every other cell is set by clicks and the number pad.
        g->item(r, ColTitle)
            ->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    }
    // The triggers apply to the whole grid but open an editor only in cells flagged as editable,
    // which are the two titles.
    g->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                       QAbstractItemView::AnyKeyPressed);
    connect(g, &QTableWidget::cellClicked, this, [this](int r, int c) {
        // A click that ends while the right button is held down changes nothing.
        if (QApplication::mouseButtons() & Qt::RightButton) return;
        StringGridMouseUp(r, c);
    });
    // activated fires only on a choice by the user. When showEvent sets the index, ComboBoxClick
    // does not run and cannot overwrite the stored digit numbers.
    connect(ui->ComboBox_TimeUnit, &QComboBox::activated, this, &TCCsvs::ComboBoxClick);
    connect(ui->Wav, &QCheckBox::clicked, this, &TCCsvs::CheckBoxClick);
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    if (Language) Language->Translate(this);
}

TCCsvs::~TCCsvs() {
    if (CCsvs == this) CCsvs = nullptr;
}

void TCCsvs::FormSettings(int mode) {
    TFormPosition::Exchange(this, "CCsvs", mode);
}

QString TCCsvs::KindText(int kind) {
    static const char* const kinds[3] = {"Torque", "Angle", "Time"};
    return kind >= 0 && kind <= 2 ? kinds[kind] : "?";
}

void TCCsvs::setKind(int row, int kind) {
    // The kind is kept as a number beside its text. cellInteger reads the number, so the wording
    // of the text does not matter.
    QTableWidgetItem* it = ui->StringGrid->item(row, ColData);
    it->setData(Qt::UserRole, kind);
    it->setText(KindText(kind));
}

QString TCCsvs::CellText(int row, int col) const {
    const QTableWidgetItem* it = ui->StringGrid->item(row, col);
    return it ? it->text() : QString();
}

int TCCsvs::cellInteger(int row, int col) const {
    const QTableWidgetItem* it = ui->StringGrid->item(row, col);
    if (!it) return 0;
    if (col == ColData) return it->data(Qt::UserRole).toInt();
    return numberinput::Int(it->text(), 0);
}

void TCCsvs::StringGridMouseUp(int row, int col) {
    if (row < DataRow || row > DataRow + 1) return;
    QTableWidgetItem* it = ui->StringGrid->item(row, col);
    if (col == ColData) {
        const int k = cellInteger(row, col);
        // Each click moves on from Torque to Angle to Time and back: 0, 1, 2, 0. A value outside
        // this range, shown as "?", starts again at 0.
        setKind(row, k >= 0 && k < 2 ? k + 1 : 0);
    } else if (col == ColDecimal || col == ColSecond) {
        FKEYRANGE range = col == ColDecimal ? DecimalRange : SecondRange;
        const std::string title = ui->StringGrid->item(1, col)->text().toStdString();
        TUtils::CopyText(range.Title, title.c_str(), int(sizeof range.Title) - 1);
        const QString answer = TAKeyN::Ask(this, range, it->text());
        // An empty answer leaves the cell as it was.
        if (!answer.isEmpty()) it->setText(answer);
    }
}

void TCCsvs::ComboBoxClick(int index) {
    // Only the choice of "ms" has an effect: columns of kind 2 (Time) get 4 and 0 as their digit
    // numbers. Choosing "s" leaves the digits alone.
    if (index != 0) return;
    for (int r = DataRow; r <= DataRow + 1; ++r) {
        if (cellInteger(r, ColData) != 2) continue;
        ui->StringGrid->item(r, ColDecimal)->setText("4");
        ui->StringGrid->item(r, ColSecond)->setText("0");
    }
}

void TCCsvs::CheckBoxClick() {
    ui->Label1->setEnabled(ui->Wav->isChecked());
    ui->WaveFileName->setEnabled(ui->Wav->isChecked());
}

void TCCsvs::Apply() {
    // A title being typed counts: leaving the cell commits it.
    ui->StringGrid->setCurrentCell(-1, -1);
    CsvSettings& c = DBase->CsvSetting;
    // Clearing first makes unused text bytes, and any field not set below, zero. This works only
    // while CsvSettings stays a plain struct without members that own memory.
    std::memset(&c, 0, sizeof c);
    auto put = [](char* field, int size, const QString& text) {
        // At most size - 1 bytes of a text are taken, which leaves room for the terminating zero.
        const std::string cut = TUtils::CutText(text.toStdString(), size - 1);
        TUtils::CopyText(field, cut.c_str(), size - 1);
    };
    c.Numerical = ui->Num->isChecked() ? 1 : 0;
    c.Wave = ui->Wav->isChecked() ? 1 : 0;
    put(c.WaveCSVFileName, sizeof c.WaveCSVFileName, ui->WaveFileName->text());
    c.SampleCSV_Use = ui->CheckBox_Use->isChecked() ? 1 : 0;
    c.SampleCSV_ZeroSuppress = ui->CheckBox_ZeroSuppress->isChecked() ? 1 : 0;
    c.SampleCSV_AbsoluteValue = ui->CheckBox_AbsoluteValue->isChecked() ? 1 : 0;
    // A combo box without a selection reports -1, which is stored as 0.
    c.SampleCSV_TimeUnit = qMax(0, ui->ComboBox_TimeUnit->currentIndex());
    for (int i = 0; i < 2; ++i) {
        SampleCsvColumn& col = c.Sample[i];
        const int r = DataRow + i;
        put(col.Title, sizeof col.Title, ui->StringGrid->item(r, ColTitle)->text());
        col.Data = cellInteger(r, ColData);
        col.Decimals = cellInteger(r, ColDecimal);
        col.Seconds = cellInteger(r, ColSecond);
    }
    put(c.SampleCSV_FileName, sizeof c.SampleCSV_FileName, ui->Edit_FileName->text());
}

void TCCsvs::BitBtnClick(int tag) {
    switch (tag) {
        case 1: {
            const QString dir = QFileInfo(ui->Edit_FileName->text()).absolutePath();
            const QString path =
                QFileDialog::getSaveFileName(this, QString(), dir, "CSV File (*.csv)");
            // Cancelling gives an empty path and keeps the old name. "out" becomes "out.csv",
            // while "OUT.CSV" stays as it is.
            if (!path.isEmpty())
                ui->Edit_FileName->setText(
                    path.endsWith(".csv", Qt::CaseInsensitive) ? path : path + ".csv");
            return;
        }
        case 2:
            Apply();
            return;
        case 3:
            Apply();
            TFormPosition::Close(this);
            return;
        case 4:
            TFormPosition::Close(this);
            return;
        default:
            return;
    }
}

void TCCsvs::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Loading again when the window system merely restores the window would throw away entries
    // that are not applied yet.
    if (e->spontaneous()) return;
    FormSettings(0);
    const CsvSettings& c = DBase->CsvSetting;
    auto text = [](const char* field, size_t size) {
        // strnlen stops at the end of the field, so a text that fills it without a terminating
        // zero is not read beyond it.
        return QString::fromUtf8(field, int(strnlen(field, size)));
    };
    ui->Num->setChecked(c.Numerical != 0);
    ui->Wav->setChecked(c.Wave != 0);
    ui->WaveFileName->setText(text(c.WaveCSVFileName, sizeof c.WaveCSVFileName));
    ui->CheckBox_Use->setChecked(c.SampleCSV_Use != 0);
    ui->CheckBox_ZeroSuppress->setChecked(c.SampleCSV_ZeroSuppress != 0);
    ui->CheckBox_AbsoluteValue->setChecked(c.SampleCSV_AbsoluteValue != 0);
    ui->ComboBox_TimeUnit->setCurrentIndex(c.SampleCSV_TimeUnit == 1 ? 1 : 0);
    for (int i = 0; i < 2; ++i) {
        const SampleCsvColumn& col = c.Sample[i];
        const int r = DataRow + i;
        // An unknown kind shows "?" but its number stays in the cell, so Apply writes it back
        // unchanged unless the cell was clicked.
        setKind(r, col.Data);
        ui->StringGrid->item(r, ColTitle)->setText(text(col.Title, sizeof col.Title));
        ui->StringGrid->item(r, ColDecimal)->setText(QString::number(col.Decimals));
        ui->StringGrid->item(r, ColSecond)->setText(QString::number(col.Seconds));
    }
    ui->Edit_FileName->setText(text(c.SampleCSV_FileName, sizeof c.SampleCSV_FileName));
    // setChecked does not emit clicked, so the enabled state of the wave file name has to be
    // brought in line here.
    CheckBoxClick();
}

void TCCsvs::closeEvent(QCloseEvent* e) {
    FormSettings(1);
    QWidget::closeEvent(e);
}
