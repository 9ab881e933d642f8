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

#include "SimMainRig.h"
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

using RestartRig = SimMainRig;
using Order = std::vector<std::string>;

// Takes the results that arrive until there are at least n (5 s at most); how many arrived.
int drainUntil(RestartRig& rig, int n) {
    int arrived = 0;
    EXPECT_TRUE(waitFor(
        [&] {
            arrived += rig.drain();
            return arrived >= n;
        },
        5000));
    return arrived;
}

}  // namespace

TEST(RestartCollection, WhileCollectingStopsSyncsAndResumes) {
    RestartRig rig;
    rig.start(2);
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
        // Results made while the threads stand.
        for (int i = 0; i < 5; ++i) rig.results->produceResult(1);
    };
    EXPECT_TRUE(rig.main->RestartCollection(change, false, true));
    EXPECT_EQ(rig.order, Order({"stop", "change", "sync", "prepare"}));
    EXPECT_TRUE(stoppedDuringChange);
    EXPECT_TRUE(ReceiveThread[0]->Active());
    EXPECT_TRUE(ReceiveThread[1]->Active());
    EXPECT_FALSE(ReceiveThread[2]->Active());
    // The units were being collected from: the sync keeps their read indices and every
    // result made during the change arrives, then polling goes on.
    int arrived = drainUntil(rig, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    arrived += rig.drain();
    EXPECT_EQ(arrived, 5);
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
    rig.start(2);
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
    rig.start(2);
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

// Collect switched on at the first start, or after it was switched off, passes over what waits
// in the units but the newest, and the note counts it per unit; a restart of the threads while
// collecting passes nothing over.
TEST(RestartCollection, CollectSwitchedOnPassesOverAndCountsUnlessItWasCollecting) {
    RestartRig rig;
    rig.start(2);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(rig.results->produceResult(1));
    rig.collect(true);
    EXPECT_NE(rig.main->CollectNoteText().indexOf("01: 4"), -1)
        << rig.main->CollectNoteText().toStdString();
    EXPECT_EQ(rig.main->CollectNoteText().indexOf("02:"), -1);
    EXPECT_TRUE(waitFor([&] { return rig.results->unread(1) == 0; }, 5000));
    rig.collect(false);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(rig.results->produceResult(1));
    rig.collect(true);
    EXPECT_NE(rig.main->CollectNoteText().indexOf("01: 2"), -1)
        << rig.main->CollectNoteText().toStdString();
    EXPECT_TRUE(waitFor([&] { return rig.results->unread(1) == 0; }, 5000));
    rig.main->Timer(2)->stop();
    rig.drain();
    // Collecting: a restart keeps every result waiting.
    const auto change = [&] {
        for (int i = 0; i < 3; ++i) rig.results->produceResult(1);
    };
    EXPECT_TRUE(rig.main->RestartCollection(change, false, true));
    int arrived = drainUntil(rig, 3);
    EXPECT_EQ(arrived, 3);
    rig.collect(false);
}
