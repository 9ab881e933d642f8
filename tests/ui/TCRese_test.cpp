// The receive filter window: click cycling, the program chooser, Cancel, OK while collecting.
#include "results/ui/TCRese.h"

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <fstream>
#include <iterator>

#include "SimMainRig.h"
#include "link/TReceiveThread.h"
#include "shell/ui/TASele.h"

namespace {
using E = SpindleReceiveSetting;

std::string fileBytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

TCRese* openRese(TMain& main) {
    auto* w = new TCRese(&main);
    CRese = w;
    main.AddChild(w)->show();
    settle();
    return w;
}
}  // namespace

TEST(TCRese, ClicksCycleAndElement70Follows) {
    SimMainRig rig(0);
    rig.start(0);
    TCRese* w = openRese(*rig.main);
    EXPECT_EQ(w->CellText(1, 1), "No");
    w->StringGridMouseUp(1, 1);
    EXPECT_EQ(w->CellText(1, 1), "Yes");
    w->StringGridMouseUp(1, 1);
    EXPECT_EQ(w->CellValue(1, 1), 0);
    const char* judge[] = {"OK", "NG", "ALL"};
    for (const char* t : judge) {
        w->StringGridMouseUp(2, 2);
        EXPECT_EQ(w->CellText(2, 2), t);
    }
    // Unit 3: numerical "No", waves "2" is collected with element 70 = 1.
    w->StringGridMouseUp(3, 3);
    EXPECT_EQ(w->CellText(3, 3), "2");
    w->ExchangeValues(1);
    EXPECT_EQ(w->Block[2][E::Enabled], 1);
    EXPECT_EQ(w->Block[0][E::Enabled], 0);
    // A stored value the window never makes shows "?".
    EXPECT_EQ(TCRese::ValueText(2, 3), "?");
    EXPECT_EQ(TCRese::ValueText(3, 3), "?");
    EXPECT_EQ(TCRese::ValueText(5, 3), "Select");
}

TEST(TCRese, ChooserKeepsTheProgramSwitches) {
    SimMainRig rig(0);
    rig.start(0);
    TCRese* w = openRese(*rig.main);
    w->Block[4][E::ProgramBase + 7] = 1;
    // Select opens the chooser on the kept switches; Cancel keeps them.
    bool seen = false;
    QTimer::singleShot(0, [&] {
        ASSERT_NE(ASele, nullptr);
        seen = ASele->Button(7)->isChecked() && !ASele->Button(8)->isChecked();
        ASele->Button(9)->click();
        ASele->reject();
    });
    w->StringGridMouseUp(5, 5);
    EXPECT_TRUE(seen);
    EXPECT_EQ(w->CellText(5, 5), "Select");
    EXPECT_EQ(w->Block[4][E::ProgramBase + 7], 1);
    EXPECT_EQ(w->Block[4][E::ProgramBase + 9], 0);
    // ALL keeps them; Select again and OK in the chooser stores its choice.
    w->StringGridMouseUp(5, 5);
    EXPECT_EQ(w->CellText(5, 5), "ALL");
    QTimer::singleShot(0, [&] {
        ASele->Button(9)->click();
        ASele->AcceptSelection();
    });
    w->StringGridMouseUp(5, 5);
    EXPECT_EQ(w->Block[4][E::ProgramBase + 7], 1);
    EXPECT_EQ(w->Block[4][E::ProgramBase + 9], 1);
}

TEST(TCRese, CancelAndCloseBoxLeaveTheFileByteIdentical) {
    SimMainRig rig(0);
    rig.start(0);
    DBase->SetReceiveValue(4, E::NumericalJudge, 3);  // a value the window never makes
    DBase->ReceiveSettings(1);
    const auto file = home::file("ReceiveSetting.zdt");
    const std::string before = fileBytes(file);
    ASSERT_EQ(before.size(), 9216u);
    for (int way = 0; way < 2; ++way) {
        TCRese* w = openRese(*rig.main);
        EXPECT_EQ(w->CellText(4, 2), "?");
        w->StringGridMouseUp(1, 1);
        w->StringGridMouseUp(4, 3);
        if (way == 0)
            w->findChild<QPushButton*>("BitBtn2")->click();
        else
            qobject_cast<QMdiSubWindow*>(w->parentWidget())->close();
        settle();
        EXPECT_EQ(CRese, nullptr);
        EXPECT_EQ(fileBytes(file), before);
        EXPECT_EQ(DBase->ReceiveValue(1, E::Numerical), 0);
    }
}

TEST(TCRese, OkWhileCollectingRestartsSyncsAndKeepsTheRingLayout) {
    SimMainRig rig(8, {0, 1, 2, 3, 0, 1, 2, 3});
    rig.start(8);
    // Units 7 and 8 are not collected.
    for (int u = 7; u <= 8; ++u) {
        DBase->SetReceiveValue(u, E::Numerical, 0);
        DBase->SetReceiveValue(u, E::Enabled, 0);
    }
    rig.collect(true);
    rig.main->Timer(2)->stop();
    TCRese* w = openRese(*rig.main);
    // The program changes a ring layout while the window is open (unit 7, not collected, so
    // the simulated unit keeps its own layout).
    const int layout = DBase->ReceiveValue(7, E::RingLayout);
    DBase->SetReceiveValue(7, E::RingLayout, 1 - layout);
    w->StringGridMouseUp(1, 2);  // unit 1 judge: OK
    // While the threads stand, each unit makes three results; the sync keeps the read indices
    // of the collected units (collection goes on where it stopped, nothing passed over) and
    // touches no other unit.
    bool wroteIndex[9] = {};
    TMain::RestartOrderHook = [&](const char* step) {
        rig.order.push_back(step);
        if (std::string(step) == "change") {
            for (int u = 1; u <= 8; ++u) {
                for (int i = 0; i < 3; ++i) rig.results->produceResult(u);
                rig.sim->unit(u)->clearFrameLog();
            }
        } else if (std::string(step) == "prepare") {
            for (int u = 1; u <= 8; ++u)
                for (const SimFrameRecord& f : rig.sim->unit(u)->frameLog())
                    if (f.command == 'W') wroteIndex[u] = true;
        }
    };
    rig.order.clear();
    w->findChild<QPushButton*>("BitBtn1")->click();
    settle();
    EXPECT_EQ(rig.order, (std::vector<std::string>{"stop", "change", "sync", "prepare"}));
    EXPECT_EQ(DBase->ReceiveValue(1, E::NumericalJudge), 1);
    EXPECT_EQ(DBase->ReceiveValue(7, E::RingLayout), 1 - layout);
    EXPECT_EQ(DBase->ReceiveValue(2, E::RingLayout), 1);
    for (int u = 1; u <= 8; ++u) EXPECT_FALSE(wroteIndex[u]) << u;
    // The 18 results of the collected units all arrive.
    int arrived = 0;
    EXPECT_TRUE(waitFor(
        [&] {
            ZEVWAVE r;
            while (DataManager->PopResult(&r)) ++arrived;
            return arrived >= 18;
        },
        5000));
    EXPECT_EQ(arrived, 18);
    std::ifstream f(home::file("ReceiveSetting.zdt"), std::ios::binary | std::ios::ate);
    EXPECT_EQ(int(f.tellg()), 9216);
    // Polling resumes on every channel.
    for (int c = 0; c < 4; ++c) {
        EXPECT_TRUE(ReceiveThread[c]->Active()) << c;
        const uint64_t polls = ReceiveThread[c]->PollCount();
        EXPECT_TRUE(waitFor([&] { return ReceiveThread[c]->PollCount() > polls; }, 3000)) << c;
    }
    rig.collect(false);
}
