// The port settings window ("Port setting", global COFmt): for each of a unit's three serial
// channels the baud rate and the device, and the printer data-out trigger of the two RS-232C
// channels. It receives when shown and whenever the unit changes (a failed receive is silent),
// and transmits without a question. Opened from Setting > Port and by the communication test,
// which then owns it; whichever comes first makes it, later requests show the same window.
#pragma once

#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>

#include "maintenance/TPortChoices.h"
#include "shell/ui/TFeatureFrame.h"

namespace Ui {
class TCOFmt;
}
class QComboBox;

class TCOFmt : public QWidget {
    Q_OBJECT
public:
    static constexpr int MenuTag = 6030;
    // The message shown when Transmit finds a list without a choice.
    static constexpr int kIncompleteMessage = 266;
    // The unit's settings were not received (the word this window does not show is unknown).
    static constexpr int kNotReceivedMessage = 265;

    explicit TCOFmt(QWidget* owner);
    ~TCOFmt() override;

    // The unit in SNo (its text as a number, 0 for none).
    int Unit() const;
    // Receive: fills the lists from the unit; no message whatever the outcome. True on success.
    bool Receive();
    // Transmit: refused with the warning above while a list has no choice; else sends the
    // block, information 8 or warning 6, and one operation-history line.
    void Transmit();
    // A change of SNo (receives) or of a device list (fixes its channel's rate).
    void ComboBoxChange(QComboBox* sender);
    // The choices the window shows now.
    PortChoices Choices() const;
    QComboBox* BaudBox(int channel) const;
    QComboBox* DeviceBox(int channel) const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void showChoices(const PortChoices& c);
    void applyFixedBaud(int channel);

    std::unique_ptr<Ui::TCOFmt> ui;
    TFeatureFrame frame_;
    bool started_ = false;
    // R000687 of each unit as last received from it (sent back unchanged); a unit whose
    // last Receive failed has none, and its Transmit is refused.
    std::map<int, uint16_t> kept687_;
};

extern TCOFmt* COFmt;
