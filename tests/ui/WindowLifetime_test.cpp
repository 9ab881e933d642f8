// The window lifetime rule, window by window: each registered window that runs a long operation
// (the tool window's transmit to several units, from Setting > Tool and as the backup's tool
// view; the backup window's restore and receive; memory control's receive) runs it against slow
// simulated units, and while it runs every way to close or replace the window is tried: its
// frame's close, its own Close button, the same menu command, the backup window's view button,
// the owner's close, "All close", the main window's close and a signal. Nothing is deleted
// under the operation (the ASan build runs this), the operation is asked to stop and ends (a
// unit being written is finished, later units stay untouched), and the close or replacement
// follows. Also: nested message boxes answered on a signal, and the selection dialogs freed.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <string>

#include "SimMainRig.h"
#include "maintenance/ui/TAMemory.h"
#include "maintenance/ui/TCBackV.h"
#include "maintenance/ui/TCCSmo.h"
#include "maintenance/ui/TCBack.h"
#include "platform/IniFile.h"
#include "shell/app/WindowRegistration.h"
#include "shell/ui/TASele.h"
#include "shell/ui/TAWait.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TWindowLife.h"
#include "sim/SimParameters.h"
#include "sim/SimTool.h"
#include "tools/ui/TCTool.h"

namespace {

enum class Way {
    FrameClose,    // the window's frame (its close box)
    CloseButton,   // the window's own Close button
    MenuReplace,   // the menu command of the window's Tag (Setting > Tool for the backup view)
    ViewReplace,   // the backup window's Tool view button again
    OwnerClose,    // the window that opened it closes
    AllClose,      // Window > All close
    MainClose,     // the main window's close
    Signal,        // SIGTERM
};

const char* wayName(Way w) {
    static const char* const kNames[] = {"frame close", "Close button", "menu command",
                                         "view button", "owner close",  "All close",
                                         "main close",  "signal"};
    return kNames[int(w)];
}

struct LifeRig : SimMainRig {
    explicit LifeRig(int units) : SimMainRig(units) {
        RegisterProgramWindows();
        start(0);
        DBase->UserLevel = 1;
        TFileDialog::Hook = [](const TFileDialog::Request&) { return QString(); };
    }
    ~LifeRig() {
        TFileDialog::Hook = nullptr;
        waitQuiet();
    }
    // Every answer of unit u from now on leaves ms later.
    void slow(int u, int ms) {
        SimFaults f;
        f.delay.percent = 100;
        f.delayMs = ms;
        sim->unit(u)->setFaults(f);
    }
    // action runs on the window thread once unit u has taken its n-th write frame (posted from
    // the unit, so it runs inside the operation's own event processing).
    void onWrite(int u, int n, std::function<void()> action) {
        auto count = std::make_shared<std::atomic<int>>(0);
        sim->unit(u)->addWriteHook([count, n, action](SimUnit&, char, uint32_t, int) {
            if (++*count == n) QMetaObject::invokeMethod(qApp, action, Qt::QueuedConnection);
        });
    }
    // Events until no operation runs and no close is put off.
    bool waitQuiet() {
        return waitFor(
            [] {
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return !TWindowLife::AnyBusy() && !AWait && TWindowLife::PendingCount() == 0;
            },
            10000);
    }
    QWidget* open(int tag) {
        main->OpenWindow(tag);
        settle();
        return nullptr;
    }
    // Tries the way on window (frame close, button, ...); opener is the backup window.
    void attempt(Way way, QWidget* window, const std::function<void()>& closeButton) {
        switch (way) {
            case Way::FrameClose:
                TFormPosition::Frame(window)->close();
                break;
            case Way::CloseButton:
                closeButton();
                break;
            case Way::MenuReplace:
                main->OpenWindow(6050);
                break;
            case Way::ViewReplace:
                if (CBack) CBack->BitBtnClick(6);
                break;
            case Way::OwnerClose:
                if (CBack) TFormPosition::Frame(CBack)->close();
                break;
            case Way::AllClose:
                main->ActionByTag(7030)->trigger();
                break;
            case Way::MainClose:
                main->close();
                break;
            case Way::Signal:
                main->CloseOnSignal(SIGTERM);
                break;
        }
    }
    // The try of way on window as a step to run inside its operation: it marks tried, and the
    // window is still there after it (its close or replacement put off).
    std::function<void()> tryWay(
        Way way, QPointer<QWidget> window, bool& tried, std::function<void()> closeButton = [] {}) {
        return [this, way, window, &tried, closeButton] {
            tried = true;
            attempt(way, window, closeButton);
            EXPECT_FALSE(window.isNull());
        };
    }
    bool mainClosed() const { return !main->isVisible(); }
};

// The main window's size and place are saved by a close that went through.
bool mainGeometrySaved() {
    IniFile ini(home::file("Forms.zin"));
    return ini.readInteger("Main", "FormWidth", -1) > 0;
}

// Units 1 to 3 hold a tool; the backup window holds unit 1's image.
TCBack* openBackupWithImage(LifeRig& rig) {
    for (int u = 1; u <= 3; ++u) SimStoreToolRecord(*rig.sim->unit(u), SimDemoToolRecord(0, 4));
    rig.main->OpenWindow(TCBack::MenuTag);
    settle();
    TCBack* back = CBack;
    if (!back) return nullptr;
    back->ReceiveCombo()->setCurrentIndex(0);
    back->BitBtnClick(4);
    rig.waitQuiet();
    return back;
}

// A transmit of the tool window to units 1 to 3 (Select), the way tried once unit 1 took its
// first write. Unit 1 gets the whole record, units 2 and 3 nothing.
void toolTransmit(Way way, bool backupView) {
    SCOPED_TRACE(std::string(backupView ? "backup tool view, " : "Setting > Tool, ") +
                 wayName(way));
    LifeRig rig(3);
    TCTool* tool = nullptr;
    if (backupView) {
        ASSERT_NE(openBackupWithImage(rig), nullptr);
        CBack->BitBtnClick(6);
        settle();
        tool = CTool;
        ASSERT_NE(tool, nullptr);
        ASSERT_EQ(tool->property("Tag").toInt(), TCTool::BackupTag);
    } else {
        rig.main->OpenWindow(6050);
        settle();
        tool = CTool;
        ASSERT_NE(tool, nullptr);
        tool->Record() = SimDemoToolRecord(0);
        tool->ExchangeValues(tool->Record(), 0);
    }
    QPointer<TCTool> alive(tool);
    tool->findChild<QComboBox*>("Sp")->setCurrentIndex(0);
    for (int i = 0; i < 3; ++i) tool->SpindleFlags()[i] = 1;
    for (int u = 1; u <= 3; ++u) {
        rig.sim->unit(u)->write('R', 680, 0);
        rig.slow(u, 5);
    }
    bool tried = false;
    // Put off: the window is still there while its transmit runs.
    rig.onWrite(1, 1, rig.tryWay(way, tool, tried, [tool] { tool->BitBtnClick(7); }));
    tool->BitBtnClick(2);  // returns when the transmit has ended
    EXPECT_TRUE(tried);
    EXPECT_TRUE(rig.waitQuiet());
    EXPECT_EQ(rig.sim->unit(1)->read('R', 680), 1);
    EXPECT_EQ(rig.sim->unit(2)->read('R', 680), 0);
    EXPECT_EQ(rig.sim->unit(3)->read('R', 680), 0);
    EXPECT_TRUE(rig.messages.shown(14));  // the transmit was stopped as Cancel stops it
    EXPECT_TRUE(alive.isNull());
    switch (way) {
        case Way::MenuReplace:
            ASSERT_NE(CTool, nullptr);
            EXPECT_NE(CTool->property("Tag").toInt(), TCTool::BackupTag);
            break;
        case Way::ViewReplace:
            ASSERT_NE(CTool, nullptr);
            EXPECT_EQ(CTool->property("Tag").toInt(), TCTool::BackupTag);
            break;
        case Way::OwnerClose:
            EXPECT_EQ(CBack, nullptr);
            EXPECT_EQ(CTool, nullptr);
            break;
        case Way::MainClose:
        case Way::Signal:
            EXPECT_TRUE(rig.mainClosed());
            EXPECT_TRUE(rig.main->ClientArea()->subWindowList().isEmpty());
            EXPECT_TRUE(mainGeometrySaved());
            break;
        default:
            EXPECT_EQ(CTool, nullptr);
    }
}

}  // namespace

TEST(WindowLifetime, BackupToolViewTransmitEveryWayToCloseOrReplace) {
    for (Way way : {Way::FrameClose, Way::CloseButton, Way::MenuReplace, Way::ViewReplace,
                    Way::OwnerClose, Way::AllClose, Way::MainClose, Way::Signal})
        toolTransmit(way, true);
}

TEST(WindowLifetime, ToolWindowTransmitEveryWayToClose) {
    for (Way way : {Way::FrameClose, Way::CloseButton, Way::AllClose, Way::MainClose, Way::Signal})
        toolTransmit(way, false);
}

// The backup window's restore to units 1 and 2, the way tried in the middle of unit 1: unit 1
// is written whole (its last block and the restore flag), unit 2 is left untouched.
TEST(WindowLifetime, RestoreFinishesTheUnitItWritesThenCloses) {
    for (Way way : {Way::FrameClose, Way::AllClose, Way::MainClose, Way::Signal}) {
        SCOPED_TRACE(wayName(way));
        LifeRig rig(3);
        SimFillPattern(*rig.sim->unit(3), 3);
        SimFillPattern(*rig.sim->unit(1), 1);
        SimFillPattern(*rig.sim->unit(2), 2);
        rig.sim->unit(3)->write('R', 503000 + 518 * 30, 0x1234);
        rig.sim->unit(2)->write('R', 503000 + 518 * 30, 0x4321);
        rig.main->OpenWindow(TCBack::MenuTag);
        settle();
        TCBack* back = CBack;
        ASSERT_NE(back, nullptr);
        back->ReceiveCombo()->setCurrentIndex(2);  // unit 3's image
        back->BitBtnClick(4);
        rig.waitQuiet();
        QPointer<TCBack> alive(back);
        back->TransmitCombo()->setCurrentIndex(0);  // Select
        std::fill(back->TransmitFlags(), back->TransmitFlags() + 32, 0);
        back->TransmitFlags()[0] = back->TransmitFlags()[1] = 1;
        rig.slow(1, 2);
        rig.slow(2, 2);
        constexpr uint32_t kLastBlock = 503000 + 518 * 30;
        const int imageLast = rig.sim->unit(3)->read('R', kLastBlock);
        const int unit2Last = rig.sim->unit(2)->read('R', kLastBlock);
        bool tried = false;
        rig.onWrite(1, 20, rig.tryWay(way, back, tried));
        back->BitBtnClick(3);
        EXPECT_TRUE(tried);
        EXPECT_TRUE(rig.waitQuiet());
        EXPECT_EQ(rig.sim->unit(1)->read('R', kLastBlock), imageLast);
        EXPECT_EQ(rig.sim->unit(1)->read('D', 8601), 1);
        EXPECT_EQ(rig.sim->unit(2)->read('R', kLastBlock), unit2Last);
        EXPECT_EQ(rig.sim->unit(2)->read('D', 8601), 0);
        EXPECT_TRUE(alive.isNull());
        if (way == Way::MainClose || way == Way::Signal) {
            EXPECT_TRUE(rig.mainClosed());
            EXPECT_TRUE(mainGeometrySaved());
        }
    }
}

// The backup window's receive and memory control's receive: stopped and closed.
TEST(WindowLifetime, ReceivesStopAndClose) {
    for (Way way : {Way::FrameClose, Way::AllClose, Way::MainClose, Way::Signal}) {
        SCOPED_TRACE(std::string("backup receive, ") + wayName(way));
        LifeRig rig(1);
        rig.main->OpenWindow(TCBack::MenuTag);
        settle();
        QPointer<TCBack> alive(CBack);
        ASSERT_FALSE(alive.isNull());
        alive->ReceiveCombo()->setCurrentIndex(0);
        rig.slow(1, 2);
        bool tried = false;
        QMetaObject::invokeMethod(qApp, rig.tryWay(way, alive.data(), tried), Qt::QueuedConnection);
        alive->BitBtnClick(4);
        EXPECT_TRUE(tried);
        EXPECT_TRUE(rig.waitQuiet());
        EXPECT_TRUE(alive.isNull());
        EXPECT_EQ(CBack, nullptr);
    }
    for (Way way : {Way::FrameClose, Way::MainClose, Way::Signal}) {
        SCOPED_TRACE(std::string("memory control, ") + wayName(way));
        LifeRig rig(1);
        rig.main->OpenWindow(TAMemory::MenuTag);
        settle();
        QPointer<TAMemory> alive(AMemory);
        ASSERT_FALSE(alive.isNull());
        alive->findChild<QComboBox*>("SNo")->setCurrentIndex(1);
        rig.slow(1, 5);
        bool tried = false;
        QMetaObject::invokeMethod(qApp, rig.tryWay(way, alive.data(), tried), Qt::QueuedConnection);
        alive->BitBtnClick();
        EXPECT_TRUE(tried);
        EXPECT_TRUE(rig.waitQuiet());
        EXPECT_TRUE(alive.isNull());
    }
}

// A signal while message boxes are open, one inside the other: both are answered (No), and
// the program closes.
TEST(WindowLifetime, SignalAnswersNestedBoxesAndCloses) {
    LifeRig rig(1);
    TMsge::Hook = nullptr;  // real boxes
    int inner = -1, outer = -1;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] { rig.main->CloseOnSignal(SIGTERM); });
        inner = Msge->AskYesNo(2);
    });
    outer = Msge->AskYesNo(2);
    EXPECT_EQ(inner, TMsge::IDNO);
    EXPECT_EQ(outer, TMsge::IDNO);
    EXPECT_TRUE(waitFor([&] { return rig.mainClosed(); }, 5000));
    EXPECT_TRUE(mainGeometrySaved());
}

// "Select" of the tool and backup windows: each dialog is freed when it closes.
TEST(WindowLifetime, SelectionDialogsAreFreedWhenTheyClose) {
    LifeRig rig(1);
    rig.main->OpenWindow(6050);
    rig.main->OpenWindow(TCBack::MenuTag);
    settle();
    ASSERT_NE(CTool, nullptr);
    ASSERT_NE(CBack, nullptr);
    for (int i = 0; i < 3; ++i) {
        QTimer::singleShot(0, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
        });
        CTool->findChild<QComboBox*>("Sp")->setCurrentIndex(0);
        CTool->ComboBoxChange();
        QTimer::singleShot(0, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
        });
        CBack->TransmitCombo()->setCurrentIndex(0);
        CBack->ComboBoxChange();
    }
    settle();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(CTool->findChildren<TASele*>().isEmpty());
    EXPECT_TRUE(CBack->findChildren<TASele*>().isEmpty());
}

// The main window closed a moment into Connected spindle's Scan: it stays until the scan has
// stopped (after the unit being asked), then closes as File > Exit does, its place saved.
TEST(WindowLifetime, MainCloseDuringAScanWaitsThenClosesAsExit) {
    LifeRig rig(2);
    rig.main->OpenWindow(2070);
    settle();
    ASSERT_NE(CCSmo, nullptr);
    TCCSmo* scan = CCSmo;
    int asked = 0;
    bool visibleMeanwhile = false;
    scan->AfterUnit = [&](int) {
        ++asked;
        visibleMeanwhile = visibleMeanwhile || (asked > 1 && rig.main->isVisible());
    };
    rig.slow(1, 5);
    rig.slow(2, 5);
    QMetaObject::invokeMethod(qApp, [&] { rig.main->close(); }, Qt::QueuedConnection);
    scan->ScanButton()->setChecked(true);
    scan->SpeedButtonClick();
    EXPECT_TRUE(visibleMeanwhile || asked <= 1);
    EXPECT_LT(asked, 32);  // stopped early
    EXPECT_TRUE(rig.waitQuiet());
    EXPECT_TRUE(waitFor([&] { return rig.mainClosed(); }, 3000));
    EXPECT_TRUE(mainGeometrySaved());
    EXPECT_EQ(CCSmo, nullptr);
}

// The main window destroyed without a close while the backup window and the views it opened
// are open: each window is freed once.
TEST(WindowLifetime, MainDestroyedWithoutACloseFreesEachWindowOnce) {
    LifeRig rig(3);
    ASSERT_NE(openBackupWithImage(rig), nullptr);
    CBack->BitBtnClick(6);
    CBack->BitBtnClick(8);
    settle();
    ASSERT_NE(CTool, nullptr);
    ASSERT_NE(CBackV, nullptr);
    rig.main.reset();
    EXPECT_EQ(CBack, nullptr);
    EXPECT_EQ(CTool, nullptr);
    EXPECT_EQ(CBackV, nullptr);
}
