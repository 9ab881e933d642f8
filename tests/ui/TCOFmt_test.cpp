// The port settings window against simulated units: a received fixed-rate device, the rate a
// chosen device fixes, the order of the words a transmit writes, the refusal of a transmit
// while a list has no choice, and a silent unit.
#include "maintenance/ui/TCOFmt.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

#include "UnitWindowRig.h"
#include "shell/ui/TWindowKit.h"

namespace {

using Rig = UnitWindowRig<TCOFmt>;

// Channel n's baud rate and device code at R000100 + 4 (n - 1), high words first.
void PutPort(SimUnit& u, int n, uint32_t baud, uint32_t device) {
    u.write32('R', 100 + 4 * uint32_t(n - 1), baud);
    u.write32('R', 102 + 4 * uint32_t(n - 1), device);
}

void PutGoodPorts(SimUnit& u) {
    PutPort(u, 1, 38400, 0x2000B);  // LED display with a received 38400
    PutPort(u, 2, 76800, 0x20001);  // RS-485 "ZEV"
    PutPort(u, 3, 19200, 0x10007);  // "PC App(ASCII)"
    u.write('R', 685, 1);
    u.write('R', 686, 2);
    u.write('R', 687, 0x55);
}

}  // namespace

TEST(TCOFmt, ReceivedFixedRateDeviceKeepsTheReceivedRateDisabled) {
    Rig rig(1, COFmt);
    PutGoodPorts(rig.unit(1));
    TCOFmt* w = rig.open();  // receives on show, unit 01
    EXPECT_EQ(w->DeviceBox(1)->currentText(), "LED DISPLAY");
    EXPECT_EQ(w->BaudBox(1)->currentText(), "38400");
    EXPECT_FALSE(w->BaudBox(1)->isEnabled());
    EXPECT_EQ(w->DeviceBox(2)->currentText(), "ZEV");
    EXPECT_EQ(w->BaudBox(2)->currentText(), "76800");
    EXPECT_TRUE(w->BaudBox(2)->isEnabled());
    EXPECT_EQ(TWindowKit::RadioIndex(w->findChild<QGroupBox*>("Prt1")), 1);
    EXPECT_EQ(TWindowKit::RadioIndex(w->findChild<QGroupBox*>("Prt2")), 2);
    EXPECT_TRUE(rig.messages.boxes.isEmpty());

    // "Analog Out" chosen on RS-232C CH2 fixes that channel's rate, not the RS-485 one.
    w->DeviceBox(3)->setCurrentIndex(4);
    w->ComboBoxChange(w->DeviceBox(3));
    EXPECT_EQ(w->BaudBox(3)->currentText(), "38400");
    EXPECT_FALSE(w->BaudBox(3)->isEnabled());
    EXPECT_EQ(w->BaudBox(2)->currentText(), "76800");
    // Choosing the LED display again shows its own rate.
    w->DeviceBox(1)->setCurrentIndex(2);
    w->ComboBoxChange(w->DeviceBox(1));
    EXPECT_EQ(w->BaudBox(1)->currentText(), "19200");
    // Back to a free device: the rate is free again and keeps its choice.
    w->DeviceBox(3)->setCurrentIndex(0);
    w->ComboBoxChange(w->DeviceBox(3));
    EXPECT_TRUE(w->BaudBox(3)->isEnabled());
    EXPECT_EQ(w->BaudBox(3)->currentText(), "38400");
    EXPECT_TRUE(TFormPosition::Frame(w)->grab().save(ScreenshotPath("TCOFmt.png")));
}

TEST(TCOFmt, TransmitWritesEachChannelThenAppliesItThenTheTriggers) {
    Rig rig(1, COFmt);
    PutGoodPorts(rig.unit(1));
    TCOFmt* w = rig.open();
    w->DeviceBox(3)->setCurrentIndex(4);  // "Analog Out": 38400
    w->ComboBoxChange(w->DeviceBox(3));
    TWindowKit::SetRadioIndex(w->findChild<QGroupBox*>("Prt1"), 0);
    rig.unit(1).write('R', 687, 0x77);  // changed on the unit since the receive
    rig.unit(1).clearFrameLog();
    rig.messages.boxes.clear();
    w->findChild<QPushButton*>("BitBtn1")->click();
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{8});  // no question first
    EXPECT_EQ(HistoryLines(), 1);

    std::vector<std::string> writes;
    for (const auto& f : rig.unit(1).frameLog())
        if (f.command == 'W')
            writes.push_back(std::string(1, f.area) + std::to_string(f.word) + "x" +
                             std::to_string(f.count));
    const std::vector<std::string> expected = {"R100x4", "D149x1", "R104x4", "D149x1",
                                               "R108x4", "D149x1", "R685x3"};
    EXPECT_EQ(writes, expected);
    EXPECT_EQ(rig.commands(1).portApplies(), (std::vector<uint16_t>{1, 2, 3}));
    SimUnit& u = rig.unit(1);
    EXPECT_EQ(u.read32('R', 100), 38400u);  // the received rate, kept while the LED display stays
    EXPECT_EQ(u.read32('R', 102), 0x2000Bu);
    EXPECT_EQ(u.read32('R', 108), 38400u);
    EXPECT_EQ(u.read32('R', 110), 0x20007u);
    EXPECT_EQ(u.read('D', 149), 3);
    EXPECT_EQ(u.read('R', 685), 0);
    EXPECT_EQ(u.read('R', 686), 2);
    EXPECT_EQ(u.read('R', 687), 0x55);  // the value received, sent back unchanged
}

TEST(TCOFmt, TransmitIsRefusedWhileAListHasNoChoice) {
    struct Case {
        const char* what;
        int channel;
        uint32_t baud, device;
    };
    const Case cases[] = {{"no rate (0) on CH1", 1, 0, 0},
                          {"printer code on RS-485", 2, 19200, 0x20005}};
    for (const Case& c : cases) {
        Rig rig(1, COFmt);
        PutGoodPorts(rig.unit(1));
        PutPort(rig.unit(1), c.channel, c.baud, c.device);
        TCOFmt* w = rig.open();
        EXPECT_TRUE(w->BaudBox(c.channel)->currentIndex() < 0 ||
                    w->DeviceBox(c.channel)->currentIndex() < 0)
            << c.what;
        rig.unit(1).resetCounters();
        w->Transmit();
        EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{TCOFmt::kIncompleteMessage})
            << c.what;
        EXPECT_EQ(rig.unit(1).counters().frames, 0u) << c.what;
        EXPECT_EQ(HistoryLines(), 0) << c.what;
    }
}

TEST(TCOFmt, RatesTheListDoesNotOfferAreShownAndSentBackUnchanged) {
    Rig rig(2, COFmt);
    PutGoodPorts(rig.unit(1));
    PutPort(rig.unit(1), 1, 9600, 0x20005);  // printer at 9600
    PutPort(rig.unit(1), 3, 115200, 0x10007);
    PutGoodPorts(rig.unit(2));
    TCOFmt* w = rig.open();
    EXPECT_EQ(w->BaudBox(1)->currentText(), "9600");
    EXPECT_EQ(w->BaudBox(3)->currentText(), "115200");
    EXPECT_EQ(w->BaudBox(2)->currentText(), "76800");
    EXPECT_EQ(w->BaudBox(2)->count(), 3);
    rig.unit(1).write32('R', 100, 0);
    rig.unit(1).write32('R', 108, 0);
    w->Transmit();
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{8});
    EXPECT_EQ(rig.unit(1).read32('R', 100), 9600u);
    EXPECT_EQ(rig.unit(1).read32('R', 108), 115200u);
    // A unit with offered rates only: the lists are the offered rates again.
    w->findChild<QComboBox*>("SNo")->setCurrentIndex(1);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(w->BaudBox(n)->count(), 3) << n;
    EXPECT_EQ(w->BaudBox(1)->currentText(), "38400");
}

// The word the window does not show is kept per unit: unit 02 never gets unit 01's, and after
// a failed Receive on unit 02 its Transmit is refused until a Receive succeeds.
TEST(TCOFmt, KeptWordNeverCrossesToAnotherUnit) {
    Rig rig(2, COFmt);
    PutGoodPorts(rig.unit(1));
    PutGoodPorts(rig.unit(2));
    rig.unit(1).write('R', 687, 0x1111);
    rig.unit(2).write('R', 687, 0x2222);
    TCOFmt* w = rig.open();  // receives unit 01
    auto* sno = w->findChild<QComboBox*>("SNo");
    sno->setCurrentIndex(1);  // unit 02 receives
    rig.silence(2);
    w->Receive();  // fails: unit 02's word is no longer known
    rig.unit(2).clearFaults();
    // Every list chosen again by hand: still refused, nothing sent.
    for (int n = 1; n <= 3; ++n) {
        w->BaudBox(n)->setCurrentIndex(0);
        w->DeviceBox(n)->setCurrentIndex(0);
    }
    TWindowKit::SetRadioIndex(w->findChild<QGroupBox*>("Prt1"), 0);
    TWindowKit::SetRadioIndex(w->findChild<QGroupBox*>("Prt2"), 0);
    rig.unit(2).resetCounters();
    rig.messages.boxes.clear();
    w->Transmit();
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{TCOFmt::kNotReceivedMessage});
    EXPECT_EQ(rig.unit(2).counters().frames, 0u);
    EXPECT_EQ(rig.unit(2).read('R', 687), 0x2222);
    // Received again: its own word goes back; unit 01 keeps its own too.
    ASSERT_TRUE(w->Receive());
    rig.messages.boxes.clear();
    w->Transmit();
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{8});
    EXPECT_EQ(rig.unit(2).read('R', 687), 0x2222);
    sno->setCurrentIndex(0);
    rig.messages.boxes.clear();
    w->Transmit();
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{8});
    EXPECT_EQ(rig.unit(1).read('R', 687), 0x1111);
}

TEST(TCOFmt, SilentUnitLeavesEveryListEmptyWithoutAMessage) {
    Rig rig(2, COFmt);
    PutGoodPorts(rig.unit(1));
    TCOFmt* w = rig.open();
    ASSERT_EQ(w->DeviceBox(1)->currentIndex(), 2);
    rig.silence(2);
    w->findChild<QComboBox*>("SNo")->setCurrentIndex(1);  // unit 02 receives at once
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(w->BaudBox(n)->currentIndex(), -1);
        EXPECT_EQ(w->DeviceBox(n)->currentIndex(), -1);
    }
    EXPECT_EQ(TWindowKit::RadioIndex(w->findChild<QGroupBox*>("Prt1")), -1);
    EXPECT_TRUE(rig.messages.boxes.isEmpty());
}

TEST(TCOFmt, MonitorOnlyLevelHidesTransmitAndKeepsTheUnitUnderItsOwnKey) {
    {
        Rig rig(1, COFmt, 0);
        TCOFmt* w = rig.open();
        EXPECT_FALSE(w->findChild<QPushButton*>("BitBtn1")->isVisible());
        EXPECT_TRUE(w->findChild<QPushButton*>("BitBtn2")->isVisible());
        w->findChild<QComboBox*>("SNo")->setCurrentIndex(5);
        TFormPosition::Frame(w)->close();
        settle();
        EXPECT_EQ(IniFile(home::file("Forms.zin")).readInteger("COFmt", "SpindleNo", -9), 5);
    }
}
