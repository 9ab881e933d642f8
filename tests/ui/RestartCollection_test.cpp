// The main window's collection restart: the threads stop before the change, the sockets reopen
// when asked, the ring indices move only while collecting, the threads come back as they were.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <chrono>
#include <memory>
#include <thread>

#include "UiTestSupport.h"
#include "link/TDataManager.h"
#include "link/TReceiveThread.h"
#include "link/TWinComms.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/SpindleReceiveSetting.h"
#include "shell/TDBase.h"
#include "shell/ui/TMain.h"
#include "sim/SimResults.h"
#include "sim/UnitSimulator.h"
#include "support/TempHome.h"

namespace {

template <class F>
bool waitFor(F cond, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (cond()) return true;
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return cond();
}

// A main window over two simulated units: unit 1 on channel 0, unit 2 on channel 1.
struct RestartRig {
    TempHome home;
    MessageRecorder messages{TMsge::IDNO};
    std::string base = uniqueLoopbackBase();
    std::array<int, 4> ports{};
    std::unique_ptr<UnitSimulator> sim;
    std::unique_ptr<SimResults> results;
    std::unique_ptr<TMain> main;
    std::vector<std::string> order;

    RestartRig() {
        IniFile ini(home::file("Ostelin.zin"));
        ini.writeString("Communication", "LAN_IPAddress", base);
        const int p = uniquePortBase();
        for (int c = 0; c < 4; ++c) {
            ports[size_t(c)] = p + c;
            ini.writeInteger("PortArray", std::to_string(c + 1), p + c);
        }
        ini.writeString("Communication", "01", "0");
        ini.writeString("Communication", "02", "1");
        for (int u = 3; u <= 32; ++u)
            ini.writeString("Communication", QString::asprintf("%02d", u).toStdString(), "0");
        std::filesystem::create_directories(home.path() / "Data");
        IniFile(home::file("FolderSetting.zin"))
            .writeString("Folder", "DataSave", (home.path() / "Data").string() + "/");
        sim = std::make_unique<UnitSimulator>(base, ports);
        results = std::make_unique<SimResults>(*sim);
        for (int u = 1; u <= 2; ++u) {
            sim->addUnit(u, u - 1);
            SimResultConfig cfg;
            cfg.layout = 1;
            cfg.seed = uint32_t(u);
            results->attach(u, cfg);
        }
        sim->start();
        TMain::ClearRegistrations();
        main = std::make_unique<TMain>();
        main->show();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        for (int u = 1; u <= 32; ++u) {
            DBase->SetReceiveValue(u, SpindleReceiveSetting::Numerical, u <= 2 ? 1 : 0);
            DBase->SetReceiveValue(u, SpindleReceiveSetting::Enabled, u <= 2 ? 1 : 0);
        }
        TMain::RestartOrderHook = [this](const char* s) { order.push_back(s); };
    }
    ~RestartRig() {
        TMain::RestartOrderHook = nullptr;
        main.reset();
        TMain::ClearRegistrations();
        sim->stop();
    }
    void collect(bool on) {
        QAction* item = main->ActionByTag(TMain::CollectTag);
        if (item->isChecked() != on) item->trigger();
    }
    // Pops every waiting result; the count.
    int drain() {
        int n = 0;
        ZEVWAVE r;
        while (DataManager->PopResult(&r)) ++n;
        return n;
    }
};

using Order = std::vector<std::string>;

}  // namespace

TEST(RestartCollection, WhileCollectingStopsSyncsAndResumes) {
    RestartRig rig;
    rig.collect(true);
    rig.main->Timer(2)->stop();  // the test takes the results itself
    ASSERT_TRUE(ReceiveThread[0]->Active() && ReceiveThread[1]->Active());
    ASSERT_TRUE(rig.results->produceResult(1));
    ASSERT_TRUE(waitFor([&] { return DataManager->PendingCount() == 1; }, 3000));
    rig.drain();

    bool stoppedDuringChange = false;
    const auto change = [&] {
        stoppedDuringChange = true;
        for (TReceiveThread* t : ReceiveThread)
            stoppedDuringChange = stoppedDuringChange && !t->Active() && !t->Polling();
        // Results made while the threads stand: the sync passes all but the newest over.
        for (int i = 0; i < 5; ++i) rig.results->produceResult(1);
    };
    EXPECT_TRUE(rig.main->RestartCollection(change, false, true));
    EXPECT_EQ(rig.order, Order({"stop", "change", "sync", "prepare"}));
    EXPECT_TRUE(stoppedDuringChange);
    EXPECT_TRUE(ReceiveThread[0]->Active());
    EXPECT_TRUE(ReceiveThread[1]->Active());
    EXPECT_FALSE(ReceiveThread[2]->Active());
    // Polling goes on: a result made after the restart arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_LE(rig.drain(), 1);
    ASSERT_TRUE(rig.results->produceResult(2));
    EXPECT_TRUE(waitFor([&] { return DataManager->PendingCount() == 1; }, 3000));

    // Without sync every result made during the change is collected.
    rig.drain();
    rig.order.clear();
    EXPECT_TRUE(rig.main->RestartCollection(change, false, false));
    EXPECT_EQ(rig.order, Order({"stop", "change", "prepare"}));
    EXPECT_TRUE(waitFor([&] { return DataManager->PendingCount() == 5; }, 5000));
    rig.collect(false);
}

TEST(RestartCollection, IdleChangesWithoutStoppingOrSyncing) {
    RestartRig rig;
    rig.sim->unit(1)->resetCounters();
    bool ran = false;
    EXPECT_TRUE(rig.main->RestartCollection([&] { ran = true; }, false, true));
    EXPECT_TRUE(ran);
    EXPECT_EQ(rig.order, Order({"change", "prepare"}));
    for (TReceiveThread* t : ReceiveThread) EXPECT_FALSE(t->Active());
    EXPECT_EQ(rig.sim->unit(1)->counters().frames, 0u);
}

TEST(RestartCollection, ReopensSocketsOnTheNewPortsAndWarnsWhenOneFails) {
    RestartRig rig;
    rig.collect(true);
    ASSERT_EQ(WinComms->Channel(1)->Port(), rig.ports[1]);
    // A port held by a socket that does not share it cannot be bound by the program.
    int holder = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    getsockname(holder, reinterpret_cast<sockaddr*>(&a), &len);
    const int taken = ntohs(a.sin_port);

    const auto toChannel2 = [&] {
        DBase->UnitComm[1].Channel = 2;
        WinComms->SetPort(3, taken);
    };
    EXPECT_TRUE(rig.main->RestartCollection(toChannel2, true, false));
    EXPECT_EQ(rig.order, Order({"stop", "change", "close", "open", "prepare"}));
    EXPECT_FALSE(rig.messages.shown(11));
    EXPECT_FALSE(WinComms->Channel(1)->IsOpen());
    EXPECT_EQ(WinComms->Channel(2)->Port(), rig.ports[2]);
    EXPECT_TRUE(ReceiveThread[2]->Active());
    EXPECT_FALSE(ReceiveThread[1]->Active());

    EXPECT_FALSE(rig.main->RestartCollection([] { DBase->UnitComm[1].Channel = 3; }, true, false));
    EXPECT_TRUE(rig.messages.shown(11));
    rig.collect(false);
    close(holder);
}
