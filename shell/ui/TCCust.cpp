/*
 * Builds a tool bar layout from two lists: the commands of one chosen main menu and the rows of
 * the bar being edited. The first show fills both; from then on the rows of the bar list are the
 * working state and table_ is only the starting point. Tag, image and style travel with each row
 * in its data roles, so a command can be copied to the bar and later turned into a table entry
 * without asking the menu again. The editing buttons change rows and then refresh which buttons
 * are enabled; OK hands the result of BuiltTable to TDBase.
 */
#include "shell/ui/TCCust.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>
#include <cstring>

#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/TDBase.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TUtilsWindow.h"
#include "ui_TCCust.h"

TCCust* CCust = nullptr;

namespace {
// Drops the & that marks the shortcut letter, so "&File" is listed as "File".
QString plainCaption(const QAction* a) {
    QString t = a->text();
    t.remove('&');
    return t.trimmed();
}
}  // namespace

TCCust::TCCust(QWidget* owner, QMenuBar* mainMenu, const ToolBarTable& table)
    : QWidget(owner), ui(new Ui::TCCust), mainMenu_(mainMenu), table_(table) {
    ui->setupUi(this);
    for (int i = 1; i <= 9; ++i) {
        auto* b = findChild<QPushButton*>(QString("BitBtn%1").arg(i));
        connect(b, &QPushButton::clicked, this, [this, i] { BitBtnClick(i); });
    }
    // These five act on a selected row and nothing is selected yet; ListViewSelectItem enables
    // them later.
    for (QPushButton* b : {ui->BitBtn1, ui->BitBtn2, ui->BitBtn5, ui->BitBtn6, ui->BitBtn7})
        b->setEnabled(false);
    connect(ui->Lst, &QComboBox::currentIndexChanged, this, [this] { ComboBoxChange(); });
    connect(ui->ListView1, &QTreeWidget::itemSelectionChanged, this,
            [this] { ListViewSelectItem(); });
    connect(ui->ListView2, &QTreeWidget::itemSelectionChanged, this,
            [this] { ListViewSelectItem(); });
    if (Language) Language->Translate(this);
}

TCCust::~TCCust() {
    if (CCust == this) CCust = nullptr;
}

QTreeWidget* TCCust::MenuList() const {
    return ui->ListView1;
}
QTreeWidget* TCCust::BarList() const {
    return ui->ListView2;
}

void TCCust::FormSettings(int mode) {
    IniFile ini(home::file("Forms.zin"));
    // Inside an MDI area it is the subwindow that moves, so its position is the one restored and
    // stored.
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    if (mode == 0) {
        frame->move(ini.readInteger("CCust", "FormLeft", 0),
                    ini.readInteger("CCust", "FormTop", 0));
    } else if (!(frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        // Reached only in the normal window state, so the file keeps the last normal position when
        // the window closes minimized or maximized.
        ini.writeInteger("CCust", "FormTop", frame->pos().y());
        ini.writeInteger("CCust", "FormLeft", frame->pos().x());
    }
}

// The combo box is filled in this order, and ComboBoxChange uses its index in a freshly built
// list, so both must come from here or the index could name another menu. Without a menu bar the
// list is empty.
QList<QMenu*> TCCust::visibleMenus() const {
    QList<QMenu*> out;
    if (!mainMenu_) return out;
    for (QAction* a : mainMenu_->actions())
        if (a->menu() && a->isVisible()) out << a->menu();
    return out;
}

void TCCust::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A later show must not refill the lists, or it would drop the rows edited so far.
    if (shownOnce_) return;
    shownOnce_ = true;
    FormSettings(0);
    // Filling the box would otherwise emit currentIndexChanged and list a menu halfway through;
    // ComboBoxChange is called once below instead.
    ui->Lst->blockSignals(true);
    ui->Lst->clear();
    for (QMenu* m : visibleMenus()) ui->Lst->addItem(plainCaption(m->menuAction()));
    ui->Lst->setCurrentIndex(ui->Lst->count() > 0 ? 0 : -1);
    ui->Lst->blockSignals(false);
    ComboBoxChange();
    ui->ListView2->clear();
    // Count is data from the table passed in, so the loop is also held to the size of the array.
    for (int i = 0; i < table_.Count && i < ToolBarTable::MaxEntries; ++i) {
        const ToolBarEntry& e = table_.Entry[i];
        addRow(ui->ListView2,
               e.Style == 3
                   ? QString("----")
                   : QString::fromUtf8(e.Caption, int(strnlen(e.Caption, sizeof e.Caption))),
               e.Tag, e.ImageIndex, e.Style);
    }
}

void TCCust::closeEvent(QCloseEvent* e) {
    FormSettings(1);
    QWidget::closeEvent(e);
}

// Makes a row with all that BuiltTable needs later; the list owns the item. Style 3 marks a
// separator. The icon comes from the menu action with the same Tag, so tag 0 or a missing menu bar
// gives a row without one.
QTreeWidgetItem* TCCust::addRow(QTreeWidget* list, const QString& caption, int tag, int image,
                                int style) {
    auto* item = new QTreeWidgetItem(list);
    item->setText(0, caption);
    item->setData(0, TagRole, tag);
    item->setData(0, ImageRole, image);
    item->setData(0, StyleRole, style);
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Captions of the bar's buttons are edited in place; separators have none.
    if (list == ui->ListView2 && style != 3) flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    if (tag != 0 && mainMenu_)
        for (QAction* a : mainMenu_->findChildren<QAction*>())
            if (a->property("Tag").toInt() == tag && !a->menu()) {
                item->setIcon(0, a->icon());
                break;
            }
    return item;
}

void TCCust::ComboBoxChange() {
    ui->ListView1->clear();
    const QList<QMenu*> menus = visibleMenus();
    const int i = ui->Lst->currentIndex();
    // With no menu in the box the index is -1 and the command list stays empty.
    if (i >= 0 && i < menus.size()) ListMenuCommands(menus[i]);
}

// Commands with an image, depth first. Sub-menus are walked whether they carry a Tag or not
// (Data collect, Date, Setting files), so every command with an image can be put back.
void TCCust::ListMenuCommands(QMenu* menu) {
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        if (a->menu()) {
            ListMenuCommands(a->menu());
            continue;
        }
        const int tag = a->property("Tag").toInt();
        const QVariant image = a->property("ImageIndex");
        // Only a command with both a Tag and an image is offered; a missing ImageIndex property
        // and the value -1 both count as no image.
        if (tag == 0 || !image.isValid() || image.toInt() == -1) continue;
        // The action's HelpContext is kept as the row's style and so ends up in Style of the saved
        // entry.
        addRow(ui->ListView1, plainCaption(a), tag, image.toInt(),
               a->property("HelpContext").toInt());
    }
}

void TCCust::ListViewSelectItem() {
    ui->BitBtn1->setEnabled(!ui->ListView1->selectedItems().isEmpty());
    // The current item can be unselected, so both conditions are checked before a row counts as
    // chosen.
    QTreeWidgetItem* sel = ui->ListView2->currentItem();
    const bool any = sel && sel->isSelected();
    const int row = any ? ui->ListView2->indexOfTopLevelItem(sel) : -1;
    ui->BitBtn2->setEnabled(any);
    ui->BitBtn5->setEnabled(any && sel->data(0, StyleRole).toInt() != 3);
    ui->BitBtn6->setEnabled(any && row > 0);
    // The last row cannot go further down: with 5 rows, row 4 disables this button.
    ui->BitBtn7->setEnabled(any && row < ui->ListView2->topLevelItemCount() - 1);
}

void TCCust::MoveEntry(QTreeWidget* list, int from, int to) {
    const int n = list->topLevelItemCount();
    // Positions outside the list are ignored, which lets button 7 pass row + 1 even for the last
    // row.
    if (from < 0 || to < 0 || from >= n || to >= n || from == to) return;
    const int lo = std::min(from, to), hi = std::max(from, to);
    // The higher row is taken first so that lo still points at its own item, and the lower one is
    // put back first so that hi is right again. With A B C D, from 0 and to 2: C and A come out, C
    // goes in at 0 and A at 2, giving C B A D.
    QTreeWidgetItem* b = list->takeTopLevelItem(hi);
    QTreeWidgetItem* a = list->takeTopLevelItem(lo);
    list->insertTopLevelItem(lo, b);
    list->insertTopLevelItem(hi, a);
    QTreeWidgetItem* moved = list->topLevelItem(to);
    list->clearSelection();
    list->setCurrentItem(moved);
    moved->setSelected(true);
    list->scrollToItem(moved);
    ListViewSelectItem();
}

ToolBarTable TCCust::BuiltTable() const {
    ToolBarTable t;
    // Zeroing first leaves each caption ended by a zero byte and the caption of a separator empty.
    std::memset(&t, 0, sizeof t);
    const int n = std::min(ui->ListView2->topLevelItemCount(), int(ToolBarTable::MaxEntries));
    t.Count = n;
    for (int i = 0; i < n; ++i) {
        const QTreeWidgetItem* item = ui->ListView2->topLevelItem(i);
        ToolBarEntry& e = t.Entry[i];
        e.Style = item->data(0, StyleRole).toInt();
        e.ImageIndex = e.Style == 3 ? -1 : item->data(0, ImageRole).toInt();
        e.Tag = item->data(0, TagRole).toInt();
        if (e.Style != 3) {
            // At most 39 bytes, never cutting a character in two.
            QByteArray caption = item->text(0).toUtf8();
            // Example: 38 ASCII letters and a two-byte é make 40 bytes. len starts at 39, where
            // the second byte of é lies, so it drops to 38; the lead byte there stops the loop and
            // é is left out whole.
            int len = std::min(int(caption.size()), int(sizeof e.Caption) - 1);
            while (len > 0 && len < caption.size() && (uchar(caption[len]) & 0xC0) == 0x80) --len;
            std::memcpy(e.Caption, caption.constData(), size_t(len));
        }
    }
    return t;
}

void TCCust::BitBtnClick(int button) {
    QTreeWidget* bar = ui->ListView2;
    QTreeWidgetItem* sel =
        bar->currentItem() && bar->currentItem()->isSelected() ? bar->currentItem() : nullptr;
    const int row = sel ? bar->indexOfTopLevelItem(sel) : -1;
    auto showNew = [bar](QTreeWidgetItem* item) {
        bar->clearSelection();
        bar->setCurrentItem(item);
        item->setSelected(true);
        bar->scrollToItem(item);
    };
    switch (button) {
        case 1: {
            QList<QTreeWidgetItem*> picked = ui->ListView1->selectedItems();
            if (picked.isEmpty()) return;
            if (bar->topLevelItemCount() >= ToolBarTable::MaxEntries) {
                Msge->ShowWarning(32);
                return;
            }
            // One click adds one command, the first of those selected.
            const QTreeWidgetItem* p = picked.first();
            showNew(addRow(bar, p->text(0), p->data(0, TagRole).toInt(),
                           p->data(0, ImageRole).toInt(), p->data(0, StyleRole).toInt()));
            break;
        }
        case 2:
            // Deleting a QTreeWidgetItem also takes it out of its list, and deleting null does
            // nothing, so no check is needed.
            delete sel;
            break;
        case 3:
            bar->clear();
            break;
        case 4:
            if (bar->topLevelItemCount() >= ToolBarTable::MaxEntries) {
                Msge->ShowWarning(32);
                return;
            }
            showNew(addRow(bar, "----", 0, -1, 3));
            break;
        case 5:
            if (sel && sel->data(0, StyleRole).toInt() != 3) bar->editItem(sel, 0);
            break;
        case 6:
            if (row > 0) MoveEntry(bar, row, row - 1);
            break;
        case 7:
            if (row >= 0) MoveEntry(bar, row, row + 1);
            break;
        case 8: {
            ToolBarTable t = BuiltTable();
            // A layout that was not written says so, instead of promising it for the next start.
            if (!TDBase::ToolBarSettings(t, 1))
                Msge->ShowWarning(9);
            else
                Msge->ShowInformation(31);
            // The window closes after a failed save too. The return skips the button refresh
            // below, which a closing window does not need.
            TUtilsWindow::CloseChild(this);
            return;
        }
        case 9:
            TUtilsWindow::CloseChild(this);
            return;
        default:
            return;
    }
    // An edit can change which buttons apply, for example when a row reaches the top, so their
    // states are worked out again.
    ListViewSelectItem();
}
