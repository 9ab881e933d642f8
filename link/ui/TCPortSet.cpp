/*
 * Edits two separate sets of four ports: those kept in a unit, moved by TUnitIpTransfer, and those
 * of the PC's channels. Updating the PC set writes the ini file and fills the caller's array, but
 * binds nothing. The caller learns of it from the dialog result, which reject turns into Accepted
 * once an update has taken place. Button tags 11 to 13 serve the unit and 21 to 23 the PC.
 */
#include "link/ui/TCPortSet.h"

#include <QPushButton>
#include <QShowEvent>

#include "link/TWinComms.h"
#include "link/ui/TUnitIpTransfer.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/ui/NumberInput.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCPortSet.h"

TCPortSet* CPortSet = nullptr;

namespace {
int numberOr(const QString& text, int fallback) {
    return numberinput::Int(text, fallback);
}
}  // namespace

// Only a reference to newPorts is kept, so the caller's array must outlive the dialog.
TCPortSet::TCPortSet(QWidget* owner, int (&newPorts)[4])
    : QDialog(owner), ui(new Ui::TCPortSet), newPorts_(newPorts) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    for (int u = 1; u <= 32; ++u) ui->Sp->addItem(QString::asprintf("%2.2d", u));
    ui->Sp->setCurrentIndex(0);
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    if (Language) Language->Translate(this);
}

TCPortSet::~TCPortSet() {
    if (CPortSet == this) CPortSet = nullptr;
}

// Finds the edit by object name, with i from 0, so UnitEdit(0) is "Edit_Co_No1". The callers use
// the result without a null test, so the names in the form must match; the same holds for PcEdit.
QLineEdit* TCPortSet::UnitEdit(int i) const {
    return findChild<QLineEdit*>(QString("Edit_Co_No%1").arg(i + 1));
}
QLineEdit* TCPortSet::PcEdit(int i) const {
    return findChild<QLineEdit*>(QString("Edit_Pc_No%1").arg(i + 1));
}

void TCPortSet::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous()) BitBtnClick(22);
}

// The close box and Esc: after an Update the ports are written already, so the answer is OK.
void TCPortSet::reject() {
    if (updated_)
        done(QDialog::Accepted);
    else
        QDialog::reject();
}

void TCPortSet::BitBtnClick(int tag) {
    const int unit = ui->Sp->currentIndex() + 1;
    switch (tag) {
        case 11:
            TUnitIpTransfer::Transmit(
                unit,
                [this](UnitIpItem& item) {
                    // Text that is not a number becomes 0, and PortsValid then judges the whole
                    // item before anything is sent.
                    for (int i = 0; i < 4; ++i) item.Ports[i] = numberOr(UnitEdit(i)->text(), 0);
                },
                &UnitIpItem::PortsValid, 177);
            return;
        case 12: {
            UnitIpItem item;
            if (!TUnitIpTransfer::Receive(unit, item)) return;
            for (int i = 0; i < 4; ++i) UnitEdit(i)->setText(QString::number(item.Ports[i]));
            return;
        }
        case 13:
            for (int i = 0; i < 4; ++i)
                UnitEdit(i)->setText(QString::number(TWinComms::kDefaultPorts[i]));
            return;
        case 21: {
            IniFile ini(home::file("Ostelin.zin"));
            for (int i = 0; i < 4; ++i) {
                // Outside 1..65535 or not a number: the channel's default port.
                int p = numberOr(PcEdit(i)->text(), TWinComms::kDefaultPorts[i]);
                if (p < 1 || p > 65535) p = TWinComms::kDefaultPorts[i];
                newPorts_[i] = p;
                // The keys count from 1 and the channels from 0, so channel 0 is stored under key
                // "1". File and array receive the same corrected value.
                ini.writeInteger("PortArray", std::to_string(i + 1), p);
            }
            // Stays set for the life of the dialog, so a later cancel still reports Accepted and
            // the caller binds the ports.
            updated_ = true;
            return;
        }
        // Shows the ports WinComms has now. After an update these are still the old ones, because
        // the caller sets the new ones only when the dialog has ended.
        case 22:
            for (int i = 0; i < 4; ++i)
                PcEdit(i)->setText(QString::number(WinComms ? WinComms->Port(i) : 0));
            return;
        case 23:
            for (int i = 0; i < 4; ++i)
                PcEdit(i)->setText(QString::number(TWinComms::kDefaultPorts[i]));
            return;
        default:
            return;
    }
}
