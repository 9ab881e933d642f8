/*
 * Lists the entries of a unit's wave ring as rows, then reads the ticked ones whole, either into
 * the caller's buffer or into a result file. A receive fills list_ and remembers its ring in
 * listedRing_; FillList turns list_ into rows that carry their ring index, and FetchChecked turns
 * ticked rows back into ring entries for the link. reading_ is set around both link calls and
 * makes the buttons, the column sort and done() return at once until the call is over.
 */
#include "waves/ui/TCWaveR.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <vector>

#include "link/TWinComms.h"
#include "results/TDBModule.h"
#include "shell/TDBase.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "ui_TCWaveR.h"
#include "waves/WaveReceive.h"

TCWaveR* CWaveR = nullptr;

namespace {
constexpr int kNoAnswerMessage = 6;
constexpr int kNotStoredMessage = 200;
// Item data slot holding the row's index in list_; a sort moves rows, so the row number cannot
// serve for it.
constexpr int kRingIndexRole = Qt::UserRole;

// A list row that sorts by the column the list is sorted by: texts or numbers by column.
class RingItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // An item that is in no tree has no sort column and compares by column 0.
    bool operator<(const QTreeWidgetItem& other) const override {
        const int c = treeWidget() ? treeWidget()->sortColumn() : 0;
        return WaveReceive::Compare(c, text(c).toStdString(), other.text(c).toStdString()) < 0;
    }
};
}  // namespace

// buffer stays the caller's: it is kept as a plain pointer, written by BitBtnClick(1), and must
// outlive the dialog.
TCWaveR::TCWaveR(int unit, QWidget* owner, ZEVWAVE* buffer)
    : QDialog(owner), ui(new Ui::TCWaveR), unit_(unit), buffer_(buffer) {
    ui->setupUi(this);
    ui->SNo->setText(QString::asprintf("%2.2d", unit_));
    ui->SNo->setProperty("Tag", unit_);
    QTreeWidget* l = ui->ListView;
    l->setColumnCount(WaveReceive::Columns);
    QStringList titles;
    for (int c = 0; c < WaveReceive::Columns; ++c) titles << WaveReceive::ColumnTitle(c);
    l->setHeaderLabels(titles);
    l->header()->setSectionsClickable(true);
    l->header()->setSortIndicatorShown(false);
    connect(l->header(), &QHeaderView::sectionClicked, this,
            [this](int c) { ListViewColumnClick(c); });
    // Tag 0 is BitBtn1 and tag 4 is BitBtn5; the cases in BitBtnClick follow the same numbering.
    for (int tag = 0; tag < 5; ++tag)
        connect(Button(tag), &QPushButton::clicked, this, [this, tag] { BitBtnClick(tag); });
    if (Language) Language->Translate(this);
}

TCWaveR::~TCWaveR() {
    if (CWaveR == this) CWaveR = nullptr;
}

QTreeWidget* TCWaveR::List() const {
    return ui->ListView;
}
QPushButton* TCWaveR::Button(int tag) const {
    QPushButton* const b[5] = {ui->BitBtn1, ui->BitBtn2, ui->BitBtn3, ui->BitBtn4, ui->BitBtn5};
    return tag >= 0 && tag < 5 ? b[tag] : nullptr;
}
QComboBox* TCWaveR::Type() const {
    return ui->Typ;
}
QLabel* TCWaveR::UnitPanel() const {
    return ui->SNo;
}

void TCWaveR::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A dialog that is hidden and shown again keeps its rows and ticks; the reset below belongs to
    // the first show.
    if (shownOnce_) return;
    shownOnce_ = true;
    ui->Typ->setCurrentIndex(0);
    ui->ListView->clear();
    capacity_ = WinComms ? WaveReceive::ListCapacity(*WinComms) : WaveReceive::NgRingEntries + 1;
    list_.clear();  // filled by a Receive, numerical parts only
}

// Esc and the window's close button also end here through QDialog::reject, so they too are held
// off during a read. FetchChecked clears reading_ before it returns, which lets BitBtnClick(1)
// close afterwards.
void TCWaveR::done(int result) {
    if (reading_) return;  // the wait dialog's Cancel ends a read
    QDialog::done(result);
}

void TCWaveR::FillList() {
    QTreeWidget* l = ui->ListView;
    l->clear();
    if (!DBase || list_.empty()) return;
    for (int i : WaveReceive::Rows(list_)) {
        auto* it = new RingItem(l);
        for (int c = 0; c < WaveReceive::Columns; ++c)
            it->setText(c, QString::fromStdString(DBase->FormatResultColumns(
                               WaveReceive::ColumnMask(c), 0, list_[size_t(i)])));
        it->setData(0, kRingIndexRole, i);
        it->setCheckState(0, Qt::Unchecked);
    }
}

int TCWaveR::FetchChecked(ZEVWAVE* out, int n, int rows) {
    if (!WinComms) return -1;
    // Collected in the order shown, which a column sort may have changed, so the ring index comes
    // from the item's data.
    std::vector<int> entries;
    QTreeWidget* l = ui->ListView;
    if (rows < 0) rows = n;
    for (int r = 0; r < std::min(rows, l->topLevelItemCount()); ++r) {
        const QTreeWidgetItem* it = l->topLevelItem(r);
        if (it->checkState(0) == Qt::Checked)
            entries.push_back(it->data(0, kRingIndexRole).toInt());
    }
    // The read uses listedRing_ and not the Typ box, whose choice may have changed since the rows
    // were listed.
    reading_ = true;
    const int got =
        WaveReceive::Fetch(*WinComms, unit_, listedRing_, entries, capacity_, out, n, this);
    reading_ = false;
    return got;
}

void TCWaveR::ListViewColumnClick(int column) {
    if (reading_) return;
    ui->ListView->sortItems(column, Qt::AscendingOrder);
}

void TCWaveR::BitBtnClick(int tag) {
    if (reading_) return;
    QTreeWidget* l = ui->ListView;
    switch (tag) {
        case 0: {
            int ticked = 0;
            for (int r = 0; r < l->topLevelItemCount(); ++r)
                ticked += l->topLevelItem(r)->checkState(0) == Qt::Checked;
            // The ticks are counted before the first one changes, so that all rows get the same
            // new state.
            const Qt::CheckState s =
                WaveReceive::TicksAll(ticked, l->topLevelItemCount()) ? Qt::Checked : Qt::Unchecked;
            for (int r = 0; r < l->topLevelItemCount(); ++r)
                l->topLevelItem(r)->setCheckState(0, s);
            return;
        }
        case 1: {
            // A unit that does not answer keeps the dialog open and the monitor's slots.
            if (FetchChecked(buffer_, Places) < 0) {
                if (Msge) Msge->ShowWarning(kNoAnswerMessage);
                return;
            }
            done(QDialog::Accepted);
            return;
        }
        case 2: {
            const QString file = TFileDialog::Save(
                this, windowTitle(),
                QString::fromStdString(DBase ? DBase->DataFolder() : std::string()),
                QString("Wave file(*.%1)|*.%1").arg("mdb"), "mdb");
            if (file.isEmpty()) return;
            // Only the ticked entries are read whole (the link reads at most 31 of them).
            int ticked = 0;
            // Counts over the same rows that FetchChecked is given below. With 40 ticks room is
            // 31; with none it is 1, so the array is never empty.
            for (int r = 0; r < std::min(capacity_, l->topLevelItemCount()); ++r)
                ticked += l->topLevelItem(r)->checkState(0) == Qt::Checked;
            const int room = std::max(1, std::min(ticked, 31));
            auto records = std::make_unique<ZEVWAVE[]>(size_t(room));
            const int n = FetchChecked(records.get(), room, capacity_);
            if (n < 0) {
                if (Msge) Msge->ShowWarning(kNoAnswerMessage);
                return;
            }
            // One record that cannot be stored does not stop the others. Without DBModule all n
            // count as failed, so 4 fetched records give the warning with 4.
            int failed = 0;
            for (int i = 0; i < n; ++i)
                if (!DBModule || !DBModule->StoreWave(file.toStdString(), records[size_t(i)]))
                    ++failed;
            if (failed > 0 && Msge) Msge->ShowWarningNumber(kNotStoredMessage, failed);
            return;
        }
        case 3: {
            if (!WinComms) return;
            // Index 1 picks ring 1; any other index, also -1 for no choice, picks ring 0.
            const int ring = ui->Typ->currentIndex() == 1 ? 1 : 0;
            reading_ = true;
            const bool ok = WaveReceive::List(*WinComms, unit_, ring, list_, capacity_, this);
            reading_ = false;
            // After a failed List the old rows stay, and listedRing_ still names the ring they
            // came from.
            if (!ok) return;
            listedRing_ = ring;
            FillList();
            return;
        }
        case 4:
            done(QDialog::Rejected);
            return;
        default:
            return;
    }
}
