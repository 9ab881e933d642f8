// The user level window: levels, the password check, registration and the start level.
#include "shell/ui/TCPass.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "SimMainRig.h"
#include "shell/TPasswordHash.h"
#include "support/FileBytes.h"

namespace {
// The window pointer is null until openPass runs, so a test calls start and openPass before group,
// tabShown or choose, which all go through it.
struct PassRig : SimMainRig {
    TCPass* w = nullptr;
    PassRig() : SimMainRig(0) {}
    void openPass() {
        w = new TCPass(main.get());
        // The global CPass is set by hand here, and settle runs before any test reads the tabs.
        CPass = w;
        main->AddChild(w)->show();
        settle();
    }
    QGroupBox* group(const char* name) { return w->findChild<QGroupBox*>(name); }
    bool tabShown(int i) { return w->findChild<QTabWidget*>("PageControl1")->isTabVisible(i); }
    // Takes the user's path of radio button, password field, then BitBtn1. Level -1 leaves no
    // level selected. The outcome shows only in DBase->UserLevel, the tabs and the messages.
    void choose(int level, const QString& password) {
        TCPass::SetItemIndex(group("Usr"), level);
        w->findChild<QLineEdit*>("Pas")->setText(password);
        w->findChild<QPushButton*>("BitBtn1")->click();
    }
};
// Returns the raw file, so a search finds a clear password under whatever key it was written.
std::string formsText() {
    return ReadBytes(home::file("Forms.zin"));
}
}  // namespace

TEST(TCPass, FreshStartWrongPasswordAndClearFormUpgrade) {
    PassRig rig;
    // Puts a password in clear text into the file before start; the accepted login below must
    // remove it and leave it registered.
    IniFile(home::file("Forms.zin")).writeString("CPass", "Level2Password", "abc");
    rig.start(0);
    EXPECT_EQ(DBase->UserLevel, 0);
    EXPECT_FALSE(DBase->IsAllOperationsLevel());
    rig.openPass();
    EXPECT_FALSE(rig.tabShown(1));
    EXPECT_FALSE(rig.tabShown(2));
    rig.choose(1, "abd");
    EXPECT_TRUE(rig.messages.shown(30));
    EXPECT_EQ(DBase->UserLevel, 0);
    EXPECT_FALSE(rig.tabShown(2));
    // Nothing selected counts as a mismatch.
    rig.messages.boxes.clear();
    // The password is the right one, so only the missing level can bring message 30; the list was
    // emptied because the earlier 30 would also satisfy the check.
    rig.choose(-1, "abc");
    EXPECT_TRUE(rig.messages.shown(30));

    rig.choose(1, "abc");
    EXPECT_TRUE(DBase->IsAllOperationsLevel());
    EXPECT_TRUE(rig.tabShown(1));
    EXPECT_TRUE(rig.tabShown(2));
    EXPECT_TRUE(rig.w->findChild<QLineEdit*>("Pas")->text().isEmpty());
    EXPECT_EQ(formsText().find("Level2Password=abc"), std::string::npos);
    EXPECT_TRUE(TPasswordHash::CheckRegistered("abc"));
}

TEST(TCPass, PasswordTabAndStartLevel) {
    PassRig rig;
    ASSERT_TRUE(TPasswordHash::Register("first-pw"));
    rig.start(0);
    rig.openPass();
    rig.choose(1, "first-pw");
    ASSERT_EQ(DBase->UserLevel, 1);
    // An empty password is refused; a new one replaces the old.
    rig.w->findChild<QPushButton*>("BitBtn2")->click();
    EXPECT_TRUE(rig.messages.shown(175));
    rig.w->findChild<QLineEdit*>("Pas2")->setText("second-pw");
    rig.w->findChild<QPushButton*>("BitBtn2")->click();
    EXPECT_TRUE(rig.messages.shown(10));
    EXPECT_TRUE(TPasswordHash::CheckRegistered("second-pw"));
    EXPECT_FALSE(TPasswordHash::CheckRegistered("first-pw"));
    EXPECT_EQ(formsText().find("second-pw"), std::string::npos);
    // Starting: All operations is written as UserLevel=1.
    EXPECT_EQ(TCPass::VisibleItems(rig.group("Sta")), 2);
    TCPass::SetItemIndex(rig.group("Sta"), 1);
    rig.w->findChild<QPushButton*>("BitBtn3")->click();
    // The default of 0 makes a missing entry fail this check.
    EXPECT_EQ(IniFile(home::file("Ostelin.zin")).readInteger("System", "UserLevel", 0), 1);
    // Monitor only needs no password and offers only itself at start.
    rig.choose(0, "");
    EXPECT_EQ(DBase->UserLevel, 0);
    EXPECT_FALSE(rig.tabShown(1));
    // Tab 2 was hidden in the fresh window at level 0, but stays visible after an accepted change
    // down from level 1.
    EXPECT_TRUE(rig.tabShown(2));
    EXPECT_EQ(TCPass::VisibleItems(rig.group("Sta")), 1);
}
