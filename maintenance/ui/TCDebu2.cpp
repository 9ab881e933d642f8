/*
 * Shows one EEPROM page in a grid whose third column keeps each number in its Qt::UserRole data;
 * the cell texts are only a rendering of it. A receive passes from the page buffer through
 * exchangeGrid into that data, and refreshTexts then draws it by view and base; a write takes the
 * numbers back the same way. Switching between DEC and HEX therefore only redraws, while a new
 * page or view reads the unit again. Typed text reaches the grid through ValueDelegate and
 * EditCell, and goes to the unit only with Write.
 */
#include "maintenance/ui/TCDebu2.h"

#include <QActionGroup>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <chrono>
#include <thread>

#include "link/TWinComms.h"
#include "maintenance/DebugPanels.h"
#include "platform/IniFile.h"
#include "shell/ui/NumberInput.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "ui_TCDebu2.h"

TCDebu2* CDebu2 = nullptr;

namespace {

// The value column's editor: opens with the text the window gives and hands the typed text
// back to it.
class ValueDelegate : public QStyledItemDelegate {
public:
    explicit ValueDelegate(TCDebu2* w) : QStyledItemDelegate(w), w_(w) {}
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // Model rows count from 0, the window's data rows from 1, hence the + 1 here and in
        // setModelData.
        if (auto* e = qobject_cast<QLineEdit*>(editor)) e->setText(w_->EditorText(index.row() + 1));
    }
    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override {
        // The model is not written here: EditCell turns the text into a number, stores it and
        // redraws the cell.
        if (auto* e = qobject_cast<QLineEdit*>(editor)) w_->EditCell(index.row() + 1, e->text());
    }

private:
    TCDebu2* w_;
};

}  // namespace

TCDebu2::TCDebu2(QWidget* owner) : QWidget(owner), ui(new Ui::TCDebu2), frame_(this, "CDebu2") {
    ui->setupUi(this);
    TFeatureFrame::FillSpindles(ui->SNo);
    // The 33 entries are added in order, so an entry's index equals its page number.
    for (int p = 0; p <= 32; ++p) ui->Pag->addItem(QString::number(p));
    ui->Pag->setCurrentIndex(0);
    ui->Typ->setCurrentIndex(0);
    ui->StringGrid->setHorizontalHeaderLabels({"No", "Address", "Value"});
    ui->StringGrid->setColumnWidth(0, 72);
    ui->StringGrid->setColumnWidth(1, 72);
    ui->StringGrid->setColumnWidth(2, 108);
    ui->StringGrid->setItemDelegateForColumn(2, new ValueDelegate(this));
    frame_.SetEscapeCloses(true);
    // The unit, page and view are kept under their own keys.
    frame_.OwnSettings = [this](IniFile& ini, int mode) {
        struct {
            const char* key;
            QComboBox* box;
        } const keys[] = {{"SpindleNo", ui->SNo}, {"Page", ui->Pag}, {"Type", ui->Typ}};
        for (const auto& k : keys) {
            if (mode == 0) {
                const int i = ini.readInteger("CDebu2", k.key, 0);
                // A stored index outside the list selects nothing; with the 33 pages, 32 is
                // accepted and 33 gives -1.
                k.box->setCurrentIndex(i >= 0 && i < k.box->count() ? i : -1);
            } else {
                ini.writeInteger("CDebu2", k.key, k.box->currentIndex());
            }
        }
    };
    auto* menu = new QMenu(this);
    auto* group = new QActionGroup(menu);
    dec_ = menu->addAction("DEC");
    hex_ = menu->addAction("HEX");
    dec_->setObjectName("MenuItem1");
    hex_->setObjectName("MenuItem2");
    // The action group is exclusive, so checking one base unchecks the other.
    for (QAction* a : {dec_, hex_}) {
        a->setCheckable(true);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this] { refreshTexts(); });
    }
    dec_->setChecked(true);
    connect(
        ui->StringGrid, &QWidget::customContextMenuRequested, this,
        [this, menu](const QPoint& p) { menu->popup(ui->StringGrid->viewport()->mapToGlobal(p)); });
    // activated comes only from a choice by the user, so restoring the saved page and view above
    // does not start a read.
    connect(ui->Pag, &QComboBox::activated, this, [this] { ComboBoxClick(1); });
    connect(ui->Typ, &QComboBox::activated, this, [this] { ComboBoxClick(2); });
    for (QPushButton* b : {ui->BitBtn1, ui->BitBtn2, ui->BitBtn3, ui->BitBtn4}) {
        const int tag = b->property("Tag").toInt();
        connect(b, &QPushButton::clicked, this, [this, tag] { BitBtnClick(tag); });
    }
    if (Language) Language->Translate(this);
}

TCDebu2::~TCDebu2() {
    if (CDebu2 == this) CDebu2 = nullptr;
}

int TCDebu2::Unit() const {
    return TFeatureFrame::SpindleNumber(ui->SNo);
}

int TCDebu2::Page() const {
    return numberinput::Int(ui->Pag->currentText(), 0);
}

bool TCDebu2::WordView() const {
    return ui->Typ->currentIndex() == 1;
}

bool TCDebu2::Hex() const {
    return hex_->isChecked();
}

// Checking an action in code does not emit triggered, so the redraw has to be called here.
void TCDebu2::SetHex(bool hex) {
    (hex ? hex_ : dec_)->setChecked(true);
    refreshTexts();
}

void TCDebu2::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Only the first showing reads the unit and sizes the grid; showing the window again keeps the
    // numbers, edits included.
    if (started_) return;
    started_ = true;
    ComboBoxClick(2);
}

std::vector<int64_t> TCDebu2::Cells() const {
    std::vector<int64_t> cells;
    for (int r = 0; r < eeprommap::Rows(WordView()); ++r) {
        QTableWidgetItem* it = ui->StringGrid->item(r, 2);
        // The number comes from the user data, not from the text, so the base on display has no
        // effect; a cell without an item counts as 0.
        cells.push_back(it ? it->data(Qt::UserRole).toLongLong() : 0);
    }
    return cells;
}

QString TCDebu2::CellText(int row, int column) const {
    QTableWidgetItem* it = ui->StringGrid->item(row - 1, column);
    return it ? it->text() : QString();
}

// Brings the row count and all texts in line with the current page, view and base without talking
// to the unit. Items are created where they are missing, and a new value cell has no number yet,
// which reads as 0.
void TCDebu2::refreshTexts() {
    const bool word = WordView(), hex = Hex();
    const int rows = eeprommap::Rows(word);
    ui->StringGrid->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 3; ++c)
            if (!ui->StringGrid->item(r, c)) {
                auto* it = new QTableWidgetItem;
                // Without the editable flag the number and address columns cannot be typed into;
                // the value column keeps the default flags.
                if (c < 2) it->setFlags(Qt::ItemIsEnabled);
                ui->StringGrid->setItem(r, c, it);
            }
        ui->StringGrid->item(r, 0)->setText(QString::asprintf("%2.2d", r));
        ui->StringGrid->item(r, 1)->setText(
            QString::asprintf("%2.2d", eeprommap::Address(Page(), r + 1, word)));
        QTableWidgetItem* v = ui->StringGrid->item(r, 2);
        v->setText(QString::fromStdString(
            eeprommap::DisplayText(v->data(Qt::UserRole).toLongLong(), word, hex)));
    }
}

// Direction 1 packs the grid's numbers into the 16 bytes; any other direction unpacks the bytes
// into the grid and redraws it. The view decides the layout both ways, so it must match the cells
// the grid holds.
void TCDebu2::exchangeGrid(uint8_t page[16], int direction) {
    const bool word = WordView();
    if (direction == 1) {
        eeprommap::CellsToPage(Cells(), word, page);
        return;
    }
    const std::vector<int64_t> cells = eeprommap::PageToCells(page, word);
    ui->StringGrid->setRowCount(int(cells.size()));
    for (int r = 0; r < int(cells.size()); ++r) {
        QTableWidgetItem* it = ui->StringGrid->item(r, 2);
        if (!it) ui->StringGrid->setItem(r, 2, it = new QTableWidgetItem);
        it->setData(Qt::UserRole, qlonglong(cells[size_t(r)]));
    }
    refreshTexts();
}

QString TCDebu2::EditorText(int row) const {
    QTableWidgetItem* it = ui->StringGrid->item(row - 1, 2);
    return QString::fromStdString(
        eeprommap::EditText(it ? it->data(Qt::UserRole).toLongLong() : 0, WordView(), Hex()));
}

void TCDebu2::EditCell(int row, const QString& text) {
    QTableWidgetItem* it = ui->StringGrid->item(row - 1, 2);
    if (!it) return;
    // The same text gives different numbers by view and base, so both are passed along; the redraw
    // then shows the stored number in the usual form.
    it->setData(Qt::UserRole,
                qlonglong(eeprommap::EditValue(text.toStdString(), WordView(), Hex())));
    refreshTexts();
}

void TCDebu2::ComboBoxClick(int tag) {
    if (tag == 0) return;
    // The receive comes first because it fills the grid for the new page or view; the height for
    // the new row count is set afterwards, whether or not the unit answered.
    BitBtnClick(1);
    if (tag == 2) {
        ui->StringGrid->setFixedHeight(WordView() ? 175 : 327);
        // The window follows its grid, so that the buttons stay below the last row.
        QWidget* frame = TFormPosition::Frame(this);
        // The layout is brought up to date first, so that the size hint below already counts the
        // grid's new height.
        if (QLayout* l = layout()) l->activate();
        frame->resize(frame->sizeHint().expandedTo(frame->minimumSizeHint()));
        refreshTexts();
    }
}

void TCDebu2::BitBtnClick(int tag) {
    const int unit = Unit();
    switch (tag) {
        case 0: {
            if (!TFeatureFrame::Confirm(2)) return;
            uint8_t page[16];
            exchangeGrid(page, 1);
            // With no unit chosen nothing is sent, and the result counts as a failure with warning
            // 6.
            const bool ok =
                unit >= 1 && WinComms && WinComms->TransferMailbox(unit, Page(), page, 1);
            if (Msge) ok ? Msge->ShowInformation(8) : Msge->ShowWarning(6);
            return;
        }
        case 1: {
            // The buffer reaches the grid only after a successful read, so a failed one does not
            // replace the numbers with zeros.
            uint8_t page[16] = {};
            if (unit >= 1 && WinComms && WinComms->TransferMailbox(unit, Page(), page, 0))
                exchangeGrid(page, 0);
            else {
                refreshTexts();  // the old numbers under the new layout
                if (Msge) Msge->ShowWarning(6);
            }
            return;
        }
        case 2: {
            if (!TFeatureFrame::Confirm(1)) return;
            // The unit is taken to have finished when the register written with 16 reads back 0. A
            // failed read just uses up one poll. At 50 ms the 100 waits add up to 5 seconds,
            // during which the sleep holds the calling thread; after that warning 6 is given.
            short code = 16;
            bool ok = false;
            if (unit >= 1 && WinComms && WinComms->WriteWords(unit, 1, &code, "C000324", 1)) {
                for (int i = 0; i < 100 && !ok; ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(ClearPollMs));
                    short back = -1;
                    ok = WinComms->ReadWords(unit, 1, &back, "C000324", 1) && back == 0;
                }
            }
            if (Msge) ok ? Msge->ShowInformation(8) : Msge->ShowWarning(6);
            return;
        }
        case 3:
            frame_.Close();
            return;
    }
}
