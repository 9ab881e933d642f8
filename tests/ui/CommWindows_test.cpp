// The communication window and its IP address and port dialogs against simulated units.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

#include "SimMainRig.h"
#include "link/TReceiveThread.h"
#include "link/ui/TCComm.h"
#include "link/ui/TCIPAddr.h"
#include "link/ui/TCPortSet.h"
#include "platform/Endian.h"

namespace {
// As in the program's own use, CComm points to the window before it is shown; the test later
// expects it to be null again after OK.
TCComm* openComm(TMain& main) {
    auto* w = new TCComm(&main);
    CComm = w;
    main.AddChild(w)->show();
    settle();
    return w;
}
// Gives null when the widget has no line edit of that name.
QLineEdit* edit(QWidget* w, const char* name) {
    return w->findChild<QLineEdit*>(name);
}
}  // namespace

// Units 1 and 2 start on channels 0 and 1. After OK no unit uses channel 1 any more, so it has to
// be closed, while channel 2 is opened for the first time.
TEST(TCComm, BatchPortPutsEveryUnitOnOneChannelAndOkBindsOnlyUsedPorts) {
    SimMainRig rig(2, {0, 1});
    rig.start(2);
    TCComm* w = openComm(*rig.main);
    EXPECT_EQ(w->CellText(2, 1), QString::number(rig.ports[1]));
    // The choice covers all 32 rows, not just the two simulated units.
    w->BatchPortChange(2);
    for (int r = 1; r <= 32; ++r) EXPECT_EQ(w->CellText(r, 1), QString::number(rig.ports[2]));
    // Units 1..32 on channel 2, unit 5 back on channel 0.
    w->StringGridMouseUp(5, 1, false);
    w->PortItemClick(0);
    // Only the calls made by OK are to be compared. The channels are closed before any is opened
    // again, and the preparation comes last.
    rig.order.clear();
    w->findChild<QPushButton*>("BitBtn2")->click();
    settle();
    EXPECT_EQ(rig.order, (std::vector<std::string>{"change", "close", "open", "prepare"}));
    // UnitComm counts from 0: index 0 is unit 1 and index 4 is unit 5.
    EXPECT_EQ(DBase->UnitComm[0].Channel, 2);
    EXPECT_EQ(DBase->UnitComm[4].Channel, 0);
    const bool open[4] = {true, false, true, false};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(WinComms->Channel(c)->IsOpen(), open[c]) << c;
    EXPECT_EQ(IniFile(home::file("Ostelin.zin")).readString("Communication", "01", ""),
              "2,\"\",\"\"");
    EXPECT_EQ(CComm, nullptr);
}

// The batch choice changes what the window shows only. Cancel leaves unit 1 on channel 0 and calls
// none of the recorded steps.
TEST(TCComm, CancelStoresNothing) {
    SimMainRig rig(1);
    rig.start(1);
    TCComm* w = openComm(*rig.main);
    w->BatchPortChange(3);
    w->findChild<QPushButton*>("BitBtn3")->click();
    settle();
    EXPECT_EQ(DBase->UnitComm[0].Channel, 0);
    EXPECT_TRUE(rig.order.empty());
}

// Collection runs during the change, so the recorded order begins with "stop", a step that the OK
// test without collection does not have.
TEST(TCPortSet, UpdateThenCloseIsOkAndTheNewPortsBind) {
    SimMainRig rig(1);
    rig.start(1);
    rig.collect(true);
    TCComm* w = openComm(*rig.main);
    // The dialog writes its result through this pointer, so the array has to outlive it.
    int ports[4] = {};
    auto* d = new TCPortSet(w, ports);
    d->show();
    settle();
    EXPECT_EQ(d->PcEdit(0)->text(), QString::number(rig.ports[0]));
    // A port no other test program holds or takes while this one runs (the next port blocks
    // belong to test programs started alongside).
    const int moved = spareUdpPort();
    ASSERT_NE(moved, 0);
    d->PcEdit(0)->setText(QString::number(moved));
    d->PcEdit(1)->setText("70000");  // outside 1..65535: the default
    d->PcEdit(2)->setText("x");      // not a number: the default
    // 21 is the update. After it, even the close box ends the dialog as accepted, because the new
    // ports are already stored.
    d->BitBtnClick(21);
    d->reject();  // the close box
    EXPECT_EQ(d->result(), int(QDialog::Accepted));
    EXPECT_EQ(ports[0], moved);
    // The default is 5000 plus the index of the channel, so the refused texts at 1 and 2 become
    // 5001 and 5002.
    EXPECT_EQ(ports[1], 5001);
    EXPECT_EQ(ports[2], 5002);
    IniFile ini(home::file("Ostelin.zin"));
    // The keys count from 1: key "1" belongs to channel 0.
    EXPECT_EQ(ini.readInteger("PortArray", "1", 0), moved);
    rig.order.clear();
    // The test made the dialog itself, so it also hands the result to the window.
    w->PortDialogAccepted(ports);
    EXPECT_EQ(rig.order, (std::vector<std::string>{"stop", "change", "close", "open", "prepare"}));
    EXPECT_EQ(WinComms->Channel(0)->Port(), moved);
    // The receive thread was stopped for the change and has to be running again on the new port.
    EXPECT_TRUE(ReceiveThread[0]->Active());
    rig.collect(false);
}

// 12 reads the ports from the unit and 11 transmits them. The transmit reads the page first and
// then changes the port bytes in it, two for each port from byte 6 on.
TEST(TCPortSet, UnitPortsReadFirstAndChecked) {
    SimMainRig rig(1);
    rig.start(0);
    int ports[4] = {};
    auto* d = new TCPortSet(nullptr, ports);
    d->show();
    settle();
    d->BitBtnClick(12);
    EXPECT_EQ(d->UnitEdit(3)->text(), "5003");
    d->UnitEdit(0)->setText("6000");
    d->BitBtnClick(11);
    EXPECT_TRUE(rig.messages.shown(138));
    EXPECT_EQ(rig.commands[0]->page(3)[6], 0x17);  // 6000 = 0x1770, high byte first
    EXPECT_EQ(rig.commands[0]->page(3)[7], 0x70);
    // Port 0 is refused with message 177. This differs from the PC ports, where a bad value is
    // replaced by its default.
    d->UnitEdit(1)->setText("0");
    rig.messages.boxes.clear();
    const int requests = rig.commands[0]->mailboxRequests();
    d->BitBtnClick(11);
    EXPECT_TRUE(rig.messages.shown(177));
    EXPECT_EQ(rig.commands[0]->mailboxRequests(), requests + 1);  // the read only
    d->close();
}

// The page is built from little-endian words: 0xA8C0 becomes the bytes 192 and 168, 0x0023 becomes
// 35 and 0, and 0x8813 becomes 0x13 0x88, which is port 5000 with its high byte first. The last
// word is a marker that a transmit has to keep.
TEST(TCIPAddr, UnitItemShownTransmittedAndNothingWrittenAfterAFailedRead) {
    SimMainRig rig(1);
    rig.start(0);
    const uint16_t words[8] = {0xA8C0, 0x0023, 0x0001, 0x8813, 0x8913, 0x8A13, 0x8B13, 0x5A5A};
    uint8_t page[16];
    for (int k = 0; k < 8; ++k) endian::putU16LE(page + 2 * k, words[k]);
    rig.commands[0]->setPage(3, page);
    auto* d = new TCIPAddr(nullptr, 35, 0);
    d->show();
    settle();
    // "71" is unit 1.
    auto* sp = d->findChild<QComboBox*>("Sp");
    sp->setCurrentIndex(sp->findText("71"));
    EXPECT_EQ(TCIPAddr::UnitOfItem(sp->currentIndex()), 1);
    // 4 receives and 5 transmits. The master number comes from byte 4 of the page.
    d->BitBtnClick(4);
    EXPECT_EQ(edit(d, "Edit_Cont_Addr1")->text(), "192");
    EXPECT_EQ(edit(d, "Edit_Cont_Addr2")->text(), "168");
    EXPECT_EQ(edit(d, "Edit_Cont_Addr3")->text(), "35");
    EXPECT_EQ(d->findChild<QComboBox*>("ComboBox_MasterNo")->currentText(), "1");
    // The port dialog reads the same page 3, so the ports placed there appear as 5000 to 5003.
    int ports[4] = {};
    auto* p = new TCPortSet(nullptr, ports);
    p->show();
    settle();
    p->BitBtnClick(12);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p->UnitEdit(i)->text(), QString::number(5000 + i));
    p->close();

    edit(d, "Edit_Cont_Addr3")->setText("36");
    // Index 3 is the fourth item, so byte 4 becomes 4.
    d->findChild<QComboBox*>("ComboBox_MasterNo")->setCurrentIndex(3);
    d->BitBtnClick(5);
    EXPECT_TRUE(rig.messages.shown(138));
    auto stored = rig.commands[0]->page(3);
    EXPECT_EQ(stored[2], 36);
    EXPECT_EQ(stored[4], 4);
    EXPECT_EQ(stored[14], 0x5A);  // word 7 as read
    // A part outside 1..254 is refused before anything is sent.
    edit(d, "Edit_Cont_Addr1")->setText("0");
    d->BitBtnClick(5);
    EXPECT_TRUE(rig.messages.shown(176));
    // A failed read: warning 6 and no write.
    rig.commands[0]->setMailboxFail(true);
    // The address has to be valid again. With the 0 left in place the transmit would be refused
    // with 176 and would never reach the failing read.
    edit(d, "Edit_Cont_Addr1")->setText("10");
    const uint64_t writes = rig.sim->unit(1)->counters().writes;
    rig.messages.boxes.clear();
    d->BitBtnClick(5);
    EXPECT_TRUE(rig.messages.shown(6));
    // The read request is the only write the unit saw.
    EXPECT_EQ(rig.sim->unit(1)->counters().writes, writes + 1);
    d->close();
}

TEST(TCIPAddr, UpdateStoresTheBaseOctetAndGivesTheChannelsTheNewAddress) {
    SimMainRig rig(1);
    rig.start(0);
    // A group index other than 0 makes the stored base and the address in use differ, so a mix-up
    // of the two would show.
    DBase->GroupIndex = 2;
    auto* d = new TCIPAddr(nullptr, 35, 5);
    d->show();
    settle();
    EXPECT_FALSE(d->UpdateEnabled());
    // A third octet other than the rig's own base, so that the edit is a change.
    int ip1, ip2, ip3;
    TWinComms::ReadLanAddress(ip1, ip2, ip3, nullptr);
    // 40, or 41 if the base is 40 already. An unchanged octet would leave the update disabled.
    const int octet = ip3 == 40 ? 41 : 40;
    edit(d, "Edit_Conf_Addr3")->setText(QString::number(octet));
    EXPECT_TRUE(d->UpdateEnabled());
    d->BitBtnClick(3);
    IniFile ini(home::file("Ostelin.zin"));
    TWinComms::ReadLanAddress(ip1, ip2, ip3, nullptr);
    EXPECT_EQ(ip3, octet);  // the base: no group index added
    EXPECT_EQ(ini.readInteger("Communication", "LAN_DefaultAddr3", 0), octet);
    // The edit equals the stored value again, so there is nothing left to update.
    EXPECT_FALSE(d->UpdateEnabled());
    std::string dest;
    // The group index is added only when a unit's address is formed: base 40 with group index 2
    // gives 42 as the third part, and unit 1 gives the last part.
    ASSERT_TRUE(TWinComms::UnitAddressText(1, dest));
    EXPECT_EQ(dest, std::to_string(ip1) + "." + std::to_string(ip2) + "." +
                        std::to_string(octet + 2) + ".1");
    d->close();
}
