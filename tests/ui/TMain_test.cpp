// The main window: start-up and shut-down order, tool bar, command dispatch, collection
// switch, window settings and the status bar texts.
#include "shell/ui/TMain.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QToolButton>
#include <QTreeWidget>
#include <fstream>
#include <memory>

#include "UiTestSupport.h"
#include "link/TReceiveThread.h"
#include "link/TWinComms.h"
#include "platform/DateTime.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "results/ui/TCNume.h"
#include "shell/SpindleReceiveSetting.h"
#include "shell/TDBase.h"
#include "shell/ui/TAWait.h"
#include "shell/ui/TCOLog.h"
#include "shell/ui/TSignalClose.h"
#include "shell/ui/TUtilsWindow.h"
#include "support/TempHome.h"

namespace {

// Constructing the rig only writes files and registers windows; the main window appears at
// start(). A case that needs its own ini keys, layout file, icons or a blocked port must set them
// up between the two, because they are read while the window comes up.
struct MainRig {
    TempHome home;
    MessageRecorder messages{TMsge::IDNO};
    std::unique_ptr<TMain> main;
    int ports[4];

    MainRig() {
        IniFile ini(home::file("Ostelin.zin"));
        ini.writeString("Communication", "LAN_IPAddress", uniqueLoopbackBase());
        // Four consecutive ports from a base of its own for each rig. The array counts channels
        // from 0 and the ini keys count from 1, so channel 2 is ports[2], or base + 2, under key
        // "3".
        const int base = uniquePortBase();
        for (int c = 0; c < 4; ++c) {
            ports[c] = base + c;
            ini.writeInteger("PortArray", std::to_string(c + 1), ports[c]);
        }
        // Units 1..32 all on channel 0 except unit 5 on channel 2.
        WriteUnitChannels(ini, [](int u) { return u == 5 ? 2 : 0; });
        WriteDataFolder(home.path() / "Data");
        // The registrations are static and outlive a main window, so leftovers of an earlier rig
        // are dropped before the two windows used here are entered.
        TMain::ClearRegistrations();
        // A registration pairs the address of the window's global pointer with a function that
        // creates the window. Through the pointer the dispatcher can tell an open window from a
        // closed one. Only tags 2010 and 5050 are registered, so other window commands such as
        // 3020 stay disabled.
        TMain::RegisterWindow(2010, {reinterpret_cast<QWidget**>(&CNume), [](TMain* m) {
                                         auto* w = new TCNume(m);
                                         m->AddChild(w);
                                         return static_cast<QWidget*>(w);
                                     }});
        TMain::RegisterWindow(5050, {reinterpret_cast<QWidget**>(&COLog), [](TMain* m) {
                                         auto* w = new TCOLog(m);
                                         m->AddChild(w);
                                         return static_cast<QWidget*>(w);
                                     }});
    }
    void start() { main = ShowMain(); }
    // The window goes first, while its registrations, the temporary home and the message recorder
    // still exist. Cases that have already reset main themselves are fine, since resetting an
    // empty unique_ptr does nothing.
    ~MainRig() {
        main.reset();
        TMain::ClearRegistrations();
    }
};

}  // namespace

TEST(TMainStart, ServicesInOrderAndOnlyUsedChannelsOpen) {
    MainRig rig;
    rig.start();
    // The whole log is compared, so it must hold nothing from an earlier main window in the same
    // process.
    EXPECT_EQ(TMain::ServiceLog, QStringList({"+Utils", "+DBase", "+WinComms", "+Msge", "+Language",
                                              "+DBModule", "+ReceiveThread", "+DataManager"}));
    ASSERT_NE(WinComms, nullptr);
    // The unit map decides which channels open: units go to channel 0 except unit 5 on channel 2,
    // which leaves channels 1 and 3 without a unit and therefore closed.
    EXPECT_TRUE(WinComms->Channel(0)->IsOpen());
    EXPECT_FALSE(WinComms->Channel(1)->IsOpen());
    EXPECT_TRUE(WinComms->Channel(2)->IsOpen());
    EXPECT_FALSE(WinComms->Channel(3)->IsOpen());
    EXPECT_FALSE(rig.messages.shown(11));
    // Caption with an empty caption string ends in one blank; the shipped tables are installed.
    EXPECT_EQ(rig.main->windowTitle(), QString("Ostelin  Ver1.02.29 "));
    EXPECT_TRUE(std::filesystem::exists(rig.home.file("Message.zls")));
    EXPECT_TRUE(std::filesystem::exists(rig.home.file("Program")));
    EXPECT_FALSE(rig.main->Timer(2)->isActive());
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(ReceiveThread[i]->Active());

    rig.main.reset();
    // The log is static and can still be read after the window is gone. mid(8) skips the eight
    // start entries. The stop order is not the start order reversed: the receive threads go first
    // and DBase, the second to start, goes last.
    EXPECT_EQ(TMain::ServiceLog.mid(8),
              QStringList({"-ReceiveThread", "-DataManager", "-DBModule", "-Utils", "-Language",
                           "-Msge", "-WinComms", "-DBase"}));
    EXPECT_EQ(DBase, nullptr);
    EXPECT_EQ(Main, nullptr);
}

TEST(TMainToolBar, DefaultLayoutWhenNoFile) {
    MainRig rig;
    rig.start();
    ToolBarTable t;
    rig.main->ToolBarSnapshot(t);
    ASSERT_EQ(t.Count, 15);
    // Tag 0 marks a separator, which has style 3. The collect command 6011 has style 1, a check
    // button, and the other commands have style 0. Positions 11 and 12 are two separators in a
    // row, and both are kept.
    const int tags[15] = {6011, 0, 2010, 2020, 2030, 2040, 0, 3010, 3020, 0, 6050, 0, 0, 7030, 0};
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(t.Entry[i].Tag, tags[i]) << i;
        EXPECT_EQ(t.Entry[i].Style, tags[i] == 0 ? 3 : tags[i] == 6011 ? 1 : 0) << i;
    }
    EXPECT_STREQ(t.Entry[0].Caption, "Collect");
    ASSERT_NE(rig.main->CollectButton(), nullptr);
    EXPECT_TRUE(rig.main->CollectButton()->isCheckable());
}

TEST(TMainToolBar, LayoutFileWithoutCollectButton) {
    MainRig rig;
    // The file has four lines but gives three entries, because the line starting with a semicolon
    // is skipped. There is no row for tag 6011, so no collect button is created and
    // CollectButton() returns null; code that keeps the button in step with the menu item has to
    // allow for that.
    std::ofstream(rig.home.file("ToolBar.zls")) << "0,-1,2010,\"Numerical\"\r\n3,-1,   0,\"\"\r\n"
                                                   "; comment line\r\n0,-1,7030,\"All close\"\r\n";
    rig.start();
    ToolBarTable t;
    rig.main->ToolBarSnapshot(t);
    ASSERT_EQ(t.Count, 3);
    EXPECT_EQ(t.Entry[0].Tag, 2010);
    EXPECT_EQ(t.Entry[1].Style, 3);
    EXPECT_EQ(t.Entry[2].Tag, 7030);
    EXPECT_EQ(rig.main->CollectButton(), nullptr);
    // The menu item alone switches collection.
    rig.main->ActionByTag(TMain::CollectTag)->trigger();
    EXPECT_TRUE(rig.main->Collecting());
    EXPECT_TRUE(rig.main->Timer(2)->isActive());
}

TEST(TMainDispatch, OpensOnceShowsAgainAndRecreatesAfterClose) {
    MainRig rig;
    rig.start();
    QAction* numerical = rig.main->ActionByTag(2010);
    ASSERT_TRUE(numerical->isEnabled());
    numerical->trigger();
    settle();
    ASSERT_NE(CNume, nullptr);
    // Kept to show that the second trigger brings back the same object instead of creating another
    // one.
    TCNume* first = CNume;
    numerical->trigger();
    settle();
    EXPECT_EQ(CNume, first);
    EXPECT_EQ(rig.main->ClientArea()->subWindowList().size(), 1);

    // Closing must also clear the global CNume. The next trigger relies on it to create a new
    // window rather than show one that is gone.
    rig.main->ActionByTag(7030)->trigger();  // All close
    settle();
    EXPECT_EQ(CNume, nullptr);
    EXPECT_TRUE(rig.main->ClientArea()->subWindowList().isEmpty());
    numerical->trigger();
    settle();
    // Only non-null is checked, not that it differs from the first pointer, since a new object may
    // get the address of the freed one.
    EXPECT_NE(CNume, nullptr);

    // Commands of windows this build does not have stay disabled, in the menu and on the bar.
    EXPECT_FALSE(rig.main->ActionByTag(3020)->isEnabled());
    EXPECT_FALSE(rig.main->ActionByTag(1020)->isEnabled());
    EXPECT_TRUE(rig.main->ActionByTag(7030)->isEnabled());
}

TEST(TMainCollect, MenuAndButtonDriveThreadsAndTimer2) {
    MainRig rig;
    rig.start();
    QAction* item = rig.main->ActionByTag(TMain::CollectTag);
    QToolButton* button = rig.main->CollectButton();
    ASSERT_NE(button, nullptr);
    // Units 1 (channel 0) and 5 (channel 2) are collected; nobody answers on loopback.
    for (int u = 1; u <= 32; ++u)
        DBase->SetReceiveValue(u, SpindleReceiveSetting::Enabled, u == 1 || u == 5 ? 1 : 0);

    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(rig.main->Timer(2)->isActive());
    // A channel without collected units has nothing to poll.
    const bool expected[4] = {true, false, true, false};
    // Unit 1 makes channel 0 active and unit 5 makes channel 2 active. Channel 1 has no units at
    // all, and neither has channel 3.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ReceiveThread[i]->Active(), expected[i]) << i;

    button->click();  // the check button toggles itself, the menu item follows
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(rig.main->Timer(2)->isActive());
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(ReceiveThread[i]->Active()) << i;
    // Switching off blanks the unit panels 2 to 6. Panels 0 (clock) and 1 (LAN address) do not
    // depend on collection and are left out of the loop.
    for (int p = 2; p <= 6; ++p) EXPECT_TRUE(rig.main->PanelText(p).isEmpty()) << p;
}

TEST(TMainCollect, StartDisplayCollectSwitchesOnAtFirstIdle) {
    MainRig rig;
    IniFile(home::file("Forms.zin")).writeBool("StartDisplay", "Collect", true);
    IniFile(home::file("Forms.zin")).writeBool("StartDisplay", "Numerical", true);
    IniFile(home::file("Forms.zin")).writeString("StartDisplay", "CaptionString", "Line 4");
    // No settle() follows, so the first idle actions must already have run when start() returns.
    rig.start();
    EXPECT_TRUE(rig.main->Collecting());
    EXPECT_TRUE(rig.main->CollectButton()->isChecked());
    EXPECT_TRUE(rig.main->Timer(2)->isActive());
    EXPECT_NE(CNume, nullptr);
    EXPECT_EQ(rig.main->windowTitle(), QString("Ostelin  Ver1.02.29 Line 4"));
}

TEST(TMainSettings, SavedOnCloseAndRestored) {
    MainRig rig;
    rig.start();
    rig.main->ActionByTag(7050)->trigger();  // status bar off
    rig.main->resize(700, 500);              // within the offscreen screen (800 x 600)
    rig.main->move(40, 30);
    settle();
    // close() saves the settings, while the object lives on until the reset below. The ini file is
    // therefore opened only after this call.
    rig.main->close();
    IniFile forms(home::file("Forms.zin"));
    // The defaults passed in these reads differ from the expected values, for example -1 for a
    // WindowState of 0, so a key that was never written fails the check instead of passing by
    // chance.
    EXPECT_EQ(forms.readInteger("Main", "FormWidth", 0), 700);
    EXPECT_EQ(forms.readInteger("Main", "FormHeight", 0), 500);
    EXPECT_EQ(forms.readInteger("Main", "WindowState", -1), 0);
    EXPECT_FALSE(forms.readBool("Main", "Statusbar", true));
    EXPECT_EQ(forms.readInteger("Main", "Timer2Interval", 0), 400);
    rig.main.reset();

    // Written after the old window is destroyed and before the new one starts, so that the new one
    // reads 250 instead of the saved 400.
    forms.writeInteger("Main", "Timer2Interval", 250);
    rig.start();
    EXPECT_EQ(rig.main->width(), 700);
    EXPECT_EQ(rig.main->height(), 500);
    EXPECT_FALSE(rig.main->ActionByTag(7050)->isChecked());
    EXPECT_EQ(rig.main->Timer(2)->interval(), 250);

    rig.main->showMaximized();
    settle();
    rig.main->close();
    // This object still holds what it read before the second run, so it has to read the file again
    // to see what the second close saved.
    forms.reload();
    EXPECT_EQ(forms.readInteger("Main", "WindowState", 0), 1);
    // The maximized size is not stored. FormWidth keeps the 700 of the normal state, so a later
    // return from maximized has a sensible size to go back to.
    EXPECT_EQ(forms.readInteger("Main", "FormWidth", 0), 700);  // normal size kept
}

TEST(TMainStatusBar, UnitStateAndErrorTexts) {
    MainRig rig;
    rig.start();
    // Unit 3 only is collected; collection shows as on without polling anything.
    for (int u = 1; u <= 32; ++u)
        DBase->SetReceiveValue(u, SpindleReceiveSetting::Enabled, u == 3 ? 1 : 0);
    QAction* item = rig.main->ActionByTag(TMain::CollectTag);
    // setChecked() does not emit triggered(), unlike trigger() in the collection cases, so only
    // the checked state changes. The display is then refreshed by calling Timer1Timer() directly.
    item->setChecked(true);
    // A reference into the window's own status copy: what is written through it is what the next
    // Timer1Timer() call displays.
    UnitStatus& st = rig.main->StatusCopy(3);
    st[UnitStatus::State] = UnitStatus::Alarm;
    st[UnitStatus::ErrorCode] = 38;
    // For error 38 the detail is shown as a two-digit hexadecimal alarm number: 26 is 1 * 16 + 10,
    // hence "AL.1A". For error 14 further down, the detail 3 appears as plain "(3)".
    st[UnitStatus::Detail] = 26;
    rig.main->Timer1Timer();
    EXPECT_EQ(rig.main->PanelText(2), "03");
    EXPECT_EQ(rig.main->PanelText(3), "Alarm");
    EXPECT_EQ(rig.main->PanelText(4), "(38): Servo amplifier alarm");
    EXPECT_EQ(rig.main->PanelText(5), " (AL.1A): Servo alarm");

    // Error 6 appends the program number padded to two digits, so 7 becomes "PrgNo:07". A detail
    // of 0 means there is nothing to add, and panel 5 is cleared of the servo text.
    st[UnitStatus::ErrorCode] = 6;
    st[UnitStatus::Program] = 7;
    st[UnitStatus::Detail] = 0;
    rig.main->Timer1Timer();
    EXPECT_EQ(rig.main->PanelText(4), "(6): Program not set(PrgNo:07)");
    EXPECT_EQ(rig.main->PanelText(5), "");
    // The same code again is not rewritten: the program suffix stays.
    st[UnitStatus::Program] = 9;
    // The error text is rebuilt only when the code changes. The code is still 6, so the new
    // program number 9 does not show.
    rig.main->Timer1Timer();
    EXPECT_EQ(rig.main->PanelText(4), "(6): Program not set(PrgNo:07)");

    st[UnitStatus::State] = 9;  // outside the table
    st[UnitStatus::ErrorCode] = 14;
    st[UnitStatus::Step] = 4;
    st[UnitStatus::Detail] = 3;
    rig.main->Timer1Timer();
    // A state without a table entry gives an empty text instead of an index past the table, and
    // the error panels are still filled in.
    EXPECT_EQ(rig.main->PanelText(3), "");
    EXPECT_EQ(rig.main->PanelText(4), "(14): Step error(Step:04)");
    EXPECT_EQ(rig.main->PanelText(5), "(3): Driver error");

    // In this state the error panels are blanked although code 14 and detail 3 are still set, so
    // the state takes precedence over the code.
    st[UnitStatus::State] = UnitStatus::Error;
    rig.main->Timer1Timer();
    EXPECT_EQ(rig.main->PanelText(3), "Error");
    EXPECT_EQ(rig.main->PanelText(4), "");
    EXPECT_EQ(rig.main->PanelText(5), "");
    item->setChecked(false);
}

TEST(TMainStatusBar, LanAddressPanel) {
    MainRig rig;
    IniFile(home::file("Ostelin.zin")).writeInteger("Communication", "GroupIndex", 2);
    rig.start();
    int ip1, ip2, ip3, fourth;
    TWinComms::ReadLanAddress(ip1, ip2, ip3, &fourth);
    // GroupIndex 2 shows as "+3", the index plus one, after a third number one lower than the one
    // ReadLanAddress() returns: a returned 5 would read "4+3".
    EXPECT_EQ(rig.main->PanelText(1), QString("%1.%2.%3+3.*").arg(ip1).arg(ip2).arg(ip3 - 1));
}

TEST(TMainDispatch, ErrorResetAsksFirst) {
    MainRig rig;
    rig.start();
    QAction* reset = rig.main->ActionByTag(4030);
    ASSERT_TRUE(reset->isEnabled());
    // Answering No ends the command at the question, so exactly one box is recorded.
    rig.messages.setAnswer(TMsge::IDNO);
    reset->trigger();
    ASSERT_EQ(rig.messages.boxes.size(), 1);
    EXPECT_EQ(rig.messages.boxes[0].number, 61);
    // The low four bits of the flags hold the set of buttons; the default button is a separate
    // bit, checked on the next line.
    EXPECT_EQ(rig.messages.boxes[0].flags & 0xF, unsigned(TMsge::MB_YESNO));
    EXPECT_EQ(rig.messages.boxes[0].flags & TMsge::MB_DEFBUTTON2, 0u);  // Yes is the default
}

TEST(TCOLog, NewestFirstReadOnceWhileOpen) {
    MainRig rig;
    // The file runs from oldest to newest and the list is filled the other way round, so the last
    // line becomes row 0. The blank line keeps its place as row 1 with four empty columns.
    std::ofstream(rig.home.file("OperationHistory.txt"))
        << "\"2026/01/02 10:00:00\",\"Tool\",\"03\",\"Transmit\"\r\n"
        << "\r\n"  // a blank line is a row too
        << "\"2026/01/02 11:00:00\",\"Maintenance information\",\"--\",\"WOH_CLEAR\"\r\n";
    rig.start();
    QAction* item = rig.main->ActionByTag(5050);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    settle();
    ASSERT_NE(COLog, nullptr);
    QTreeWidget* list = COLog->List();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "Maintenance information");
    EXPECT_EQ(list->topLevelItem(0)->text(2), "--");
    for (int c = 0; c < 4; ++c) EXPECT_EQ(list->topLevelItem(1)->text(c), "");
    EXPECT_EQ(list->topLevelItem(2)->text(0), "2026/01/02 10:00:00");
    EXPECT_EQ(list->topLevelItem(2)->text(3), "Transmit");
    // Showing the open window again does not read the file again.
    std::ofstream(rig.home.file("OperationHistory.txt"), std::ios::app)
        << "\"2026/01/02 12:00:00\",\"Tool\",\"04\",\"Transmit\"\r\n";
    item->trigger();
    settle();
    // The file now has four lines, but triggering the command for an open window only brings it
    // forward, so the list keeps its three rows.
    EXPECT_EQ(COLog->List()->topLevelItemCount(), 3);
}

// History lines are written on a thread of their own: a write that failed is shown once by the
// history viewer (what went wrong), and the file is left as it was.
TEST(TCOLog, ShowsAFailedHistoryWriteOnce) {
    MainRig rig;
    const auto path = rig.home.file("OperationHistory.txt");
    // A directory of that name makes opening the file for writing fail even for root, which a
    // read-only file would not do.
    std::filesystem::create_directory(path);  // a folder where the file should be
    rig.start();
    ASSERT_NE(DBase, nullptr);
    DBase->OperationHistoryOn = true;
    DBase->AddOperationHistory("Tool", 3, "WOH_TRANSMIT");
    // Messages from start-up are dropped so that the count below covers only what the viewer
    // shows. Nothing waits for the writing thread here, so the failure has to reach the viewer by
    // the time settle() returns.
    rig.messages.boxes.clear();
    QAction* item = rig.main->ActionByTag(5050);
    item->trigger();
    settle();
    ASSERT_NE(COLog, nullptr);
    ASSERT_EQ(rig.messages.boxes.size(), 1);
    EXPECT_EQ(rig.messages.boxes[0].number, 310);
    EXPECT_TRUE(rig.messages.boxes[0].text.contains("OperationHistory.txt"))
        << rig.messages.boxes[0].text.toStdString();
    EXPECT_EQ(COLog->List()->topLevelItemCount(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(path));
    // Once told, the viewer opened again says nothing more.
    TUtilsWindow::CloseChild(COLog);
    settle();
    ASSERT_EQ(COLog, nullptr);
    item->trigger();
    settle();
    // The list of boxes was not cleared in between, so the one box is still the first report.
    EXPECT_EQ(rig.messages.boxes.size(), 1);
}

TEST(TMainIcons, KeysMatchCaptionsInMenuOrder) {
    MainRig rig;
    std::filesystem::create_directories(rig.home.path() / "Icons");
    QPixmap pm(16, 16);
    pm.fill(Qt::red);
    ASSERT_TRUE(pm.save(QString::fromStdString((rig.home.path() / "Icons" / "good.png").string())));
    // The section separates commands with the same caption: Numerical is 2010 under Monitor and
    // 10010 under Viewer. Keys match regardless of case and of a blank before the equals sign.
    std::ofstream(rig.home.file("IconList.zin")) << "[Monitor]\r\nNumerical=good.png\r\n"
                                                    "[Viewer]\r\nnumerical =missing.png\r\n"
                                                    "[Other]\r\nNo such command=good.png\r\n"
                                                    "All close=good.png\r\n";
    rig.start();
    EXPECT_EQ(rig.main->ActionByTag(2010)->property("ImageIndex").toInt(), 0);
    // Index 99 marks an icon that is named but could not be loaded, and -1 a command with no key.
    // Neither takes up a number: the loaded icons count 0 for Numerical and 1 for All close,
    // although a missing file and an unknown caption stand between them.
    EXPECT_EQ(rig.main->ActionByTag(10010)->property("ImageIndex").toInt(), 99);
    EXPECT_EQ(rig.main->ActionByTag(7030)->property("ImageIndex").toInt(), 1);
    EXPECT_EQ(rig.main->ActionByTag(2020)->property("ImageIndex").toInt(), -1);
    ToolBarTable t;
    rig.main->ToolBarSnapshot(t);
    EXPECT_EQ(t.Entry[2].ImageIndex, 0);   // Numerical
    EXPECT_EQ(t.Entry[13].ImageIndex, 1);  // All close
    EXPECT_EQ(t.Entry[3].ImageIndex, -1);  // Wave
}

TEST(TMainTimers, ClockPanelAndMidnightMaintenanceOnce) {
    MainRig rig;
    rig.start();
    DBase->Maintenance.RegularTime = 1;
    double day = 0;
    ASSERT_TRUE(datetime::encodeDate(2026, 3, 4, day));
    // A time is a day number plus a fraction of a day, so the encoded time is simply added to the
    // date. This lets the ticks be given chosen moments instead of the real clock.
    auto at = [day](int h, int m, int s) {
        double t = 0;
        datetime::encodeTime(h, m, s, 0, t);
        return day + t;
    };
    rig.main->Timer3Tick(at(23, 59, 55));
    EXPECT_EQ(rig.main->PanelText(0), "2026/03/04 23:59");
    // Only the increase is checked, so runs made during start-up do not matter.
    const int before = rig.main->MaintenanceRuns;
    // Six ticks from 0:00:00 to 0:00:50 fall in the same midnight minute and must give a single
    // run.
    for (int s = 0; s < 60; s += 10) rig.main->Timer3Tick(at(0, 0, s));
    EXPECT_EQ(rig.main->MaintenanceRuns, before + 1);
    // A tick outside the midnight minute arms the maintenance again. The 0:00:05 that follows has
    // the same date and still counts, so the guard goes by leaving the minute and not by the date.
    rig.main->Timer3Tick(at(0, 1, 0));
    rig.main->Timer3Tick(at(0, 0, 5));
    EXPECT_EQ(rig.main->MaintenanceRuns, before + 2);
    EXPECT_TRUE(rig.main->Timer(3)->isActive());

    DBase->Maintenance.RegularTime = 0;
    // Arms it again as above, so that only RegularTime 0 can be what prevents a run at the
    // following midnight tick.
    rig.main->Timer3Tick(at(0, 2, 0));
    rig.main->Timer3Tick(at(0, 0, 0));
    EXPECT_EQ(rig.main->MaintenanceRuns, before + 2);
}

TEST(TMainClose, RefusedWhileAWaitDialogRuns) {
    MainRig rig;
    rig.start();
    // The dialog is neither shown nor set running; that AWait points to one is enough to refuse
    // the close. Panel 4 then tells the user why nothing happened.
    AWait = new TAWait(rig.main.get(), 1);
    rig.main->close();
    settle();
    EXPECT_TRUE(rig.main->isVisible());
    EXPECT_FALSE(rig.main->PanelText(4).isEmpty());
    // The pointer is not reset here, so the destructor has to clear AWait for the second close to
    // go through.
    delete AWait;
    rig.main->close();
    EXPECT_FALSE(rig.main->isVisible());
}

TEST(TMainClose, AllCloseLeavesAChildWithARunningOperation) {
    MainRig rig;
    rig.start();
    rig.main->ActionByTag(2010)->trigger();
    rig.main->ActionByTag(5050)->trigger();
    settle();
    ASSERT_NE(CNume, nullptr);
    ASSERT_NE(COLog, nullptr);
    // The parent decides which window is spared: the dialog belongs to CNume, so All close leaves
    // that one open and still closes COLog.
    AWait = new TAWait(CNume, 1);  // the monitor is in the middle of a long operation
    rig.main->ActionByTag(7030)->trigger();
    settle();
    EXPECT_NE(CNume, nullptr);
    EXPECT_EQ(COLog, nullptr);
    delete AWait;
    rig.main->ActionByTag(7030)->trigger();
    settle();
    EXPECT_EQ(CNume, nullptr);
}

TEST(TMainStart, PortTakenShowsWarning11AndStartsAnyway) {
    MainRig rig;
    // Another program holds channel 0's port without sharing it.
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(rig.ports[0]));
    // Binding to all addresses also covers the loopback address the channel uses. The socket must
    // be bound before start(), as the channels are opened during start-up.
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    rig.start();
    EXPECT_TRUE(rig.messages.shown(11));
    // A failed channel does not hold back the others: channel 2 opens, and the window comes up as
    // usual after the warning.
    EXPECT_FALSE(WinComms->Channel(0)->IsOpen());
    EXPECT_TRUE(WinComms->Channel(2)->IsOpen());
    EXPECT_TRUE(rig.main->isVisible());
    EXPECT_TRUE(rig.main->Timer(3)->isActive());  // the first idle actions ran
    ::close(fd);
}

// SIGTERM closes as File > Exit does; while a long operation runs (wait dialog) it is asked to
// stop first and the close follows once it has ended.
TEST(TMainClose, SignalClosesOnceTheLongOperationHasStopped) {
    MainRig rig;
    rig.start();
    // Must exist before the signal is raised; the default action of SIGTERM would end the whole
    // test process.
    TSignalClose closer([&](int s) { rig.main->CloseOnSignal(s); });
    auto* wait = new TAWait(rig.main.get(), 9);
    AWait = wait;
    wait->SetRunning(true);
    wait->show();
    ASSERT_EQ(raise(SIGTERM), 0);
    settle();
    // The request is remembered while the window stays open, and the running operation is told to
    // stop through CancelFlag. Finish() below plays the part of the operation ending, after which
    // the close must follow without a second signal.
    EXPECT_TRUE(rig.main->CloseRequested());
    EXPECT_TRUE(wait->CancelFlag);
    EXPECT_TRUE(rig.main->isVisible());
    wait->Finish();  // the operation saw Cancel and ended
    QElapsedTimer t;
    // The limit of three seconds lets a close that never comes fail the check below instead of
    // hanging the run.
    t.start();
    while (rig.main->isVisible() && t.elapsed() < 3000) settle();
    EXPECT_FALSE(rig.main->isVisible());
}
