// Command dispatch of windows registered by other libraries: motor-operation windows one at a
// time, the Program popup with its program windows, modal dialogs made anew each time.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <memory>

#include "UiTestSupport.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "programs/ui/TCProg.h"
#include "shell/ui/TMain.h"
#include "support/TempHome.h"

namespace {
QWidget* CMope = nullptr;
QWidget* CMoto = nullptr;
QWidget* CProgNewest = nullptr;
int modalMade = 0;

struct Rig {
    TempHome home;
    MessageRecorder messages{TMsge::IDNO};
    std::unique_ptr<TMain> main;
    Rig() {
        IniFile ini(home::file("Ostelin.zin"));
        ini.writeString("Communication", "LAN_IPAddress", uniqueLoopbackBase());
        for (int c = 0; c < 4; ++c)
            ini.writeInteger("PortArray", std::to_string(c + 1), uniquePortBase() + c);
        TMain::ClearRegistrations();
        auto plain = [](QWidget** p) {
            return TMain::WindowEntry{p, [p](TMain* m) {
                                          auto* w = new QWidget(m);
                                          QObject::connect(w, &QObject::destroyed,
                                                           [p] { *p = nullptr; });
                                          return w;
                                      }};
        };
        TMain::RegisterWindow(3020, plain(&CMope));
        TMain::RegisterWindow(4020, plain(&CMoto));
        TMain::RegisterWindow(
            30100, {&CProgNewest, [](TMain* m) { return static_cast<QWidget*>(new TCProg(m)); }});
        TMain::RegisterWindow(5020, {nullptr, [](TMain*) {
                                         ++modalMade;  // shown modally by itself
                                         return static_cast<QWidget*>(nullptr);
                                     }});
        main = ShowMain();
    }
    ~Rig() {
        main.reset();
        TMain::ClearRegistrations();
    }
};
}  // namespace

TEST(TMainDispatch, MotorWindowsOneAtATime) {
    Rig rig;
    rig.main->ActionByTag(4020)->trigger();
    settle();
    ASSERT_NE(CMoto, nullptr);
    EXPECT_TRUE(rig.main->IsMotorWindowOpen(3020));
    EXPECT_FALSE(rig.main->IsMotorWindowOpen(4020));
    rig.main->ActionByTag(3020)->trigger();
    settle();
    EXPECT_TRUE(rig.messages.shown(147));
    EXPECT_EQ(CMope, nullptr);
    EXPECT_FALSE(rig.main->ActionByTag(3050)->isEnabled());  // not in this build
    rig.main->ActionByTag(7030)->trigger();
    settle();
    EXPECT_EQ(CMoto, nullptr);
    rig.main->ActionByTag(3020)->trigger();
    settle();
    EXPECT_NE(CMope, nullptr);
}

TEST(TMainDispatch, ProgramPopupListsNewAndTheProgramWindows) {
    Rig rig;
    QAction* program = rig.main->ActionByTag(3010);
    ASSERT_TRUE(program->isEnabled());
    auto clickItem = [&](int index) {
        QList<QAction*> items = rig.main->PopupMenu()->actions();
        items[index]->trigger();
        rig.main->PopupMenu()->hide();
        settle();
    };
    program->trigger();
    ASSERT_EQ(rig.main->PopupMenu()->actions().size(), 2);  // "New" and the separator
    clickItem(0);
    program->trigger();
    clickItem(0);
    QList<QWidget*> windows = rig.main->ProgramWindows();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows[0]->objectName(), "CProg");
    EXPECT_EQ(windows[0]->windowTitle(), "Program1");
    EXPECT_EQ(windows[1]->objectName(), "CProg_1");
    EXPECT_EQ(windows[1]->windowTitle(), "Program2");
    EXPECT_EQ(CProgNewest, windows[1]);

    program->trigger();
    QList<QAction*> items = rig.main->PopupMenu()->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), "New");
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->text(), "Program1");
    EXPECT_EQ(items[3]->text(), "Program2");
    clickItem(2);  // brings the first one forward
    EXPECT_EQ(rig.main->ClientArea()->activeSubWindow()->widget(), windows[0]);
}

TEST(TMainDispatch, ModalDialogMadeEachTime) {
    Rig rig;
    modalMade = 0;
    QAction* amp = rig.main->ActionByTag(5020);
    amp->trigger();
    amp->trigger();
    EXPECT_EQ(modalMade, 2);
    EXPECT_TRUE(rig.main->ClientArea()->subWindowList().isEmpty());
}

// All icon minimises every child and lines the icons up without overlapping; View > Toolbar and
// View > Statusbar switch the bars with their check marks.
TEST(TMainDispatch, AllIconAndBarSwitches) {
    Rig rig;
    rig.main->resize(900, 700);
    rig.main->ActionByTag(3020)->trigger();
    rig.main->ActionByTag(4020)->trigger();  // refused: one motor window at a time
    rig.main->ActionByTag(3010)->trigger();
    rig.main->PopupMenu()->actions().first()->trigger();
    rig.main->ActionByTag(3010)->trigger();
    rig.main->PopupMenu()->actions().first()->trigger();
    rig.main->PopupMenu()->hide();
    settle();
    const QList<QMdiSubWindow*> children = rig.main->ClientArea()->subWindowList();
    ASSERT_EQ(children.size(), 3);
    rig.main->ActionByTag(7020)->trigger();
    settle();
    for (QMdiSubWindow* s : children) EXPECT_TRUE(s->isMinimized());
    for (int i = 0; i < children.size(); ++i)
        for (int j = i + 1; j < children.size(); ++j)
            EXPECT_FALSE(children[i]->geometry().intersects(children[j]->geometry())) << i << j;

    QAction* toolbar = rig.main->ActionByTag(7040);
    QAction* statusbar = rig.main->ActionByTag(7050);
    ASSERT_TRUE(toolbar->isChecked());
    toolbar->trigger();
    statusbar->trigger();
    EXPECT_FALSE(toolbar->isChecked());
    EXPECT_FALSE(rig.main->findChild<QWidget*>("ToolBar")->isVisible());
    EXPECT_FALSE(rig.main->findChild<QWidget*>("StatusBar")->isVisible());
    toolbar->trigger();
    EXPECT_TRUE(rig.main->findChild<QWidget*>("ToolBar")->isVisible());
}

// A command found once is found again while it lives; once it is gone the next one of its tag
// is, and an action whose tag changed is no longer taken for the old one.
TEST(TMainDispatch, CommandsByTagFollowTheirActions) {
    Rig rig;
    QAction* first = rig.main->ActionByTag(7030);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(rig.main->ActionByTag(7030), first);
    auto* later = new QAction("later", rig.main.get());
    later->setProperty("Tag", 7030);
    EXPECT_EQ(rig.main->ActionByTag(7030), first);  // the first of its tag stays the one
    delete first;
    EXPECT_EQ(rig.main->ActionByTag(7030), later);
    later->setProperty("Tag", 7031);
    EXPECT_EQ(rig.main->ActionByTag(7030), nullptr);
    EXPECT_EQ(rig.main->ActionByTag(7031), later);
}
