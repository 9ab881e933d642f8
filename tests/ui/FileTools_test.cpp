// The file tool windows: setting-file bundles and data conversion of the main window, the tool
// bar editor, the file manager, join and revival windows.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "SimMainRig.h"
#include "UiTestSupport.h"
#include "link/TReceiveThread.h"
#include "platform/Endian.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "platform/SqliteDb.h"
#include "results/TDBModule.h"
#include "results/ui/TCFMana.h"
#include "results/ui/TCFManaI.h"
#include "results/ui/TCFManaM.h"
#include "results/ui/TCFManaO.h"
#include "results/ui/TCJoin.h"
#include "results/ui/TCRevi.h"
#include "shell/SettingBundle.h"
#include "shell/TDBase.h"
#include "shell/ToolBarTable.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TAWait.h"
#include "shell/ui/TCCust.h"
#include "shell/ui/TFileDialogs.h"
#include "shell/ui/TMain.h"
#include "shell/ui/TWindowKit.h"
#include "sim/OldDataFiles.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps CR LF pairs as they are on disk. A missing file reads as an empty string, the
// same as an empty one.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream is a temporary, closed at the end of the statement, so the next line of a test
// already finds the whole file. An existing file is replaced.
void writeAll(const fs::path& p, const std::string& data) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << data;
}

// Byte i is (i * 7 + seed) mod 256, so seed 1 begins 1, 8, 15. Different small seeds differ at
// every position, which makes swapped or stale blocks show up in a comparison.
std::string pattern(size_t n, int seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char((i * 7 + size_t(seed)) & 0xFF);
    return s;
}

// A stand-in wave window whose close can be refused.
class StubbornWave : public QWidget {
public:
    explicit StubbornWave(QWidget* owner) : QWidget(owner) { setObjectName("CWave"); }
    bool refuse = true;

protected:
    // An ignored close event leaves the window open. Clearing refuse brings back the normal close.
    void closeEvent(QCloseEvent* e) override {
        if (refuse)
            e->ignore();
        else
            QWidget::closeEvent(e);
    }
};

// TMain receives the address of this pointer with the registration for tag 2020. The destroyed
// handler sets it back to null, so it does not outlive the window.
QWidget* waveWindow = nullptr;

// Runs the real main window in a temporary home, with message boxes and file dialogs answered by
// the test. Message boxes get Yes unless a test sets another answer.
struct Rig {
    TempHome home;
    MessageRecorder messages{TMsge::IDYES};
    std::unique_ptr<TMain> main;
    QStringList dialogAnswer;
    QList<TFileDialogs::Request> requests;

    Rig() {
        // The address and ports must be in the file before ShowMain, as the main window starts
        // from them. Keys run from "1" to "4": key "1" gets the base port and key "4" the base
        // plus 3.
        IniFile ini(home::file("Ostelin.zin"));
        ini.writeString("Communication", "LAN_IPAddress", uniqueLoopbackBase());
        for (int c = 0; c < 4; ++c)
            ini.writeInteger("PortArray", std::to_string(c + 1), uniquePortBase() + c);
        WriteDataFolder(home.path() / "Data");
        TMain::ClearRegistrations();
        // Registered after the clearing, so no entry of an earlier test remains, and before
        // ShowMain, so the main window starts with it in place.
        TMain::RegisterWindow(2020, {&waveWindow, [](TMain* m) {
                                         auto* w = new StubbornWave(m);
                                         QObject::connect(w, &QObject::destroyed,
                                                          [] { waveWindow = nullptr; });
                                         m->AddChild(w);
                                         return static_cast<QWidget*>(w);
                                     }});
        // Each request is kept for later checks, and the answer is read at the time of the call,
        // so a test can change dialogAnswer between two commands.
        TFileDialogs::Hook = [this](const TFileDialogs::Request& r) {
            requests << r;
            return dialogAnswer;
        };
        main = ShowMain();
    }
    // The hooks hold references to this rig or to locals of a test, so they go first. The main
    // window is destroyed here explicitly, while the temporary home still exists.
    ~Rig() {
        TFileDialogs::Hook = nullptr;
        TCFManaI::Hook = nullptr;
        main.reset();
        TMain::ClearRegistrations();
    }
    // Takes the same path as a menu click, then lets pending events run so that a test can look at
    // the outcome directly.
    void trigger(int tag) {
        main->MenuItemClick(main->ActionByTag(tag));
        settle();
    }
    QString path(const std::string& name) const {
        return QString::fromStdString(home.file(name).string());
    }
};

}  // namespace

// ---- setting-file bundle --------------------------------------------------------------------

TEST(SettingBundleFile, SaveChangeLoadGivesEveryByteBack) {
    Rig rig;
    // Each name has room for 16 bytes with its terminator; "Station 32" uses 11 of them.
    for (int n = 0; n < 32; ++n)
        std::snprintf(DBase->WorkPositionNames[n], 16, "Station %02d", n + 1);
    writeAll(rig.home.file("WaveSetting.zdt"), pattern(904, 1));
    writeAll(rig.home.file("WaveSettingView.zdt"), pattern(904, 2));
    writeAll(rig.home.file("WaveMultiSetting.zdt"), pattern(1848, 3));
    SpindleReceiveSetting block[32];
    // Element e of row u holds u + e, so a block read back with rows or elements shifted would not
    // match. Rows count from 0, units from 1.
    for (int u = 0; u < 32; ++u)
        for (int e = 0; e < SpindleReceiveSetting::Count; ++e) block[u][e] = u + e;
    DBase->SetReceiveBlock(block);
    const QString file = rig.path("line.zss");
    ASSERT_TRUE(rig.main->SettingFile(file, 1));
    const std::string saved = readAll(file.toStdString());
    // The names take 32 * 16 = 512 bytes. The two files of 904 and the one of 1848 bring that to
    // 4168, which leaves 9216 bytes, 288 for each of the 32 units.
    ASSERT_EQ(saved.size(), 13384u);

    // Everything changes; the unit's ring layout (element 71) is its own.
    std::memset(DBase->WorkPositionNames, 0, sizeof DBase->WorkPositionNames);
    writeAll(rig.home.file("WaveSetting.zdt"), pattern(904, 9));
    // With the file gone, the load has to create it again and not merely overwrite it.
    fs::remove(rig.home.file("WaveMultiSetting.zdt"));
    SpindleReceiveSetting other[32] = {};
    // Row 4 is unit 5. Its layout is set to 1, unlike the 4 + 71 = 75 in the bundle, so the check
    // after the load can tell the two sources apart.
    other[4][SpindleReceiveSetting::RingLayout] = 1;
    DBase->SetReceiveBlock(other);

    ASSERT_TRUE(rig.main->SettingFile(file, 0));
    EXPECT_STREQ(DBase->WorkPositionNames[31], "Station 32");
    EXPECT_EQ(readAll(rig.home.file("WaveSetting.zdt")), pattern(904, 1));
    EXPECT_EQ(readAll(rig.home.file("WaveSettingView.zdt")), pattern(904, 2));
    EXPECT_EQ(readAll(rig.home.file("WaveMultiSetting.zdt")), pattern(1848, 3));
    // Unit 3 is row 2 of the block, hence 2 + 5 = 7.
    EXPECT_EQ(DBase->ReceiveValue(3, 5), 2 + 5);
    // The loaded bundle holds 75 for unit 5 and 76 for unit 6, yet both units keep the 1 and 0
    // they had before the load.
    EXPECT_EQ(DBase->ReceiveValue(5, SpindleReceiveSetting::RingLayout), 1);
    EXPECT_EQ(DBase->ReceiveValue(6, SpindleReceiveSetting::RingLayout), 0);
    // Written again, the bundle is the same file but for the units' own layouts.
    SpindleReceiveSetting back[32];
    DBase->GetReceiveBlock(back);
    // Puts the layouts of the first bundle back by hand, since the load left them out. Without
    // this, the two files would differ in element 71 of the units.
    for (int u = 0; u < 32; ++u) back[u][SpindleReceiveSetting::RingLayout] = block[u][71];
    DBase->SetReceiveBlock(back);
    ASSERT_TRUE(rig.main->SettingFile(rig.path("again.zss"), 1));
    EXPECT_EQ(readAll(rig.home.file("again.zss")), saved);
}

TEST(SettingBundleFile, MissingFilesShortBundlesAndOpenWaveWindows) {
    Rig rig;
    // Memory and disk get different names on purpose, so the first bytes of the bundle show which
    // of the two was written.
    std::strcpy(DBase->WorkPositionNames[0], "Memory");
    IniFile(home::file("Ostelin.zin")).writeString("WorkPositionName", "No01", "OnDisk");
    // Setting write through the menu: question 157, then the save dialog.
    rig.dialogAnswer = {rig.path("a.zss")};
    rig.trigger(1052);
    EXPECT_TRUE(rig.messages.shown(157));
    EXPECT_FALSE(rig.messages.shown(9));
    const std::string a = readAll(rig.home.file("a.zss"));
    ASSERT_EQ(a.size(), 13384u);
    // Seven bytes are compared, so the terminating zero after "Memory" is checked too.
    EXPECT_EQ(a.substr(0, 7), std::string("Memory\0", 7)) << "the names held in memory";
    // The names (512 bytes) and the two blocks of 904 bytes come first, so the multi setting
    // starts at 512 + 904 + 904 = 2320.
    const uint8_t* multi = reinterpret_cast<const uint8_t*>(a.data()) + 2320;
    EXPECT_EQ(endian::getU32LE(multi + 1064), 65535u) << "a missing file gives its defaults";
    EXPECT_EQ(endian::getU32LE(multi + 1068), 65280u);
    EXPECT_EQ(endian::getU32LE(multi + 1072), 16776960u);
    EXPECT_EQ(endian::getU32LE(multi + 1076), 16711935u);

    // A short bundle: warning 9 and nothing changes.
    writeAll(rig.home.file("short.zss"), a.substr(0, 13383));
    std::strcpy(DBase->WorkPositionNames[0], "Changed");
    rig.dialogAnswer = {rig.path("short.zss")};
    rig.trigger(1051);
    EXPECT_TRUE(rig.messages.shown(9));
    EXPECT_STREQ(DBase->WorkPositionNames[0], "Changed");
    EXPECT_FALSE(fs::exists(rig.home.file("WaveMultiSetting.zdt")));

    // A longer one reads its first 13,384 bytes.
    writeAll(rig.home.file("long.zss"), a + "x");
    // The recorder still holds warning 9 from the short bundle; without the clearing the next
    // check would see that old one.
    rig.messages.boxes.clear();
    rig.dialogAnswer = {rig.path("long.zss")};
    rig.trigger(1051);
    EXPECT_FALSE(rig.messages.shown(9));
    EXPECT_STREQ(DBase->WorkPositionNames[0], "Memory");
    // This file did not exist until now: the write used defaults for it, and the refused load did
    // not create it.
    EXPECT_EQ(fs::file_size(rig.home.file("WaveMultiSetting.zdt")), 1848u);

    // A wave window that stays open refuses the load.
    rig.trigger(2020);
    ASSERT_NE(waveWindow, nullptr);
    std::strcpy(DBase->WorkPositionNames[0], "Changed");
    rig.messages.boxes.clear();
    rig.requests.clear();
    rig.trigger(1051);
    EXPECT_TRUE(rig.messages.shown(182));
    EXPECT_TRUE(rig.requests.isEmpty()) << "no file is asked for";
    // A direct call is refused in the same way as the menu command, so the guard does not depend
    // on the menu path.
    EXPECT_FALSE(rig.main->SettingFile(rig.path("long.zss"), 0));
    EXPECT_STREQ(DBase->WorkPositionNames[0], "Changed");
    // Lets the wave window accept a close again before the rig is taken down.
    static_cast<StubbornWave*>(waveWindow)->refuse = false;
}

// Loading a bundle replaces the receive settings while threads use them, so the order must be
// stop, change, prepare. The hook notes the steps and takes a copy of unit 1's settings at
// "change".
TEST(SettingBundleFile, LoadWhileCollectingRestartsTheThreads) {
    SimMainRig rig(2);
    rig.start(2);
    rig.collect(true);
    rig.main->Timer(2)->stop();
    ASSERT_TRUE(rig.main->SettingFile(QString::fromStdString(rig.home.file("b.zss").string()), 1));
    SpindleReceiveSetting seen{};
    TMain::RestartOrderHook = [&](const char* step) {
        rig.order.push_back(step);
        if (std::string(step) == "change") seen = DBase->ReceiveSetting(1);
    };
    // Set after the bundle was saved, so the value in memory (2) and the one in the file (0)
    // differ. Seeing 2 at the "change" step means that the settings were still the old ones once
    // the stop had been reported.
    DBase->SetReceiveValue(1, SpindleReceiveSetting::NumericalJudge, 2);
    rig.order.clear();
    ASSERT_TRUE(rig.main->SettingFile(QString::fromStdString(rig.home.file("b.zss").string()), 0));
    EXPECT_EQ(rig.order, (std::vector<std::string>{"stop", "change", "prepare"}));
    EXPECT_EQ(seen[SpindleReceiveSetting::NumericalJudge], 2) << "changed only after the stop";
    EXPECT_EQ(DBase->ReceiveValue(1, SpindleReceiveSetting::NumericalJudge), 0);
    // The thread array counts from 0, so entry 0 belongs to unit 1.
    EXPECT_TRUE(ReceiveThread[0]->Active()) << "collecting again";
    EXPECT_TRUE(ReceiveThread[1]->Active());
    rig.collect(false);
}

// ---- data conversion ------------------------------------------------------------------------

TEST(DataConversionCommand, ProposesTheNameAndConverts) {
    Rig rig;
    std::vector<std::vector<uint8_t>> nume;
    for (int i = 0; i < 3; ++i)
        nume.push_back(OldDataFiles::NumericalRecord(1, 2, 5, 42500.0 + i, 10 + i));
    OldDataFiles::Wave w;
    // Just the middle one of the three records gets a wave, so the old data mixes results with and
    // without one.
    w.Numerical = nume[1];
    w.Samples = 30;
    ASSERT_TRUE(OldDataFiles::Write(rig.home.file("LINE1"), nume, {w}));
    fs::create_directories(rig.home.file("out"));
    // The open dialog gives the old file, the save dialog the target.
    int asked = 0;
    // Replaces the rig's hook, because one command opens two dialogs that need different answers.
    // The counter tells them apart and must go back to 0 before the command is run again.
    TFileDialogs::Hook = [&](const TFileDialogs::Request& r) {
        rig.requests << r;
        return ++asked == 1 ? QStringList{rig.path("LINE1.znd")}
                            : QStringList{rig.path("out/LINE1-GXV1.mdb")};
    };
    rig.trigger(1040);
    ASSERT_EQ(rig.requests.size(), 2);
    EXPECT_EQ(rig.requests[0].extension, "znd");
    // The proposed name is the old file's name with "-GXV1" added, without folder or extension.
    EXPECT_EQ(rig.requests[1].preset, "LINE1-GXV1");
    EXPECT_EQ(DBModule->CountRows(rig.home.file("out/LINE1-GXV1.mdb").string(), {}), 3);
    EXPECT_EQ(AWait, nullptr);
    IniFile forms(home::file("Forms.zin"));
    EXPECT_EQ(forms.readString("Main", "ConversionSaveFolder", ""), rig.home.file("out").string());

    // A target a window is reading is not deleted for a conversion.
    const std::string walked = rig.home.file("out/LINE1-GXV1.mdb").string();
    // The open query marks the target as in use. The conversion then reports 183, and the three
    // rows are still there after the query is closed.
    ASSERT_TRUE(DBModule->OpenQuery(walked, {}));
    asked = 0;
    rig.trigger(1040);
    EXPECT_TRUE(rig.messages.shown(183));
    DBModule->CloseQuery();
    EXPECT_EQ(DBModule->CountRows(walked, {}), 3);
    EXPECT_EQ(forms.readString("Main", "ConversionOpenFolder", ""), rig.home.path().string());
}

// ---- tool bar -------------------------------------------------------------------------------

TEST(ToolBarLayout, FileLinesAndLimits) {
    TempHome home;
    ToolBarTable t;
    // Clears the fixed character arrays along with the counts, so no leftover bytes stand behind
    // the captions.
    std::memset(&t, 0, sizeof t);
    t.Count = 2;
    t.Entry[0] = {1, 5, 6011, "Collect"};
    t.Entry[1] = {3, -1, 0, ""};
    ASSERT_TRUE(TDBase::ToolBarSettings(t, 1));
    // The second field is padded to two places and the Tag to four, the caption is quoted and
    // lines end in CR LF. So 5 becomes " 5" and Tag 0 becomes "   0", while -1 already fills its
    // two places.
    EXPECT_EQ(readAll(home.file("ToolBar.zls")), "1, 5,6011,\"Collect\"\r\n3,-1,   0,\"\"\r\n");
    // A nine-character line is skipped; the same entry with the padded Tag is read.
    writeAll(home.file("ToolBar.zls"), "0,3,2010,\r\n0,3,2010,\"\"\r\n0, 3,2010,\"\"\r\n");
    ASSERT_TRUE(TDBase::ToolBarSettings(t, 0));
    ASSERT_EQ(t.Count, 2);
    EXPECT_EQ(t.Entry[0].Tag, 2010);
    // A failed write leaves the old file and reports it.
    fs::remove(home.file("ToolBar.zls"));
    // A folder that is not empty takes the file's name, so the table can neither be written there
    // nor put in its place by a simple delete.
    fs::create_directory(home.file("ToolBar.zls"));
    fs::create_directory(home.file("ToolBar.zls/keep"));
    EXPECT_FALSE(TDBase::ToolBarSettings(t, 1));
}

TEST(ToolBarEditor, EditAndSave) {
    Rig rig;
    rig.trigger(7010);
    ASSERT_NE(CCust, nullptr);
    QTreeWidget* menu = CCust->MenuList();
    QTreeWidget* bar = CCust->BarList();
    EXPECT_EQ(bar->topLevelItemCount(), 15) << "the snapshot of the built-in bar";
    // Commands of untagged sub-menus are listed: Collect under Setting > Data collect.
    auto* lst = CCust->findChild<QComboBox*>("Lst");
    // Choosing a menu in the list refills the command tree, so the tree has to be read again after
    // each choice.
    lst->setCurrentIndex(lst->findText("Setting"));
    bool collect = false;
    for (int i = 0; i < menu->topLevelItemCount(); ++i)
        if (menu->topLevelItem(i)->data(0, TCCust::TagRole).toInt() == 6011) collect = true;
    EXPECT_TRUE(collect);
    // With the Debug menu hidden, Help is listed and gives the Help menu's commands.
    EXPECT_EQ(lst->findText("Debug"), -1);
    lst->setCurrentIndex(lst->findText("Help"));
    ASSERT_GE(menu->topLevelItemCount(), 1);
    EXPECT_EQ(menu->topLevelItem(0)->data(0, TCCust::TagRole).toInt(), 9010);
    // The bundle commands of the Setting files sub-menu have images of their own.
    lst->setCurrentIndex(lst->findText("File"));
    QList<int> tags;
    for (int i = 0; i < menu->topLevelItemCount(); ++i)
        tags << menu->topLevelItem(i)->data(0, TCCust::TagRole).toInt();
    EXPECT_TRUE(tags.contains(1051) && tags.contains(1052));
    // Join file, Revival data and Data conversion have images too, so they can be added.
    EXPECT_TRUE(tags.contains(1020) && tags.contains(1030) && tags.contains(1040));

    auto* up = CCust->findChild<QPushButton*>("BitBtn6");
    auto* down = CCust->findChild<QPushButton*>("BitBtn7");
    // With 15 entries the rows run from 0 to 14. The first can't move up and the last can't move
    // down, and the buttons follow the chosen row.
    bar->setCurrentItem(bar->topLevelItem(0));
    EXPECT_FALSE(up->isEnabled());
    EXPECT_TRUE(down->isEnabled());
    bar->setCurrentItem(bar->topLevelItem(14));
    EXPECT_TRUE(up->isEnabled());
    EXPECT_FALSE(down->isEnabled());
    // Button 6 moves the chosen entry up, here from row 14 to row 13. The choice goes with it, so
    // repeated clicks keep moving the same entry.
    CCust->BitBtnClick(6);
    EXPECT_EQ(bar->indexOfTopLevelItem(bar->currentItem()), 13) << "the moved entry is chosen";

    // At most 99 entries.
    while (bar->topLevelItemCount() < 99) CCust->BitBtnClick(4);
    rig.messages.boxes.clear();
    CCust->BitBtnClick(4);
    EXPECT_TRUE(rig.messages.shown(32));
    EXPECT_EQ(bar->topLevelItemCount(), 99);

    // A 50-character caption keeps 39.
    CCust->BitBtnClick(3);
    menu->setCurrentItem(menu->topLevelItem(0));
    CCust->BitBtnClick(1);
    ASSERT_EQ(bar->topLevelItemCount(), 1);
    // The tree item can hold any length, so the cut to 39 characters happens when the table is
    // built from the items.
    bar->topLevelItem(0)->setText(0, QString(50, 'x'));
    ToolBarTable t = CCust->BuiltTable();
    EXPECT_EQ(std::string(t.Entry[0].Caption), std::string(39, 'x'));
    CCust->BitBtnClick(8);
    settle();
    EXPECT_TRUE(rig.messages.shown(31));
    EXPECT_TRUE(fs::exists(rig.home.file("ToolBar.zls")));

    // An empty bar deletes the file; the next start has the 15 built-in entries.
    rig.trigger(7010);
    ASSERT_NE(CCust, nullptr);
    CCust->BitBtnClick(3);
    CCust->BitBtnClick(8);
    settle();
    EXPECT_FALSE(fs::exists(rig.home.file("ToolBar.zls")));
    ToolBarTable snap;
    rig.main->ToolBarSnapshot(snap);
    // Rebuilding the bar with no file on disk follows the path of a fresh start. The snapshot
    // taken after it must hold the built-in entries, not the emptied bar.
    rig.main->BuildToolBar();
    rig.main->ToolBarSnapshot(snap);
    EXPECT_EQ(snap.Count, 15);

    // A save that fails says so with warning 9 instead of 31.
    fs::create_directory(rig.home.file("ToolBar.zls"));
    fs::create_directory(rig.home.file("ToolBar.zls/keep"));
    rig.trigger(7010);
    ASSERT_NE(CCust, nullptr);
    // The successful saves above left message 31 in the recorder; it has to go before the check
    // that 31 is not shown.
    rig.messages.boxes.clear();
    CCust->BitBtnClick(8);
    settle();
    EXPECT_TRUE(rig.messages.shown(9));
    EXPECT_FALSE(rig.messages.shown(31));
}

// ---- file manager ---------------------------------------------------------------------------

namespace {
// Adds an open file manager to the main window. The manager has the main window as its parent, so
// the rig's teardown covers it too.
struct ManagerRig : Rig {
    TCFMana* fm = nullptr;
    ManagerRig() {
        fm = new TCFMana(main.get());
        CFMana = fm;
        main->AddChild(fm);
        fm->show();
        settle();
    }
    // Qt sends no change signal when the index is already the chosen one. The direct call refills
    // the list in that case as well, so tests can use this as a refresh.
    void chooseKind(int index) {
        fm->Kinds()->setCurrentIndex(index);
        fm->ComboBoxChange(fm->Kinds());
    }
    QStringList names() const {
        QStringList out;
        for (int i = 0; i < fm->List()->topLevelItemCount(); ++i)
            out << fm->List()->topLevelItem(i)->text(0);
        return out;
    }
    // Selects the rows by name and ignores names that are not listed. The names must match the
    // present list, including the trailing underscore of hidden files.
    void select(const QStringList& which) {
        fm->List()->clearSelection();
        for (int i = 0; i < fm->List()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = fm->List()->topLevelItem(i);
            if (which.contains(item->text(0))) {
                item->setSelected(true);
                // The Select flag adds to the selection. A plain setCurrentItem could drop the
                // rows chosen before it, and deleting several files at once would then be tested
                // with one.
                fm->List()->setCurrentItem(item, 0, QItemSelectionModel::Select);
            }
        }
    }
    QString data(const std::string& name) const { return path("Data/" + name); }
};
}  // namespace

TEST(FileManager, HideShowRenameDelete) {
    ManagerRig rig;
    // B.mdb gets 500 bytes and the others 10, so it is the one clear winner when sorting by size.
    // N.txt must not appear in the list.
    for (const char* n : {"X.mdb", "B.mdb", "C.mdb", "D.mdb", "E.mdb_", "Big.mdb", "N.txt"})
        writeAll(rig.home.file(std::string("Data/") + n),
                 std::string(std::string(n) == "B.mdb" ? 500 : 10, 'x'));
    rig.chooseKind(0);
    EXPECT_FALSE(rig.fm->SubFolders()->isEnabled());
    EXPECT_EQ(rig.names(), QStringList({"B.mdb", "Big.mdb", "C.mdb", "D.mdb", "E.mdb_", "X.mdb"}));
    EXPECT_EQ(rig.fm->List()->topLevelItem(4)->foreground(0).color(), QColor(Qt::red));

    // Hide and show keep the memo; hiding a hidden file changes nothing.
    rig.fm->MemoTable(3, rig.data("X.mdb"), "line 1 day shift");
    rig.select({"X.mdb"});
    rig.fm->BitBtnClick(2);
    EXPECT_TRUE(fs::exists(rig.home.file("Data/X.mdb_")));
    EXPECT_EQ(rig.fm->MemoTable(2, rig.data("X.mdb_")), "line 1 day shift");
    rig.messages.boxes.clear();
    rig.select({"X.mdb_"});
    rig.fm->BitBtnClick(2);
    EXPECT_TRUE(rig.messages.boxes.isEmpty());
    EXPECT_TRUE(fs::exists(rig.home.file("Data/X.mdb_")));

    // X.mdb_ renamed to Y gives Y.mdb_ with the memo.
    rig.select({"X.mdb_"});
    // The name is offered without ".mdb_", and the answer comes back without it as well. The
    // extension and the hidden mark are put back by the rename, so the file stays hidden.
    TCFManaI::Hook = [](QString& t) {
        EXPECT_EQ(t, "X");
        t = "Y";
        return true;
    };
    rig.fm->BitBtnClick(0);
    EXPECT_TRUE(fs::exists(rig.home.file("Data/Y.mdb_")));
    EXPECT_EQ(rig.fm->MemoTable(2, rig.data("Y.mdb_")), "line 1 day shift");
    rig.select({"Y.mdb_"});
    rig.fm->BitBtnClick(1);
    EXPECT_TRUE(fs::exists(rig.home.file("Data/Y.mdb")));
    EXPECT_EQ(rig.fm->MemoTable(2, rig.data("Y.mdb")), "line 1 day shift");

    // A case-only rename does nothing; "../x" and an existing name are refused.
    struct Case {
        const char* text;
        int message;
    } refused[] = {{"y", 0}, {"../x", 181}, {"B", 99}};
    for (const Case& c : refused) {
        rig.select({"Y.mdb"});
        rig.messages.boxes.clear();
        TCFManaI::Hook = [&](QString& t) {
            t = c.text;
            return true;
        };
        rig.fm->BitBtnClick(0);
        EXPECT_TRUE(fs::exists(rig.home.file("Data/Y.mdb"))) << c.text;
        EXPECT_EQ(fs::file_size(rig.home.file("Data/B.mdb")), 500u) << c.text;
        if (c.message) {
            EXPECT_TRUE(rig.messages.shown(c.message)) << c.text;
        }
    }
    // From the Data folder "../x" would lead to x.mdb in the home folder itself, so that is where
    // an escaped file would turn up.
    EXPECT_FALSE(fs::exists(rig.home.file("x.mdb")));

    // The first click on Size puts the largest first.
    rig.fm->ListViewColumnClick(1);
    EXPECT_EQ(rig.names().first(), "B.mdb");
    rig.fm->ListViewColumnClick(1);
    EXPECT_EQ(rig.names().last(), "B.mdb");

    // Delete: after No nothing, after Yes the three files and their memo lines.
    rig.fm->MemoTable(3, rig.data("C.mdb"), "c");
    rig.messages.setAnswer(TMsge::IDNO);
    rig.select({"C.mdb", "D.mdb", "E.mdb_"});
    rig.fm->BitBtnClick(3);
    EXPECT_EQ(rig.names().size(), 6);
    rig.messages.setAnswer(TMsge::IDYES);
    // Selected anew instead of relying on the selection having survived the refused delete.
    rig.select({"C.mdb", "D.mdb", "E.mdb_"});
    rig.fm->BitBtnClick(3);
    EXPECT_EQ(rig.names(), QStringList({"B.mdb", "Big.mdb", "Y.mdb"}));
    EXPECT_EQ(rig.fm->MemoTable(2, rig.data("C.mdb")), "");

    // The tables are saved when the window closes, both fields quoted.
    qobject_cast<QMdiSubWindow*>(rig.fm->parentWidget())->close();
    settle();
    const std::string memo = readAll(rig.home.file("FileManage/mdb.zls"));
    EXPECT_NE(memo.find("\"" + rig.data("Y.mdb").toStdString() + "\",\"line 1 day shift\""),
              std::string::npos)
        << memo;
}

TEST(FileManager, ProgramSubFoldersAndFilesInUse) {
    ManagerRig rig;
    fs::create_directories(rig.home.file("Program/LineA"));
    writeAll(rig.home.file("Program/P1.zpg"), "x");
    writeAll(rig.home.file("Program/LineA/P2.zpg"), "x");
    // The folder was made after the window had opened, so the list of sub-folders has to be filled
    // again before LineA can be found in it.
    rig.fm->FillSubFolders();
    rig.chooseKind(1);
    EXPECT_TRUE(rig.fm->SubFolders()->isEnabled());
    // The top folder lists just its own files; P2.zpg shows up once its sub-folder is chosen.
    EXPECT_EQ(rig.names(), QStringList({"P1.zpg"}));
    rig.fm->SubFolders()->setCurrentIndex(rig.fm->SubFolders()->findText("LineA"));
    rig.fm->ComboBoxChange(rig.fm->SubFolders());
    EXPECT_EQ(rig.names(), QStringList({"P2.zpg"}));
    rig.chooseKind(2);
    EXPECT_FALSE(rig.fm->SubFolders()->isEnabled());

    // A file a window is reading is neither renamed, hidden nor deleted.
    const std::string walked = rig.home.file("Data/W.mdb").string();
    ZEVNUME n;
    n.SpNo = 1;
    // Inserting a row creates a real database, which the query below needs; the one-letter files
    // of the other tests could not be opened as such.
    ASSERT_TRUE(DBModule->InsertNumerical(walked, n));
    {
        MDBFIND viewerWalk;  // a window's own query object
        // Uses a query object of its own instead of the module's built-in one, so the file manager
        // has to notice walks held by other windows too.
        ASSERT_TRUE(DBModule->OpenQuery(walked, {}, viewerWalk));
        rig.chooseKind(0);
        rig.select({"W.mdb"});
        rig.fm->BitBtnClick(2);
        EXPECT_TRUE(rig.messages.shown(99));
        rig.select({"W.mdb"});
        rig.fm->BitBtnClick(3);
        EXPECT_TRUE(rig.messages.shown(180));
        EXPECT_TRUE(fs::exists(walked));
        DBModule->CloseFind(viewerWalk);
    }
    // The 99 of the refused hide is still recorded and would spoil the check below.
    rig.messages.boxes.clear();
    rig.select({"W.mdb"});
    rig.fm->BitBtnClick(2);
    EXPECT_FALSE(rig.messages.shown(99)) << "a walk that ended holds nothing back";
    EXPECT_TRUE(fs::exists(rig.home.file("Data/W.mdb_")));
}

TEST(FileManager, OptimizationAndAutoDeleteSettings) {
    ManagerRig rig;
    writeAll(rig.home.file("Data/K.mdb"), "x");
    rig.chooseKind(0);
    // Three cases for the clean-up: a memo whose file exists, a memo whose file is gone, and an
    // empty memo.
    rig.fm->MemoTable(3, rig.data("K.mdb"), "kept");
    rig.fm->MemoTable(3, rig.data("Gone.mdb"), "file no longer there");
    rig.fm->MemoTable(3, rig.data("K2.mdb"), "");
    DBase->Maintenance.OptimizationFileType = 1;
    // Made on the stack after the rig, so it is destroyed before its parent window and never
    // deleted twice.
    TCFManaO o(rig.main.get(), rig.fm->Kinds());
    o.show();
    EXPECT_EQ(o.Kinds()->currentData().toInt(), 1);
    // Button 0 runs the optimisation at once: question 98, then message 8 at the end. It also
    // drops memos of files that no longer exist, so "Gone.mdb" loses its text and "K.mdb" keeps
    // it.
    o.BitBtnClick(0);
    EXPECT_TRUE(rig.messages.shown(98));
    EXPECT_TRUE(rig.messages.shown(8));
    EXPECT_EQ(rig.fm->MemoTable(2, rig.data("K.mdb")), "kept");
    EXPECT_EQ(rig.fm->MemoTable(2, rig.data("Gone.mdb")), "");
    // Index 1 carries the value 2, so it is the item's data that gets stored and not its position
    // in the list.
    o.Kinds()->setCurrentIndex(1);
    o.BitBtnClick(1);
    EXPECT_EQ(DBase->Maintenance.OptimizationFileType, 2);

    TCFManaM m(rig.main.get());
    m.show();
    // The day field takes 1 to 4000 through the number pad.
    bool rejected = false;
    // Queued before EditClick, because that call does not return until the number pad has closed.
    // The timer fires from the pad's event loop, when AKeyN exists.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(AKeyN, nullptr);
        // 5000 is above the limit of 4000, so the pad rejects it and stays open. The second entry,
        // 365, is within the range and closes the pad.
        for (int k : {126, int('5'), int('0'), int('0'), int('0'), 13}) AKeyN->PressKey(k);
        rejected = AKeyN->State() == TAKeyN::EntryState::Rejected;
        for (int k : {126, int('3'), int('6'), int('5'), 13}) AKeyN->PressKey(k);
    });
    m.EditClick(1);
    EXPECT_TRUE(rejected);
    EXPECT_EQ(m.findChild<QLineEdit*>("Edit1")->text(), "365");
    m.findChild<QCheckBox*>("CheckBox2")->setChecked(true);
    m.findChild<QLineEdit*>("Edit2")->setText("1500");
    // Button 0 takes the dialog over into the maintenance settings: the ticked box becomes Flg2 =
    // 1 and the text "1500" the number 1500.
    m.BitBtnClick(0);
    EXPECT_EQ(DBase->Maintenance.Flg2, 1);
    EXPECT_EQ(DBase->Maintenance.TotalFileSize, 1500);
}

// ---- join and revival windows ---------------------------------------------------------------

TEST(JoinWindow, ListsAndJoins) {
    Rig rig;
    const std::string a = rig.home.file("Data/a.mdb").string();
    for (int k = 0; k < 4; ++k) {
        ZEVNUME n;
        n.SpNo = 2;
        n.Indx = k;
        n.Dttm = 42500.0 + k;
        ASSERT_TRUE(DBModule->InsertNumerical(a, n));
    }
    auto* join = new TCJoin(rig.main.get());
    CJoin = join;
    rig.main->AddChild(join);
    join->show();
    // An empty list: Join is disabled and opens no save dialog.
    EXPECT_FALSE(TWindowKit::ButtonByTag(join, 1)->isEnabled());
    rig.requests.clear();
    // Calling the handler directly gets past the disabled button, so the handler must check for an
    // empty list itself.
    join->BitBtnClick(1);
    EXPECT_TRUE(rig.requests.isEmpty());
    // The second file does not exist. It is listed all the same, with -1 as its row count, so the
    // user can see which entry can't be read.
    join->AddFiles({QString::fromStdString(a), rig.path("Data/none.mdb")});
    EXPECT_TRUE(TWindowKit::ButtonByTag(join, 1)->isEnabled());
    QTreeWidget* list = join->List();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "a");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "4");
    EXPECT_EQ(list->topLevelItem(0)->text(2), "0");
    EXPECT_EQ(list->topLevelItem(1)->text(1), "-1");
    auto* del = join->findChild<QPushButton*>("BitBtn3");
    // Files are listed but none is chosen yet, so there is nothing for the delete button to act
    // on.
    EXPECT_FALSE(del->isEnabled());
    list->setCurrentItem(list->topLevelItem(1));
    EXPECT_TRUE(del->isEnabled());
    // Takes the unreadable entry out of the list, so the join that follows works on a.mdb alone
    // and must give its 4 rows.
    join->BitBtnClick(2);
    EXPECT_EQ(list->topLevelItemCount(), 1);
    rig.dialogAnswer = {rig.path("Data/t.mdb")};
    join->BitBtnClick(1);
    EXPECT_EQ(DBModule->CountRows(rig.home.file("Data/t.mdb").string(), {}), 4);
    EXPECT_EQ(AWait, nullptr);
}

TEST(RevivalWindow, CorrectionsWithinTheRing) {
    Rig rig;
    // A stored count above the ring size is cut to that size on opening: 99 is shown as 25.
    IniFile(home::file("Forms.zin")).writeString("CRevi", "Corrections", "99");
    auto* revi = new TCRevi(rig.main.get());
    CRevi = revi;
    rig.main->AddChild(revi);
    revi->show();
    EXPECT_EQ(revi->Count()->text(), "25");
    // The number pad takes 1 to the ring size.
    bool rejected = false;
    // The keys have to be queued first, since EditClick waits for the pad. 26 is one past the ring
    // of 25 and is rejected with the pad still open; 7 is then accepted.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(AKeyN, nullptr);
        for (int k : {126, int('2'), int('6'), 13}) AKeyN->PressKey(k);
        rejected = AKeyN->State() == TAKeyN::EntryState::Rejected;
        for (int k : {126, int('7'), 13}) AKeyN->PressKey(k);
    });
    revi->EditClick();
    EXPECT_TRUE(rejected);
    EXPECT_EQ(revi->Count()->text(), "7");
    // No enabled unit: the check asks nobody and lists nothing, and says so.
    revi->BitBtnClick(0);
    EXPECT_EQ(revi->List()->topLevelItemCount(), 0);
    EXPECT_TRUE(rig.messages.shown(301));
    // The wait dialog goes away through the event loop, so pending events must run before AWait is
    // checked.
    settle();
    EXPECT_EQ(AWait, nullptr) << "the wait dialog is gone";
    // No count: said, nothing asked.
    revi->Count()->setText("");
    revi->BitBtnClick(0);
    EXPECT_TRUE(rig.messages.shown(302));
}

// Pictures of the windows for review, only when OSTELIN_SCREENSHOTS names a folder.
TEST(FileToolWindows, Screenshots) {
    const QByteArray folder = qgetenv("OSTELIN_SCREENSHOTS");
    if (folder.isEmpty()) GTEST_SKIP() << "set OSTELIN_SCREENSHOTS to a folder for pictures";
    ManagerRig rig;
    fs::create_directories(folder.toStdString());
    // A window inside the MDI area is pictured with its frame and title; a dialog has no such
    // parent and is pictured by itself.
    auto shot = [&](QWidget* w, const char* name) {
        w->show();
        settle();
        QWidget* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget()) ? w->parentWidget() : w;
        EXPECT_TRUE(frame->grab().save(QString("%1/%2.png").arg(QString(folder), name)));
    };
    for (const char* n : {"2016-05-10-GX.mdb", "2016-05-11-GX.mdb", "2016-05-12-GX.mdb_"})
        writeAll(rig.home.file(std::string("Data/") + n), std::string(4096, 'x'));
    rig.chooseKind(0);
    rig.fm->MemoTable(3, rig.data("2016-05-11-GX.mdb"), "Line 1, night shift");
    rig.fm->FillList();
    shot(rig.fm, "CFMana");
    rig.trigger(7010);
    shot(CCust, "CCust");
    auto* join = new TCJoin(rig.main.get());
    rig.main->AddChild(join);
    join->AddFiles({rig.data("2016-05-10-GX.mdb")});
    shot(join, "CJoin");
    auto* revi = new TCRevi(rig.main.get());
    rig.main->AddChild(revi);
    shot(revi, "CRevi");
    // This dialog and the two below live on the stack and go before the rig, while the join and
    // revival windows are left to their parent.
    TCFManaM auto_(rig.main.get());
    shot(&auto_, "CFManaM");
    TCFManaO optimise(rig.main.get(), rig.fm->Kinds());
    shot(&optimise, "CFManaO");
    QString text = "2016-05-11-GX";
    TCFManaI input(rig.main.get(), text);
    shot(&input, "CFManaI");
    rig.main->resize(1100, 700);
    shot(rig.main.get(), "Main");
}

namespace {

// Units 1 to units keep their results in ring layout 1, with waves.
void ringsWithWaves(int units) {
    for (int u = 1; u <= units; ++u) {
        DBase->SetReceiveValue(u, SpindleReceiveSetting::RingLayout, 1);
        DBase->SetReceiveValue(u, SpindleReceiveSetting::Wave, 2);
    }
}

// The revival window, shown, after its check of the newest five results of each unit.
TCRevi* checkNewestFive(SimMainRig& rig) {
    auto* revi = new TCRevi(rig.main.get());
    CRevi = revi;
    rig.main->AddChild(revi);
    revi->show();
    // The count is set without the pad, so it must lie within the ring size. Fewer stored results
    // than 5 are fine: the check lists what it finds.
    revi->Count()->setText("5");
    revi->BitBtnClick(0);
    return revi;
}

}  // namespace

TEST(RevivalWindow, ListsEachResultAndStoresItOnce) {
    SimMainRig rig(2, {0, 0}, true);
    rig.start(2);
    ringsWithWaves(2);
    // Three results for unit 1 and one for unit 2 make four rows: unit 1 with 3, 2, 1 in column 6,
    // then unit 2 in row 3. The last argument separates the judgements; 2 is shown as "NG".
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(rig.results->produceResult(1, 4, 1));
    ASSERT_TRUE(rig.results->produceResult(2, 7, 2));
    TCRevi* revi = checkNewestFive(rig);
    QTreeWidget* list = revi->List();
    ASSERT_EQ(list->topLevelItemCount(), 4);
    // Every column of a row shows that row's own result, newest first per unit.
    EXPECT_EQ(list->topLevelItem(0)->text(0), "01-04");
    EXPECT_EQ(list->topLevelItem(0)->text(6), "3");
    EXPECT_EQ(list->topLevelItem(2)->text(6), "1");
    EXPECT_EQ(list->topLevelItem(3)->text(0), "02-07");
    EXPECT_EQ(list->topLevelItem(3)->text(5), "NG");
    rig.messages.boxes.clear();
    revi->BitBtnClick(1);
    EXPECT_TRUE(rig.messages.shown(8));
    // The file name is derived from the held result itself and not from the present time, so the
    // test looks in the same file that the store used.
    const std::string file = DBModule->FileNameOf(revi->Held()[0]->Nume);
    EXPECT_EQ(DBModule->CountRows(file, {}), 4);
    // The same count as without the condition, so each of the four rows was stored together with
    // its wave.
    EXPECT_EQ(DBModule->CountRows(file, {"where WaveCnt > 0", {}}), 4);
    revi->BitBtnClick(1);
    EXPECT_EQ(DBModule->CountRows(file, {}), 4) << "a second Start stores nothing";
    settle();  // the wait dialog of the first check is gone
    revi->BitBtnClick(0);
    EXPECT_EQ(list->topLevelItemCount(), 0) << "stored results are not listed";
}

// Start with the data folder pointed at a file stores nothing: a warning counts 0 of 1, never
// the "completed" information.
TEST(RevivalWindow, NothingStoredIsAWarningWithTheCounts) {
    SimMainRig rig(1, {0}, true);
    rig.start(1);
    ringsWithWaves(1);
    ASSERT_TRUE(rig.results->produceResult(1, 4, 1));
    TCRevi* revi = checkNewestFive(rig);
    ASSERT_EQ(revi->List()->topLevelItemCount(), 1);
    const std::string plain = DBase->DataFolder() + "plain-file";
    // The folder has to exist before the plain file can be made in it. That file then serves as
    // the data folder, so no database can be created below it.
    std::filesystem::create_directories(DBase->DataFolder());
    std::ofstream(plain) << "x";
    // Clearing the whole field and copying at most its size less one leaves a zero at the end, so
    // the path stays terminated whatever its length.
    std::memset(DBase->FolderSetting.DataSave, 0, sizeof DBase->FolderSetting.DataSave);
    std::memcpy(DBase->FolderSetting.DataSave, plain.data(),
                std::min(plain.size(), sizeof DBase->FolderSetting.DataSave - 1));
    rig.messages.boxes.clear();
    revi->BitBtnClick(1);
    EXPECT_FALSE(rig.messages.shown(8));
    // An ASSERT, because the loop below would check nothing and pass if no box 293 had been
    // recorded.
    ASSERT_TRUE(rig.messages.shown(293));
    for (const auto& b : rig.messages.boxes) {
        if (b.number == 293) {
            EXPECT_TRUE(b.text.endsWith("0 / 1")) << b.text.toStdString();
        }
    }
}
