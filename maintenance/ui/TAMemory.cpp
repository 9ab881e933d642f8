/*
 * Shows a block of a unit's memory as a grid of 16-bit words and lets the user receive, edit,
 * fill, search and save it. The words live in core_.Buffer, and the model draws them by asking the
 * window for each cell. Transfers run inside the event handlers and keep the window alive through
 * step(), which processes events, so a handler can be entered again in the middle of one: busy_
 * marks a running transfer and cancel_ asks it to stop. BeginBusy and EndBusy enclose each
 * transfer and hold back a close until it is over.
 */
#include "maintenance/ui/TAMemory.h"

#include <QAbstractTableModel>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <algorithm>

#include "link/TWinComms.h"
#include "maintenance/DebugNumber.h"
#include "maintenance/ui/TAMemoryI.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/ui/NumberInput.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TLanguage.h"
#include "ui_TAMemory.h"

TAMemory* AMemory = nullptr;

namespace {
const char* const kItemsFile = "MemoryControlItems.zls";
const char* const kHistoryFile = "MemoryControlAddress.zls";
const char* const kSection = "AMemory";
}  // namespace

// The grid's cells drawn from the buffer: only the heads are texts of their own.
class MemoryModel : public QAbstractTableModel {
public:
    // The model owns neither the window nor core_; the window is its parent and deletes it.
    MemoryModel(TAMemory* w, const TMemoryControl& core)
        : QAbstractTableModel(w), w_(w), core_(core) {}
    int rowCount(const QModelIndex& = {}) const override { return rows_; }
    int columnCount(const QModelIndex& = {}) const override { return columns_; }
    // The shape is set apart from the buffer's size, so the grid can be larger than what was
    // received; CellText leaves the surplus cells blank. Negative counts become 0.
    void SetShape(int columns, int rows) {
        beginResetModel();
        columns_ = columns < 0 ? 0 : columns;
        rows_ = rows < 0 ? 0 : rows;
        endResetModel();
    }
    // Announces new words and row heads without a reset, so the shape and the selection stay. With
    // no rows or columns there is no valid cell index to name, hence the test.
    void Refresh() {
        if (rows_ > 0 && columns_ > 0)
            emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
        emit headerDataChanged(Qt::Vertical, 0, rows_ > 0 ? rows_ - 1 : 0);
    }
    QVariant data(const QModelIndex& i, int role) const override {
        if (!i.isValid()) return {};
        switch (role) {
            case Qt::DisplayRole:
                // The model counts rows and columns from 0, the window's cell methods from 1.
                return w_->CellText(i.row() + 1, i.column() + 1);
            case Qt::TextAlignmentRole:
                return int(Qt::AlignRight | Qt::AlignVCenter);
            case Qt::ForegroundRole:
                return w_->CellHighlighted(i.row() + 1, i.column() + 1) ? QVariant(QColor(Qt::red))
                                                                        : QVariant();
            case Qt::FontRole:
                if (w_->CellHighlighted(i.row() + 1, i.column() + 1)) {
                    QFont f;
                    f.setBold(true);
                    return f;
                }
                return {};
            default:
                return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
        if (role != Qt::DisplayRole) return {};
        if (o == Qt::Horizontal) {
            if (core_.Buffer.columns < 0) return QString();
            // Heads count from 00 and so match the offset EditWord hands to WordAddress: the first
            // column is 00, the tenth 09.
            return QString::asprintf("%2.2d", section);
        }
        return w_->HeadText(section + 1);
    }

private:
    TAMemory* w_;
    const TMemoryControl& core_;
    int columns_ = 9, rows_ = 19;
};

TAMemory::TAMemory(QWidget* owner)
    : QWidget(owner),
      ui(new Ui::TAMemory),
      frame_(this, kSection),
      model_(nullptr),
      menu_(new QMenu(this)),
      timer_(new QTimer(this)),
      progress_(new QProgressBar(this)),
      panel0_(new QLabel(this)),
      panel2_(new QLabel(this)) {
    ui->setupUi(this);
    // Filled in order from 00, so an item's index equals its number. The settings store the index
    // while BitBtnClick reads the text; both rely on this.
    for (int n = 0; n <= 99; ++n) ui->SNo->addItem(QString::asprintf("%2.2d", n));
    ui->SNo->setCurrentIndex(0);
    model_ = new MemoryModel(this, core_);
    ui->StringGrid->setModel(model_);
    // The fixed corner cell reads "Address".
    ui->StringGrid->setCornerButtonEnabled(false);
    corner_ = new QLabel("Address", ui->StringGrid);
    corner_->setObjectName("CornerAddress");
    corner_->setAlignment(Qt::AlignCenter);
    corner_->setAutoFillBackground(true);
    corner_->setBackgroundRole(QPalette::Button);
    // The table's own corner shows no text, so a label is laid over it and must follow each change
    // in the size of either header.
    auto placeCorner = [this] {
        QTableView* g = ui->StringGrid;
        corner_->setGeometry(g->frameWidth(), g->frameWidth(), g->verticalHeader()->width(),
                             g->horizontalHeader()->height());
        corner_->raise();
    };
    connect(ui->StringGrid->verticalHeader(), &QHeaderView::geometriesChanged, this, placeCorner);
    connect(ui->StringGrid->horizontalHeader(), &QHeaderView::geometriesChanged, this, placeCorner);
    // The status bar: panel 0 (110, centred), panel 1 the progress bar (200), panel 2 (50).
    panel0_->setObjectName("StatusPanel0");
    panel0_->setFixedWidth(150);  // room for "R047210 - R047259"
    panel0_->setAlignment(Qt::AlignCenter);
    progress_->setObjectName("ProgressBar");
    progress_->setFixedWidth(200 - 2);
    progress_->setTextVisible(false);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    panel2_->setObjectName("StatusPanel2");
    panel2_->setFixedWidth(70);
    ui->StatusBar->addWidget(panel0_);
    ui->StatusBar->addWidget(progress_);
    ui->StatusBar->addWidget(panel2_);

    // Popup menu.
    auto add = [this](QMenu* m, const QString& text, int tag) {
        // The tag is stored as a property so that MenuAction can find the action, and captured so
        // that a click reaches MenuItemClick with it.
        QAction* a = m->addAction(text);
        a->setProperty("Tag", tag);
        connect(a, &QAction::triggered, this, [this, tag] { MenuItemClick(tag); });
        return a;
    };
    add(menu_, "Fill memory", 1);
    add(menu_, "Search memory", 2);
    QMenu* autoMenu = menu_->addMenu("Auto receive");
    autoMenu->menuAction()->setProperty("Tag", 3);
    auto* group = new QActionGroup(autoMenu);
    const struct {
        const char* text;
        int tag, ms;
    } intervals[] = {{"No", 31, 0},         {"200 ms", 32, 200},   {"500 ms", 33, 500},
                     {"1000 ms", 34, 1000}, {"2000 ms", 35, 2000}, {"5000 ms", 36, 5000}};
    for (const auto& i : intervals) {
        QAction* a = add(autoMenu, i.text, i.tag);
        a->setCheckable(true);
        // The interval travels in the action's data, where MenuItemClick picks it up; 0 stands for
        // no auto receive. The group is exclusive, so one choice at a time is ticked.
        a->setData(i.ms);
        group->addAction(a);
        if (i.ms == 0) a->setChecked(true);
    }
    add(menu_, "Save", 4);
    // Tag 0 belongs to no entry: it updates which entries are enabled just before the menu opens.
    connect(menu_, &QMenu::aboutToShow, this, [this] { MenuItemClick(0); });
    // A scroll area reports this point in viewport coordinates, so the viewport has to map it, not
    // the table.
    connect(ui->StringGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { menu_->popup(ui->StringGrid->viewport()->mapToGlobal(p)); });

    connect(timer_, &QTimer::timeout, this,
            [this] { TFeatureFrame::Poll(timer_, [this] { BitBtnClick(); }); });
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] { BitBtnClick(); });
    // The activated signal comes only from a choice by the user, so filling the lists or setting
    // an index in code does not run ComboBoxChange.
    connect(ui->Nam, &QComboBox::activated, this, [this] { ComboBoxChange(1); });
    connect(ui->Dec, &QComboBox::activated, this, [this] { ComboBoxChange(3); });
    connect(ui->Col, &QLineEdit::editingFinished, this, [this] { EditExit(0); });
    connect(ui->Row, &QLineEdit::editingFinished, this, [this] { EditExit(1); });
    // Keys arrive at the table itself but mouse events at its viewport, so the filter is needed on
    // both.
    ui->StringGrid->installEventFilter(this);
    ui->StringGrid->viewport()->installEventFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->SNo, ui->Nam, ui->Adr, ui->Col, ui->Row,
                                                      ui->Dec, ui->BitBtn1})
        w->installEventFilter(this);

    // A close while a receive or fill runs stops it as Cancel does.
    frame_.StopBusy = [this] { cancel_ = true; };
    frame_.OwnSettings = [this](IniFile& ini, int mode) {
        if (mode == 0) {
            const int w = ini.readInteger(kSection, "FormWidth", width());
            const int h = ini.readInteger(kSection, "FormHeight", height());
            resize(w, h);
            // Without a stored choice the window starts on unit 01: unit 00 is no unit, so a
            // first Receive there could only fail.
            const int sp = ini.readInteger(kSection, "SpindleNo", 1);
            // An index outside the list leaves no unit chosen instead of silently picking another
            // one.
            ui->SNo->setCurrentIndex(sp >= 0 && sp < ui->SNo->count() ? sp : -1);
            ui->Adr->setCurrentText(
                QString::fromStdString(ini.readString(kSection, "Adr", "D000000")));
            ui->Col->setText(QString::fromStdString(ini.readString(kSection, "Col", "8")));
            ui->Row->setText(QString::fromStdString(ini.readString(kSection, "Row", "5")));
            const int d = ini.readInteger(kSection, "Dec", 0);
            ui->Dec->setCurrentIndex(d >= 0 && d < 2 ? d : 0);
            const int cols = ini.readInteger(kSection, "StringGridColCount", 10);
            const int rows = ini.readInteger(kSection, "StringGridRowCount", 20);
            // The stored counts include the head column and head row, so one is taken off here and
            // added again on writing: 10 and 20 give 9 columns and 19 rows.
            setGridShape(std::clamp(cols - 1, 0, TMemoryControl::kColumnLimit),
                         std::clamp(rows - 1, 0, TMemoryControl::kRowLimit));
            historyCount_ = ini.readInteger(kSection, "AddressHistoryCount", 10);
        } else {
            // A maximized or minimized window leaves the stored size as it was, so the next start
            // gets the last normal size.
            if (!isMaximized() && !isMinimized()) {
                ini.writeInteger(kSection, "FormWidth", width());
                ini.writeInteger(kSection, "FormHeight", height());
            }
            ini.writeInteger(kSection, "SpindleNo", ui->SNo->currentIndex());
            ini.writeString(kSection, "Adr", ui->Adr->currentText().toStdString());
            ini.writeString(kSection, "Col", ui->Col->text().toStdString());
            ini.writeString(kSection, "Row", ui->Row->text().toStdString());
            ini.writeInteger(kSection, "Dec", ui->Dec->currentIndex());
            ini.writeInteger(kSection, "StringGridColCount", model_->columnCount() + 1);
            ini.writeInteger(kSection, "StringGridRowCount", model_->rowCount() + 1);
            ini.writeInteger(kSection, "AddressHistoryCount", historyCount_);
        }
    };
    if (Language) Language->Translate(this);
}

TAMemory::~TAMemory() {
    // Leaves the global alone when it already names another window.
    if (AMemory == this) AMemory = nullptr;
}

void TAMemory::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (started_) return;
    started_ = true;
    // Clearing the box also drops its edit text, so the address is kept aside and put back once
    // the history has been loaded.
    const QString adr = ui->Adr->currentText();
    ui->Adr->clear();
    for (const std::string& a : TMemoryControl::LoadHistory(home::file(kHistoryFile)))
        ui->Adr->addItem(QString::fromStdString(a));
    ui->Adr->setCurrentText(adr);
    loadItemNames();
    busy_ = false;
    ui->Col->setToolTip(QString::asprintf("Column(%d-%d)", 1, TMemoryControl::kColumnLimit));
    ui->Row->setToolTip(QString::asprintf("Row(%d-%d)", 1, TMemoryControl::kRowLimit));
}

void TAMemory::closeEvent(QCloseEvent* e) {
    saveHistory();
    // Closing a widget only hides it unless it is set to delete itself, and a running timer would
    // then go on receiving.
    timer_->stop();
    QWidget::closeEvent(e);
}

void TAMemory::saveHistory() {
    std::vector<std::string> lines;
    for (int i = 0; i < ui->Adr->count(); ++i) lines.push_back(ui->Adr->itemText(i).toStdString());
    TMemoryControl::SaveHistory(home::file(kHistoryFile), lines, historyCount_);
}

// Item i of the box stands for line i of the file, which ComboBoxChange looks up by index, so the
// names must keep the file's order.
void TAMemory::loadItemNames() {
    ui->Nam->clear();
    for (const std::string& line : TMemoryControl::ItemLines(home::file(kItemsFile)))
        ui->Nam->addItem(QString::fromStdString(TMemoryControl::ParseItem(line).name));
}

bool TAMemory::hex() const {
    return ui->Dec->currentIndex() == 1;
}

void TAMemory::setGridShape(int columns, int rows) {
    model_->SetShape(columns, rows);
}

// Passed to Receive and Fill as their callback. It runs waiting events, which lets the button, the
// menu and a close act during a transfer, and returns true once a cancel or a close was asked for.
// Such an event may call BitBtnClick again, where busy_ turns the call into a cancel.
bool TAMemory::step() {
    QCoreApplication::processEvents();
    return cancel_ || frame_.ClosePending();
}

QString TAMemory::HeadText(int row) const {
    // Row 0 or less wraps to a huge size_t and fails the size test, so one comparison guards both
    // ends.
    if (size_t(row - 1) < core_.Heads.size() && core_.Buffer.rows > 0)
        return QString::fromStdString(core_.Heads[size_t(row - 1)]);
    return QString();
}

QString TAMemory::CellText(int row, int column) const {
    const MemoryBuffer& b = core_.Buffer;
    if (row < 1 || column < 1 || row > b.rows || column > b.columns) return QString();
    // Rows lie kColumns words apart however many columns were received: row 3, column 2 is word 2
    // x kColumns + 1. Using b.columns as the distance would mix up the rows.
    const int16_t w = b.words[size_t(row - 1) * MemoryBuffer::kColumns + size_t(column - 1)];
    return QString::fromStdString(TMemoryControl::CellText(w, hex()));
}

// The search happens while painting: each cell is compared with searchValue as it is drawn, so no
// list of matches is kept.
bool TAMemory::CellHighlighted(int row, int column) const {
    const MemoryBuffer& b = core_.Buffer;
    if (!b.search || row < 1 || column < 1 || row > b.rows || column > b.columns) return false;
    return b.words[size_t(row - 1) * MemoryBuffer::kColumns + size_t(column - 1)] == b.searchValue;
}

QString TAMemory::StatusText(int panel) const {
    return panel == 0 ? panel0_->text() : panel == 2 ? panel2_->text() : QString();
}

QAction* TAMemory::MenuAction(int tag) const {
    // The search goes down into the submenu, so tags 31 to 36 are found as well; an unknown tag
    // gives null.
    for (QAction* a : menu_->findChildren<QAction*>())
        if (a->property("Tag").toInt() == tag) return a;
    return nullptr;
}

void TAMemory::Repaint() {
    model_->Refresh();
    // Draws at once, without waiting for the event loop to get round to it.
    ui->StringGrid->viewport()->repaint();
}

// Receive and Cancel are one button. During a transfer the call arrives through step() and just
// raises cancel_; the running call further up the stack then ends the transfer and restores the
// button. Otherwise the method reads the fields, empties the buffer, receives and redraws.
void TAMemory::BitBtnClick() {
    if (busy_) {
        cancel_ = true;
        return;
    }
    ui->Adr->setCurrentText(ui->Adr->currentText().toUpper());
    const int64_t columns = debugnumber::Or(ui->Col->text().trimmed().toStdString(), 0);
    const int64_t rows = debugnumber::Or(ui->Row->text().trimmed().toStdString(), 0);
    ui->Col->setText(QString::number(columns));
    ui->Row->setText(QString::number(rows));
    // A field of 0 is raised to 1 and one above the limit lowered to it, so Receive gets a usable
    // size whatever was typed.
    const int c = int(std::clamp<int64_t>(columns, 1, TMemoryControl::kColumnLimit));
    const int r = int(std::clamp<int64_t>(rows, 1, TMemoryControl::kRowLimit));
    const int unit = numberinput::Int(ui->SNo->currentText(), 0);
    ui->BitBtn1->setText("Cancel");
    progress_->setRange(0, r);
    progress_->setValue(0);
    // Emptied before the reshape, because the grid may be painted during the transfer and would
    // show old words in the new shape.
    core_.Buffer.rows = core_.Buffer.columns = 0;
    core_.Heads.clear();
    setGridShape(c, r);
    // Set before Receive starts, since its callbacks can already bring in a second click.
    busy_ = true;
    cancel_ = false;
    frame_.BeginBusy();
    const std::string address = ui->Adr->currentText().toStdString();
    const bool ok = core_.Receive(
        unit, address, c, r,
        [unit](int block, const char* a, int count, int16_t* out) {
            return WinComms && WinComms->ReadWords(unit, block, out, a, count);
        },
        [this] { return step(); }, [this](int n) { progress_->setValue(n); });
    // A successful receive with fewer rows than asked for shrinks the grid to them, but not below
    // one row. After a failure the requested shape stays.
    if (ok && core_.Buffer.rows < r) setGridShape(c, std::max(core_.Buffer.rows, 1));
    Repaint();
    busy_ = false;
    ui->BitBtn1->setText("Receive");
    progress_->setValue(0);
    // A new address joins the list even when the receive failed or was cancelled; closing the
    // window then writes it to the history.
    if (ui->Adr->findText(ui->Adr->currentText()) < 0) {
        const QString text = ui->Adr->currentText();
        ui->Adr->addItem(text);
        ui->Adr->setCurrentText(text);
    }
    panel0_->setText(QString::fromStdString(core_.StatusText()));
    panel2_->clear();
    frame_.EndBusy();  // a close asked for meanwhile happens now
}

// Changes one word in the unit: asks for a value, writes it and reads it back, so the grid shows
// what the unit holds. Cells without a row head, beyond the Row field or outside the received
// columns are ignored.
void TAMemory::EditWord(int row, int column) {
    const QString head = HeadText(row);
    const int64_t rowField = debugnumber::Or(ui->Row->text().trimmed().toStdString(), 0);
    if (head.isEmpty() || row - 1 >= rowField || column < 1 || column > core_.Buffer.columns)
        return;
    std::string address;
    if (!TMemoryControl::WordAddress(head.toStdString(), column - 1, address)) return;
    // Refers into the buffer itself, so the dialog's value and the word read back both land in the
    // cell that is drawn.
    int16_t& word =
        core_.Buffer.words[size_t(row - 1) * MemoryBuffer::kColumns + size_t(column - 1)];
    if (!askValue(QString::fromStdString(address), word)) return;
    // Taken from the buffer and not from SNo, where another unit may have been chosen since.
    const int unit = core_.Buffer.unit;
    if (WinComms && WinComms->WriteWords(unit, 1, &word, address.c_str(), 1)) {
        const bool back = WinComms->ReadWords(unit, 1, &word, address.c_str(), 1);
        panel2_->setText(back ? QString() : QString("Read error"));
    } else {
        panel2_->setText("Write error");
    }
    Repaint();
}

bool TAMemory::askValue(const QString& caption, int16_t& value) {
    AMemoryI = new TAMemoryI(this, caption, hex() ? 1 : 0, &value);
    // Should the dialog be deleted while Run() waits, the pointer becomes null and the delete
    // below does nothing.
    QPointer<TAMemoryI> dialog(AMemoryI);
    const bool ok = dialog->Run();
    delete dialog.data();
    return ok;
}

void TAMemory::MenuItemClick(int tag) {
    switch (tag) {
        case 0: {
            // Fill and search need a received block, so both entries are disabled while the buffer
            // is empty.
            const bool shaped = core_.Buffer.columns != 0 && core_.Buffer.rows != 0;
            MenuAction(1)->setEnabled(shaped);
            MenuAction(2)->setEnabled(shaped);
            return;
        }
        case 1: {
            int16_t value = 0;
            if (!askValue(ui->Adr->currentText(), value)) return;
            ui->BitBtn1->setText("Cancel");
            busy_ = true;
            cancel_ = false;
            frame_.BeginBusy();
            // With a range of 0 to 0 a QProgressBar shows its endless busy display, so the upper
            // end is at least 1.
            progress_->setRange(0, std::max(core_.Buffer.rows, 1));
            const int unit = core_.Buffer.unit;
            core_.Fill(
                ui->Adr->currentText().toUpper().toStdString(), value,
                [unit](int block, const char* a, int count, const int16_t* data) {
                    return WinComms && WinComms->WriteWords(unit, block, data, a, count);
                },
                [this] { return step(); }, [this](int n) { progress_->setValue(n); });
            progress_->setValue(0);
            // Must be false before the BitBtnClick below, which would otherwise take the call for
            // a cancel.
            busy_ = false;
            ui->BitBtn1->setText("Receive");
            // EndBusy carries out the waiting close, so the method leaves right after it and
            // starts no new receive.
            if (frame_.ClosePending()) {
                frame_.EndBusy();
                return;
            }
            frame_.EndBusy();
            BitBtnClick();  // shows what the unit now holds
            return;
        }
        case 2: {
            int16_t value = 0;
            if (!askValue(ui->Adr->currentText(), value)) return;
            // Just notes the value; CellHighlighted does the comparing during the repaint.
            core_.Buffer.search = true;
            core_.Buffer.searchValue = value;
            Repaint();
            return;
        }
        case 4: {
            const QString path =
                TFileDialog::Save(this, "", QString::fromStdString(home::dir().string()),
                                  QString::fromUtf8("カンマテキストファイル (*.csv)|*.csv"), "csv");
            if (path.isEmpty()) return;
            // The size passed on comes from the Col and Row fields as they now stand, not from the
            // buffer, and the number format follows the display choice.
            core_.SaveCsv(path.toStdString(),
                          int(debugnumber::Or(ui->Col->text().trimmed().toStdString(), 0)),
                          int(debugnumber::Or(ui->Row->text().trimmed().toStdString(), 0)), hex());
            return;
        }
        default:
            if (tag >= 31 && tag <= 36) {
                QAction* a = MenuAction(tag);
                // A click has ticked the action already; a call from code has not.
                a->setChecked(true);
                const int ms = a->data().toInt();
                if (ms == 0) {
                    timer_->stop();
                } else {
                    timer_->setInterval(ms);
                    timer_->start();
                }
            }
            return;
    }
}

void TAMemory::ComboBoxChange(int tag) {
    if (tag == 3) {
        Repaint();
        return;
    }
    if (tag != 1) return;
    // The file is read again at each choice and may have become shorter since the list was filled,
    // hence the index test below.
    const auto lines = TMemoryControl::ItemLines(home::file(kItemsFile));
    const int i = ui->Nam->currentIndex();
    if (i < 0 || size_t(i) >= lines.size()) return;
    const MemoryItem m = TMemoryControl::ParseItem(lines[size_t(i)]);
    // Only the parts present in the line are taken over: with items 3 the address and columns
    // change while rows and display stay.
    if (m.items > 1) ui->Adr->setCurrentText(QString::fromStdString(m.address));
    if (m.items > 2) ui->Col->setText(QString::number(m.columns));
    if (m.items > 3) ui->Row->setText(QString::number(m.rows));
    if (m.items > 4) ui->Dec->setCurrentIndex(m.display == 1 ? 1 : 0);
    // Setting Dec in code raises no activated signal, so a changed display is drawn here.
    Repaint();
}

// Corrects Col or Row when the field is left. A number within 1 and the limit stays as typed until
// BitBtnClick rewrites it in decimal.
void TAMemory::EditExit(int tag) {
    QLineEdit* e = tag == 0 ? ui->Col : ui->Row;
    const int limit = tag == 0 ? TMemoryControl::kColumnLimit : TMemoryControl::kRowLimit;
    const int64_t v = debugnumber::Or(e->text().trimmed().toStdString(), 0);
    if (v <= 0 || v > limit)
        e->setText(QString::number(TMemoryControl::ClampField(e->text().toStdString(), limit)));
}

// Handles Escape when it reaches the window itself; the filtered controls are served in
// eventFilter.
void TAMemory::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        frame_.Close();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Gives the controls common keys: Escape closes, Enter edits the current grid cell or moves on to
// the next control. A left click on a cell edits it too.
bool TAMemory::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->StringGrid->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* m = static_cast<QMouseEvent*>(event);
        const QModelIndex i = ui->StringGrid->indexAt(m->position().toPoint());
        // Other buttons are left out, so a right click opens the popup menu without asking for a
        // value.
        if (m->button() == Qt::LeftButton && i.isValid()) EditWord(i.row() + 1, i.column() + 1);
        return false;
    }
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (k->key() == Qt::Key_Escape) {
        frame_.Close();
        return true;
    }
    if (!enter) return false;
    if (watched == ui->StringGrid) {
        const QModelIndex i = ui->StringGrid->currentIndex();
        if (i.isValid()) EditWord(i.row() + 1, i.column() + 1);
        return true;
    }
    if (watched == ui->BitBtn1) return false;  // Enter on the button receives
    // Dec is the last field on the way, so Enter leads from it to the button, where the next Enter
    // starts the receive.
    if (watched == ui->Dec)
        ui->BitBtn1->setFocus();
    else
        focusNextChild();
    // Reported as handled, so the control left behind does not act on the same Enter.
    return true;
}
