// The backup window against simulated units: receive then check, differences in an ignored
// area and outside every area, a failed check opening the disagreement list, transmit targets
// ("Select" unconfirmed, a single unit after a selection), a restore round trip through a file
// that keeps the target's ring and alarm indices, a restore whose protected ranges cannot be
// read, refused files, the tool, program and others views, the others view's print, battery
// reset and program clear. Pictures of the windows and printed pages go to screenshots/.
#include "maintenance/ui/TCBack.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <cstring>
#include <fstream>
#include <sstream>

#include "PdfSupport.h"
#include "SimMainRig.h"
#include "UnitWindowRig.h"
#include "maintenance/BackupFile.h"
#include "maintenance/ui/TCBackL.h"
#include "maintenance/ui/TCBackV.h"
#include "maintenance/ui/TCBatRst.h"
#include "maintenance/ui/TCProgClear.h"
#include "platform/DateTime.h"
#include "programs/ui/TCProg.h"
#include "programs/ui/TCProgR.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TPrint.h"
#include "sim/SimParameters.h"
#include "sim/SimProgram.h"
#include "sim/SimTool.h"
#include "support/FileBytes.h"
#include "tools/ui/CalibrationKit.h"
#include "tools/ui/TCTool.h"

namespace {

struct BackRig : SimMainRig {
    explicit BackRig(int units) : SimMainRig(units) {
        start(0);
        DBase->UserLevel = 1;
        back = new TCBack(main.get());
        CBack = back;
        main->AddChild(back)->show();
        settle();
        messages.boxes.clear();
    }
    ~BackRig() {
        TFileDialog::Hook = nullptr;
        TPrint::Hook = nullptr;
        if (CBack) TFormPosition::Frame(CBack)->close();
        settle();
    }
    void receiveFrom(int unit) {
        back->ReceiveCombo()->setCurrentIndex(unit - 1);
        back->BitBtnClick(4);
    }
    TCBack* back;
};

using Numbers = std::vector<int>;

}  // namespace

TEST(TCBack, ReceiveThenCheckAgreesAndDifferencesAreSorted) {
    BackRig rig(1);
    SimFillPattern(*rig.sim->unit(1), 1);
    // Only the buttons of a whole image are enabled.
    for (int tag : {0, 2, 3}) EXPECT_FALSE(rig.back->Button(tag)->isEnabled()) << tag;
    rig.receiveFrom(1);
    EXPECT_EQ(MessageNumbers(rig.messages), Numbers{});
    for (int tag : {0, 2, 3}) EXPECT_TRUE(rig.back->Button(tag)->isEnabled()) << tag;
    EXPECT_EQ(uint16_t(rig.back->Image().words[200]), SimPatternWord(200, 1));

    rig.back->BitBtnClick(0);
    EXPECT_EQ(MessageNumbers(rig.messages), Numbers{92});
    EXPECT_EQ(ReadBytes(home::file("BackupErrorAddress.txt")), "ADDRESS,FILE,FROM\r\n");

    // The shipped check list ignores the total operation count: listed, not counted.
    rig.sim->unit(1)->write('R', 47237, 0x1234);
    rig.messages.boxes.clear();
    rig.back->BitBtnClick(0);
    EXPECT_EQ(MessageNumbers(rig.messages), Numbers{92});
    EXPECT_NE(ReadBytes(home::file("BackupErrorAddress.txt")).find("R047237,"), std::string::npos);
    EXPECT_EQ(CBackL, nullptr);

    // A word that no area holds is counted on the last line but fails nothing: no list.
    rig.sim->unit(1)->write('R', 47500, 0x4321);
    rig.messages.boxes.clear();
    rig.back->BitBtnClick(0);
    EXPECT_EQ(MessageNumbers(rig.messages), Numbers{92});
    EXPECT_EQ(CBackL, nullptr);

    // A tool word: the list opens with the tool area and the uncaught word.
    rig.sim->unit(1)->write('R', 210, 0);
    rig.messages.boxes.clear();
    rig.back->BitBtnClick(0);
    EXPECT_EQ(MessageNumbers(rig.messages), Numbers{});
    ASSERT_NE(CBackL, nullptr);
    QTreeWidget* list = CBackL->List();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Tool parameters");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "1");
    EXPECT_EQ(list->topLevelItem(1)->text(0), "Others");
    EXPECT_TRUE(rig.back->grab().save(ScreenshotPath("backup-window.png")));
    EXPECT_TRUE(CBackL->grab().save(ScreenshotPath("backup-disagreement-list.png")));

    // A second failed check with the list still open shows that check's areas only.
    rig.sim->unit(1)->write('R', 210, SimPatternWord(210, 1));
    rig.sim->unit(1)->write('R', 700, 0);
    rig.back->BitBtnClick(0);
    ASSERT_NE(CBackL, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Programs");

    // A silent unit: warning 6, the error file stays as it was.
    const std::string before = ReadBytes(home::file("BackupErrorAddress.txt"));
    SimFaults f;
    f.drop.percent = 100;
    rig.sim->unit(1)->setFaults(f);
    rig.messages.boxes.clear();
    rig.back->BitBtnClick(0);
    EXPECT_EQ(MessageNumbers(rig.messages), Numbers{6});
    EXPECT_EQ(ReadBytes(home::file("BackupErrorAddress.txt")), before);
    // A failed receive disables Save and Transmit.
    rig.messages.boxes.clear();
    rig.receiveFrom(1);
    EXPECT_EQ(MessageNumbers(rig.messages), Numbers{6});
    EXPECT_FALSE(rig.back->Button(2)->isEnabled());
    EXPECT_FALSE(rig.back->Button(3)->isEnabled());

    // Closing the backup window closes the list with it.
    TFormPosition::Frame(rig.back)->close();
    settle();
    EXPECT_EQ(CBack, nullptr);
    EXPECT_EQ(CBackL, nullptr);
}

TEST(TCBack, TransmitTargets) {
    BackRig rig(5);
    SimFillPattern(*rig.sim->unit(1), 1);
    for (int u = 2; u <= 5; ++u) SimFillPattern(*rig.sim->unit(u), u);
    rig.receiveFrom(1);
    QComboBox* ts = rig.back->TransmitCombo();
    EXPECT_EQ(ts->currentIndex(), -1);
    rig.back->BitBtnClick(3);
    EXPECT_EQ(MessageNumbers(rig.messages), Numbers{25});

    // "Select" chosen but the selection never confirmed: no target.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("TASele")) w->close();
    });
    ts->setCurrentIndex(0);
    rig.back->ComboBoxChange();
    rig.messages.boxes.clear();
    rig.back->BitBtnClick(3);
    EXPECT_EQ(MessageNumbers(rig.messages), Numbers{25});

    // A selection of 01 and 02, then unit 05 chosen: only 05 is restored.
    rig.back->TransmitFlags()[0] = 1;
    rig.back->TransmitFlags()[1] = 1;
    ts->setCurrentIndex(5);
    rig.messages.boxes.clear();
    for (int u = 1; u <= 5; ++u) rig.sim->unit(u)->resetCounters();
    rig.back->BitBtnClick(3);
    EXPECT_EQ(MessageNumbers(rig.messages), Numbers{86});
    for (int u = 1; u <= 4; ++u) EXPECT_EQ(rig.sim->unit(u)->counters().writes, 0u) << u;
    EXPECT_EQ(rig.sim->unit(5)->read('R', 200), SimPatternWord(200, 1));
    EXPECT_EQ(rig.sim->unit(5)->read('D', 8601), 1);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(rig.back->TransmitFlags()[i], i == 4 ? 1 : 0) << i;
    // One operation-history line, written by the restore itself, with the window's caption.
    std::vector<std::string> history;
    ASSERT_TRUE(TDBase::ReadOperationHistory(history));
    ASSERT_EQ(history.size(), 1u);
    EXPECT_NE(history[0].find("\"Backup\",\"05\""), std::string::npos) << history[0];

    // Transmit is hidden below "All operations".
    DBase->UserLevel = 0;
    auto* other = new TCBack(rig.main.get());
    rig.main->AddChild(other)->show();
    settle();
    EXPECT_FALSE(other->Button(3)->isVisible());
    TFormPosition::Frame(other)->close();
    settle();
}

TEST(TCBack, RestoreThroughAFileKeepsTheTargetsIndices) {
    BackRig rig(2);
    SimUnit& a = *rig.sim->unit(1);
    SimUnit& b = *rig.sim->unit(2);
    SimFillPattern(a, 1);
    SimStoreToolRecord(a, SimDemoToolRecord(0, 1));
    SimStoreProgram(a, 2, SimDemoProgram(20, 300), "TWO", 45000.5);
    SimDemoParameters(a, 1);
    SimFillPattern(b, 2);
    rig.receiveFrom(1);
    const std::string file = (rig.home.path() / "a.zbk").string();
    std::vector<TFileDialog::Request> requests;
    TFileDialog::Hook = [&](const TFileDialog::Request& r) {
        requests.push_back(r);
        return QString::fromStdString(file);
    };
    rig.back->BitBtnClick(2);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].Save);
    EXPECT_TRUE(requests[0].Folder.endsWith(
        QString::fromStdString(BackupFile::DefaultName(1, datetime::now()))))
        << requests[0].Folder.toStdString();
    EXPECT_EQ(requests[0].Filter, "Backup file (*.zbk)|*.zbk");
    ASSERT_EQ(std::filesystem::file_size(file), 129180u);

    // A fresh window opens the file: Check and Transmit on, Save still off.
    TFormPosition::Frame(rig.back)->close();
    settle();
    rig.back = new TCBack(rig.main.get());
    CBack = rig.back;
    rig.main->AddChild(rig.back)->show();
    settle();
    rig.back->BitBtnClick(1);
    EXPECT_EQ(rig.back->NamePanel()->text(), "a.zbk");
    EXPECT_EQ(rig.back->FileOpenFolder, QString::fromStdString(rig.home.path().string()));
    EXPECT_TRUE(rig.back->Button(0)->isEnabled());
    EXPECT_TRUE(rig.back->Button(3)->isEnabled());
    EXPECT_FALSE(rig.back->Button(2)->isEnabled());

    uint16_t kept[10];
    const int protectedWords[10] = {47193, 47194, 47195, 47210, 47211,
                                    47212, 47213, 47214, 47215, 47233};
    for (int i = 0; i < 10; ++i) kept[i] = b.read('R', uint32_t(protectedWords[i]));
    rig.back->TransmitCombo()->setCurrentIndex(2);
    rig.messages.boxes.clear();
    rig.back->BitBtnClick(3);
    EXPECT_EQ(MessageNumbers(rig.messages), Numbers{86});
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(b.read('R', uint32_t(protectedWords[i])), kept[i]) << protectedWords[i];
    EXPECT_EQ(b.read('R', 519100), SimPatternWord(519100, 2));  // never moved

    // Received back, unit B's image equals A's but for the index words (zero in both).
    const auto fromA = std::make_unique<BackupImage>(rig.back->Image());
    rig.receiveFrom(2);
    const BackupImage& fromB = rig.back->Image();
    for (int w = 0; w < BackupImage::Words; ++w) ASSERT_EQ(fromB.words[w], fromA->words[w]) << w;

    // A restore whose protected ranges cannot be read writes nothing to that unit.
    SimFaults f;
    f.shortReply.percent = 100;
    b.setFaults(f);
    b.clearFrameLog();
    rig.messages.boxes.clear();
    rig.back->BitBtnClick(3);
    // The warning counts the units restored whole: none of the one chosen.
    EXPECT_EQ(MessageNumbers(rig.messages), Numbers{295});
    EXPECT_TRUE(rig.messages.boxes.back().text.contains("0 / 1"))
        << rig.messages.boxes.back().text.toStdString();
    for (const SimFrameRecord& r : b.frameLog()) EXPECT_NE(r.command, 'W') << r.word;
}

TEST(TCBack, RefusedFilesKeepTheWindowAsItWas) {
    BackRig rig(1);
    SimFillPattern(*rig.sim->unit(1), 1);
    rig.receiveFrom(1);
    std::string bytes = BackupFile::Encode(BackupImage{});
    bytes[24] = 101;
    const auto v101 = rig.home.file("v101.zbk");
    std::ofstream(v101, std::ios::binary) << bytes;
    const auto shortFile = rig.home.file("short.zbk");
    std::ofstream(shortFile, std::ios::binary) << bytes.substr(1);
    for (const auto& [path, message] : {std::pair{v101, 149}, std::pair{shortFile, 150},
                                        std::pair{rig.home.file("missing.zbk"), 260}}) {
        TFileDialog::Hook = [p = path](const TFileDialog::Request&) {
            return QString::fromStdString(p.string());
        };
        rig.messages.boxes.clear();
        EXPECT_FALSE(rig.back->ReadBackupFile());
        EXPECT_EQ(MessageNumbers(rig.messages), Numbers{message});
        EXPECT_EQ(uint16_t(rig.back->Image().words[200]), SimPatternWord(200, 1));
        EXPECT_EQ(rig.back->NamePanel()->text(), "");
        EXPECT_TRUE(rig.back->Button(2)->isEnabled());
    }
    // Cancel in the dialog: nothing happens.
    TFileDialog::Hook = [](const TFileDialog::Request&) { return QString(); };
    rig.messages.boxes.clear();
    EXPECT_FALSE(rig.back->ReadBackupFile());
    EXPECT_EQ(MessageNumbers(rig.messages), Numbers{});
}

TEST(TCBack, ToolProgramAndOthersViews) {
    BackRig rig(1);
    SimUnit& u = *rig.sim->unit(1);
    const ToolRecord tool = SimDemoToolRecord(0, 4);
    SimStoreToolRecord(u, tool);
    SimStoreProgram(u, 3, SimDemoProgram(33, 300), "THREE", 45000.25);
    SimDemoParameters(u, 7);
    u.write('R', 106, 2);
    u.write('R', 107, 3);  // RS-485 device 0x20003 after the printer of CH1
    u.write('R', 13, 7);
    u.write('R', 24, 5);
    u.write('R', 400, 0x0C23);  // program 3, step 2, item 3
    rig.receiveFrom(1);

    // A normal tool window gives way to the backup view.
    auto* normal = new TCTool(rig.main.get());
    CTool = normal;
    rig.main->AddChild(normal)->show();
    settle();
    QPointer<TCTool> old(normal);
    rig.back->BitBtnClick(6);
    settle();
    EXPECT_TRUE(old.isNull());
    ASSERT_NE(CTool, nullptr);
    EXPECT_EQ(CTool->property("Tag").toInt(), TCTool::BackupTag);
    const ToolRecord slice = BackupFile::ToolSlice(rig.back->Image());
    EXPECT_EQ(0, std::memcmp(&CTool->Record(), &slice, sizeof slice));
    EXPECT_EQ(0, std::memcmp(CTool->Record().Tool_type_name, tool.Tool_type_name, 16));
    EXPECT_TRUE(CTool->grab().save(ScreenshotPath("backup-tool-view.png")));
    // The calibration windows of the tool view read the backup window's image.
    ASSERT_TRUE(calkit::CurrentBackupImage);
    EXPECT_EQ(calkit::CurrentBackupImage(), &rig.back->Image());

    // The program list of the image; OK on program 3 opens its view.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<TCProgR*>(w);
            if (!dialog || !dialog->isVisible()) continue;
            QTreeWidget* list = dialog->List();
            ASSERT_EQ(list->topLevelItemCount(), 1);
            list->setCurrentItem(list->topLevelItem(0));
            dialog->BitBtnClick(2);
        }
    });
    rig.back->BitBtnClick(7);
    settle();
    ASSERT_NE(CProg, nullptr);
    EXPECT_TRUE(CProg->IsBackupView());
    EXPECT_EQ(CProg->property("Tag").toInt(), 1000);
    // The program's name is its tool type.
    ProgramImage shown{};
    CProg->ExchangeValues(shown, 1);
    EXPECT_EQ(std::string(shown.toolType, strnlen(shown.toolType, sizeof shown.toolType)), "THREE");

    // The others view.
    rig.back->BitBtnClick(8);
    settle();
    ASSERT_NE(CBackV, nullptr);
    TCBackV* v = CBackV;
    EXPECT_EQ(v->findChild<QLabel*>("PS_Dev1")->text(), "Printer");
    EXPECT_EQ(v->findChild<QLabel*>("PS_Dev2")->text(), "");
    EXPECT_EQ(v->findChild<QLabel*>("AB_Mon")->text(), "");
    EXPECT_EQ(v->findChild<QLabel*>("OT_TorqueFilter")->text(), "slow");
    EXPECT_EQ(v->findChild<QLineEdit*>("Edit_StationName")->text(), "ZEV-STATION-07");
    QTableWidget* g = v->Grid();
    EXPECT_EQ(g->item(0, 2)->text(), "0C23");
    EXPECT_EQ(g->item(0, 3)->text(), "03-02 Step angle (deg)");
    EXPECT_EQ(g->item(14 * 7 + 13, 2)->text(), "");  // 254: no code, no name
    EXPECT_EQ(g->item(14 * 7 + 13, 3)->text(), "");
    v->GridTabs()->setCurrentIndex(1);
    EXPECT_EQ(g->item(0, 2)->text(), "0001");
    EXPECT_EQ(g->item(0, 3)->text(), "Ready");
    v->GridTabs()->setCurrentIndex(0);
    EXPECT_TRUE(v->grab().save(ScreenshotPath("backup-others-view.png")));

    // The view keeps its own copy of the image.
    rig.back->Image().words[24] = 0;
    EXPECT_EQ(v->Image().words[24], 5);

    // Printed: the title, the sections and bank pairs 0/4 to 3/7 on the item pages.
    const QString pdf = QString::fromStdString(rig.home.file("others.pdf").string());
    TPrint::Hook = [&](const QString& title) {
        EXPECT_EQ(title, "Backup others");
        return pdf;
    };
    v->BitBtnClick(0);
    const QStringList pages = pdfsupport::Pages(pdf);
    ASSERT_GE(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains("Backup others"));
    EXPECT_TRUE(pages[0].contains("The printing date : "));
    for (const char* s : {"Port setting", "AnyBus", "Others", "Printer", "slow"})
        EXPECT_TRUE(pages[0].contains(s)) << s;
    EXPECT_TRUE(pages[1].contains("Anybus static"));
    EXPECT_TRUE(pages[1].contains("Input"));
    // Bank b beside bank b + 4, from 0/4 to 3/7.
    const auto pairLine = [](int b, int r) {
        return QRegularExpression(
            QString(R"((^|\n)\s*%1\s+%2\s.*\s%3\s+%2\s*(\n|$))").arg(b).arg(r).arg(b + 4));
    };
    EXPECT_TRUE(pages[1].contains(pairLine(0, 0))) << pages[1].toStdString();
    EXPECT_TRUE(pages[1].contains(pairLine(3, 13)));
    EXPECT_TRUE(pages[1].contains(QRegularExpression("0C23\\s+03-02 Step angle")));
    EXPECT_TRUE(pages.join("\f").contains("Output"));
    pdfsupport::Pictures(pdf, ScreenshotPath("backup-others-print"));
    TPrint::Hook = nullptr;

    // A second "Others" replaces the view; the views close with the backup window.
    rig.back->BitBtnClick(8);
    settle();
    EXPECT_NE(CBackV, nullptr);
    TFormPosition::Frame(rig.back)->close();
    settle();
    EXPECT_EQ(CBackV, nullptr);
    EXPECT_EQ(CTool, nullptr);
    EXPECT_EQ(CProg, nullptr);
    EXPECT_EQ(calkit::CurrentBackupImage(), nullptr);
}

TEST(TCBatRst, ResetsWithoutAQuestion) {
    SimMainRig rig(2);
    rig.start(0);
    auto* w = new TCBatRst(rig.main.get());
    CBatRst = w;
    EXPECT_EQ(w->Spindle()->currentText(), "02");
    rig.main->AddChild(w)->show();
    settle();
    rig.messages.boxes.clear();
    // The simulated unit carries the code out and clears the register: the frame shows it.
    rig.sim->unit(2)->clearFrameLog();
    w->BitBtnClick();
    EXPECT_TRUE(rig.messages.boxes.isEmpty());
    int resets = 0;
    for (const SimFrameRecord& r : rig.sim->unit(2)->frameLog())
        resets += r.command == 'W' && r.area == 'C' && r.word == 17 && r.count == 1;
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(rig.sim->unit(1)->counters().writes, 0u);
    SimFaults f;
    f.drop.percent = 100;
    rig.sim->unit(2)->setFaults(f);
    w->BitBtnClick();
    ASSERT_EQ(rig.messages.boxes.size(), 1);
    EXPECT_EQ(rig.messages.boxes[0].number, 6);
    w->Spindle()->setCurrentIndex(-1);
    rig.messages.boxes.clear();
    w->BitBtnClick();
    ASSERT_EQ(rig.messages.boxes.size(), 1);
    EXPECT_EQ(rig.messages.boxes[0].number, 25);
    TFormPosition::Frame(w)->close();
    settle();
}

TEST(TCProgClear, ClearsFlagsThenProgramBlocks) {
    SimMainRig rig(1);
    rig.start(0);
    SimUnit& u = *rig.sim->unit(1);
    for (int n = 1; n <= 31; ++n) SimStoreProgram(u, n, SimDemoProgram(10, 100), "P", 0);
    auto* w = new TCProgClear(rig.main.get());
    CProgClear = w;
    EXPECT_EQ(w->Spindle()->currentText(), "01");
    rig.main->AddChild(w)->show();
    settle();

    rig.messages.setAnswer(TMsge::IDNO);
    u.resetCounters();
    w->BitBtnClick();
    EXPECT_EQ(u.counters().frames, 0u);

    // The flag write refused: no program block is written.
    rig.messages.setAnswer(TMsge::IDYES);
    SimFaults f;
    f.nak.percent = 100;
    u.setFaults(f);
    u.clearFrameLog();
    rig.messages.boxes.clear();
    w->BitBtnClick();
    ASSERT_FALSE(rig.messages.boxes.isEmpty());
    EXPECT_EQ(rig.messages.boxes.back().number, 6);
    for (const SimFrameRecord& r : u.frameLog()) {
        if (r.command == 'W') {
            EXPECT_EQ(r.word, 47068u);
        }
    }
    EXPECT_NE(u.read('R', 47068), 0);

    u.clearFaults();
    rig.messages.boxes.clear();
    w->BitBtnClick();
    EXPECT_EQ(rig.messages.boxes.back().number, 8);
    for (uint32_t k = 0; k < 31; ++k) ASSERT_EQ(u.read('R', 47068 + k), 0) << k;
    for (uint32_t k = 0; k < 31u * 1452u; ++k) ASSERT_EQ(u.read('R', 700 + k), 0) << k;
    TFormPosition::Frame(w)->close();
    settle();
}
