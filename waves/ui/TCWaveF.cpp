/*
 * Finds stored results in a database file and hands the selected waves to the caller. After the
 * first show FormIdle asks for a file if none was given and runs Search, which builds a condition
 * from the input fields and collects matching records in search_.Hits; the table model paints its
 * rows from there. Search keeps the event loop turning, so searching_ serves both as the guard
 * against re-entry and as the signal that lets it go on. OK copies the selected records into the
 * caller's buffer, and the CSV command writes them to files. Conditions, folder and selected rows
 * are kept in Forms.zin.
 */
#include "waves/ui/TCWaveF.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <cstring>

#include "platform/Home.h"
#include "platform/IniFile.h"
#include "results/TDBModule.h"
#include "shell/TDBase.h"
#include "shell/ui/NumberInput.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TASele.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TUtilsWindow.h"
#include "ui_TCWaveF.h"
#include "waves/WaveCondition.h"
#include "waves/WaveCsv.h"

TCWaveF* CWaveF = nullptr;

namespace {
const char* const kSection = "CWaveF";
constexpr int kNotStoredMessage = 200;
struct Column {
    const char* title;
    uint32_t low, high;
};
// Each column is described by one 64-bit mask split into two halves. The same mask picks the text
// to format and the judge flags that turn the cell red, so both follow from one entry.
constexpr Column kColumns[TCWaveF::Columns] = {
    {"Model_Type", 0x40000000, 0},
    {"Serial_No", 0x80000000, 0},
    {"Utility1", 0, 1},
    {"Work_Pos", 0, 2},
    {"SP-Pr", 1, 0},
    {"F.Torque", 4, 0},
    {"F.Angle", 0x20, 0},
    {"F.Time", 0x10, 0},
    {"Cycle_time", 0x8000000, 0},
    {"Judge", 0x400000, 0},
    {"Index", 0x1000000, 0},
    {"Hour", 0x4000000, 0},
};
}  // namespace

// The list: one row per hit record, texts made when a row is painted.
class TCWaveFModel : public QAbstractTableModel {
public:
    // hits is kept by reference and grows during a search. The view knows only the rows_ rows
    // announced by setRows, and rows_ must not exceed hits.size(), because data() tests the row
    // against rows_ alone.
    TCWaveFModel(const std::vector<ZEVNUME>& hits, QObject* parent)
        : QAbstractTableModel(parent), hits_(hits) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : rows_;
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : TCWaveF::Columns;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < TCWaveF::Columns)
            return QString::fromLatin1(kColumns[section].title);
        return {};
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rows_) return {};
        const ZEVNUME& r = hits_[size_t(index.row())];
        const uint64_t mask = TCWaveF::ColumnMask(index.column());
        if (role == Qt::DisplayRole)
            return DBase ? QString::fromStdString(DBase->FormatResultColumns(mask, r)) : QString();
        if (role == Qt::ForegroundRole)
            return QColor((TDBase::JudgeCodeFlags(r) & mask) ? Qt::red : Qt::black);
        return {};
    }
    // Shows the first n hit records (more than before: appended; fewer: reset).
    void setRows(int n) {
        n = std::clamp(n, 0, int(hits_.size()));
        if (n > rows_) {
            // Rows are announced by first and last index: going from 64 to 100 rows inserts 64 to
            // 99. Appending leaves selection and scroll position alone, which lets the user work
            // in the list during a search.
            beginInsertRows(QModelIndex(), rows_, n - 1);
            rows_ = n;
            endInsertRows();
        } else if (n < rows_) {
            // A reset makes the view drop its selection and current row.
            beginResetModel();
            rows_ = n;
            endResetModel();
        }
    }

private:
    const std::vector<ZEVNUME>& hits_;
    int rows_ = 0;
};

uint64_t TCWaveF::ColumnMask(int column) {
    if (column < 0 || column >= Columns) return 0;
    // The high half moves up 32 bits: "Utility1" with high 1 gives 0x100000000, while "F.Torque"
    // with low 4 stays 4. A column outside the table gives 0, which matches no flag.
    return (uint64_t(kColumns[column].high) << 32) | kColumns[column].low;
}

TCWaveF::TCWaveF(QString* file, QWidget* owner, int* option, int* firstRecNo, ZEVWAVE* buffer)
    : QDialog(owner),
      ui(new Ui::TCWaveF),
      file_(file),
      option_(option),
      firstRecNo_(firstRecNo),
      buffer_(buffer) {
    ui->setupUi(this);
    // -1 marks the end of the remembered rows, so nothing is selected again before FormSettings(0)
    // has read them.
    std::fill(std::begin(rememberedRows_), std::end(rememberedRows_), -1);
    fileName_ = file_ ? *file_ : QString();
    model_ = new TCWaveFModel(search_.Hits, this);
    ui->ListView->setModel(model_);
    ui->ListView->verticalHeader()->hide();
    ui->ListView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui->ListView->verticalHeader()->setDefaultSectionSize(18);
    ui->ListView->horizontalHeader()->setHighlightSections(false);
    for (int p = 0; p < 4; ++p) {
        panels_[p] = new QLabel(ui->StatusBar);
        panels_[p]->setObjectName(QString("Panel%1").arg(p));
        panels_[p]->setMinimumWidth(p == 0 ? 240 : 90);
        ui->StatusBar->addWidget(panels_[p]);
    }
    ui->SNo->addItem("Select");
    for (int u = 1; u <= 32; ++u) ui->SNo->addItem(QString::asprintf("%2.2d", u));
    ui->PNo->addItem("Select");
    for (int p = 1; p <= 31; ++p) ui->PNo->addItem(QString::asprintf("%2.2d", p));
    for (int j = 0; j < WaveCondition::JudgeItems; ++j)
        ui->Jud->addItem(WaveCondition::JudgeText(j));
    ui->Option->addItems({"Over Write", "Additional", "Reference"});
    for (int tag = 0; tag < 5; ++tag)
        connect(Button(tag), &QPushButton::clicked, this, [this, tag] { BitBtnClick(tag); });
    for (QComboBox* box : {ui->SNo, ui->PNo})
        connect(box, &QComboBox::activated, this, [this, box] { ComboBoxClick(box); });
    // During a search the two selection buttons stay disabled whatever is clicked; Search calls
    // updateButtons itself when it ends.
    connect(ui->ListView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!searching_) updateButtons();
    });
    popup_ = new QMenu(this);
    popup_->setObjectName("PopupMenu");
    menuItem1_ = popup_->addAction("Upper side");
    menuItem1_->setObjectName("MenuItem1");
    menuItem2_ = popup_->addAction("Lower side");
    menuItem2_->setObjectName("MenuItem2");
    connect(menuItem1_, &QAction::triggered, this, [this] { MenuItemClick(1); });
    connect(menuItem2_, &QAction::triggered, this, [this] { MenuItemClick(2); });
    connect(ui->ListView, &QWidget::customContextMenuRequested, this, [this](QPoint pos) {
        // The menu items are enabled or disabled for the current row before the menu appears.
        MenuItemClick(0);
        popup_->popup(ui->ListView->viewport()->mapToGlobal(pos));
    });
    if (Language) Language->Translate(this);
    ui->Option->setCurrentIndex(0);
    // Taken after the translation, so that Search, which turns this button into Cancel, puts the
    // translated caption back.
    openCaption_ = ui->BitBtn1->text();
    ui->BitBtn3->setEnabled(false);
    ui->BitBtn4->setEnabled(false);
}

TCWaveF::~TCWaveF() {
    // The opener sets the global. It is cleared only while it still points to this dialog, so that
    // another dialog's pointer survives.
    if (CWaveF == this) CWaveF = nullptr;
}

// ---- parts ---------------------------------------------------------------------------------

QPushButton* TCWaveF::Button(int tag) const {
    QPushButton* const b[5] = {ui->BitBtn1, ui->BitBtn2, ui->BitBtn3, ui->BitBtn4, ui->BitBtn5};
    return tag >= 0 && tag < 5 ? b[tag] : nullptr;
}
QComboBox* TCWaveF::Combo(const QString& name) const {
    return findChild<QComboBox*>(name);
}
QTableView* TCWaveF::List() const {
    return ui->ListView;
}
int TCWaveF::RowCount() const {
    return model_->rowCount();
}
// For a row or column outside the list the model gives an invalid index, and the text comes back
// empty.
QString TCWaveF::CellText(int row, int column) const {
    return model_->data(model_->index(row, column), Qt::DisplayRole).toString();
}
bool TCWaveF::CellRed(int row, int column) const {
    return model_->data(model_->index(row, column), Qt::ForegroundRole).value<QColor>() ==
           QColor(Qt::red);
}
QString TCWaveF::Panel(int panel) const {
    return panel >= 0 && panel < 4 ? panels_[panel]->text() : QString();
}
void TCWaveF::setPanel(int panel, const QString& text) {
    panels_[panel]->setText(text);
}

QList<int> TCWaveF::SelectedRows() const {
    QList<int> rows;
    for (const QModelIndex& i : ui->ListView->selectionModel()->selectedRows()) rows << i.row();
    // The selection model lists rows in no promised order. Sorting makes the waves go into the
    // buffer from top to bottom and makes front() the topmost row.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TCWaveF::SelectRows(const QList<int>& rows, int current) {
    QItemSelectionModel* sel = ui->ListView->selectionModel();
    QItemSelection s;
    for (int r : rows)
        if (r >= 0 && r < RowCount()) s.select(model_->index(r, 0), model_->index(r, Columns - 1));
    sel->select(s, QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the current row without touching the selection just made. The current row
    // matters because the side menu counts from it.
    if (current >= 0 && current < RowCount())
        sel->setCurrentIndex(model_->index(current, 0), QItemSelectionModel::NoUpdate);
}

void TCWaveF::selectRange(int first, int last) {
    QList<int> rows;
    for (int r = first; r <= last; ++r) rows << r;
    // The current row is passed on unchanged, so a second range from the menu starts at the same
    // row as the first.
    SelectRows(rows, ui->ListView->currentIndex().row());
}

void TCWaveF::updateButtons() {
    const bool any = ui->ListView->selectionModel()->hasSelection();
    ui->BitBtn3->setEnabled(any);
    ui->BitBtn4->setEnabled(any);
}

// ---- showing, idle and closing ------------------------------------------------------------------

void TCWaveF::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A later show must not read the settings again, empty the list and start another search.
    if (shownOnce_) return;
    shownOnce_ = true;
    FormSettings(0);
    ClearList();
    for (QLabel* p : panels_) p->clear();
    ui->BitBtn1->setFocus();
    // Runs once the event loop is reached, after the show has been handled. FormIdle can open a
    // modal dialog or a long search and would otherwise hold up showEvent.
    QTimer::singleShot(0, this, [this] { FormIdle(); });
}

void TCWaveF::FormIdle() {
    const QString filter = QString("ZEV Data file(*.%1)|*.%1").arg("mdb");
    if (fileName_.isEmpty()) {
        const QString f = TFileDialog::Open(this, windowTitle(), openFolder_, filter, "mdb");
        if (f.isEmpty()) {
            done(QDialog::Rejected);
            return;
        }
        fileName_ = f;
        if (QFileInfo(f).suffix().compare("mdb", Qt::CaseInsensitive) != 0) {
            // Another file type is not searched here; the caller learns of it by the ResultYes
            // code.
            done(ResultYes);
            return;
        }
        Search();
        return;
    }
    Search();
    // The remembered rows are positions in the list, not record numbers, so they are only used
    // when the file is the one stored at the last closing.
    if (fileName_ != rememberedFile_) return;
    int last = -1;
    QList<int> rows;
    // Reading stops at the first -1, and rows beyond the present list are passed over. Stored 4,
    // 9, 120, -1 with 50 rows found selects 4 and 9 and makes 9 the current row.
    for (int i = 0; i < Places && rememberedRows_[i] != -1; ++i)
        if (rememberedRows_[i] >= 0 && rememberedRows_[i] < RowCount()) {
            rows << rememberedRows_[i];
            last = rememberedRows_[i];
        }
    if (rows.isEmpty()) return;
    SelectRows(rows, last);
    ui->ListView->scrollTo(model_->index(last, 0));
    ui->ListView->setFocus();
}

void TCWaveF::done(int result) {
    // Closing is refused while search_.Run is still on the call stack, since its callbacks use
    // this dialog. Escape and the window's close button end up here too, so the search has to be
    // cancelled first.
    if (searching_) return;
    // The settings are written once, at the first closing that is let through, with whatever
    // result.
    if (!settingsSaved_) {
        settingsSaved_ = true;
        FormSettings(1);
    }
    QDialog::done(result);
}

// Mode 0 reads the settings into the fields and any other mode writes them. Both directions must
// use the same keys and defaults, so a new field needs a line in each half.
void TCWaveF::FormSettings(int mode) {
    IniFile ini(home::file("Forms.zin"));
    const std::string s = kSection;
    // f is a printf format taking one number: "SNoTbl%2.2d" with 1 gives "SNoTbl01".
    auto key = [](const char* f, int n) { return QString::asprintf(f, n).toStdString(); };
    QLineEdit* const edits[] = {ui->StaHou,    ui->StaMin,   ui->EndHou,    ui->EndMin,
                                ui->ModelType, ui->SerialNo, ui->StationNo, ui->WorkPosName};
    QCheckBox* const checks[] = {ui->ChkSta, ui->ChkEnd, ui->ChkMod,
                                 ui->ChkSer, ui->ChkSti, ui->ChkWor};
    if (mode == 0) {
        rememberedFile_ = QString::fromStdString(ini.readString(s, "OpenFileName", ""));
        auto index = [&](QComboBox* box, const char* k) {
            // An index that no longer fits the box falls back to item 0.
            const int i = ini.readInteger(s, k, 0);
            box->setCurrentIndex(i >= 0 && i < box->count() ? i : 0);
        };
        index(ui->SNo, "SpItemIndex");
        index(ui->PNo, "PrItemIndex");
        index(ui->Jud, "JuItemIndex");
        // The object names from the form are the keys of these fields, so renaming a widget there
        // loses its stored value.
        for (QCheckBox* c : checks)
            c->setChecked(ini.readBool(s, c->objectName().toStdString(), false));
        for (QLineEdit* e : edits)
            e->setText(
                QString::fromStdString(ini.readString(s, e->objectName().toStdString(), "")));
        for (int i = 0; i < Places; ++i)
            rememberedRows_[i] = ini.readInteger(s, key("ListViewSelected%d", i + 1), -1);
        openFolder_ = QString::fromStdString(
            ini.readString(s, "FileOpenFolder", DBase ? DBase->DataFolder() : std::string()));
        for (int u = 0; u < 32; ++u)
            UnitFlags[u] = ini.readInteger(s, key("SNoTbl%2.2d", u + 1), 0);
        for (int p = 0; p < 31; ++p)
            ProgramFlags[p] = ini.readInteger(s, key("PNoTbl%2.2d", p + 1), 0);
        return;
    }
    ini.writeString(s, "OpenFileName", fileName_.toStdString());
    ini.writeInteger(s, "SpItemIndex", ui->SNo->currentIndex());
    ini.writeInteger(s, "PrItemIndex", ui->PNo->currentIndex());
    ini.writeInteger(s, "JuItemIndex", ui->Jud->currentIndex());
    for (QCheckBox* c : checks) ini.writeBool(s, c->objectName().toStdString(), c->isChecked());
    for (QLineEdit* e : edits)
        ini.writeString(s, e->objectName().toStdString(), e->text().toStdString());
    const QList<int> selected = SelectedRows();
    // All places are written, the unused ones as -1, so that no row of an earlier, longer
    // selection is left behind. With rows 3 and 7 selected, places 1 and 2 hold 3 and 7 and the
    // rest -1.
    for (int i = 0; i < Places; ++i)
        ini.writeInteger(s, key("ListViewSelected%d", i + 1),
                         i < selected.size() ? selected[i] : -1);
    ini.writeString(s, "FileOpenFolder", openFolder_.toStdString());
    for (int u = 0; u < 32; ++u) ini.writeInteger(s, key("SNoTbl%2.2d", u + 1), UnitFlags[u]);
    for (int p = 0; p < 31; ++p) ini.writeInteger(s, key("PNoTbl%2.2d", p + 1), ProgramFlags[p]);
}

// ---- condition and search -----------------------------------------------------------------------

std::string TCWaveF::ToLikePattern(const std::string& text) {
    return WaveCondition::ToLikePattern(text);
}

// Copies the state of the input fields into a WaveCriteria, so that WaveCondition can build the
// statement without knowing the widgets.
SqlStatement TCWaveF::BuildCondition() const {
    WaveCriteria c;
    c.ChkSno = ui->ChkSno->isChecked();
    c.ChkPno = ui->ChkPno->isChecked();
    c.ChkJud = ui->ChkJud->isChecked();
    c.ChkSta = ui->ChkSta->isChecked();
    c.ChkEnd = ui->ChkEnd->isChecked();
    c.ChkMod = ui->ChkMod->isChecked();
    c.ChkSer = ui->ChkSer->isChecked();
    c.ChkSti = ui->ChkSti->isChecked();
    c.ChkWor = ui->ChkWor->isChecked();
    // Item 0 is "Select", so from item 1 on the index is the unit number itself. With index 0 the
    // units ticked in UnitFlags are meant; programs work the same way with ProgramFlags.
    c.UnitNo = ui->SNo->currentIndex();
    c.ProgramNo = ui->PNo->currentIndex();
    c.UnitFlags = UnitFlags;
    c.ProgramFlags = ProgramFlags;
    c.JudgeItem = ui->Jud->currentIndex();
    c.StaHou = ui->StaHou->text().toStdString();
    c.StaMin = ui->StaMin->text().toStdString();
    c.EndHou = ui->EndHou->text().toStdString();
    c.EndMin = ui->EndMin->text().toStdString();
    c.ModelType = ui->ModelType->text().toStdString();
    c.SerialNo = ui->SerialNo->text().toStdString();
    c.StationNo = ui->StationNo->text().toStdString();
    c.WorkPosName = ui->WorkPosName->text().toStdString();
    return WaveCondition::Build(c);
}

void TCWaveF::ClearList() {
    // The rows must go before search_.Hits is filled anew, or the view could ask for a record that
    // is no longer there.
    model_->setRows(0);
    ui->ListView->selectionModel()->clear();
}

void TCWaveF::Search() {
    // The callbacks below run the event loop, so a click can lead back here while a search is
    // under way; it is then ignored.
    if (searching_ || !DBModule) return;
    searching_ = true;
    for (QComboBox* box : {ui->SNo, ui->PNo, ui->Jud}) box->setEnabled(false);
    ui->BitBtn1->setText("Cancel");
    ui->BitBtn3->setEnabled(false);
    ui->BitBtn4->setEnabled(false);
    ClearList();
    const QFileInfo info(fileName_);
    ui->StatusBar->setToolTip(fileName_);
    setPanel(0, info.fileName());
    // The next open dialog starts in this file's folder, which is also the one stored on closing.
    if (!fileName_.isEmpty()) openFolder_ = QDir::fromNativeSeparators(info.absolutePath());
    // Lets the emptied list and the Cancel caption be painted before the query begins.
    QApplication::processEvents();
    search_.Run(
        *DBModule, fileName_.toStdString(), BuildCondition(),
        [this](int n) {
            // A negative count from the search is shown as 0.
            hitCount_ = std::max(n, 0);
            setPanel(1, QString::number(hitCount_));
        },
        {},
        [this](int i, int n) {
            // The list takes the new rows while it shows less than a screen, then at most
            // every 50 ms: each batch costs one layout and one paint, not one per row.
            const auto now = std::chrono::steady_clock::now();
            if (RowCount() < 64 || now - listed_ >= std::chrono::milliseconds(50)) {
                model_->setRows(int(search_.Hits.size()));
                listed_ = now;
            }
            // i counts from 0, hence the + 1: record 49 of 200 shows 25 %, and the last one 100 %.
            const QString percent = QString::asprintf("%1.0f %%", double(i + 1) / n * 100.0);
            if (Panel(2) != percent) setPanel(2, percent);
            if (OnProgress) OnProgress(i, n);
            QApplication::processEvents();
            // BitBtnClick may have cleared searching_ during processEvents, and the false returned
            // here then stops the search.
            return searching_;
        },
        [this, turn = std::chrono::steady_clock::now()]() mutable {
            // While SQLite sorts the rows before the first one: a turn of the event loop
            // every 30 ms, so that Cancel acts.
            const auto now = std::chrono::steady_clock::now();
            if (now - turn >= std::chrono::milliseconds(30)) {
                turn = now;
                QApplication::processEvents();
            }
            return searching_;
        });
    // Brings in the hits collected since the last 50 ms batch. After Cancel the records found so
    // far stay in the list and can be used.
    model_->setRows(int(search_.Hits.size()));
    setPanel(2, QString());
    ui->BitBtn1->setText(openCaption_);
    for (QComboBox* box : {ui->SNo, ui->PNo, ui->Jud}) box->setEnabled(true);
    searching_ = false;
    updateButtons();
}

// ---- commands -------------------------------------------------------------------------------

void TCWaveF::BitBtnClick(int tag) {
    // While searching, the first button acts as Cancel and the others do nothing, Close included.
    if (searching_) {
        if (tag == 0) searching_ = false;  // Cancel: the search ends after the current row
        return;
    }
    switch (tag) {
        case 0: {
            const QString f =
                TFileDialog::Open(this, windowTitle(), openFolder_,
                                  QString("ZEV Data file(*.%1)|*.%1").arg("mdb"), "mdb");
            // After a cancelled dialog or another file type the present file and its list stay as
            // they are.
            if (f.isEmpty() || QFileInfo(f).suffix().compare("mdb", Qt::CaseInsensitive) != 0)
                return;
            fileName_ = f;
            Search();
            return;
        }
        case 1:
            Search();
            return;
        case 2: {
            if (RowCount() == 0) return;
            const QString folder = TUtilsWindow::SelectFolder(this, "Select data save folder",
                                                              QFileInfo(fileName_).absolutePath());
            if (!folder.isEmpty()) ExportCsv(folder);
            return;
        }
        case 3:
            // Has to come before done, because the caller reads its buffer, option and record
            // number as soon as exec returns.
            TakeSelection();
            done(QDialog::Accepted);
            return;
        case 4:
            done(QDialog::Rejected);
            return;
        default:
            return;
    }
}

void TCWaveF::ComboBoxClick(QComboBox* box) {
    // Item 0 opens the tick list of several units or programs. The activated signal also comes
    // when the item was chosen already, so the list can be opened again without switching to
    // another item first.
    if (box->currentIndex() != 0) return;
    if (box == ui->SNo) {
        auto* d = new TASele(UnitFlags, this, true, 32, 1);
        d->exec();
    } else if (box == ui->PNo) {
        auto* d = new TASele(ProgramFlags, this, true, 31, 1);
        d->exec();
    }
}

int TCWaveF::NeighbourMax(int tag) const {
    const int row = ui->ListView->currentIndex().row();
    if (row < 0) return 0;
    // The current row counts too, and Places is the upper limit. In a list of 8 rows with row 4
    // current, 5 can be taken upwards (0 to 4) and 4 downwards (4 to 7).
    return tag == 1 ? std::min(row + 1, Places) : std::min(RowCount() - row, Places);
}

int TCWaveF::AskRangeCount(int max) {
    if (max < 1) return 0;
    const QString text = TAKeyN::Ask(this, TAKeyN::Range(1, max, 0, "Value"), "0");
    // The clamp keeps typed numbers in range, so that selectRange stays inside the list. The
    // result 0 means no change to the caller.
    return std::clamp(numberinput::Int(text, 0), 0, max);
}

void TCWaveF::MenuItemClick(int tag) {
    const int row = ui->ListView->currentIndex().row();
    if (tag == 0) {
        const bool any = ui->ListView->selectionModel()->hasSelection() && row >= 0;
        menuItem1_->setEnabled(any);
        menuItem2_->setEnabled(any);
        // Cuts the selection down to the current row, so the user sees where the range will start.
        if (any) SelectRows({row}, row);
        return;
    }
    if (row < 0 || (tag != 1 && tag != 2)) return;
    const int n = AskRangeCount(NeighbourMax(tag));
    if (n < 1) return;
    // n includes the current row: with row 10 and n = 3 the upper side selects 8 to 10 and the
    // lower side 10 to 12.
    if (tag == 1)
        selectRange(row - n + 1, row);
    else
        selectRange(row, row + n - 1);
}

void TCWaveF::TakeSelection() {
    // The whole buffer is emptied first, so places not filled below hold zeroed records instead of
    // old waves.
    if (buffer_) std::fill(buffer_, buffer_ + Places, ZEVWAVE{});
    const QList<int> rows = SelectedRows();
    auto rec = std::make_unique<ZEVWAVE>();
    int taken = 0;
    for (int r : rows) {
        // The limit counts records read, not rows tried. One that can't be read leaves no gap: of
        // rows 2, 5 and 9 with 5 unreadable, 2 and 9 go to places 0 and 1.
        if (taken >= Places) break;
        if (DBModule && buffer_ &&
            DBModule->ReadRecord(fileName_.toStdString(), Row(r).RecNo, *rec))
            buffer_[taken++] = *rec;
    }
    // Without a selection the caller's record number and option keep their values; the file name
    // is handed over either way.
    if (!rows.isEmpty()) {
        if (firstRecNo_) *firstRecNo_ = Row(rows.front()).RecNo;
        if (option_) *option_ = ui->Option->currentIndex();
    }
    if (file_) *file_ = fileName_;
}

int TCWaveF::ExportCsv(const QString& folder) {
    if (!DBase || !DBModule) return 0;
    QString prefix = folder;
    if (!prefix.endsWith('/') && !prefix.endsWith('\\')) prefix += '/';
    // completeBaseName cuts off only the last suffix: folder "out" and file "line.a.mdb" give the
    // prefix "out/line.a", to which ExportFileName adds spindle number and index.
    prefix += QFileInfo(fileName_).completeBaseName();
    auto rec = std::make_unique<ZEVWAVE>();
    int written = 0, failed = 0;
    for (int r : SelectedRows()) {
        if (!DBModule->ReadRecord(fileName_.toStdString(), Row(r).RecNo, *rec)) continue;
        const std::string name =
            WaveCsv::ExportFileName(prefix.toStdString(), rec->Nume.SpNo, rec->Nume.Indx);
        if (WaveCsv::Write(*DBase, name, *rec, WaveCsv::Title::Percent))
            ++written;
        else
            ++failed;
    }
    // One warning after the loop gives the number of files that could not be written, instead of a
    // message for each.
    if (failed > 0 && Msge) Msge->ShowWarningNumber(kNotStoredMessage, failed);
    return written;
}
