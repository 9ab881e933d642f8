/*
 * Builds a grid of 32 unit rows and lets the user set each row's channel and adapter through popup
 * menus. Edits stay in the grid's items until OK gathers them into a table and stores it in DBase,
 * through Main->RestartCollection when Main exists. A channel is held as text in the cell's
 * UserRole data, while the cell shows the PC port that WinComms gives for it. A port change
 * therefore needs captionPorts to redraw the cells, but leaves the channels alone. Showing the
 * window reloads the grid from DBase, which drops edits that were not stored.
 */
#include "link/ui/TCComm.h"

#include <QCloseEvent>
#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>
#include <cstring>
#include <iterator>

#include "link/TWinComms.h"
#include "link/ui/TCIPAddr.h"
#include "link/ui/TCPortSet.h"
#include "shell/TDBase.h"
#include "shell/TUtils.h"
#include "shell/ui/NumberInput.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMain.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCComm.h"

TCComm* CComm = nullptr;

TCComm::TCComm(QWidget* owner) : QWidget(owner), ui(new Ui::TCComm) {
    ui->setupUi(this);
    QTableWidget* g = ui->StringGrid;
    g->setColumnCount(3);
    g->setRowCount(32);
    g->setHorizontalHeaderLabels({"SP No.", "Port No.", "Interface Name"});
    g->verticalHeader()->setVisible(false);
    g->verticalHeader()->setDefaultSectionSize(18);
    g->setColumnWidth(0, 60);
    g->setColumnWidth(1, 80);
    g->horizontalHeader()->setStretchLastSection(true);
    g->setMinimumSize(420, 18 * 20);
    g->setStyleSheet("QTableWidget { alternate-background-color: rgb(248, 248, 248); }");
    // Every cell gets its item here, so the other methods can use item() without a null test. The
    // flags leave out Qt::ItemIsEditable, so cells change only through code.
    for (int r = 0; r < 32; ++r) {
        for (int c = 0; c < 3; ++c) {
            auto* it = new QTableWidgetItem;
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            it->setTextAlignment(c == 2 ? Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter)
                                        : Qt::Alignment(Qt::AlignCenter));
            g->setItem(r, c, it);
        }
        g->item(r, 0)->setText(QString::asprintf("%2.2d", r + 1));
        g->item(r, 0)->setBackground(QColor(0xf0, 0xf0, 0xf0));
    }
    for (int i = 1; i <= 16; ++i) ui->ComboBox_GroupNo->addItem(QString::number(i));

    portPopup_ = new QMenu(this);
    portPopup_->setObjectName("PopupMenu_PortNo");
    for (int c = 0; c < 4; ++c) {
        QAction* a = portPopup_->addAction(QString());
        a->setProperty("Tag", c);
        connect(a, &QAction::triggered, this, [this, c] { PortItemClick(c); });
    }
    interfacePopup_ = new QMenu(this);
    interfacePopup_->setObjectName("PopupMenu_Interface");
    QAction* none = interfacePopup_->addAction("None");
    none->setProperty("Tag", 0);
    connect(none, &QAction::triggered, this, [this] { InterfaceItemClick(QString()); });
    AdapterList adapters{};
    if (routing_.ListAdapters(&adapters)) {
        // Count is checked together with kMaxAdapters so that the loop cannot run past the Entries
        // array.
        for (int i = 0; i < adapters.Count && i < AdapterList::kMaxAdapters; ++i) {
            const AdapterEntry& e = adapters.Entries[i];
            if (e.InterfaceIndex <= 1) continue;
            const QString caption = QString::fromLocal8Bit(e.Description);
            QAction* a = interfacePopup_->addAction(caption);
            a->setProperty("Tag", int(e.InterfaceIndex));
            // The caption is captured by value because the adapter list is local to the
            // constructor, while the action can be triggered long after.
            connect(a, &QAction::triggered, this, [this, caption] { InterfaceItemClick(caption); });
        }
    }
    // Needs the grid items and the four port actions made above, since it writes to both.
    captionPorts();
    // The signal counts rows from 0 and the handler from 1, so a click on the top row arrives as
    // row 1, which is unit 1.
    connect(g, &QTableWidget::cellClicked, this,
            [this](int r, int c) { StringGridMouseUp(r + 1, c); });
    connect(ui->ComboBox_BatchPort, &QComboBox::activated, this, &TCComm::BatchPortChange);
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    if (Language) Language->Translate(this);
}

TCComm::~TCComm() {
    // The global is cleared only while it still points to this window, so a newer window's pointer
    // survives.
    if (CComm == this) CComm = nullptr;
}

void TCComm::FormSettings(int mode) {
    TFormPosition::Exchange(this, "CComm", mode);
}

// The port items and batch-port entries carry the current PC ports.
void TCComm::captionPorts() {
    // The actions come back in the order they were added, so items[c] is the item of channel c.
    const QList<QAction*> items = portPopup_->actions();
    ui->ComboBox_BatchPort->clear();
    for (int c = 0; c < 4; ++c) {
        const QString port = QString::number(WinComms ? WinComms->Port(c) : 0);
        items[c]->setText(port);
        ui->ComboBox_BatchPort->addItem(port);
    }
    // The combo box is connected through activated, which Qt emits only for a user's choice.
    // Refilling it and setting the index here therefore does not run BatchPortChange over all
    // rows.
    ui->ComboBox_BatchPort->setCurrentIndex(0);
    // Writes each row's stored channel text back unchanged; only the port number shown is worked
    // out anew.
    for (int r = 1; r <= 32; ++r)
        setChannelCell(r, ui->StringGrid->item(r - 1, 1)->data(Qt::UserRole).toString());
}

// Keeps the channel text as it is and derives the visible text from it. With "2" the cell shows
// the port of channel 2; with text that is no number, a channel outside 0 to 3, or no WinComms, it
// stays blank although the text is still stored.
void TCComm::setChannelCell(int row, const QString& channelText) {
    QTableWidgetItem* it = ui->StringGrid->item(row - 1, 1);
    it->setData(Qt::UserRole, channelText);
    int c = 0;
    const bool ok = numberinput::ReadInt(channelText, c);
    it->setText(ok && c >= 0 && c < 4 && WinComms ? QString::number(WinComms->Port(c)) : QString());
}

int TCComm::RowChannel(int row) const {
    // Reads the stored channel and not the visible text, which is a port number. A cell whose data
    // was never set counts as channel 0.
    return numberinput::Int(ui->StringGrid->item(row - 1, 1)->data(Qt::UserRole).toString(), 0);
}

QString TCComm::CellText(int row, int col) const {
    return ui->StringGrid->item(row - 1, col)->text();
}

void TCComm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. Reloading then would overwrite edits not yet stored.
    if (e->spontaneous()) return;
    FormSettings(0);
    for (int r = 1; r <= 32; ++r) {
        const UnitCommEntry& u = DBase->UnitComm[r - 1];
        setChannelCell(r, QString::number(u.Channel));
        // strnlen stops at the end of the field, so an adapter name that fills it without a
        // closing zero is not read beyond it.
        ui->StringGrid->item(r - 1, 2)->setText(
            QString::fromLocal8Bit(u.Adapter, int(strnlen(u.Adapter, sizeof u.Adapter))));
    }
    // The list shows 1 to 16 for group indexes 0 to 15, so index 3 shows "4". A stored index
    // outside that range is moved to the nearest end.
    ui->ComboBox_GroupNo->setCurrentIndex(qBound(0, int(DBase->GroupIndex), 15));
    ui->ComboBox_BatchPort->setCurrentIndex(0);
}

void TCComm::closeEvent(QCloseEvent* e) {
    FormSettings(1);
    QWidget::closeEvent(e);
}

void TCComm::StringGridMouseUp(int row, int col, bool popups) {
    // Clicks on the SP number column do nothing and leave the earlier selection in force.
    if (row < 1 || row > 32 || col < 1 || col > 2) return;
    selRow_ = row;
    selCol_ = col;
    ui->StringGrid->setCurrentCell(row - 1, col);
    if (popups) (col == 1 ? portPopup_ : interfacePopup_)->popup(QCursor::pos());
}

void TCComm::PortItemClick(int channel) {
    // The popup items act on the remembered cell, so a port choice takes effect only while a port
    // cell is selected. InterfaceItemClick has the matching test for column 2.
    if (selCol_ == 1) setChannelCell(selRow_, QString::number(channel));
}

void TCComm::InterfaceItemClick(const QString& caption) {
    if (selCol_ == 2) ui->StringGrid->item(selRow_ - 1, 2)->setText(caption);
}

void TCComm::BatchPortChange(int index) {
    if (index < 0 || index > 3) return;
    for (int r = 1; r <= 32; ++r) setChannelCell(r, QString::number(index));
}

void TCComm::PortDialogAccepted(const int (&ports)[4]) {
    // A copy that the lambda can hold by value, independent of the caller's array.
    int bind[4];
    std::memcpy(bind, ports, sizeof bind);
    if (Main)
        Main->RestartCollection(
            [bind] {
                for (int c = 0; c < 4; ++c) WinComms->SetPort(c, bind[c]);
            },
            true, false);
    // Must follow the restart, because the captions are read from WinComms->Port and would
    // otherwise show the old ports.
    captionPorts();
    ui->StringGrid->viewport()->update();
}

void TCComm::BitBtnClick(int tag) {
    switch (tag) {
        case 1: {
            CIPAddr = new TCIPAddr(this, TWinComms::kDefaultThirdOctet,
                                   ui->ComboBox_GroupNo->currentIndex());
            // The dialog has WA_DeleteOnClose set, so it is gone once exec returns and CIPAddr
            // must not be used after this.
            CIPAddr->exec();
            return;
        }
        case 4: {
            int ports[4];
            for (int c = 0; c < 4; ++c) ports[c] = WinComms ? WinComms->Port(c) : 0;
            // The dialog writes its result into this array by reference. That works because exec
            // blocks until the dialog ends, and the array is still there after the dialog has
            // deleted itself.
            CPortSet = new TCPortSet(this, ports);
            if (CPortSet->exec() == QDialog::Accepted) PortDialogAccepted(ports);
            return;
        }
        case 2: {
            UnitCommEntry table[32] = {};
            for (int r = 1; r <= 32; ++r) {
                table[r - 1].Channel = RowChannel(r);
                // The limit of 255 applies to the bytes of the local 8-bit text, not to its
                // characters.
                const std::string adapter = TUtils::CutText(
                    ui->StringGrid->item(r - 1, 2)->text().toLocal8Bit().toStdString(), 255);
                TUtils::CopyText(table[r - 1].Adapter, adapter.c_str(), 255);
            }
            // With nothing selected currentIndex is -1, which is stored as group index 0.
            const int32_t group = qMax(0, ui->ComboBox_GroupNo->currentIndex());
            // Holds table by reference, so it has to run before this case returns. DBase is filled
            // first because CommunicationSettings is then given DBase's own table and group.
            const auto store = [&table, group] {
                std::copy(std::begin(table), std::end(table), std::begin(DBase->UnitComm));
                DBase->GroupIndex = group;
                DBase->CommunicationSettings(DBase->UnitComm, DBase->GroupIndex, 1);
            };
            if (Main)
                Main->RestartCollection(store, true, false);
            else
                store();
            TFormPosition::Close(this);
            if (Main) Main->ShowLanAddress();
            return;
        }
        case 3:
            TFormPosition::Close(this);
            return;
        default:
            return;
    }
}
