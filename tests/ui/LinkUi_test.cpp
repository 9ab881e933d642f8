// The link's window side installed by the main window: numbered messages of the link, the
// shared wait dialog with progress and Cancel (not closed from outside while its operation
// runs), the caption of the calling window in history lines, and a window thread that keeps
// processing events while a unit is silent.
#include "link/LinkUi.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QThread>
#include <QToolButton>
#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>

#include "UiTestSupport.h"
#include "link/TWinComms.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/SpindleReceiveSetting.h"
#include "shell/TDBase.h"
#include "shell/ui/TAWait.h"
#include "shell/ui/TMain.h"
#include "sim/UnitSimulator.h"
#include "support/TempHome.h"

namespace {

// The program with units 1..32 on channel 0 of a private loopback network; `answering` of them
// (1, 2, ...) are simulated, the others are silent. Units 1..enabled are collected.
struct Rig {
    TempHome home;
    MessageRecorder messages{TMsge::IDOK};
    std::unique_ptr<UnitSimulator> sim;
    std::unique_ptr<TMain> main;

    Rig(int answering, int enabled, const std::function<void(TempHome&)>& before = {}) {
        const std::string lan = uniqueLoopbackBase();
        const int base = uniquePortBase();
        std::array<int, 4> ports{};
        IniFile ini(home::file("Ostelin.zin"));
        ini.writeString("Communication", "LAN_IPAddress", lan);
        for (int c = 0; c < 4; ++c) {
            ports[size_t(c)] = base + c;
            ini.writeInteger("PortArray", std::to_string(c + 1), base + c);
        }
        // Short waits: a silent unit costs 4 x 20 ms per call.
        ini.writeInteger("TWinComms", "Timeout", 20);
        WriteDataFolder(home.path() / "Data");
        WriteReceiveSettings(enabled, 0);
        sim = std::make_unique<UnitSimulator>(lan.substr(0, lan.size() - 2), ports);
        for (int u = 1; u <= answering; ++u) sim->addUnit(u, 0);
        sim->start();
        if (before) before(home);
        TMain::ClearRegistrations();
        main = ShowMain();
    }
    ~Rig() {
        main.reset();
        TMain::ClearRegistrations();
        sim->stop();
    }
};

// Runs fn on the window thread every few ms from a helper thread (as posted calls, which a
// link operation lets through while timers and input wait), until stopped.
class Poster {
public:
    explicit Poster(std::function<void()> fn) : fn_(std::move(fn)) {
        thread_ = std::thread([this] {
            while (!stop_) {
                QMetaObject::invokeMethod(qApp, fn_, Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
        });
    }
    ~Poster() {
        stop_ = true;
        thread_.join();
        settle();
    }

private:
    std::function<void()> fn_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace

TEST(LinkUiWindow, InstalledByTheMainWindowAndRemovedWithIt) {
    {
        Rig rig(0, 0);
        EXPECT_TRUE(LinkUi().ProcessesDuringTransfers());
    }
    EXPECT_FALSE(LinkUi().ProcessesDuringTransfers());
}

TEST(LinkUiWindow, UnitTypeOfASilentUnitShowsMessage6AndOfAnOtherClass137) {
    Rig rig(1, 0);
    rig.sim->unit(1)->write('R', 10, 10302);  // class 2
    EXPECT_FALSE(WinComms->CheckUnitType(2));
    EXPECT_TRUE(rig.messages.shown(6));
    EXPECT_FALSE(rig.messages.shown(137));
    EXPECT_FALSE(WinComms->CheckUnitType(1));
    EXPECT_TRUE(rig.messages.shown(137));
}

TEST(LinkUiWindow, BackupReadShowsTheWaitDialogWhichOnlyCancelStops) {
    Rig rig(1, 0);
    SimFaults slow;  // each block answered a little later, so Cancel lands mid-way
    slow.delay.percent = 100;
    slow.delayMs = 3;
    rig.sim->setFaults(1, slow);
    QWidget owner;
    owner.setWindowTitle("Backup");
    int seenMax = 0, seenPos = 0;
    bool survivedClose = false, pressed = false;
    auto image = std::make_unique<BackupImage>();
    int result = -1;
    {
        Poster poster([&] {
            if (!AWait || pressed) return;
            seenMax = AWait->findChild<QProgressBar*>("Pb1")->maximum();
            seenPos = AWait->Position();
            if (seenPos < 5) return;
            // A close from outside is refused while the backup runs; Cancel stops it.
            AWait->close();
            survivedClose = AWait != nullptr && AWait->isVisible();
            AWait->findChild<QPushButton*>("BitBtn1")->click();
            pressed = true;
        });
        result = WinComms->TransferBackup(1, nullptr, &owner, 0, *image);
    }
    EXPECT_EQ(result, 1);  // cancelled
    EXPECT_EQ(seenMax, 131);
    EXPECT_GE(seenPos, 5);
    EXPECT_LT(seenPos, 131);
    EXPECT_TRUE(survivedClose);
    EXPECT_TRUE(pressed);
    settle();
    EXPECT_EQ(AWait, nullptr);  // closed by the operation when it ended
}

// A window that opened the wait dialog itself keeps it: the operation shows its progress there
// and does not close it.
TEST(LinkUiWindow, OperationUsesAWaitDialogAlreadyOpenAndLeavesItOpen) {
    Rig rig(1, 0);
    AWait = new TAWait(rig.main.get(), 11);
    TAWait* own = AWait;
    auto image = std::make_unique<BackupImage>();
    EXPECT_EQ(WinComms->TransferBackup(1, nullptr, nullptr, 0, *image), 0);
    EXPECT_EQ(AWait, own);
    EXPECT_EQ(own->Position(), 131);
    delete own;
    EXPECT_EQ(AWait, nullptr);
}

TEST(LinkUiWindow, HistoryLineCarriesTheCallingWindowsCaption) {
    Rig rig(1, 1);
    QWidget window;
    window.setWindowTitle("Collection settings");
    int flags[32] = {};
    flags[0] = 1;
    EXPECT_TRUE(WinComms->TransferCollectFlags(flags, 1, &window));
    std::vector<std::string> lines;
    ASSERT_TRUE(DBase->ReadOperationHistory(lines));
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("\"Collection settings\",\"01\""), std::string::npos)
        << lines.back();
}

TEST(LinkUiWindow, SilentUnitKeepsTheWindowThreadProcessingEvents) {
    Rig rig(0, 0);
    std::atomic<int> handled{0};
    short w = 0;
    {
        Poster poster([&] { ++handled; });
        EXPECT_FALSE(WinComms->ReadWords(3, 1, &w, "R000010", 1));  // 4 x 20 ms unanswered
    }
    EXPECT_GT(handled.load(), 3);
}

// A transfer asked for by an event handled while another transfer waits for its unit is
// refused instead of waiting for the channel its own thread holds.
TEST(LinkUiWindow, TransferAskedForDuringATransferIsRefused) {
    Rig rig(1, 0);
    int nested = -1;
    short w = 0, v = 0;
    {
        Poster poster([&] {
            if (nested == -1) nested = WinComms->ReadWords(1, 1, &v, "R000010", 1) ? 1 : 0;
        });
        EXPECT_FALSE(WinComms->ReadWords(3, 1, &w, "R000010", 1));  // silent, same channel
    }
    EXPECT_EQ(nested, 0);
    EXPECT_TRUE(WinComms->ReadWords(1, 1, &v, "R000010", 1));  // afterwards as usual
}

TEST(LinkUiWindow, InputAndTimersWaitWhileALinkOperationProcessesEvents) {
    Rig rig(0, 0);
    int fired = 0;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++fired; });
    timer.start();
    // The main window's clock timer keeps running.
    int clock = 0;
    QObject::connect(rig.main->Timer(3), &QTimer::timeout, [&] { ++clock; });
    rig.main->Timer(3)->start(1);
    short w = 0;
    WinComms->ReadWords(3, 1, &w, "R000010", 1);
    EXPECT_EQ(fired, 0);  // nothing re-entered during the transfer
    EXPECT_GT(clock, 0);
    settle();
    QThread::msleep(5);
    settle();
    EXPECT_GT(fired, 0);
}

TEST(ExclusivePorts, SecondProgramOnTheSamePortsFailsAndTheFirstKeepsCollecting) {
    Rig rig(1, 1);
    rig.main->ActionByTag(TMain::CollectTag)->trigger();
    ASSERT_TRUE(rig.main->Collecting());
    {
        TWinComms second;
        EXPECT_FALSE(second.OpenSockets());  // the start of a second copy shows warning 11
    }
    short w = 0;
    EXPECT_TRUE(WinComms->ReadWords(1, 1, &w, "R000010", 1));
    EXPECT_TRUE(rig.main->Collecting());
}

TEST(CollectSwitch, SilentUnitsAreNamedInTheStatusBarAndCollectionRuns) {
    Rig rig(1, 3);
    rig.main->ActionByTag(TMain::CollectTag)->trigger();
    settle();
    EXPECT_TRUE(rig.main->Collecting());
    EXPECT_TRUE(rig.main->Timer(2)->isActive());
    EXPECT_FALSE(rig.messages.shown(6));  // no box per unit
    EXPECT_TRUE(rig.main->CollectNoteText().endsWith("02 03"))
        << rig.main->CollectNoteText().toStdString();
    EXPECT_EQ(AWait, nullptr);
    rig.main->ActionByTag(TMain::CollectTag)->trigger();
    EXPECT_TRUE(rig.main->CollectNoteText().isEmpty());
}

TEST(CollectSwitch, CancelLeavesCollectionOffAndSaysSo) {
    Rig rig(0, 32);
    bool pressed = false;
    {
        Poster poster([&] {
            if (AWait && !pressed && AWait->Position() >= 2) {
                AWait->findChild<QPushButton*>("BitBtn1")->click();
                pressed = true;
            }
        });
        rig.main->ActionByTag(TMain::CollectTag)->trigger();
    }
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(rig.main->Collecting());
    EXPECT_FALSE(rig.main->Timer(2)->isActive());
    if (rig.main->CollectButton()) {
        EXPECT_FALSE(rig.main->CollectButton()->isChecked());
    }
    EXPECT_TRUE(rig.messages.shown(190));
    EXPECT_EQ(AWait, nullptr);
}

TEST(StartChecks, BadSettingsAreReportedOnceByFileAndKey) {
    Rig rig(0, 0, [](TempHome& h) {
        IniFile ini(h.file("Ostelin.zin"));
        ini.writeString("TWinComms", "Timeout", "-5");
        ini.writeString("PortArray", "4", "99999");
        ini.writeString("Communication", "GroupIndex", "300");
        IniFile(h.file("Forms.zin")).writeString("Main", "Timer2Interval", "-1");
    });
    int shown = 0;
    for (const auto& b : rig.messages.boxes)
        if (b.number == 191) {
            ++shown;
            EXPECT_TRUE(b.text.contains("Ostelin.zin [TWinComms] Timeout=-5"));
            EXPECT_TRUE(b.text.contains("[PortArray] 4=99999"));
            EXPECT_TRUE(b.text.contains("[Communication] GroupIndex=300"));
            EXPECT_TRUE(b.text.contains("Forms.zin [Main] Timer2Interval=-1"));
        }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(WinComms->Timeout, 50);
    EXPECT_EQ(DBase->GroupIndex, 0);
    EXPECT_EQ(rig.main->Timer(2)->interval(), 400);
}

TEST(StartChecks, ASettingsFileOfRandomBytesIsKeptAsideAndDefaultsWrittenAnew) {
    const std::string junk("\x13\x00\xfe\x7f[Main]\x01\x02", 12);
    Rig rig(0, 0,
            [&](TempHome& h) { std::ofstream(h.file("Forms.zin"), std::ios::binary) << junk; });
    EXPECT_TRUE(rig.messages.shown(192));
    std::ifstream kept(rig.home.file("Forms.zin.unreadable"), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()),
              junk);
    rig.main->close();  // the window settings go into a fresh file
    std::ifstream fresh(rig.home.file("Forms.zin"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(fresh)),
                           std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[Main]"), std::string::npos);
    EXPECT_EQ(text.find(junk), std::string::npos);
}

TEST(StartChecks, DamagedTextTablesAreNamedSetAsideAndTheShippedOnesUsed) {
    const std::string junk("\x13\x00\xfe\x7fOne,\x01\x02", 11);
    Rig rig(0, 0, [&](TempHome& h) {
        std::ofstream(h.file("Message.zls"), std::ios::binary) << junk;
        std::ofstream(h.file("Language.zls"), std::ios::binary)
            << "[Main]\nCaption=Mine\nthis line lost its key\n";
        std::ofstream(h.file("ErrorCode.zls"), std::ios::binary) << "";
        std::ofstream(h.file("ToolCheck.zls"), std::ios::binary) << "2,7,0,\"Edited but sound\"\n";
    });
    int shown = 0;
    for (const auto& b : rig.messages.boxes)
        if (b.number == 191) {
            ++shown;
            EXPECT_TRUE(b.text.contains("Message.zls: not text")) << b.text.toStdString();
            EXPECT_TRUE(b.text.contains("Language.zls: line 3 does not parse"));
            EXPECT_TRUE(b.text.contains("ErrorCode.zls: empty"));
            EXPECT_TRUE(b.text.contains("the shipped table is used instead"));
            EXPECT_FALSE(b.text.contains("ToolCheck.zls"));
        }
    EXPECT_EQ(shown, 1);
    // The damaged ones are kept as they were; the shipped tables are read in their place.
    std::ifstream kept(rig.home.file("Message.zls.damaged"), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()),
              junk);
    EXPECT_TRUE(std::filesystem::exists(rig.home.file("Language.zls.damaged")));
    EXPECT_GT(Msge->Count(), 300);
    EXPECT_TRUE(Msge->Text(11).contains("port"));
    EXPECT_NE(Language->ReadString("Main", "Caption", ""), "Mine");
    std::ifstream tool(rig.home.file("ToolCheck.zls"), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(tool)), std::istreambuf_iterator<char>()),
              "2,7,0,\"Edited but sound\"\n");
}

TEST(StartChecks, AUnitNetworkHoldingTheProgramsOwnAddressIsRefused) {
    Rig rig(0, 0, [](TempHome& h) {
        IniFile(h.file("Ostelin.zin")).writeString("Communication", "LAN_IPAddress", "127.0.0.*");
    });
    EXPECT_TRUE(rig.messages.shown(198));
    EXPECT_FALSE(rig.messages.shown(11));
    EXPECT_FALSE(WinComms->Channel(0)->IsOpen());
}

TEST(WindowFit, SavedSizeLargerThanTheScreenAndLongStatusTextsStayOnScreen) {
    Rig rig(0, 0, [](TempHome& h) {
        IniFile ini(h.file("Forms.zin"));
        ini.writeInteger("Main", "FormWidth", 5000);
        ini.writeInteger("Main", "FormHeight", 4000);
        ini.writeInteger("Main", "FormLeft", 3000);
    });
    const QRect work = rig.main->screen()->availableGeometry();
    EXPECT_TRUE(work.contains(rig.main->frameGeometry())) << rig.main->width();
    const int width = rig.main->width();
    for (const char* name : {"StatusPanel4", "StatusPanel5", "StoreError", "CollectNote"}) {
        auto* l = rig.main->findChild<QLabel*>(name);
        ASSERT_NE(l, nullptr) << name;
        l->setVisible(true);
        l->setText(QString(3000, 'x'));
    }
    settle();
    EXPECT_EQ(rig.main->width(), width);
    EXPECT_LE(rig.main->minimumSizeHint().width(), work.width());
}

TEST(WindowFit, HelpThatCannotBeOpenedIsToldInTheStatusBar) {
    Rig rig(0, 0);
    rig.main->ActionByTag(9010)->trigger();
    EXPECT_TRUE(rig.main->statusBar()->currentMessage().startsWith(Msge->Text(196)));
    EXPECT_TRUE(rig.messages.boxes.isEmpty());
}

// Reset error goes to all units by broadcast; when it cannot leave the program (channel 0's
// port held by another program) the user is told.
TEST(Broadcasts, ResetErrorThatCannotBeSentSaysSo) {
    int fd = -1;
    Rig rig(0, 0, [&](TempHome&) {
        bool bound = false;
        fd = boundUdpSocket("127.0.0.1", uniquePortBase(), &bound);
        ASSERT_TRUE(bound);
    });
    EXPECT_TRUE(rig.messages.shown(11));
    rig.messages.setAnswer(TMsge::IDYES);
    rig.main->ActionByTag(4030)->trigger();
    EXPECT_TRUE(rig.messages.shown(61));
    EXPECT_TRUE(rig.messages.shown(194));
    ::close(fd);
}
