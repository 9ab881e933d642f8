/*
 * Edits the colours, line widths and display switches of a wave view and, on a second page, sends
 * wave parameters to a unit or reads them back. The grids hold plain numbers as text, which a
 * delegate paints as swatches, Yes/No or lines, so the cells are the working copy. The settings
 * block is loaded at each show and written only by the button tagged 3, while the combo box
 * choices go to Forms.zin however done() is reached. The mode given at construction decides
 * whether the second page and the two Ref rows are offered.
 */
#include "waves/ui/TCWaveP.h"

#include <QColorDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include "link/TWinComms.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/TDBase.h"
#include "shell/ui/NumberInput.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "ui_TCWaveP.h"
#include "waves/ui/WaveColours.h"

TCWaveP* CWaveP = nullptr;

namespace {
// Row i of the post judge grid stands for PostJudgeColour[i] and PostJudgeUse[i], so this order is
// tied to the layout of the block.
const char* const kPostJudgeNames[WaveSettings::PostJudgeItems] = {
    "Zone upper",        "Zone lower",        "Pass frame 1",  "Pass frame 2",
    "Pass frame 3",      "Pass frame 4",      "Peak stroke",   "Bottom stroke range",
    "Bottom load upper", "Bottom load lower", "Analysis point"};

// Cells of the style grids: column 1 a colour swatch, column 2 "Yes"/"No", column 3 (first grid
// only) a line of the cell's width.
class StyleDelegate : public QStyledItemDelegate {
public:
    StyleDelegate(QObject* parent, bool widths) : QStyledItemDelegate(parent), widths_(widths) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRect r = option.rect;
        const QString text = index.data().toString();
        int64_t v = 0;
        // Text that is no number still paints: the base colour in column 1, "No" in column 2, a
        // pen of width 0 in column 3. Columns painted here skip the base class, so they show no
        // selection highlight.
        const bool ok = numberinput::ReadInteger(text, v);
        switch (index.column()) {
            case 1:
                p->fillRect(r.adjusted(2, 2, -2, -2),
                            ok ? WinColour(int32_t(v)) : option.palette.base().color());
                return;
            case 2:
                p->drawText(r, Qt::AlignCenter, ok && v != 0 ? "Yes" : "No");
                return;
            case 3:
                if (widths_) {
                    p->save();
                    // Qt draws a pen of width 0 as a one-pixel line, so 0 still shows a thin line.
                    // The painter is shared with the other cells, hence the save and restore
                    // around the pen change.
                    p->setPen(QPen(Qt::black, ok ? int(std::clamp<long>(v, 0, 5)) : 0));
                    p->drawLine(r.left() + 4, r.center().y(), r.right() - 4, r.center().y());
                    p->restore();
                    return;
                }
                break;
            default:
                break;
        }
        QStyledItemDelegate::paint(p, option, index);
    }

private:
    // When false, column 3 falls through to the standard painting.
    bool widths_;
};

// Creates the item on first use; the constructor fills only column 0, and the other columns get
// their items when the settings are loaded.
void setCell(QTableWidget* g, int row, int col, const QString& text) {
    QTableWidgetItem* it = g->item(row, col);
    if (!it) g->setItem(row, col, it = new QTableWidgetItem);
    it->setText(text);
    it->setTextAlignment(Qt::AlignCenter);
}

// A cell without an item reads as empty text, which number() then turns into the caller's
// fallback.
QString cell(const QTableWidget* g, int row, int col) {
    const QTableWidgetItem* it = g->item(row, col);
    return it ? it->text() : QString();
}

int32_t number(const QString& text, int32_t fallback) {
    int v = 0;
    return numberinput::ReadInt(text, v) ? int32_t(v) : fallback;
}

// The number of items a list offers (a shown received value may follow them).
const char* const kListedProperty = "listedCount";
constexpr int kNotListedMessage = 207;

// Records how many entries are on offer, so that a received value appended later can be told from
// a real choice. Signals are blocked because clearing and refilling change the current index.
void fillNumbers(QComboBox* c, const QStringList& items) {
    const QSignalBlocker block(c);
    c->clear();
    c->addItems(items);
    c->setProperty(kListedProperty, int(items.size()));
}

// A list not filled by fillNumbers, such as SNo, has no recorded count, and all its entries count
// as listed.
int listedCount(const QComboBox* c) {
    const QVariant v = c->property(kListedProperty);
    return v.isValid() ? v.toInt() : c->count();
}
}  // namespace

// The settings are not owned and must outlive the dialog. With null the grids stay without values
// and ExchangeSettings does nothing.
TCWaveP::TCWaveP(int unit, QWidget* owner, int mode, WaveSettings* settings)
    : QDialog(owner), ui(new Ui::TCWaveP), unit_(unit), mode_(mode), settings_(settings) {
    ui->setupUi(this);
    setProperty("Tag", mode);
    // Display grid: a row per slot (Ref1 and Ref2 in the viewer only).
    QTableWidget* g = ui->StringGrid1;
    const int rows = mode == 1 ? 32 : 30;
    g->setRowCount(rows);
    g->setColumnCount(4);
    g->setHorizontalHeaderLabels(QString("No,Color,Display,Line").split(','));
    g->verticalHeader()->setVisible(false);
    for (int r = 0; r < rows; ++r)
        setCell(g, r, 0, r < 30 ? QString::asprintf("%2.2d", r + 1) : r == 30 ? "Ref1" : "Ref2");
    g->setItemDelegate(new StyleDelegate(g, true));
    QTableWidget* pj = ui->StringGrid3;
    pj->setRowCount(WaveSettings::PostJudgeItems);
    pj->setColumnCount(3);
    pj->setHorizontalHeaderLabels(QString("Name,Color,Use").split(','));
    pj->verticalHeader()->setVisible(false);
    for (int r = 0; r < WaveSettings::PostJudgeItems; ++r) setCell(pj, r, 0, kPostJudgeNames[r]);
    pj->setItemDelegate(new StyleDelegate(pj, false));

    {
        const QSignalBlocker block(ui->SNo);
        ui->SNo->clear();
        for (int u = 1; u <= 32; ++u) ui->SNo->addItem(QString::asprintf("%2.2d", u), u);
        // 255 lies outside 1..32, which is how the receive branch of BitBtnClick recognises "ALL"
        // and declines it.
        ui->SNo->addItem("ALL", 255);
    }
    QStringList steps;
    for (int s = 1; s <= 32; ++s) steps << QString::number(s);
    fillNumbers(ui->Sta, steps);
    fillNumbers(ui->End, steps);
    fillNumbers(ui->Val, QString("1,2,3,4,5,6,8,10,12,16,20,50,100,200,500,1000").split(','));
    fillNumbers(ui->Cnt, QString("50,100,150,200,250,300,400,500,600,700,800,900,1000").split(','));
    {
        const QSignalBlocker block(ui->JSNo);
        for (int u = 1; u <= 32; ++u) ui->JSNo->addItem(QString::asprintf("%2.2d", u), u);
        const QList<QPair<const char*, int>> loads = {{"None", 0},    {"P_LOAD", 1},
                                                      {"F_LOAD", 2},  {"B_LOAD", 3},
                                                      {"R1_LOAD", 8}, {"R2_LOAD", 12}};
        for (const auto& l : loads) ui->JLoa->addItem(l.first, l.second);
        const QList<QPair<const char*, int>> strokes = {
            {"None", 0}, {"P_STRK", 4}, {"F_STRK", 5}, {"R1_STRK", 9}, {"R2_STRK", 13}};
        for (const auto& s : strokes) ui->JStr->addItem(s.first, s.second);
    }

    // Tags 0 and 1 are each used by two buttons. BitBtnClick tells them apart by the current page
    // and acts on these tags on page 1 only; tag 2 does nothing.
    const QList<QPair<QPushButton*, int>> buttons = {
        {ui->BitBtn1, 0}, {ui->BitBtn6, 1}, {ui->BitBtn4, 2}, {ui->BitBtn5, 0},
        {ui->BitBtn7, 1}, {ui->BitBtn2, 3}, {ui->BitBtn3, 4}};
    for (const auto& b : buttons) {
        const int tag = b.second;
        connect(b.first, &QPushButton::clicked, this, [this, tag] { BitBtnClick(tag); });
    }
    for (QTableWidget* t : {ui->StringGrid1, ui->StringGrid3})
        connect(t, &QTableWidget::cellClicked, this,
                [this, t](int r, int c) { gridClick(t, r, c); });
    // toggled also fires for setChecked, so the exclusion in checkBoxClick applies while settings
    // are being loaded as well.
    for (QCheckBox* c : {ui->JudgeUse, ui->PJ_Use})
        connect(c, &QCheckBox::toggled, this, [this, c] { checkBoxClick(c); });
    ui->Panel_BackColor->installEventFilter(this);
    connect(ui->PageControl, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 1) ui->BitBtn6->setFocus();
        if (i == 3) ui->BitBtn7->setFocus();
    });

    if (Language) Language->Translate(this);
    // The parameter page exists for the user in mode 0 only; the code that transmits and receives
    // depends on it being current.
    ui->PageControl->setTabVisible(1, mode == 0);
    for (int i : {2, 3, 4}) ui->PageControl->setTabVisible(i, false);
    ui->PageControl->setCurrentIndex(0);
}

TCWaveP::~TCWaveP() {
    if (CWaveP == this) CWaveP = nullptr;
}

QTabWidget* TCWaveP::Pages() const {
    return ui->PageControl;
}
QTableWidget* TCWaveP::Grid() const {
    return ui->StringGrid1;
}
// Looks the combo box up by object name; an unknown name gives null.
QComboBox* TCWaveP::Combo(const char* name) const {
    return findChild<QComboBox*>(name);
}

// The order matters: FormSettings first restores the stored unit, then a unit given to the
// constructor replaces it. Loading at each show also drops grid edits that were not saved before.
void TCWaveP::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormSettings(0);
    if (unit_ >= 1) {
        // Searched by item data, since that holds the unit number. If the unit is not in the list,
        // the restored choice stays.
        const int i = ui->SNo->findData(unit_);
        const QSignalBlocker block(ui->SNo);
        if (i >= 0) ui->SNo->setCurrentIndex(i);
    }
    ExchangeSettings(0);
}

// accept() and reject() both end here, so the combo box choices are kept even when the settings
// are cancelled.
void TCWaveP::done(int r) {
    FormSettings(1);
    QDialog::done(r);
}

void TCWaveP::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

// 0 restores, anything else saves. What is stored is the list index, not the value, so reordering
// or inserting list entries changes the meaning of what is on file.
void TCWaveP::FormSettings(int mode) {
    IniFile ini(home::file("Forms.zin"));
    const std::string s = "CWaveP";
    struct Key {
        const char* key;
        QComboBox* combo;
    };
    const Key keys[] = {{"SpindleNo", ui->SNo}, {"StartStep", ui->Sta}, {"EndStep", ui->End},
                        {"Interval", ui->Val},  {"Count", ui->Cnt},     {"JSpindleNo", ui->JSNo}};
    for (const Key& k : keys) {
        if (mode == 0) {
            const int i = ini.readInteger(s, k.key, 0);
            const QSignalBlocker block(k.combo);
            // Falls back to the first entry. Cnt offers 13 values, so an index of 13, saved while
            // an appended received value was selected, becomes 0 in a new dialog, as does the -1
            // of an empty selection.
            k.combo->setCurrentIndex(i >= 0 && i < k.combo->count() ? i : 0);
        } else if (k.combo != ui->SNo || unit_ < 1) {
            // The unit is kept only when the dialog was not given one.
            ini.writeInteger(s, k.key, k.combo->currentIndex());
        }
    }
}

void TCWaveP::ExchangeSettings(int direction) {
    if (!settings_) return;
    WaveSettings& w = *settings_;
    QTableWidget* g = ui->StringGrid1;
    QTableWidget* pj = ui->StringGrid3;
    if (direction == 0) {
        // Bounded by the rows as well as the slots: a grid of 30 rows neither shows nor overwrites
        // the slots of Ref1 and Ref2.
        for (int i = 0; i < g->rowCount() && i < WaveSettings::Slots; ++i) {
            setCell(g, i, 1, QString::number(w.Slot[i].Colour));
            setCell(g, i, 2, QString::number(w.Slot[i].Display));
            setCell(g, i, 3, QString::number(w.Slot[i].LineWidth));
        }
        ui->Panel_BackColor->setStyleSheet(
            QString("background-color: %1").arg(WinColour(w.BackColour).name()));
        // The style sheet only shows the colour; this property is the value that is written back.
        ui->Panel_BackColor->setProperty("colour", w.BackColour);
        // If the block has both flags set, post judge wins: ticking JudgeUse clears PJ_Use, then
        // ticking PJ_Use clears JudgeUse again.
        ui->JudgeUse->setChecked(w.JudgeDisplay != 0);
        ui->PJ_Use->setChecked(w.PostJudgeDisplay != 0);
        for (int i = 0; i < WaveSettings::PostJudgeItems; ++i) {
            setCell(pj, i, 1, QString::number(w.PostJudgeColour[i]));
            setCell(pj, i, 2, QString::number(w.PostJudgeUse[i]));
        }
        return;
    }
    // The fallback for a colour cell without a number is the grid's base colour, the same one the
    // delegate paints for such a cell.
    const int32_t gridColour = ToWinColour(g->palette().base().color());
    for (int i = 0; i < g->rowCount() && i < WaveSettings::Slots; ++i) {
        w.Slot[i].Colour = number(cell(g, i, 1), gridColour);
        w.Slot[i].Display = number(cell(g, i, 2), 0);
        w.Slot[i].LineWidth = number(cell(g, i, 3), 0);
    }
    w.JudgeDisplay = ui->JudgeUse->isChecked() ? 1 : 0;
    w.PostJudgeDisplay = ui->PJ_Use->isChecked() ? 1 : 0;
    for (int i = 0; i < WaveSettings::PostJudgeItems; ++i) {
        w.PostJudgeColour[i] = number(cell(pj, i, 1), 0xFFFFFF);
        w.PostJudgeUse[i] = number(cell(pj, i, 2), 0);
    }
    w.BackColour = ui->Panel_BackColor->property("colour").toInt();
}

void TCWaveP::gridClick(QTableWidget* grid, int row, int col) {
    // Column 0 holds the row's name and does not react.
    if (row < 0 || col < 1) return;
    if (col == 1) {
        const QColor c = QColorDialog::getColor(WinColour(number(cell(grid, row, 1), 0)), this);
        if (c.isValid()) setCell(grid, row, 1, QString::number(ToWinColour(c)));
    } else if (col == 2) {
        // Any nonzero value counts as on and becomes 0, matching the "Yes" the delegate shows.
        setCell(grid, row, 2, number(cell(grid, row, 2), 0) != 0 ? "0" : "1");
    } else if (col == 3 && grid == ui->StringGrid1) {
        QMenu menu(this);
        // Offers 1 to 5, where 5 is also the widest line the delegate draws. A loaded 0 is kept
        // until a width is picked; dismissing the menu changes nothing.
        for (int wdt = 1; wdt <= 5; ++wdt)
            menu.addAction(QString::number(wdt))->setProperty("Tag", wdt);
        const QRect r = grid->visualRect(grid->model()->index(row, col));
        if (QAction* a = menu.exec(grid->viewport()->mapToGlobal(r.center())))
            setCell(grid, row, 3, QString::number(a->property("Tag").toInt()));
    }
    grid->viewport()->update();
}

bool TCWaveP::eventFilter(QObject* o, QEvent* e) {
    if (o == ui->Panel_BackColor && e->type() == QEvent::MouseButtonRelease) {
        const QColor c = QColorDialog::getColor(
            WinColour(ui->Panel_BackColor->property("colour").toInt()), this);
        if (c.isValid()) {
            // Property and style sheet have to change together, or the saved colour would differ
            // from the one shown.
            ui->Panel_BackColor->setProperty("colour", ToWinColour(c));
            ui->Panel_BackColor->setStyleSheet(QString("background-color: %1").arg(c.name()));
        }
        // The release is consumed here, even when the colour dialog was cancelled.
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// Only switching on clears the other box, so both may be off. The nested call caused by
// setChecked(false) ends at once, because its sender is no longer checked.
void TCWaveP::checkBoxClick(QObject* sender) {
    // Judge and post judge exclude each other.
    if (sender == ui->JudgeUse && ui->JudgeUse->isChecked()) ui->PJ_Use->setChecked(false);
    if (sender == ui->PJ_Use && ui->PJ_Use->isChecked()) ui->JudgeUse->setChecked(false);
}

void TCWaveP::BitBtnClick(int tag) {
    switch (tag) {
        case 0: {
            // Both buttons with this tag arrive here; away from the parameter page nothing is
            // sent.
            if (ui->PageControl->currentIndex() != 1) return;
            // Every Detail choice must be a listed value: nothing is written otherwise, and
            // the user is told why.
            for (QComboBox* c : {ui->SNo, ui->Sta, ui->End, ui->Val, ui->Cnt})
                if (c->currentIndex() < 0 || c->currentIndex() >= listedCount(c)) {
                    if (Msge) Msge->ShowWarning(kNotListedMessage);
                    return;
                }
            // The order start, end, interval, count is the order in which the receive branch reads
            // the words back.
            short words[4] = {short(numberinput::Int(ui->Sta->currentText())),
                              short(numberinput::Int(ui->End->currentText())),
                              short(numberinput::Int(ui->Val->currentText())),
                              short(numberinput::Int(ui->Cnt->currentText()))};
            const int unit = TDBase::ComboBoxNumber(true, ui->SNo->currentData().toInt(),
                                                    ui->SNo->currentText().toStdString());
            // The last argument is 1 to send and 0 to receive. Without WinComms the transfer
            // counts as failed and the warning appears.
            const bool ok = WinComms && WinComms->TransferWaveParameters(unit, words, 1);
            if (Msge) {
                if (ok)
                    Msge->ShowInformation(8);
                else
                    Msge->ShowWarning(6);
            }
            const QString owner = parentWidget() ? parentWidget()->windowTitle() : QString();
            // The history entry is made whether or not the transfer succeeded.
            if (DBase)
                DBase->AddOperationHistory(
                    (owner + " - " + ui->PageControl->tabText(1)).toStdString(), unit,
                    "WOH_TRANSMIT");
            return;
        }
        case 1: {
            if (ui->PageControl->currentIndex() != 1) return;
            const int unit = ui->SNo->currentData().toInt();
            if (unit < 1 || unit > 32) return;  // "ALL" or nothing chosen
            short words[4] = {};
            const bool ok = WinComms && WinComms->TransferWaveParameters(unit, words, 0);
            QComboBox* combos[4] = {ui->Sta, ui->End, ui->Val, ui->Cnt};
            for (int i = 0; i < 4; ++i) {
                // Keeps the combo boxes quiet while entries are removed, appended and selected.
                const QSignalBlocker block(combos[i]);
                // A received value the list does not offer is shown as it is, after the list.
                while (combos[i]->count() > listedCount(combos[i]))
                    combos[i]->removeItem(combos[i]->count() - 1);
                // With Cnt's 13 entries, a received 75 is not found, is appended at index 13 and
                // selected; sending then refuses it, as 13 is not below the listed count. After a
                // failed transfer the index is -1, which clears the selection and blocks sending
                // too.
                int index = ok ? combos[i]->findText(QString::number(words[i])) : -1;
                if (ok && index < 0) {
                    combos[i]->addItem(QString::number(words[i]));
                    index = combos[i]->count() - 1;
                }
                combos[i]->setCurrentIndex(index);
            }
            return;
        }
        case 3:
            // Written before accept(), so that whoever waits for the dialog finds the block up to
            // date.
            ExchangeSettings(1);
            accept();
            return;
        case 4:
            reject();
            return;
        default:
            return;
    }
}
