// The live unit monitors against simulated units: I/O monitor and operation, A/D, index,
// status, serial and LAN monitors, connected spindle list and voltage monitor. Each test also
// leaves a picture of its window in the build folder (monitor-*.png).
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <fstream>
#include <mutex>

#include "SimMainRig.h"
#include "UiTestSupport.h"
#include "UnitWindowRig.h"
#include "maintenance/ui/MonitorRegistration.h"
#include "maintenance/ui/TCADmo.h"
#include "maintenance/ui/TCCSmo.h"
#include "maintenance/ui/TCDebu6.h"
#include "maintenance/ui/TCIOmo.h"
#include "maintenance/ui/TCInde.h"
#include "maintenance/ui/TCLANmo.h"
#include "maintenance/ui/TCSTmo.h"
#include "maintenance/ui/TCSemo.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TASele.h"
#include "sim/SimMonitors.h"

namespace {

struct MonitorRig : SimMainRig {
    std::vector<std::unique_ptr<SimMonitors>> monitors;
    explicit MonitorRig(int units = 2) : SimMainRig(units) {
        for (int u = 1; u <= units; ++u)
            monitors.push_back(
                std::make_unique<SimMonitors>(*sim->unit(u), SimMonitorConfig{false, 0, 24.0}));
        RegisterMonitorWindows();
        start(0);
    }
    SimUnit& unit(int n) { return *sim->unit(n); }
    SimMonitors& monitor(int n) { return *monitors[size_t(n - 1)]; }
    template <class W>
    W* open(int tag, W*& global) {
        main->ActionByTag(tag)->trigger();
        settle();
        return global;
    }
};

// One tick of a window's poll while its timer is kept still.
template <class W>
void tick(W* w) {
    w->TimerTimer();
    w->Timer().stop();
}

void shot(QWidget* w, const char* name) {
    QApplication::processEvents();
    const std::filesystem::path dir = std::filesystem::path(OSTELIN_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    const QPixmap pixmap = w->grab();
    EXPECT_TRUE(pixmap.save(QString::fromStdString((dir / name).string()), "PNG"))
        << pixmap.isNull() << " " << pixmap.width() << "x" << pixmap.height() << " " << dir;
}

template <class T>
T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

}  // namespace

TEST(Monitors, IoOperationShowsForcesAndHandsTheIoBack) {
    MonitorRig rig;
    std::ofstream(home::file("IOlist.zls"))
        << "[Input]\n01=1,Reset\n02=2,Start\n03=3,Prg1\n05=3\n06=\n08=8,Stop\n09=9,Fwd\n"
           "10=10,Rev\n[Output]\n01=1,Ready\n03=3,OK\n05=5,Alarm\n";
    rig.unit(1).write('D', 0, 1);        // the PC drives the inputs
    rig.unit(1).write32('C', 118, 0x2);  // Inp2
    TCIOmo* w = rig.open(4010, CIOmo);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "I/O operation");
    w->Timer().stop();
    auto* cm = child<QComboBox>(w, "Cm");
    tick(w);
    rig.unit(1).write32('C', 118, 0x4);  // the unit's inputs change meanwhile
    ASSERT_EQ(cm->currentIndex(), 1);
    EXPECT_TRUE(w->Button(0, 1)->isChecked());  // first poll: the unit's inputs
    EXPECT_TRUE(w->Button(1, 0)->isChecked());  // ready
    EXPECT_TRUE(child<QGroupBox>(w, "GroupBox1")->isEnabled());
    EXPECT_FALSE(child<QGroupBox>(w, "GroupBox2")->isEnabled());
    // Names: "05" = "3" shows an empty caption, an empty value or no key hides the button.
    EXPECT_FALSE(w->Button(0, 4)->isHidden());
    EXPECT_EQ(w->Button(0, 4)->text(), "");
    EXPECT_TRUE(w->Button(0, 5)->isHidden());
    EXPECT_TRUE(w->Button(0, 6)->isHidden());
    EXPECT_EQ(w->Button(0, 0)->text(), "Reset");
    rig.results->setAlarm(1, 38);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    tick(w);
    EXPECT_TRUE(w->Button(0, 1)->isChecked());  // later polls keep the PC's inputs
    EXPECT_FALSE(w->Button(0, 2)->isChecked());
    EXPECT_TRUE(w->Button(1, 4)->isChecked());  // while outputs follow: alarm
    EXPECT_FALSE(w->Button(1, 0)->isChecked());
    EXPECT_TRUE(w->Button(1, 4)->styleSheet().contains("red"));
    shot(w, "monitor-io.png");

    // Forcing: Inp1 is written; Inp3 (Tag 4) is then refused with warning 82, nothing written.
    w->Button(0, 0)->click();
    EXPECT_EQ(rig.unit(1).read32('C', 118), 0x3u);
    const auto writes = rig.unit(1).counters().writes;
    w->Button(0, 2)->click();
    EXPECT_TRUE(rig.messages.shown(82));
    EXPECT_FALSE(w->Button(0, 2)->isChecked());
    EXPECT_EQ(rig.unit(1).counters().writes, writes);
    // Output mode: the inputs are shown again (Inp1 down), Out3 (Tag 4) refused as well.
    cm->setCurrentIndex(2);
    w->CmChange();
    EXPECT_EQ(rig.unit(1).read('D', 0), 2);
    tick(w);
    EXPECT_TRUE(w->Button(0, 0)->isChecked());
    rig.messages.boxes.clear();
    w->Button(1, 2)->click();
    EXPECT_TRUE(rig.messages.shown(82));
    EXPECT_EQ(rig.unit(1).counters().writes, writes + 1);  // only the mode
    // "No": the mode is written 0 and the four boxes are disabled.
    cm->setCurrentIndex(0);
    w->CmChange();
    EXPECT_EQ(rig.unit(1).read('D', 0), 0);
    // The unit releases what the PC forced: the I/O monitor no longer shows Inp1 on.
    EXPECT_EQ(rig.unit(1).read32('C', 118), 0u);
    for (const char* box : {"GroupBox1", "GroupBox2", "GroupBox3", "GroupBox4"})
        EXPECT_FALSE(child<QGroupBox>(w, box)->isEnabled()) << box;

    // Unit 01 -> 02: unit 01 gets 0 before unit 02 is read.
    rig.unit(1).write('D', 0, 1);
    std::mutex m;
    std::vector<std::string> order;
    rig.unit(1).addWriteHook([&](SimUnit& u, char area, uint32_t word, int) {
        std::lock_guard l(m);
        if (area == 'D' && word == 0) order.push_back("zero 1:" + std::to_string(u.read('D', 0)));
    });
    rig.unit(2).addReadHook([&](SimUnit&, char, uint32_t, int) {
        std::lock_guard l(m);
        order.push_back("read 2");
    });
    auto* sp = child<QComboBox>(w, "Sp");
    sp->setCurrentIndex(1);
    w->SpChange();
    w->Timer().stop();
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "zero 1:0");
    EXPECT_EQ(order[1], "read 2");

    // "All close" hands the I/O back to the unit then chosen.
    rig.unit(2).write('D', 0, 2);
    rig.main->ActionByTag(7030)->trigger();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(CIOmo, nullptr);
    EXPECT_EQ(rig.unit(2).read('D', 0), 0);
}

TEST(Monitors, IoMonitorIsTheSameWindowForBothCommands) {
    MonitorRig rig;
    TCIOmo* w = rig.open(2040, CIOmo);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "I/O monitor");
    EXPECT_FALSE(child<QComboBox>(w, "Cm")->isVisibleTo(w));
    EXPECT_EQ(rig.open(4010, CIOmo), w);
    EXPECT_EQ(w->Mode(), 0);
    // Deleted without a close: the unit still gets its I/O back.
    rig.unit(1).write('D', 0, 1);
    delete w;
    EXPECT_EQ(rig.unit(1).read('D', 0), 0);
    EXPECT_EQ(CIOmo, nullptr);
}

TEST(Monitors, AdMonitorValuesStateAndSilence) {
    MonitorRig rig;
    DBase->TorqueFormat = "%1.3f";
    rig.unit(1).write32('C', 326 + 10, 1234);  // 12.34 Nm
    TCADmo* w = rig.open(2030, CADmo);
    ASSERT_NE(w, nullptr);
    w->Timer().stop();
    tick(w);
    EXPECT_EQ(child<QLabel>(w, "Loa")->text(), "12.340");
    EXPECT_EQ(child<QLabel>(w, "Spd")->text(), "0");  // gear words 0: speed and angle 0
    EXPECT_EQ(child<QLabel>(w, "Str")->text(), "0.0");
    EXPECT_EQ(child<QLabel>(w, "Vol")->text(), "282.00");
    EXPECT_EQ(w->StateText(), "Standby");
    shot(w, "monitor-ad.png");
    rig.results->setAlarm(1, 38);
    tick(w);
    EXPECT_EQ(w->StateText(), "Alarm");
    SimFaults f;
    f.drop.percent = 100;
    rig.sim->setFaults(1, f);
    tick(w);
    EXPECT_EQ(w->StateText(), "Error");
    EXPECT_EQ(child<QLabel>(w, "Loa")->text(), "12.340");  // the last values stay
}

TEST(Monitors, IndexReadsChosenUnitsAndEditsThroughThePad) {
    MonitorRig rig;
    TCInde* w = rig.open(2050, CInde);
    ASSERT_NE(w, nullptr);
    w->Timer().stop();
    const auto frames = rig.sim->totalCounters().frames;
    tick(w);
    EXPECT_EQ(rig.sim->totalCounters().frames, frames);  // nothing chosen: nothing read
    // Units 1 and 17 chosen through the selection dialog; 17 does not answer.
    auto* t = new QTimer;
    QObject::connect(t, &QTimer::timeout, [t] {
        if (!ASele || !ASele->isVisible()) return;
        t->stop();
        t->deleteLater();
        ASele->Button(1)->click();
        ASele->Button(17)->click();
        ASele->AcceptSelection();
    });
    t->start(5);
    w->BitBtnClick(0);
    EXPECT_EQ(w->Flags()[0], 1);
    EXPECT_EQ(w->Flags()[16], 1);
    rig.unit(1).write('D', 220, 42);
    tick(w);
    QTableWidget* g = w->Grid();
    EXPECT_EQ(g->item(0, 1)->text(), "42");
    EXPECT_EQ(g->item(0, 3)->text(), "Error");
    EXPECT_EQ(g->item(0, 2)->text(), "17");
    shot(w, "monitor-index.png");
    // Enter on unit 1's value, 500: both words written, one history line.
    g->setCurrentCell(0, 1);
    typeOnPad({126, '5', '0', '0', 13});
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(g, &enter);
    w->Timer().stop();
    EXPECT_EQ(rig.unit(1).read('D', 220), 500);
    EXPECT_EQ(rig.unit(1).read('R', 47251), 500);
    EXPECT_EQ(HistoryLines(), 1);
    // Cancel writes and logs nothing; an "Error" cell opens no pad.
    typeOnPad({27});
    QApplication::sendEvent(g, &enter);
    w->Timer().stop();
    EXPECT_EQ(rig.unit(1).read('D', 220), 500);
    EXPECT_EQ(HistoryLines(), 1);
    g->setCurrentCell(0, 3);
    QApplication::sendEvent(g, &enter);  // would block on the pad if it opened
    EXPECT_EQ(AKeyN, nullptr);
}

TEST(Monitors, StatusMonitorShowsStateAndErrorText) {
    MonitorRig rig;
    rig.results->setAlarm(1, 17);
    TCSTmo* w = rig.open(2080, CSTmo);
    ASSERT_NE(w, nullptr);
    w->Timer().stop();
    tick(w);
    EXPECT_EQ(child<QLabel>(w, "Panel1")->text(), "Standby(017)");
    rig.results->setAlarm(1, 38, 22);
    tick(w);
    EXPECT_EQ(child<QLabel>(w, "Panel1")->text(), "Alarm(038)");
    EXPECT_EQ(child<QLabel>(w, "Panel2")->text(), "Driver error");  // C000339 = 22, no key
    shot(w, "monitor-status.png");
}

TEST(Monitors, SerialMonitorCutsShowsAndKeepsTheLastHundred) {
    MonitorRig rig;
    IniFile(home::file("Forms.zin")).writeBool("CSemo", "ReferenceINBuffer", true);
    TCSemo* w = rig.open(2060, CSemo);
    ASSERT_NE(w, nullptr);
    auto* monitor = child<QToolButton>(w, "SpeedButton1");
    monitor->click();
    ASSERT_TRUE(monitor->isChecked());
    w->Timer().stop();
    EXPECT_EQ(rig.unit(1).read('C', 1000), 1);  // port "RS232 1"
    rig.monitor(1).putSerial(0, {0x41, 0x02, 0x31, 0x32, 0x0A, 0x33});
    tick(w);
    EXPECT_EQ(w->Edit()->toPlainText(), QString::fromUtf8("IN:\u00B712\u00B7"));
    shot(w, "monitor-serial.png");
    // HEX redraws every stored message.
    child<QRadioButton>(w, "Df_item1")->click();
    EXPECT_EQ(w->Edit()->toPlainText(), "IN:02 31 32 0A ");
    for (int i = 0; i < 100; ++i) {
        rig.monitor(1).putSerial(0, {0x02, uint8_t('0' + i % 10), 0x0A});
        tick(w);
    }
    EXPECT_EQ(w->History().Entries().size(), 100u);
    const QStringList lines = w->Edit()->toPlainText().split('\n');
    EXPECT_EQ(lines.size(), 100);
    EXPECT_EQ(lines.first(), "IN:02 30 0A ");  // the first message went
    // An empty header list cuts from the first byte; after reopening the defaults are back.
    w->Codes().headerCount = 0;
    child<QRadioButton>(w, "Df_item0")->click();
    rig.monitor(1).putSerial(0, {0x41, 0x42});
    tick(w);
    EXPECT_TRUE(w->Edit()->toPlainText().endsWith("IN:AB"));
    monitor->click();  // stop
    EXPECT_EQ(rig.unit(1).read('C', 1000), 0);
    child<QPushButton>(w, "BitBtn3")->click();  // Close
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(CSemo, nullptr);
    TCSemo* again = rig.open(2060, CSemo);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Codes().headerCount, 3);
    EXPECT_EQ(again->History().Entries().size(), 0u);
}

TEST(Monitors, LanMonitorFramesOnTopReceiveAndTimer) {
    MonitorRig rig;
    IniFile(home::file("Forms.zin")).writeBool("CLANmo", "Plastic", true);
    rig.unit(1).write('D', 17003, 1);  // already recording: "Start" shows down
    TCLANmo* w = rig.open(8080, CLANmo);
    ASSERT_NE(w, nullptr);
    auto* start = child<QToolButton>(w, "SpeedButton2");
    auto* monitor = child<QToolButton>(w, "SpeedButton1");
    EXPECT_TRUE(start->isChecked());
    EXPECT_FALSE(monitor->isEnabled());
    start->click();  // stop
    EXPECT_EQ(rig.unit(1).read('D', 17003), 0);
    monitor->click();
    ASSERT_TRUE(monitor->isChecked());
    w->Timer().stop();
    EXPECT_FALSE(start->isEnabled());
    auto frame = [](uint8_t fill, int L) {
        std::vector<uint8_t> f(size_t(L) + 11, fill);
        const uint8_t head[9] = {0x16, 0x16, 0x16, 0x02, 1, 35, 7, uint8_t(L >> 8), uint8_t(L)};
        std::copy(head, head + 9, f.begin());
        return f;
    };
    std::vector<uint8_t> bytes = frame(0xAA, 4), b = frame(0xBB, 0xA0);
    bytes.insert(bytes.end(), b.begin(), b.end());
    rig.monitor(1).putLan(bytes);
    child<QPushButton>(w, "BitBtn3")->click();  // Receive
    child<QPushButton>(w, "BitBtn3")->click();
    QStringList lines = w->Edit()->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("16 16 16 02 01 23 07 00 A0 BB"));  // second frame on top
    EXPECT_EQ(lines[0].size(), 171 * 3);
    EXPECT_EQ(lines[2], lines[0]);
    EXPECT_EQ(w->CountText(), QString::number(15 + 171));
    tick(w);  // the timer shows them once more and consumes them
    tick(w);
    EXPECT_EQ(w->Edit()->toPlainText().split('\n').size(), 6);
    shot(w, "monitor-lan.png");
    monitor->click();
    EXPECT_EQ(w->CountText(), "");
    EXPECT_EQ(rig.unit(1).read('D', 17003), 0);
    // A display left running keeps the newest 5000 lines.
    std::vector<uint8_t> many;
    while (many.size() + 19 <= 16000) {
        const auto f = frame(uint8_t(many.size() / 19), 8);
        many.insert(many.end(), f.begin(), f.end());
    }
    rig.monitor(1).putLan(many);
    for (int i = 0; i < 7; ++i) child<QPushButton>(w, "BitBtn3")->click();
    EXPECT_EQ(w->Edit()->document()->blockCount(), 5000);
    EXPECT_EQ(w->Display().Lines(), 5000u);
    EXPECT_TRUE(w->Edit()->toPlainText().startsWith("16 16 16 02 01 23 07 00 08 "));
}

TEST(Monitors, ConnectedListScanMarksStopsAndRefusesTheClose) {
    MonitorRig rig(2);
    ASSERT_TRUE(rig.sim->addUnit(17, 0));
    rig.unit(1).write('R', 10, 10244);
    rig.unit(2).write('R', 10, uint16_t(19912));
    rig.unit(17).write('R', 10, 10250);
    const uint8_t name[16] = {'D', 'T', '5', '0', '-', 'A', 'B', 'C',
                              'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K'};
    SimPutSwappedText(rig.unit(1), 'R', 218, name, 16);
    WinComms->RetryCount = 0;
    TCCSmo* w = rig.open(2070, CCSmo);
    ASSERT_NE(w, nullptr);
    bool closeRefused = false;
    w->AfterUnit = [&](int u) {
        if (u == 2) {
            w->close();
            closeRefused = CCSmo == w && w->Scanning();
        }
    };
    w->ScanButton()->click();
    EXPECT_FALSE(w->Scanning());
    EXPECT_TRUE(closeRefused);
    QTableWidget* g = w->Grid();
    EXPECT_EQ(g->item(0, 1)->text(), "DT50-ABCDEFGHIJK");  // all 16 characters
    EXPECT_EQ(g->item(0, 2)->text(), "1.02.44");
    EXPECT_EQ(w->Mark(1), 1);
    EXPECT_EQ(g->item(1, 2)->text(), "1.99.12");
    EXPECT_EQ(w->Mark(2), 2);
    EXPECT_EQ(g->item(2, 3)->text(), "ERROR");
    EXPECT_EQ(g->item(0, 6)->text(), "1.02.50");  // unit 17 in row 1 of the right block
    EXPECT_EQ(g->item(14, 7)->text(), "ERROR");   // unit 31
    EXPECT_EQ(g->item(15, 7)->text(), "");        // no unit 32
    shot(w, "monitor-connected.png");
    // A second press stops the scan after the unit being asked.
    rig.unit(1).write('R', 10, 10260);
    g->item(3, 3)->setText("old");
    w->AfterUnit = [&](int u) {
        if (u == 2) w->ScanButton()->click();
    };
    w->ScanButton()->click();
    EXPECT_FALSE(w->Scanning());
    EXPECT_FALSE(w->ScanButton()->isChecked());
    EXPECT_EQ(g->item(0, 2)->text(), "1.02.60");
    EXPECT_EQ(g->item(3, 3)->text(), "old");  // unit 4 was not asked again
    // Closing the program during a scan stops the scan, then the program closes.
    int lastAsked = 0;
    w->AfterUnit = [&](int u) {
        lastAsked = u;
        if (u == 2) rig.main->close();
    };
    w->ScanButton()->click();
    EXPECT_EQ(lastAsked, 2);
    ASSERT_TRUE(waitFor([&] { return !rig.main->isVisible(); }, 2000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(CCSmo, nullptr);
}

TEST(Monitors, VoltageMonitorAveragesAndResets) {
    MonitorRig rig;
    IniFile(home::file("Forms.zin")).writeInteger("CDebu6", "MovingAverageIndex", 1);
    rig.monitor(1).setVoltage(24.0);
    TCDebu6* w = rig.open(8090, CDebu6);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Text("Mon"), "");
    child<QToolButton>(w, "SpeedButton1")->click();  // Start: the first sample at once
    w->Timer().stop();
    QStringList shown{w->Text("Mon")};
    for (int i = 0; i < 3; ++i) {
        tick(w);
        shown << w->Text("Mon");
    }
    EXPECT_EQ(shown, (QStringList{"6.00", "12.00", "18.00", "24.00"}));
    EXPECT_EQ(w->Text("Min"), "6.00");
    EXPECT_EQ(w->Text("Max"), "24.00");
    shot(w, "monitor-voltage.png");
    child<QPushButton>(w, "BitBtn1")->click();  // reset the minimum
    tick(w);
    EXPECT_EQ(w->Text("Min"), "24.00");
    SimFaults f;
    f.drop.percent = 100;
    rig.sim->setFaults(1, f);
    tick(w);
    EXPECT_EQ(w->Text("Mon"), "");
    EXPECT_EQ(w->Text("Max"), "24.00");
}
