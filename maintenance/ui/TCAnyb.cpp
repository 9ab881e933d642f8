/*
 * Moves one AnybusSettings record between a unit and the form's controls. Receive reads the record
 * and show() spreads it over the controls; Settings() gathers it back and Transmit sends it. The
 * controls hold the state between those steps, with -1 as the index of a missing choice. A failed
 * Receive leaves such gaps through clearNamed(), and Transmit refuses to send until they are
 * filled.
 */
#include "maintenance/ui/TCAnyb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstring>

#include "link/TWinComms.h"
#include "maintenance/DebugNumber.h"
#include "shell/TUtils.h"
#include "shell/ui/NumberInput.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCAnyb.h"

TCAnyb* CAnyb = nullptr;

namespace {
// One range, 0 to 255, serves the twelve octet edits: three groups of four.
const FKEYRANGE kOctetRange[] = {TAKeyN::Range(0, 255, 0, "Address")};
const char* const kGroups[3] = {"IP", "SM", "GW"};
}  // namespace

TCAnyb::TCAnyb(QWidget* owner) : QWidget(owner), ui(new Ui::TCAnyb), frame_(this, "CAnyb") {
    ui->setupUi(this);
    TFeatureFrame::FillSpindles(ui->Sp);
    frame_.SetSpindleCombo(ui->Sp);
    frame_.SetRestrictedButtons({ui->BitBtn1});
    frame_.SetRanges(kOctetRange, 1);
    for (const char* g : kGroups)
        for (int k = 1; k <= 4; ++k) frame_.AddNumberEdit(Octet(g, k));
    ui->Sig->setVisible(false);
    ui->CheckBox1->setVisible(false);
    ui->Mon->setCurrentIndex(-1);
    ui->ComboBox_Extension->setCurrentIndex(0);
    TWindowKit::SetRadioIndex(ui->ComCheck, 0);
    // toggled fires both for the button that goes off and for the one that comes on. The handler
    // therefore looks up the current choice instead of using the signal's argument; the extension
    // mode is open only for choice 1.
    for (QRadioButton* r : ui->Use->findChildren<QRadioButton*>())
        connect(r, &QRadioButton::toggled, this, [this] {
            ui->ComboBox_Extension->setEnabled(TWindowKit::RadioIndex(ui->Use) == 1);
        });
    ui->ComboBox_Extension->setEnabled(false);
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] { Transmit(); });
    connect(ui->BitBtn2, &QPushButton::clicked, this, [this] { Receive(); });
    connect(ui->BitBtn3, &QPushButton::clicked, this, [this] { frame_.Close(); });
    if (Language) Language->Translate(this);
}

TCAnyb::~TCAnyb() {
    if (CAnyb == this) CAnyb = nullptr;
}

int TCAnyb::Unit() const {
    return numberinput::Int(ui->Sp->currentText(), 0);
}

QLineEdit* TCAnyb::Octet(const char* group, int k) const {
    // The edit is found by its object name: group "IP" and k 1 give "Edit_IP1". Callers use the
    // result without a null check, so the form must keep these twelve names.
    return findChild<QLineEdit*>(QString("Edit_%1%2").arg(group).arg(k));
}

// Leaves ComCheck and the extension mode as they are. Emptying Mon is enough to make Transmit stop
// with warning 264 until a device type is chosen or received.
void TCAnyb::clearNamed() {
    TWindowKit::SetRadioIndex(ui->Use, -1);
    TWindowKit::SetRadioIndex(ui->Sig, -1);
    ui->Mon->setCurrentIndex(-1);
    ui->CheckBox_Use_IP->setChecked(false);
    ui->CheckBox_Use_SN->setChecked(false);
    for (const char* g : kGroups)
        for (int k = 1; k <= 4; ++k) Octet(g, k)->clear();
    ui->Edit_StationName->clear();
}

void TCAnyb::show(const AnybusSettings& s) {
    TWindowKit::SetRadioIndex(ui->Use, s.typeSelection);
    TWindowKit::SetRadioIndex(ui->Sig, s.stopSignal);
    // An index from the unit that lies outside the combo box becomes -1, so an unknown type shows
    // as no choice and cannot be sent back unnoticed.
    ui->Mon->setCurrentIndex(s.deviceType >= 0 && s.deviceType < ui->Mon->count() ? s.deviceType
                                                                                  : -1);
    ui->ComboBox_Extension->setCurrentIndex(
        s.extension >= 0 && s.extension < ui->ComboBox_Extension->count() ? s.extension : -1);
    // Set here directly, since toggled does not fire when the received choice equals the one
    // already shown.
    ui->ComboBox_Extension->setEnabled(s.typeSelection == 1);
    ui->CheckBox_Use_IP->setChecked(s.useIpAddress != 0);
    const uint8_t* octets[3] = {s.ipAddress, s.subnetMask, s.gateway};
    for (int g = 0; g < 3; ++g)
        for (int k = 1; k <= 4; ++k)
            Octet(kGroups[g], k)->setText(QString::number(octets[g][k - 1]));
    TWindowKit::SetRadioIndex(ui->ComCheck, s.commCheck);
    ui->CheckBox_Use_SN->setChecked(s.useStationName != 0);
    // A name that fills the whole array has no terminating zero, so its length is bounded by the
    // array size.
    ui->Edit_StationName->setText(
        QString::fromUtf8(s.stationName, int(strnlen(s.stationName, sizeof s.stationName))));
}

bool TCAnyb::Receive() {
    AnybusSettings s{};
    const int unit = Unit();
    const bool ok = unit >= 1 && WinComms && WinComms->TransferAnybusSettings(unit, s, 0);
    if (ok) {
        show(s);  // shown before "Completed" is, not behind its box
        if (Msge) Msge->ShowInformation(8);
    } else {
        if (Msge) Msge->ShowWarning(6);
        clearNamed();
    }
    return ok;
}

AnybusSettings TCAnyb::Settings() const {
    // The record starts zeroed, so the bytes after a short station name are zero when it is sent.
    AnybusSettings s{};
    s.typeSelection = TWindowKit::RadioIndex(ui->Use);
    s.stopSignal = 0;
    s.deviceType = ui->Mon->currentIndex();
    s.extension = ui->ComboBox_Extension->currentIndex();
    s.useIpAddress = ui->CheckBox_Use_IP->isChecked() ? 1 : 0;
    // Octet edits count from 1 and the arrays from 0, so "Edit_SM4" goes to subnetMask[3]. The
    // cast keeps the low 8 bits: 300 would be stored as 44.
    uint8_t* octets[3] = {s.ipAddress, s.subnetMask, s.gateway};
    for (int g = 0; g < 3; ++g)
        for (int k = 1; k <= 4; ++k)
            octets[g][k - 1] =
                uint8_t(uint64_t(debugnumber::Or(Octet(kGroups[g], k)->text().toStdString(), 0)));
    s.commCheck = TWindowKit::RadioIndex(ui->ComCheck);
    s.useStationName = ui->CheckBox_Use_SN->isChecked() ? 1 : 0;
    // At most 16 bytes, cut on a character boundary.
    const std::string name = TUtils::CutText(ui->Edit_StationName->text().toStdString(), 16);
    // Copies the bytes without a terminator; the cut to 16 above is what bounds this write.
    std::memcpy(s.stationName, name.data(), name.size());
    return s;
}

void TCAnyb::Transmit() {
    const int unit = Unit();
    // Nothing is written without a real value: a choice that is missing (a fresh window, or a
    // Receive that failed) would go to the unit as 0xFFFF.
    if (TWindowKit::RadioIndex(ui->Use) < 0 || ui->Mon->currentIndex() < 0 ||
        ui->ComboBox_Extension->currentIndex() < 0 || TWindowKit::RadioIndex(ui->ComCheck) < 0) {
        if (Msge) Msge->ShowWarning(264);
        return;
    }
    const int extension = ui->ComboBox_Extension->currentIndex();
    // Extension modes 2 and 3 need a recent enough unit, so its version is read before the
    // question is asked. Software 10243 is refused and 10244 passes; other modes skip this read.
    if (extension == 2 || extension == 3) {
        int fpga = 0, software = 0;
        if (unit < 1 || !WinComms || !WinComms->ReadVersions(unit, fpga, software)) {
            if (Msge) Msge->ShowWarning(6);
            return;
        }
        if (software < kStaticVersion) {
            if (Msge) Msge->ShowWarning(kVersionMessage);
            return;
        }
    }
    if (!TFeatureFrame::Confirm(2)) return;
    // The controls are read after the question is answered, so the record holds what they show at
    // that moment.
    AnybusSettings s = Settings();
    const bool ok = unit >= 1 && WinComms && WinComms->TransferAnybusSettings(unit, s, 1);
    if (Msge) {
        if (ok) {
            Msge->ShowInformation(8);
            Msge->ShowInformation(86);
        } else {
            Msge->ShowWarning(6);
        }
    }
    // Reached after success and failure alike, but not after the earlier returns: a refused or
    // unconfirmed transmit leaves no history line.
    frame_.History(unit);
}
