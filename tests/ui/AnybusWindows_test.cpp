// The Anybus settings, static settings and monitor windows against simulated units: what they
// write and show, the software-version refusal, files, printing and screenshots.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <fstream>
#include <string>

#include "PdfSupport.h"
#include "UnitWindowRig.h"
#include "maintenance/ui/TCAnyb.h"
#include "maintenance/ui/TCAnybusMoni.h"
#include "maintenance/ui/TCAnybusMonitorSetting.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TPrint.h"
#include "shell/ui/TWindowKit.h"

namespace {
void Shot(QWidget* w, const char* name) {
    // Grabs the frame around the window, not only its contents. A picture that cannot be saved
    // fails the test but does not end it.
    EXPECT_TRUE(TFormPosition::Frame(w)->grab().save(ScreenshotPath(name)));
}
int Writes(SimUnit& u) {
    // Taken before and after an action, the count shows that a refused transmit wrote nothing at
    // all, which checking single registers could not.
    return int(u.counters().writes);
}
}  // namespace

TEST(AnybusSettings, ReceiveShowsTheUnitAndPROFINETTheModuleAddresses) {
    UnitWindowRig<TCAnyb> rig(1, CAnyb);
    SimUnit& u = rig.unit(1);
    u.write('R', 13, 5);  // PROFINET I/O
    u.write('R', 14, 2);  // stop signal "Both"
    u.write('R', 15, 1);  // Anybus
    // The octets 10 and 0 in the register differ from the module's 172.16, so the checks can tell
    // which of the two addresses the window shows.
    u.write('R', 16, 0x0A00);
    u.write('R', 22, 3);
    u.write('R', 23, 1);
    u.write('R', 28, 1);
    const uint8_t ip[4] = {172, 16, 0, 9}, mask[4] = {255, 255, 0, 0}, gw[4] = {172, 16, 0, 1};
    rig.commands(1).fieldbus().setModuleAddresses(ip, mask, gw);
    const uint8_t name[16] = {'S', 't', 'a', 't', 'i', 'o', 'n', '-', '7'};
    SimPutSwappedText(u, 'R', 30, name, 16);
    TCAnyb* w = rig.open();
    // "Completed" comes with the values already shown, not in front of empty fields.
    QString shownWithCompleted;
    // This hook stores the boxes in rig.messages itself, as the checks below read that list. It
    // looks at the station name at the moment box 8 appears, because after Receive has returned
    // the order could no longer be seen.
    TMsge::Hook = [&](const TMsge::Box& b) {
        rig.messages.boxes.append(b);
        if (b.number == 8)
            shownWithCompleted = w->findChild<QLineEdit*>("Edit_StationName")->text();
        return int(TMsge::IDOK);
    };
    ASSERT_TRUE(w->Receive());
    EXPECT_EQ(shownWithCompleted, "Station-7");
    rig.messages.setAnswer(TMsge::IDYES);
    // Replaces the hook that refers to local variables, and answers Yes so that Transmit gets past
    // its question.
    TMsge::Hook = [&](const TMsge::Box& b) {
        rig.messages.boxes.append(b);
        return int(TMsge::IDYES);
    };
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{8});
    EXPECT_EQ(w->Octet("IP", 1)->text(), "172");
    EXPECT_EQ(w->Octet("IP", 4)->text(), "9");
    EXPECT_EQ(w->Octet("SM", 2)->text(), "255");
    EXPECT_EQ(w->findChild<QComboBox*>("Mon")->currentIndex(), 5);
    EXPECT_EQ(w->findChild<QComboBox*>("ComboBox_Extension")->currentIndex(), 3);
    EXPECT_TRUE(w->findChild<QComboBox*>("ComboBox_Extension")->isEnabled());
    // The window does show the stop signal of the unit, choice 2; only sending it is left out, as
    // the transmit below shows.
    EXPECT_EQ(TWindowKit::RadioIndex(w->findChild<QGroupBox*>("Sig")), 2);
    EXPECT_EQ(w->findChild<QLineEdit*>("Edit_StationName")->text(), "Station-7");
    Shot(w, "TCAnyb.png");

    // Transmit: the stop signal goes as 0 whatever was shown; the octets as typed.
    rig.messages.boxes.clear();
    // Extension 3 is still chosen and needs newer software: 10244 passes here, while the next test
    // is refused with 10243.
    u.write('R', 10, 10244);
    w->Octet("IP", 1)->setText("192");
    w->Octet("IP", 2)->setText("168");
    w->Octet("IP", 3)->setText("1");
    w->Octet("IP", 4)->setText("10");
    w->Transmit();
    // 2 is the question before sending and 8 the "Completed" box; 86 follows once the values are
    // written.
    EXPECT_EQ(MessageNumbers(rig.messages), (std::vector<int>{2, 8, 86}));
    EXPECT_EQ(u.read('R', 14), 0);
    // Two octets share a register, the first in the high byte: 192 and 168 give 0xC0A8, then 1 and
    // 10 give 0x010A.
    EXPECT_EQ(u.read('R', 16), 0xC0A8);
    EXPECT_EQ(u.read('R', 17), 0x010A);
    // A transmit that went through leaves one line in the history; the refused ones in the tests
    // below leave none.
    EXPECT_EQ(HistoryLines(), 1);
}

TEST(AnybusSettings, StaticModesNeedTheNewerSoftwareAndNormalAsksAtOnce) {
    UnitWindowRig<TCAnyb> rig(1, CAnyb);
    SimUnit& u = rig.unit(1);
    u.write('R', 10, 10243);
    TCAnyb* w = rig.open();
    // Every choice made (a fresh window has none, and Transmit refuses it).
    TWindowKit::SetRadioIndex(w->findChild<QGroupBox*>("Use"), 1);
    w->findChild<QComboBox*>("Mon")->setCurrentIndex(0);
    TWindowKit::SetRadioIndex(w->findChild<QGroupBox*>("ComCheck"), 0);
    auto* ext = w->findChild<QComboBox*>("ComboBox_Extension");
    // Choice 2 is one of the static modes, so Transmit has to check the software version first.
    ext->setCurrentIndex(2);
    const int before = Writes(u);
    w->Transmit();
    // The version message is the only box: in this window the check comes before question 2, so
    // the user is not asked about something that cannot be done.
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{TCAnyb::kVersionMessage});
    EXPECT_EQ(Writes(u), before);
    EXPECT_EQ(HistoryLines(), 0);
    // "Normal": no version read, question 2 first.
    rig.messages.boxes.clear();
    rig.messages.setAnswer(TMsge::IDNO);
    ext->setCurrentIndex(0);
    // With the log emptied here, any frame found after Transmit would be traffic caused by it,
    // such as a version read.
    u.clearFrameLog();
    w->Transmit();
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{2});
    EXPECT_TRUE(u.frameLog().empty());
    // A failed receive keeps extension and check, empties the named fields.
    rig.messages.setAnswer(TMsge::IDYES);
    // Extension, check and a gateway octet get values first, so that kept and emptied fields can
    // be told apart after the failed receive.
    ext->setCurrentIndex(1);
    TWindowKit::SetRadioIndex(w->findChild<QGroupBox*>("ComCheck"), 1);
    w->Octet("GW", 1)->setText("5");
    rig.silence(1);
    EXPECT_FALSE(w->Receive());
    EXPECT_EQ(ext->currentIndex(), 1);
    EXPECT_EQ(TWindowKit::RadioIndex(w->findChild<QGroupBox*>("ComCheck")), 1);
    EXPECT_TRUE(w->Octet("GW", 1)->text().isEmpty());
    // -1 means that nothing is chosen. Transmit refuses that state, so a failed receive cannot
    // lead to sending leftovers.
    EXPECT_EQ(w->findChild<QComboBox*>("Mon")->currentIndex(), -1);
}

// A fresh window, and one after a failed Receive, has no choices: Transmit is refused with a
// warning and writes nothing (no 0xFFFF in R000013 / R000015).
TEST(AnybusSettings, TransmitWithoutChoicesIsRefusedAndWritesNothing) {
    UnitWindowRig<TCAnyb> rig(1, CAnyb);
    SimUnit& u = rig.unit(1);
    // Known values in the two registers make an unwanted write visible.
    u.write('R', 13, 2);
    u.write('R', 15, 1);
    TCAnyb* w = rig.open();
    for (const char* when : {"fresh", "after a failed receive"}) {
        if (std::string(when) != "fresh") {
            // A good receive comes first so that there are choices for the failed one to clear;
            // otherwise this round would only repeat the fresh window.
            ASSERT_TRUE(w->Receive());
            rig.silence(1);
            EXPECT_FALSE(w->Receive());
            // The unit answers again before Transmit is tried, so the missing writes are due to
            // the refusal and not to a silent unit.
            u.clearFaults();
        }
        rig.messages.boxes.clear();
        const int before = Writes(u);
        w->Transmit();
        EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{264}) << when;
        EXPECT_EQ(Writes(u), before) << when;
        EXPECT_EQ(u.read('R', 13), 2) << when;
        EXPECT_EQ(u.read('R', 15), 1) << when;
        EXPECT_EQ(HistoryLines(), 0) << when;
    }
}

namespace {
void WriteItemLists() {
    // Each section is one item group, with its Program value telling whether the items are common
    // (0), per step (1) or per program (2). An item line is number=kind,name and, if there is one,
    // a unit; a name may stand in quotes.
    std::ofstream(home::file("AnybusMonitorList_Inp.zin"), std::ios::binary)
        << "[Common]\r\nProgram=0\r\n5=0,Start\r\n6=0,Reset\r\n"
        << "[Step items]\r\nProgram=1\r\n3=1,\"Final torque\",Nm\r\n"
        << "[Program items]\r\nProgram=2\r\n5=2,Count\r\n";
    std::ofstream(home::file("AnybusMonitorList_Out.zin"), std::ios::binary)
        << "[Output common]\r\nProgram=0\r\n1=0,Ready\r\n";
}
}  // namespace

TEST(AnybusStaticSettings, LayoutItemCodesAddDeleteAndFiles) {
    UnitWindowRig<TCAnybusMonitorSetting> rig(1, CAnybusMonitorSetting);
    WriteItemLists();
    TCAnybusMonitorSetting* w = rig.open();
    auto* dev = w->findChild<QComboBox*>("ComboBox_DeviceType");
    auto* ext = w->findChild<QComboBox*>("ComboBox_Extension");
    dev->setCurrentIndex(3);
    ext->setCurrentIndex(1);
    w->LayOut();
    // Fourteen rows and a bank choice belong to device 3 with extension 1. Device 1 with extension
    // 0 has sixteen rows without one, so LayOut must run after either box is changed here.
    EXPECT_EQ(w->SetList(0)->rowCount(), 14);
    EXPECT_FALSE(w->findChild<QComboBox*>("ComboBox_Bank")->isHidden());
    dev->setCurrentIndex(1);
    ext->setCurrentIndex(0);
    w->LayOut();
    EXPECT_EQ(w->SetList(0)->rowCount(), 16);
    EXPECT_TRUE(w->findChild<QComboBox*>("ComboBox_Bank")->isHidden());

    // Program item group: program 3, item 5 of kind 2 gives 0x0C25.
    w->ShowPage(0);
    // Picks the third group, the one with Program=2 in the list file. Its items depend on a
    // program and not on a step, so the program box is shown and the step box hidden.
    w->GroupBox(0)->setCurrentIndex(2);
    // The index counts from 0, so 2 is program 3, which the item text then carries as "03-".
    w->ProgramBox(0)->setCurrentIndex(2);
    w->FillItemList(0);
    EXPECT_FALSE(w->ProgramBox(0)->isHidden());
    EXPECT_TRUE(w->StepBox(0)->isHidden());
    ASSERT_EQ(w->ItemList(0)->rowCount(), 1);
    EXPECT_EQ(w->ItemCode(0, 0), 0x0C25);
    EXPECT_EQ(w->ItemList(0)->item(0, 1)->text(), "03-Count");
    // Add on row 3 (bank 1, word 0), the selection moves down; Add on the last row stays.
    w->SetList(0)->selectRow(2);
    w->ItemList(0)->selectRow(0);
    // Button 1 adds the selected item to the selected row and button 2 further down deletes it.
    w->BitBtnClick(1);
    EXPECT_EQ(w->Items().Codes[0][1][0], 0x0C25);
    EXPECT_EQ(w->SetList(0)->currentRow(), 3);
    EXPECT_EQ(w->SetList(0)->item(2, 2)->text(), "0C25");
    w->SetList(0)->selectRow(15);
    w->BitBtnClick(1);
    EXPECT_EQ(w->SetList(0)->currentRow(), 15);
    EXPECT_EQ(w->Items().Codes[0][7][1], 0x0C25);
    w->BitBtnClick(2);
    // A deleted entry gets the empty code and not 0.
    EXPECT_EQ(w->Items().Codes[0][7][1], TAnybusStaticItems::EmptyCode);
    Shot(w, "TCAnybusMonitorSetting.png");

    // Save then open reproduces every entry, the device type and the extension.
    for (int d = 0; d < 2; ++d)
        for (int b = 0; b < 8; ++b)
            for (int k = 0; k < 16; ++k) w->Items().Codes[d][b][k] = d * 1000 + b * 16 + k;
    const QString path = QString::fromStdString(home::file("AnybusItems/x.zai").string());
    // Answers both the save and the open dialog with the same path, so no real dialog waits for a
    // user.
    TFileDialog::Hook = [path](const TFileDialog::Request&) { return path; };
    w->BitBtnClick(12);
    // Wipes all entries, and the device type next, so that an open which loads nothing cannot
    // pass.
    for (int d = 0; d < 2; ++d)
        for (int b = 0; b < 8; ++b)
            for (int k = 0; k < 16; ++k) w->Items().Codes[d][b][k] = 254;
    dev->setCurrentIndex(0);
    w->BitBtnClick(11);
    // The hook is shared by the whole program and would otherwise answer the dialogs of later
    // tests with this path.
    TFileDialog::Hook = nullptr;
    EXPECT_EQ(dev->currentIndex(), 1);
    EXPECT_EQ(ext->currentIndex(), 0);
    // Every entry was saved with a number of its own, for example 1127 for direction 1, bank 7,
    // word 15, so swapped indexes or a shifted block would show.
    for (int d = 0; d < 2; ++d)
        for (int b = 0; b < 8; ++b)
            for (int k = 0; k < 16; ++k)
                ASSERT_EQ(w->Items().Codes[d][b][k], d * 1000 + b * 16 + k);
}

TEST(AnybusStaticSettings, TransmitReceiveVersionAndPrint) {
    UnitWindowRig<TCAnybusMonitorSetting> rig(1, CAnybusMonitorSetting);
    WriteItemLists();
    SimUnit& u = rig.unit(1);
    TCAnybusMonitorSetting* w = rig.open();
    // The first input code and the last output code mark both ends of the block that is sent.
    w->Items().Codes[0][0][0] = 5;
    w->Items().Codes[1][7][15] = 0x0C25;
    u.write('R', 10, 10243);
    const int before = Writes(u);
    w->BitBtnClick(13);
    // Unlike the Anybus settings window, this one asks question 2 first and reads the version
    // afterwards; the refusal still comes before any write.
    EXPECT_EQ(MessageNumbers(rig.messages),
              (std::vector<int>{2, TCAnybusMonitorSetting::kVersionMessage}));
    EXPECT_EQ(Writes(u), before);
    u.write('R', 10, 10300);
    rig.messages.boxes.clear();
    w->BitBtnClick(13);
    EXPECT_EQ(MessageNumbers(rig.messages), (std::vector<int>{2, 8}));
    EXPECT_EQ(u.read('R', 400), 5);
    // Output codes start at register 530 with 16 words per bank, so bank 7, word 15 lands at 530 +
    // 112 + 15 = 657. Input codes start at 400.
    EXPECT_EQ(u.read('R', 530 + 7 * 16 + 15), 0x0C25);
    EXPECT_EQ(HistoryLines(), 0);
    // Receive: extension 1 ("Quadruple") leaves none chosen, the bank choice shown.
    u.write('R', 13, 3);
    u.write('R', 22, 1);
    // Register 401 is word 1 of input bank 0; code 6 is named "Reset" in the common section of the
    // input list.
    u.write('R', 401, 6);
    rig.messages.boxes.clear();
    w->BitBtnClick(14);
    // Here a receive that succeeds shows no box, not even "Completed".
    EXPECT_TRUE(rig.messages.boxes.isEmpty());
    EXPECT_EQ(w->findChild<QComboBox*>("ComboBox_Extension")->currentIndex(), -1);
    EXPECT_FALSE(w->findChild<QComboBox*>("ComboBox_Bank")->isHidden());
    EXPECT_EQ(w->SetList(0)->rowCount(), 14);
    EXPECT_EQ(w->Items().Codes[0][0][1], 6);
    EXPECT_EQ(w->SetList(0)->item(1, 3)->text(), "Reset");

    // Print to PDF: only the rows shown per bank; bank 4 beside bank 0.
    w->Items().Codes[1][4][1] = 0x0C25;
    const QString pdf = QString::fromStdString(home::file("items.pdf").string());
    // Supplies the file to print to in place of a printer choice, and is taken away again right
    // after the print.
    TPrint::Hook = [pdf](const QString&) { return pdf; };
    w->BitBtnClick(15);
    TPrint::Hook = nullptr;
    const QStringList pages = pdfsupport::Pages(pdf);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains("Anybus static settings"));
    EXPECT_TRUE(pages[0].contains("Reset"));
    EXPECT_TRUE(pages[1].contains("0C25"));
}

TEST(AnybusMonitor, QuadrupleModeLogAndValueTypes) {
    UnitWindowRig<TCAnybusMoni> rig(1, CAnybusMoni);
    SimUnit& u = rig.unit(1);
    u.write('R', 22, 3);
    TCAnybusMoni* w = rig.open();
    auto* button = w->findChild<QPushButton*>("SpeedButton1");
    button->setChecked(true);
    w->SpeedButtonClick(1);
    EXPECT_TRUE(w->Timer()->isActive());
    // From here on the test calls the tick itself. A running timer could add samples of its own
    // and upset the log counts below.
    w->Timer()->stop();
    w->Timer1Timer();  // a quiet first tick shows the sample
    EXPECT_FALSE(w->Grid(1, 4)->isHidden());
    EXPECT_FALSE(w->Grid(2, 4)->isHidden());
    // Word 8 is the data part's first: grid _3 starts at byte 16.
    EXPECT_EQ(w->CellText(1, 3, 2, 1), "16");
    // Rows hold single bytes and the data starts at row 2, so row 2 + n is byte 16 + n. The last
    // highlighted row is 2 + 19, byte 35, the second half of word 17.
    EXPECT_TRUE(w->Highlighted(1, 3, 2));
    EXPECT_TRUE(w->Highlighted(1, 3, 2 + 19));   // byte 35: word 17
    EXPECT_FALSE(w->Highlighted(1, 3, 2 + 20));  // word 18
    // Eleven non-zero input samples fill the log, the twelfth drops the oldest.
    for (uint16_t v = 1; v <= 12; ++v) {
        // The value written to raw word 8 therefore appears as word 9, which is the index the log
        // checks use.
        u.write('C', 26 + 8, v);  // raw words 8/9 swap in this mode: display word 9
        w->Timer1Timer();
    }
    // The log holds eleven samples with entry 0 the newest. After the values 1 to 12 the 1 is gone
    // and entry 10 holds the 2.
    EXPECT_EQ(w->Log().Logged(0), 11);
    // The output side was zero throughout, so it has logged nothing; the two directions are
    // counted separately.
    EXPECT_EQ(w->Log().Logged(1), 0);
    EXPECT_EQ(w->Log().Entry(10).area[0][9], 2);
    // An all-zero data part is not logged.
    u.write('C', 26 + 8, 0);
    w->Timer1Timer();
    // The newest entry is still the 12, so the zero sample neither took a place nor pushed an
    // older one out.
    EXPECT_EQ(w->Log().Entry(0).area[0][9], 12);
    // ASCII.
    u.write('C', 26 + 8, 0x4142);
    w->Timer1Timer();
    TWindowKit::SetRadioIndex(w->findChild<QGroupBox*>("RadioGroup1_ValueType"), 3);
    // A click sends the clicked signal even if the button is already chosen, as it would for a
    // user.
    w->findChild<QRadioButton*>("RadioGroup1_ValueType_item3")->click();
    EXPECT_EQ(w->CellText(1, 3, 4, 2), "AB");  // word 9 at bytes 18/19
    // The word column shows "AB" for 0x4142, but the byte rows run low byte first: byte 18 is
    // 0x42, "B", and byte 19 is 0x41, "A".
    EXPECT_EQ(w->CellText(1, 3, 4, 3), "B");
    EXPECT_EQ(w->CellText(1, 3, 5, 3), "A");
    rig.main->resize(1100, 1000);
    settle();
    TFormPosition::Frame(w)->adjustSize();
    settle();
    Shot(w, "TCAnybusMoni.png");
    // Paging.
    w->SpeedButtonClick(3);
    EXPECT_EQ(w->findChild<QLabel*>("Panel_Logging")->text(), "1 Page");
    // The interval: a text that is no number gives 100 ms.
    auto* interval = w->findChild<QComboBox*>("ComboBox_Interval");
    interval->addItem("x");
    interval->setCurrentIndex(interval->count() - 1);
    // Qt sends activated only when a user picks an entry, not on setCurrentIndex, so the test has
    // to emit it to reach the handler.
    emit interval->activated(interval->currentIndex());
    EXPECT_EQ(w->Timer()->interval(), 100);
}

TEST(AnybusStaticSettings, ColumnTitlesComeFromTheTextTable) {
    TempHome home;
    std::ofstream(home.file("Titles.zls"), std::ios::binary)
        << "[CAnybusMonitorSetting]\r\nStringGrid_SetList_Inp=B,D,C,Eingang\r\n"
        << "StringGrid_ItemList_Out=\"Code\",\"Inhalt, Ausgang\"\r\n";
    TLanguage language(home.file("Titles.zls"));
    // The language object is a local, and windows look up their texts through this global pointer.
    // The window lives in its own block so that it is gone before the pointer is cleared.
    Language = &language;
    {
        TCAnybusMonitorSetting w(nullptr);
        auto head = [&w](const char* grid, int c) {
            return w.findChild<QTableWidget*>(grid)->horizontalHeaderItem(c)->text();
        };
        // Titles are listed by column, so the fourth one belongs to column 3.
        EXPECT_EQ(head("StringGrid_SetList_Inp", 3), "Eingang");
        // Quotes keep the comma inside the title; without them "Inhalt, Ausgang" would split into
        // two columns.
        EXPECT_EQ(head("StringGrid_ItemList_Out", 1), "Inhalt, Ausgang");
        // A grid the table does not name keeps the built-in titles.
        EXPECT_EQ(head("StringGrid_SetList_Out", 3), "Contents");
        EXPECT_EQ(head("StringGrid_ItemList_Inp", 1), "Item");
    }
    // Cleared before the local object is destroyed, or later tests would follow a dangling
    // pointer.
    Language = nullptr;
}
