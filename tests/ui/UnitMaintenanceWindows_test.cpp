// The unit maintenance and settings windows against simulated units: maintenance information
// (receive, the emptiness check, the memo), the amplifier calibration (presets, the capacity
// change, Auto, the preset dialog), the alarm history (order, Clear, CSV), the date setting,
// the date format and the "Others" settings, with a screenshot of each.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <cstring>

#include "UnitWindowRig.h"
#include "maintenance/TAmpCalibration.h"
#include "maintenance/TMainInfo.h"
#include "maintenance/ui/TADate.h"
#include "maintenance/ui/TCAlar.h"
#include "maintenance/ui/TCDFmt.h"
#include "maintenance/ui/TCMainC.h"
#include "maintenance/ui/TCMainC2.h"
#include "maintenance/ui/TCMainI.h"
#include "maintenance/ui/TCOFmt.h"
#include "maintenance/ui/TCOthe.h"
#include "maintenance/ui/UnitMaintenanceRegistration.h"
#include "platform/DateTime.h"
#include "shell/TUtils.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TCOLog.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TShippedFiles.h"
#include "shell/ui/TWindowKit.h"
#include "sim/SimAmplifier.h"
#include "sim/SimClock.h"

namespace {

// TCMainI takes the Debug flag; the rig makes it with the flag on.
struct MainIRig : UnitWindowRig<TCMainI> {
    explicit MainIRig(bool debug = true) : UnitWindowRig<TCMainI>(1, CMainI) {
        window = new TCMainI(main.get(), debug);
        CMainI = window;
        main->AddChild(window)->show();
        settle();
    }
    QLineEdit* edit(const char* n) { return window->findChild<QLineEdit*>(n); }
    void page(int p) { window->findChild<QTabWidget*>("PageControl")->setCurrentIndex(p); }
};

void PutMaintenancePages(SimCommands& c, const uint8_t production[3]) {
    uint8_t p0[16] = {2, 5, 'S', 'N', '-', '7', 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x27};  // 10000 h
    uint8_t p1[16] = {};
    std::memcpy(p1, production, 3);
    p1[8] = 0x17, p1[9] = 0x12, p1[10] = 0x31;                 // correction date 2017-12-31
    uint8_t p2[16] = {0x19, 0x06, 0x30, 0, 0, 0, 0x87, 0x1D};  // 7559 minutes
    c.setPage(0, p0);
    c.setPage(1, p1);
    c.setPage(2, p2);
}

// A preset of capacity k: U and W phase groups in item 2k + 5, DC current in 2k + 6, the DC
// voltage in item 4, as the unit keeps them (words high first, pages low byte first).
void PutPreset(SimCommands& c, int k, float range, int hard, int gain) {
    auto page = [&](float r, int h, int g, float soft) {
        uint8_t p[16] = {};
        const uint32_t q = uint32_t(int32_t(r * 65536.0f));
        const uint16_t w[8] = {uint16_t(q >> 16), uint16_t(q), uint16_t(h), uint16_t(g << 8),
                               uint16_t(q >> 16), uint16_t(q), uint16_t(h), uint16_t(g << 8)};
        for (int i = 0; i < 8; ++i) {
            p[2 * i] = uint8_t(w[i]);
            p[2 * i + 1] = uint8_t(w[i] >> 8);
        }
        const uint32_t s = uint32_t(int32_t(soft * 65536.0f));
        p[8] = uint8_t(s >> 16), p[9] = uint8_t(s >> 24), p[10] = uint8_t(s),
        p[11] = uint8_t(s >> 8);
        return std::vector<uint8_t>(p, p + 16);
    };
    c.setPage(2 * k + 5, page(range, hard, gain, 0).data());
    c.setPage(2 * k + 6, page(range, hard, gain, 0).data());
    c.setPage(4, page(48, 2048, 1, 1.5f).data());
}

int WritesTo(SimUnit& u, char area, uint32_t word) {
    int n = 0;
    for (const auto& f : u.frameLog()) n += f.command == 'W' && f.area == area && f.word == word;
    return n;
}

}  // namespace

TEST(TCMainI, ReceiveShowsTheRecordAndWarnsOfAnInvalidDate) {
    MainIRig rig;
    rig.unit(1).write('R', 10, 10244);
    rig.unit(1).write('C', 7, 0x0105);
    rig.unit(1).write('R', 8, 1);
    const uint8_t bad[3] = {0x16, 0x13, 0x09};  // month 13
    PutMaintenancePages(rig.commands(1), bad);
    rig.window->BitBtnClick(1);
    EXPECT_EQ(MessageNumbers(rig.messages), (std::vector<int>{33, 8}));
    EXPECT_EQ(rig.window->findChild<QLabel*>("SVer")->text(), "1.02.44");
    EXPECT_EQ(rig.window->findChild<QLabel*>("FVer")->text(), "1.05");
    EXPECT_EQ(rig.edit("Seri1")->text(), "SN-7");
    EXPECT_EQ(rig.edit("Clok1")->text(), "125");
    EXPECT_EQ(rig.edit("HVer2")->text(), "5");
    const MainInfoFields f = rig.window->Fields();
    EXPECT_EQ(f.SDat[0] * 10000 + f.SDat[1] * 100 + f.SDat[2], 20000101);
    EXPECT_EQ(f.BDat[0] * 10000 + f.BDat[1] * 100 + f.BDat[2], 20190630);
    EXPECT_EQ(f.DFmt, 1);
    EXPECT_TRUE(rig.window->findChild<QWidget*>("ProhibitionPanel")->isEnabled());

    // Back out: 125 hours as 7500 minutes, history line written.
    rig.messages.boxes.clear();
    rig.window->BitBtnClick(0);
    EXPECT_EQ(MessageNumbers(rig.messages), (std::vector<int>{2, 8}));
    EXPECT_EQ(rig.unit(1).readBlock('R', 132, 2), (std::vector<uint16_t>{0x0000, 0x1D4C}));
    EXPECT_EQ(HistoryLines(), 1);
    EXPECT_TRUE(TFormPosition::Frame(rig.window)->grab().save(ScreenshotPath("TCMainI.png")));
}

TEST(TCMainI, EmptyFieldRefusesTheTransmitAndTheDebugFlagGuardsTheFields) {
    MainIRig rig(false);
    EXPECT_FALSE(rig.window->findChild<QWidget*>("ProhibitionPanel")->isEnabled());
    EXPECT_FALSE(rig.window->findChild<QWidget*>("GroupBox2")->isEnabled());
    MainInfoFields f;
    f.HVer1 = "1", f.HVer2 = "2", f.Tuub1 = "3", f.Ruub1 = "4", f.Rfan1 = "5", f.Clok1 = "6";
    f.DFmt = 0;  // Seri1 stays empty
    rig.window->ShowFields(f);
    rig.unit(1).resetCounters();
    rig.window->BitBtnClick(0);
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{79});
    EXPECT_EQ(rig.unit(1).counters().frames, 0u);
    EXPECT_EQ(HistoryLines(), 0);
}

TEST(TCMainI, MemoGoesOutWithALineEndAfterEachWrappedLineAndASilentUnitKeepsIt) {
    MainIRig rig;
    rig.page(1);
    auto* memo = rig.window->findChild<QTextEdit*>("Memo");
    const QString text = QString(72, 'a') + QString(72, 'b') + QString(72, 'c') + QString(72, 'd');
    memo->setPlainText(text + "beyond");  // the memo takes 288 characters at most
    EXPECT_EQ(memo->toPlainText(), text);
    rig.window->BitBtnClick(0);
    EXPECT_EQ(MessageNumbers(rig.messages), (std::vector<int>{2, 8}));
    std::string sent;
    for (int item = 13; item <= 31; ++item) {
        const auto p = rig.commands(1).page(item);
        sent.append(reinterpret_cast<const char*>(p.data()), 16);
    }
    for (int k = 0; k < 4; ++k) EXPECT_EQ(sent.substr(size_t(74 * k + 72), 2), "\r\n") << k;
    EXPECT_EQ(sent[296], '\0');

    // Received back: invalid bytes become replacement characters.
    uint8_t page[16] = {'o', 'k', 0xFF, '\r', '\n', 'x', 0};
    rig.commands(1).setPage(13, page);
    rig.messages.boxes.clear();
    rig.window->BitBtnClick(1);
    EXPECT_EQ(memo->toPlainText(), QString("ok") + QChar(0xFFFD) + "\nx");
    rig.silence(1);
    rig.messages.boxes.clear();
    rig.window->BitBtnClick(1);
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{6});
    EXPECT_EQ(memo->toPlainText(), QString("ok") + QChar(0xFFFD) + "\nx");
}

namespace {

struct AmpRig : UnitWindowRig<TCMainC> {
    AmpRig() : UnitWindowRig<TCMainC>(2, CMainC), amp1(unit(1)), amp2(unit(2)) {
        PutPreset(commands(1), 0, 12.7f, 2048, 9);
        PutPreset(commands(1), 1, 300.0f, 1000, 20);
        PutPreset(commands(2), 0, 50.0f, 2048, 9);
    }
    // The dialog as a window of its own (the menu shows it modally).
    TCMainC* openDialog() {
        window = new TCMainC(main.get());
        CMainC = window;
        window->show();
        settle();
        return window;
    }
    ~AmpRig() {
        if (CMainC) CMainC->close();
        delete window;
    }
    SimAmplifier amp1, amp2;
};

}  // namespace

TEST(TCMainC, OpeningSetsUpThePresetAndChangingTheCapacityLeavesFirst) {
    AmpRig rig;
    TCMainC* w = rig.openDialog();
    EXPECT_EQ(w->PanelOf("Ran", 1)->text(), "12.00");  // 12.7 cut to a whole number
    EXPECT_EQ(w->UpDownOf("Ran", 1)->value(), 1200 - 30000);
    EXPECT_EQ(w->PanelOf("Dac", 1)->text(), "2048");
    EXPECT_EQ(w->PanelOf("Gai", 3)->text(), "9");
    EXPECT_EQ(w->PanelOf("Das", 4)->text(), "1.50");
    EXPECT_EQ(rig.unit(1).read('D', 6), 3);   // ZERO at show
    EXPECT_EQ(rig.amp1.hardOffset(0), 2048);  // the settings went to the unit at once

    rig.commands(1).clearCommands();
    rig.unit(1).clearFrameLog();
    const int mailbox = rig.commands(1).mailboxRequests();
    w->findChild<QComboBox*>("Cur")->setCurrentIndex(1);  // "200W"
    EXPECT_EQ(rig.commands(1).commands(), std::vector<uint16_t>{14});
    // Items 7, 8 and 4 read: one request each.
    EXPECT_EQ(rig.commands(1).mailboxRequests() - mailbox, 3);
    EXPECT_EQ(WritesTo(rig.unit(1), 'C', 380), 1);
    EXPECT_EQ(WritesTo(rig.unit(1), 'C', 404), 4);
    EXPECT_EQ(rig.amp1.hardOffset(0), 1000);
    EXPECT_EQ(w->PanelOf("Ran", 1)->text(), "300.00");

    // A new unit: calibration left on the unit set up before.
    rig.commands(2).clearCommands();
    rig.commands(1).clearCommands();
    w->findChild<QComboBox*>("Cur")->setCurrentIndex(0);
    rig.commands(1).clearCommands();
    w->findChild<QComboBox*>("SNo")->setCurrentIndex(1);
    EXPECT_EQ(rig.commands(1).commands(), std::vector<uint16_t>{14});
    EXPECT_EQ(w->PanelOf("Ran", 1)->text(), "50.00");
    EXPECT_TRUE(w->grab().save(ScreenshotPath("TCMainC.png")));
    // Closing leaves calibration on the unit chosen.
    rig.commands(2).clearCommands();
    w->close();
    EXPECT_EQ(rig.commands(2).commands(), std::vector<uint16_t>{14});
}

TEST(TCMainC, AutoStopsARunawayGroupRedAndEndsTheOthersGreen) {
    AmpRig rig;
    rig.amp1.setNeverCrosses(1, true);
    TCMainC* w = rig.openDialog();
    w->findChild<QPushButton*>("SpeedButton3")->click();
    EXPECT_TRUE(w->AutoTimer()->isActive());
    EXPECT_FALSE(w->findChild<QGroupBox*>("GroupBox1")->isEnabled());
    int ticks = 0;
    while (w->AutoOffset().Running() && ticks++ < 200) w->Timer2Timer();
    EXPECT_EQ(w->AutoOffset().MarkOf(2), TAutoOffset::Mark::Red);
    EXPECT_EQ(w->AutoOffset().MarkOf(1), TAutoOffset::Mark::Green);
    EXPECT_EQ(w->AutoOffset().MarkOf(3), TAutoOffset::Mark::Green);
    EXPECT_EQ(w->PanelOf("Mon", 2)->property("mark").toString(), QColor(Qt::red).name());
    EXPECT_EQ(w->PanelOf("Mon", 1)->property("mark").toString(), QColor(Qt::green).name());
    EXPECT_EQ(w->UpDownOf("Dac", 2)->value(), 4095);
    EXPECT_EQ(w->UpDownOf("Dac", 1)->value(), 2100);
    EXPECT_EQ(rig.amp1.hardOffset(0), 2100);
    EXPECT_EQ(rig.amp1.hardOffset(1), 4095);
    // The next tick releases Auto.
    w->Timer2Timer();
    EXPECT_FALSE(w->findChild<QPushButton*>("SpeedButton3")->isChecked());
    EXPECT_TRUE(w->findChild<QGroupBox*>("GroupBox1")->isEnabled());
    EXPECT_FALSE(w->AutoTimer()->isActive());
}

TEST(TCMainC, MonitorShowsTheLiveValuesAndEmptiesThemOnAFailedRead) {
    AmpRig rig;
    TCMainC* w = rig.openDialog();
    w->TimerTimer();
    EXPECT_EQ(w->PanelOf("Mon", 1)->text(), "0.52");  // (2100 - 2048) x 0.01
    EXPECT_EQ(w->PanelOf("Mon", 4)->text(), "48.00");
    rig.silence(1);
    w->TimerTimer();
    EXPECT_EQ(w->PanelOf("Mon", 1)->text(), "");
    EXPECT_EQ(w->PanelOf("Das", 2)->text(), "");
    rig.unit(1).clearFaults();
}

TEST(TCMainC2, WriteSendsEveryCapacityWithTheVoltageGroupAndCancelKeepsTheTexts) {
    AmpRig rig;
    {
        TCMainC2 preset(0, rig.main.get());
        preset.show();
        settle();
        preset.Edit("Ran", 2, 1)->setText("120.00");
        preset.Edit("Har", 2, 2)->setText("1500");
        preset.Edit("Gai", 5, 1)->setText("7");
        rig.unit(1).clearFrameLog();
        rig.messages.boxes.clear();
        preset.BitBtnClick(0);
        EXPECT_EQ(MessageNumbers(rig.messages), (std::vector<int>{2, 8}));
        EXPECT_EQ(preset.result(), QDialog::Accepted);
    }
    int mailboxWrites = 0;
    for (const auto& f : rig.unit(1).frameLog())
        mailboxWrites += f.command == 'W' && f.area == 'C' && f.word == 214 && f.count == 10;
    EXPECT_EQ(mailboxWrites, 12);  // three items for each of the four capacities
    const auto voltage = rig.commands(1).page(4);
    EXPECT_EQ(voltage[7], 7);                                           // its gain
    EXPECT_EQ(voltage[8] | voltage[9] | voltage[10] | voltage[11], 0);  // soft offset 0
    const auto u200 = rig.commands(1).page(7);
    EXPECT_EQ(u200[0] | (u200[1] << 8), 120);  // range 120 in the high word
    const auto dc200 = rig.commands(1).page(8);
    EXPECT_EQ(dc200[4] | (dc200[5] << 8), 1500);
    EXPECT_EQ(HistoryLines(), 1);
    EXPECT_EQ(IniFile(home::file("Forms.zin")).readString("CMainC2", "Ran21", ""), "120.00");

    // Cancel: nothing written, the texts kept.
    TCMainC2 again(0, rig.main.get());
    again.show();
    settle();
    EXPECT_EQ(again.Edit("Ran", 2, 1)->text(), "120.00");
    again.Edit("Ran", 3, 1)->setText("99.00");
    rig.unit(1).resetCounters();
    again.BitBtnClick(1);
    EXPECT_EQ(again.result(), QDialog::Rejected);
    EXPECT_EQ(rig.unit(1).counters().writes, 0u);
    EXPECT_EQ(IniFile(home::file("Forms.zin")).readString("CMainC2", "Ran31", ""), "99.00");
    again.show();
    settle();
    EXPECT_TRUE(again.grab().save(ScreenshotPath("TCMainC2.png")));
}

namespace {

void PutAlarm(SimUnit& u, int entry, uint16_t code, uint16_t d0, uint16_t d1, uint16_t d2,
              uint32_t driver) {
    const uint32_t w = 500000 + 6 * uint32_t(entry);
    u.write('R', w, code);
    u.write('R', w + 1, d0);
    u.write('R', w + 2, d1);
    u.write('R', w + 3, d2);
    u.write32('R', w + 4, driver);
}

}  // namespace

TEST(TCAlar, NewestFirstFromEitherEndIndexAndClear) {
    UnitWindowRig<TCAlar> rig(1, CAlar);
    TCAlar* w = rig.open();
    PutAlarm(rig.unit(1), 97, 6, 0x1603, 0x0921, 0x0509, 3);
    PutAlarm(rig.unit(1), 98, 14, 0x1603, 0x0921, 0x0510, 12);
    PutAlarm(rig.unit(1), 99, 5, 0x1613, 0x0921, 0x0511, 0);  // no valid date
    for (uint16_t index : {0, 100}) {
        rig.unit(1).write('R', 47233, index);
        rig.messages.boxes.clear();
        w->BitBtnClick(1);
        EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{8}) << index;
        QTreeWidget* list = w->List();
        ASSERT_EQ(list->topLevelItemCount(), 3) << index;
        EXPECT_EQ(list->topLevelItem(0)->text(1), "005");
        EXPECT_EQ(list->topLevelItem(0)->text(0), "");
        EXPECT_EQ(list->topLevelItem(1)->text(4), "Error Step No.:12");
        EXPECT_EQ(list->topLevelItem(2)->text(4), "Error Prg No.:03");
        EXPECT_FALSE(list->topLevelItem(2)->text(0).isEmpty());
    }
    EXPECT_TRUE(TFormPosition::Frame(w)->grab().save(ScreenshotPath("TCAlar.png")));

    // Clear answered No: nothing sent, nothing logged.
    rig.messages.setAnswer(TMsge::IDNO);
    rig.unit(1).resetCounters();
    w->BitBtnClick(2);
    EXPECT_EQ(rig.unit(1).counters().frames, 0u);
    EXPECT_EQ(HistoryLines(), 0);
    // A failed clear: warning 6 and a WOH_CLEAR line; the list kept.
    rig.messages.setAnswer(TMsge::IDYES);
    rig.silence(1);
    rig.messages.boxes.clear();
    w->BitBtnClick(2);
    EXPECT_EQ(MessageNumbers(rig.messages), (std::vector<int>{1, 6}));
    EXPECT_EQ(HistoryLines(), 1);
    EXPECT_NE(LastHistoryLine().find("\"Clear\""), std::string::npos) << LastHistoryLine();
    EXPECT_EQ(w->List()->topLevelItemCount(), 3);
}

TEST(TCAlar, CsvOfAnEmptyListAndACaptionWithAQuote) {
    UnitWindowRig<TCAlar> rig(1, CAlar);
    TCAlar* w = rig.open();
    const std::string path = (rig.home.path() / "alarms.csv").string();
    TFileDialog::Hook = [&](const TFileDialog::Request&) { return QString::fromStdString(path); };
    w->BitBtnClick(0);
    TFileDialog::Hook = nullptr;
    std::string all;
    {
        std::ifstream f(path, std::ios::binary);
        all.assign(std::istreambuf_iterator<char>(f), {});
    }
    EXPECT_EQ(all,
              "\"Date\",\"Code\",\"Application alarm message\",\"Code\",\"Driver alarm "
              "message\"\r\n");
    // A file that cannot be written is said.
    TFileDialog::Hook = [&](const TFileDialog::Request&) {
        return QString::fromStdString(path + "/no/such.csv");
    };
    rig.messages.boxes.clear();
    w->BitBtnClick(0);
    TFileDialog::Hook = nullptr;
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{9});

    // A caption holding a quote reads back whole in the operation history viewer.
    w->setWindowTitle("Alarm \"A\", history");
    rig.silence(1);
    w->BitBtnClick(2);
    TCOLog viewer(nullptr);
    viewer.FillList();
    ASSERT_GE(viewer.List()->topLevelItemCount(), 1);
    EXPECT_EQ(viewer.List()->topLevelItem(0)->text(1), "Alarm \"A\", history");
    EXPECT_EQ(viewer.List()->topLevelItem(0)->text(2), "01");
}

TEST(TADate, AllUnitsByBroadcastAndOneUnitReadBack) {
    UnitWindowRig<TADate> rig(2, ADate);
    SimClock c1(rig.unit(1)), c2(rig.unit(2));
    double old = 0;
    datetime::encode(datetime::Parts{2016, 3, 9, 13, 5, 9, 0}, old);
    c1.set(old);
    c2.set(old);
    IniFile(home::file("Forms.zin")).writeInteger("ADate", "SpindleNo", 2);
    TADate* w = rig.open();
    auto* sp = w->findChild<QComboBox*>("Sp");
    EXPECT_EQ(sp->currentText(), "ALL");
    EXPECT_EQ(w->Unit(), 255);
    EXPECT_EQ(w->findChild<QLabel*>("Myy")->text(), "");
    EXPECT_FALSE(w->findChild<QLabel*>("Pyy")->text().isEmpty());
    // Receive with "ALL" reads no clock, and says so.
    w->BitBtnClick(0);
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{TADate::kAllNotReadMessage});
    EXPECT_EQ(w->findChild<QLabel*>("Myy")->text(), "");
    rig.messages.boxes.clear();
    w->BitBtnClick(1);
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{10});
    EXPECT_EQ(w->findChild<QLabel*>("Myy")->text(), "");
    EXPECT_NE(LastHistoryLine().find("\"255\""), std::string::npos) << LastHistoryLine();
    ASSERT_TRUE(waitFor([&] { return c1.sets() == 1 && c2.sets() == 1; }, 2000));
    EXPECT_NEAR(c2.now(), datetime::now(), 3.0 / 86400);

    // Unit 02 chosen: its clock is shown.
    c2.set(old);
    sp->setCurrentIndex(2);
    EXPECT_EQ(w->findChild<QLabel*>("Myy")->text(), "2016");
    EXPECT_EQ(w->findChild<QLabel*>("Mhh")->text(), "13");
    EXPECT_TRUE(TFormPosition::Frame(w)->grab().save(ScreenshotPath("TADate.png")));
    rig.silence(2);
    w->BitBtnClick(0);
    EXPECT_EQ(w->findChild<QLabel*>("Myy")->text(), "");
}

TEST(TCDFmt, ReceiveAndTransmitTheFormatWord) {
    UnitWindowRig<TCDFmt> rig(1, CDFmt);
    TCDFmt* w = rig.open();
    w->BitBtnClick(0);  // no choice yet
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{266});
    rig.unit(1).write('R', 8, 2);
    rig.messages.boxes.clear();
    w->BitBtnClick(1);
    EXPECT_EQ(w->Format(), 2);
    TWindowKit::SetRadioIndex(w->findChild<QGroupBox*>("DFmt"), 1);
    w->BitBtnClick(0);
    EXPECT_EQ(MessageNumbers(rig.messages), (std::vector<int>{8, 2, 8}));
    EXPECT_EQ(rig.unit(1).read('R', 8), 1);
    EXPECT_EQ(HistoryLines(), 1);
    EXPECT_TRUE(TFormPosition::Frame(w)->grab().save(ScreenshotPath("TCDFmt.png")));
}

TEST(TCOthe, ValuesOutsideTheListsAndTheCommandsAnswer) {
    UnitWindowRig<TCOthe> rig(1, COthe);
    TCOthe* w = rig.open();
    SimUnit& u = rig.unit(1);
    u.write('R', 47246, 12);  // outside "1" to "10"
    u.write('R', 47244, 4);
    u.write('R', 688, 1);
    u.write('R', 694, 0);
    u.write('R', 24, 2);
    w->Receive();
    // The value outside the list is shown as it is, after the list.
    EXPECT_EQ(w->Field(0)->currentIndex(), 10);
    EXPECT_EQ(w->Field(0)->currentText(), "12");
    EXPECT_EQ(w->Field(1)->currentText(), "4");
    EXPECT_EQ(w->Field(4)->currentText(), "slow");
    EXPECT_TRUE(rig.messages.boxes.isEmpty());
    // Refused while a list shows a value it does not offer: no question, no frame.
    u.resetCounters();
    w->Transmit();
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{266});
    EXPECT_EQ(u.counters().frames, 0u);
    // Command 18 answered by another code: warning 6 and a history line.
    w->Field(0)->setCurrentIndex(9);
    rig.commands(1).setCommandMode(SimCommands::CommandMode::Fail, 5);
    rig.messages.boxes.clear();
    w->Transmit();
    EXPECT_EQ(MessageNumbers(rig.messages), (std::vector<int>{2, 6}));
    EXPECT_EQ(HistoryLines(), 1);
    EXPECT_EQ(u.read('R', 47246), 10);
    // Success: the question only.
    rig.commands(1).setCommandMode(SimCommands::CommandMode::Prompt);
    u.write('C', 324, 0);
    rig.messages.boxes.clear();
    w->Transmit();
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{2});
    EXPECT_EQ(HistoryLines(), 2);
    EXPECT_TRUE(TFormPosition::Frame(w)->grab().save(ScreenshotPath("TCOthe.png")));
    // A silent unit empties every list.
    rig.silence(1);
    rig.messages.boxes.clear();
    w->Receive();
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{6});
    for (int k = 0; k < 5; ++k) EXPECT_EQ(w->Field(k)->currentIndex(), -1) << k;
    EXPECT_EQ(w->Field(0)->count(), 10);  // the shown raw value is gone with the next receive
}

// Every message these windows show has a text of its own, not the stand-in of an unused number.
TEST(UnitMaintenanceTexts, MessagesHaveTheirOwnTexts) {
    TempHome home;
    TShippedFiles::InstallMissing();
    TMsge m;
    for (int n : {6, 8, 9, 10, 24, 25, 27, 33, 34, 35, 79, 137, TCOFmt::kIncompleteMessage}) {
        EXPECT_FALSE(m.Text(n).isEmpty()) << n;
        EXPECT_FALSE(m.Text(n).contains("could not be completed (message")) << n;
    }
    EXPECT_EQ(TDBase::GetErrorText("Application", 21), "Torque sensor error");
    EXPECT_EQ(TDBase::GetErrorText("Driver", 16), "Undervoltage");
}

// The menu commands open the windows into their global pointers, once; the maintenance
// information window takes the Debug flag from the Debug menu.
TEST(UnitMaintenanceMenu, CommandsOpenTheWindowsOnce) {
    SimMainRig rig(1);
    RegisterUnitMaintenanceWindows();
    rig.start(0);
    struct Entry {
        int tag;
        QWidget** global;
    };
    const Entry entries[] = {
        {5010, reinterpret_cast<QWidget**>(&CMainI)}, {5040, reinterpret_cast<QWidget**>(&CAlar)},
        {6021, reinterpret_cast<QWidget**>(&ADate)},  {6022, reinterpret_cast<QWidget**>(&CDFmt)},
        {6030, reinterpret_cast<QWidget**>(&COFmt)},  {6060, reinterpret_cast<QWidget**>(&COthe)}};
    for (const Entry& e : entries) {
        QAction* a = rig.main->ActionByTag(e.tag);
        ASSERT_NE(a, nullptr) << e.tag;
        EXPECT_TRUE(a->isEnabled()) << e.tag;
        a->trigger();
        settle();
        QWidget* first = *e.global;
        ASSERT_NE(first, nullptr) << e.tag;
        a->trigger();
        settle();
        EXPECT_EQ(*e.global, first) << e.tag;
    }
    EXPECT_FALSE(CMainI->findChild<QWidget*>("ProhibitionPanel")->isEnabled());
    for (const Entry& e : entries) {
        TFormPosition::Frame(*e.global)->close();
        settle();
        EXPECT_EQ(*e.global, nullptr) << e.tag;
    }
}

// A U phase range below the unit's limit ("R000024", Q16) is warned of when the preset loads.
TEST(TCMainC, RangeBelowTheUnitsLimitIsWarnedOf) {
    AmpRig rig;
    rig.unit(1).write('R', 24, 20);  // 20.0
    TCMainC* w = rig.openDialog();
    EXPECT_DOUBLE_EQ(w->RangeLimit(), 20.0);
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{27});
    EXPECT_EQ(w->PanelOf("Ran", 1)->text(), "12.00");  // the set-up goes on
    EXPECT_EQ(rig.amp1.hardOffset(0), 2048);
}

// A value typed on a panel's number pad moves its up-down, which writes the group at once.
TEST(TCMainC, PanelPadMovesTheUpDownAndWritesTheGroup) {
    AmpRig rig;
    TCMainC* w = rig.openDialog();
    auto* t = new QTimer;
    QObject::connect(t, &QTimer::timeout, [t] {
        if (!AKeyN || !AKeyN->isVisible()) return;
        t->stop();
        t->deleteLater();
        for (int k : {int('2'), int('0'), int('0'), int('0'), 13}) AKeyN->PressKey(k);
    });
    t->start(5);
    w->PanelClick(w->PanelOf("Dac", 2));
    EXPECT_EQ(w->UpDownOf("Dac", 2)->value(), 2000);
    EXPECT_EQ(w->PanelOf("Dac", 2)->text(), "2000");
    EXPECT_EQ(rig.amp1.hardOffset(1), 2000);
    // The soft offset of a current group takes no click.
    const QString before = w->PanelOf("Das", 1)->text();
    w->PanelClick(w->PanelOf("Das", 1));
    EXPECT_EQ(w->PanelOf("Das", 1)->text(), before);
}

// Maintenance > I/V amplifier calibration: a new modal dialog at every command, closed with
// command 14 to its unit.
TEST(UnitMaintenanceMenu, AmplifierCalibrationIsANewModalDialogEachTime) {
    SimMainRig rig(1);
    SimAmplifier amp(*rig.sim->unit(1));
    RegisterUnitMaintenanceWindows();
    rig.start(0);
    std::vector<TCMainC*> seen;
    for (int i = 0; i < 2; ++i) {
        auto* t = new QTimer;
        QObject::connect(t, &QTimer::timeout, [t, &seen] {
            if (!CMainC || !CMainC->isVisible()) return;
            t->stop();
            t->deleteLater();
            seen.push_back(CMainC);
            EXPECT_TRUE(CMainC->isModal());
            CMainC->close();
        });
        t->start(5);
        rig.commands[0]->clearCommands();
        rig.main->ActionByTag(5020)->trigger();  // returns once the dialog has closed
        EXPECT_EQ(rig.commands[0]->commands(), std::vector<uint16_t>{14});
        EXPECT_EQ(CMainC, nullptr);
    }
    EXPECT_EQ(seen.size(), 2u);
}

// The alarm window keeps its size and column widths in the normal state, its unit always.
TEST(TCAlar, ColumnWidthsAndUnitKept) {
    UnitWindowRig<TCAlar> rig(1, CAlar);
    {
        IniFile ini(home::file("Forms.zin"));
        ini.writeInteger("CAlar", "ListViewColumnWidth2", 250);
        ini.writeInteger("CAlar", "SpindleIndex", 4);
    }
    TCAlar* w = rig.open();
    EXPECT_EQ(w->List()->columnWidth(2), 250);
    EXPECT_EQ(w->List()->columnWidth(4), 234);  // the design width
    EXPECT_EQ(w->Unit(), 5);
    w->List()->setColumnWidth(0, 140);
    w->findChild<QComboBox*>("Sp")->setCurrentIndex(6);
    TFormPosition::Frame(w)->close();
    settle();
    IniFile ini(home::file("Forms.zin"));
    EXPECT_EQ(ini.readInteger("CAlar", "ListViewColumnWidth0", 0), 140);
    EXPECT_EQ(ini.readInteger("CAlar", "SpindleIndex", 0), 6);
    EXPECT_GT(ini.readInteger("CAlar", "FormWidth", 0), 0);
}
