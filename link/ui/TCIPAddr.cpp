/*
 * Edits the first three parts of the PC side's network address and, separately, the address parts
 * and master number kept in one unit. The PC side is read with TWinComms::ReadLanAddress and
 * stored in the ini file, after which each channel prepares its address again. The unit side goes
 * through TUnitIpTransfer and touches no file here. Clicking an edit or pressing Enter in it opens
 * the number pad. BitBtn3, the update button, is enabled only after a PC part has changed.
 */
#include "link/ui/TCIPAddr.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

#include "link/TWinComms.h"
#include "link/ui/TUnitIpTransfer.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/ui/NumberInput.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMain.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCIPAddr.h"

TCIPAddr* CIPAddr = nullptr;

namespace {
// Text that is not a number counts as 0.
int numberOf(const QLineEdit* e) {
    return numberinput::Int(e->text(), 0);
}
}  // namespace

TCIPAddr::TCIPAddr(QWidget* owner, int defaultThirdOctet, int groupIndex)
    : QDialog(owner),
      ui(new Ui::TCIPAddr),
      defaultThirdOctet_(defaultThirdOctet),
      groupIndex_(groupIndex) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    for (int u = 1; u <= 32; ++u) ui->Sp->addItem(QString::asprintf("%2.2d", u));
    // These 29 entries follow the 32 unit entries, and UnitOfItem depends on that order and on
    // both counts.
    for (int n = 71; n <= 99; ++n) ui->Sp->addItem(QString::number(n));
    for (int m = 1; m <= 16; ++m) ui->ComboBox_MasterNo->addItem(QString::number(m));
    // All edits open the number pad, but only those named Edit_Conf enable the update button.
    // Renaming one of them in the form would break that link without an error.
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        e->installEventFilter(this);
        if (e->objectName().startsWith("Edit_Conf"))
            connect(e, &QLineEdit::textChanged, this, [this] { ui->BitBtn3->setEnabled(true); });
    }
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    if (Language) Language->Translate(this);
}

TCIPAddr::~TCIPAddr() {
    if (CIPAddr == this) CIPAddr = nullptr;
}

// Maps the list position, not its text. Index 31 ("32") gives unit 32, index 32 ("71") gives unit
// 1 and index 60 ("99") gives unit 29. Anything else, such as -1 for no selection, gives 0.
int TCIPAddr::UnitOfItem(int index) {
    if (index >= 0 && index < 32) return index + 1;
    if (index >= 32 && index < 32 + 29) return index - 32 + 1;
    return 0;
}

bool TCIPAddr::UpdateEnabled() const {
    return ui->BitBtn3->isEnabled();
}

void TCIPAddr::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (e->spontaneous()) return;
    // Filling the edits emits textChanged, which enables the update button, so the button is
    // disabled after this and not before.
    BitBtnClick(2);
    ui->Sp->setCurrentIndex(0);
    ui->BitBtn3->setEnabled(false);
}

bool TCIPAddr::eventFilter(QObject* watched, QEvent* e) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    const bool click = e->type() == QEvent::MouseButtonRelease &&
                       static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton;
    const bool enter =
        e->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return ||
                                          static_cast<QKeyEvent*>(e)->key() == Qt::Key_Enter);
    if (edit && (click || enter)) {
        EditClick(edit);
        // The event is consumed, so Enter does not go on to the dialog, where it could press the
        // default button. Other keys and events take the normal path.
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TCIPAddr::EditClick(QLineEdit* edit) {
    const QString answer = TAKeyN::Ask(this, TAKeyN::Range(1, 254, 0, "Address"), edit->text());
    // An empty answer leaves the edit as it was.
    if (!answer.isEmpty()) edit->setText(answer);
}

void TCIPAddr::BitBtnClick(int tag) {
    QLineEdit* pc[3] = {ui->Edit_Conf_Addr1, ui->Edit_Conf_Addr2, ui->Edit_Conf_Addr3};
    QLineEdit* unitEdits[3] = {ui->Edit_Cont_Addr1, ui->Edit_Cont_Addr2, ui->Edit_Cont_Addr3};
    const int unit = UnitOfItem(ui->Sp->currentIndex());
    switch (tag) {
        case 1:
            pc[0]->setText("192");
            pc[1]->setText("168");
            pc[2]->setText(QString::number(defaultThirdOctet_));
            return;
        case 2: {
            int ip[3] = {};
            TWinComms::ReadLanAddress(ip[0], ip[1], ip[2], nullptr);
            for (int i = 0; i < 3; ++i) pc[i]->setText(QString::number(ip[i]));
            return;
        }
        // The edits are read before the restart and captured by value. Parts 192, 168 and 5 are
        // stored as "192.168.5.*", with the 5 also written on its own as LAN_DefaultAddr3. The
        // file is written before the channels prepare their addresses.
        case 3: {
            // The stored third octet is the base: the channels and routes add the group index
            // in force once (the one chosen in the communication window applies after its OK).
            const int a = numberOf(pc[0]), b = numberOf(pc[1]), c = numberOf(pc[2]);
            const auto store = [a, b, c] {
                IniFile ini(home::file("Ostelin.zin"));
                ini.writeString("Communication", "LAN_IPAddress",
                                QString::asprintf("%d.%d.%d.*", a, b, c).toStdString());
                ini.writeInteger("Communication", "LAN_DefaultAddr3", c);
                if (WinComms)
                    for (int ch = 0; ch < TWinComms::kChannels; ++ch)
                        WinComms->PrepareChannelAddress(ch);
            };
            if (Main)
                Main->RestartCollection(store, false, false);
            else
                store();
            // Nothing is left to store until a PC part changes again, which enables the button
            // through textChanged.
            ui->BitBtn3->setEnabled(false);
            if (Main) Main->ShowLanAddress();
            return;
        }
        case 4: {
            UnitIpItem item;
            // On failure Receive has shown its warning already, and the edits keep their contents.
            if (!TUnitIpTransfer::Receive(unit, item)) return;
            for (int i = 0; i < 3; ++i) unitEdits[i]->setText(QString::number(item.Address[i]));
            // A master number outside 1 to 16 has no entry in the list, so the present choice
            // stays.
            if (item.Master >= 1 && item.Master <= 16)
                ui->ComboBox_MasterNo->setCurrentIndex(item.Master - 1);
            return;
        }
        case 5:
            TUnitIpTransfer::Transmit(
                unit,
                [&](UnitIpItem& item) {
                    for (int i = 0; i < 3; ++i) item.Address[i] = numberOf(unitEdits[i]);
                    item.Master = ui->ComboBox_MasterNo->currentIndex() + 1;
                },
                &UnitIpItem::AddressValid, 176);
            return;
        case 6:
            close();
            return;
        default:
            return;
    }
}
