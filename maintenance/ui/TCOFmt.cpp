#include "maintenance/ui/TCOFmt.h"

#include <QComboBox>
#include <QPushButton>

#include "link/TWinComms.h"
#include "platform/IniFile.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCOFmt.h"

TCOFmt* COFmt = nullptr;

TCOFmt::TCOFmt(QWidget* owner) : QWidget(owner), ui(new Ui::TCOFmt), frame_(this, "COFmt") {
    ui->setupUi(this);
    TFeatureFrame::FillSpindles(ui->SNo);
    for (int n = 1; n <= TPortChoices::kChannels; ++n) {
        QComboBox* b = BaudBox(n);
        for (int rate : TPortChoices::BaudRates()) b->addItem(QString::number(rate));
        b->setCurrentIndex(-1);
        QComboBox* d = DeviceBox(n);
        for (const PortDevice& dev : TPortChoices::Devices(n)) d->addItem(dev.Name, dev.Code);
        d->setCurrentIndex(-1);
    }
    // The unit choice is kept under its own key.
    frame_.SetSpindleCombo(ui->SNo, 0, "SpindleNo");
    frame_.SetRestrictedButtons({ui->BitBtn1});
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] { Transmit(); });
    connect(ui->BitBtn2, &QPushButton::clicked, this, [this] { Receive(); });
    connect(ui->BitBtn3, &QPushButton::clicked, this, [this] { frame_.Close(); });
    // A new unit receives (not while the settings choose the first one); a device chosen by
    // the user fixes its channel's rate (a received one leaves the received rate shown).
    connect(ui->SNo, &QComboBox::currentIndexChanged, this, [this] {
        if (started_) ComboBoxChange(ui->SNo);
    });
    for (QComboBox* c : {ui->CH1D, ui->CH2D, ui->CH3D})
        connect(c, &QComboBox::activated, this, [this, c] { ComboBoxChange(c); });
    if (Language) Language->Translate(this);
}

TCOFmt::~TCOFmt() {
    if (COFmt == this) COFmt = nullptr;
}

QComboBox* TCOFmt::BaudBox(int channel) const {
    return findChild<QComboBox*>(QString("CH%1B").arg(channel));
}

QComboBox* TCOFmt::DeviceBox(int channel) const {
    return findChild<QComboBox*>(QString("CH%1D").arg(channel));
}

int TCOFmt::Unit() const {
    return TFeatureFrame::SpindleNumber(ui->SNo);
}

void TCOFmt::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (started_) return;
    started_ = true;
    Receive();
}

void TCOFmt::showChoices(const PortChoices& c) {
    for (int n = 1; n <= TPortChoices::kChannels; ++n) {
        // A rate the unit holds that the list does not offer is shown as one more item.
        QComboBox* baud = BaudBox(n);
        while (baud->count() > TPortChoices::OtherBaud()) baud->removeItem(baud->count() - 1);
        if (c.Channel[n - 1].Baud == TPortChoices::OtherBaud())
            baud->addItem(QString::number(c.Channel[n - 1].Rate));
        baud->setCurrentIndex(c.Channel[n - 1].Baud);
        DeviceBox(n)->setCurrentIndex(c.Channel[n - 1].Device);
        // A received device with a fixed rate keeps the received rate shown, disabled.
        const int device = c.Channel[n - 1].Device;
        const int32_t code = device >= 0 ? TPortChoices::Devices(n)[size_t(device)].Code : 0;
        BaudBox(n)->setEnabled(device < 0 || TPortChoices::FixedBaud(code) == 0);
    }
    TWindowKit::SetRadioIndex(ui->Prt1, c.Trigger[0]);
    TWindowKit::SetRadioIndex(ui->Prt2, c.Trigger[1]);
}

bool TCOFmt::Receive() {
    PortSettingsBlock block;
    const int unit = Unit();
    const bool ok = WinComms && WinComms->TransferPortSettings(unit, block, 0);
    if (ok)
        kept687_[unit] = block.words[14];
    else
        kept687_.erase(unit);
    showChoices(ok ? TPortChoices::FromBlock(block) : PortChoices{});
    return ok;
}

PortChoices TCOFmt::Choices() const {
    PortChoices c;
    for (int n = 1; n <= TPortChoices::kChannels; ++n) {
        c.Channel[n - 1].Baud = BaudBox(n)->currentIndex();
        if (c.Channel[n - 1].Baud == TPortChoices::OtherBaud())
            c.Channel[n - 1].Rate = BaudBox(n)->currentText().toInt();
        c.Channel[n - 1].Device = DeviceBox(n)->currentIndex();
    }
    c.Trigger[0] = TWindowKit::RadioIndex(ui->Prt1);
    c.Trigger[1] = TWindowKit::RadioIndex(ui->Prt2);
    return c;
}

void TCOFmt::applyFixedBaud(int channel) {
    QComboBox* d = DeviceBox(channel);
    QComboBox* b = BaudBox(channel);
    const int fixed =
        d->currentIndex() >= 0 ? TPortChoices::FixedBaud(d->currentData().toInt()) : 0;
    if (fixed != 0) b->setCurrentIndex(TPortChoices::BaudIndex(fixed));
    b->setEnabled(fixed == 0);
}

void TCOFmt::ComboBoxChange(QComboBox* sender) {
    if (sender == ui->SNo) {
        Receive();
        return;
    }
    for (int n = 1; n <= TPortChoices::kChannels; ++n)
        if (sender == DeviceBox(n)) applyFixedBaud(n);
}

void TCOFmt::Transmit() {
    PortSettingsBlock block;
    const int unit = Unit();
    const auto kept = kept687_.find(unit);
    if (kept == kept687_.end()) {
        // Another unit's word, or none, would overwrite a real setting of this unit.
        if (Msge) Msge->ShowWarning(kNotReceivedMessage);
        return;
    }
    if (!TPortChoices::ToBlock(Choices(), kept->second, block)) {
        // Sending "no choice" as 0 would overwrite a real setting of the unit.
        if (Msge) Msge->ShowWarning(kIncompleteMessage);
        return;
    }
    frame_.Report(WinComms && WinComms->TransferPortSettings(unit, block, 1), unit);
}
