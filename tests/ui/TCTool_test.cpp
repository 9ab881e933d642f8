// The tool window against simulated units: the several-unit transmit with no unit chosen and
// with one silent unit, a changed tool type on a unit whose torque-adjust table is in use, the
// direction and sensor bits, the gear rate shown, a check with one difference, the motor view's
// values, the gain dialog and the printout read back from its PDF.
#include "tools/ui/TCTool.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <cstring>
#include <fstream>

#include "PdfSupport.h"
#include "SimMainRig.h"
#include "UnitWindowRig.h"
#include "programs/ui/TCCollationList.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TPrint.h"
#include "sim/SimTool.h"
#include "tools/ui/TCToolG.h"
#include "tools/ui/TCToolM.h"
#include "tools/ui/ToolTexts.h"

namespace {

// A main window with simulated units and an open tool window. The user level is set before the
// window is built, and CTool is set by hand because the test takes the place of the code that
// normally opens it.
struct ToolRig : SimMainRig {
    explicit ToolRig(int units) : SimMainRig(units) {
        start(0);
        DBase->UserLevel = 1;
        tool = new TCTool(main.get());
        CTool = tool;
        main->AddChild(tool)->show();
        settle();
    }
    // A test may already have closed the window itself. CTool is null then, while the tool pointer
    // would still hold the old address, so CTool is what gets checked. Closing and settling here
    // comes before the base class takes the main window down.
    ~ToolRig() {
        if (CTool) TFormPosition::Frame(CTool)->close();
        settle();
    }
    // Entry 0 is "Select", which works with the spindle flags, and entry n is unit n.
    QComboBox* sp() { return tool->findChild<QComboBox*>("Sp"); }
    // The name has to be that of an existing label, because the result of the search is used
    // unchecked.
    QString text(const char* name) { return tool->findChild<QLabel*>(name)->text(); }
    void chooseSpindle(int n) { sp()->setCurrentIndex(n); }
    // Not owned by the rig. The window belongs to its frame in the main window, and the pointer is
    // no longer valid once that frame is closed.
    TCTool* tool;
};

}  // namespace

TEST(TCTool, SelectWithNoSpindleChosenSendsNothing) {
    ToolRig rig(2);
    // The window holds a complete tool, so the missing choice of units is the reason for the
    // refusal. ExchangeValues with 0 copies the record into the fields.
    rig.tool->Record() = SimDemoToolRecord(0);
    rig.tool->ExchangeValues(rig.tool->Record(), 0);
    rig.chooseSpindle(0);
    rig.sim->unit(1)->resetCounters();
    rig.messages.boxes.clear();
    rig.tool->BitBtnClick(2);
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{2});
    // The refusal comes before any traffic: no frame reaches either unit, and nothing is written
    // to the history.
    EXPECT_EQ(rig.sim->unit(1)->counters().frames, 0u);
    EXPECT_EQ(rig.sim->unit(2)->counters().frames, 0u);
    EXPECT_EQ(HistoryLines(), 0);
}

TEST(TCTool, SeveralSpindlesWithOneSilentWarnOnceCountingAndLogEach) {
    ToolRig rig(3);
    SimFaults f;
    // With every frame dropped, unit 2 stays silent for the whole transmit.
    f.drop.percent = 100;
    rig.sim->unit(2)->setFaults(f);
    rig.tool->Record() = SimDemoToolRecord(0);
    rig.tool->ExchangeValues(rig.tool->Record(), 0);
    rig.chooseSpindle(0);
    // The flags are counted from 0, so flag i chooses unit i + 1.
    for (int i = 0; i < 3; ++i) rig.tool->SpindleFlags()[i] = 1;
    rig.messages.boxes.clear();
    rig.tool->BitBtnClick(2);
    const auto shown = MessageNumbers(rig.messages);
    // One warning that counts: two of the three spindles took the tool.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 295), 1);
    EXPECT_EQ(shown.back(), 295);
    EXPECT_TRUE(rig.messages.boxes.back().text.contains("2 / 3"))
        << rig.messages.boxes.back().text.toStdString();
    // The silent unit gets its history line as well, which makes three lines for two successes.
    EXPECT_EQ(HistoryLines(), 3);
    // The units before and after the silent one both took the tool, so a failure in the middle
    // does not end the round.
    EXPECT_EQ(rig.sim->unit(1)->read('R', 680), 1);
    EXPECT_EQ(rig.sim->unit(3)->read('R', 680), 1);
}

TEST(TCTool, ChangedToolTypeWithTorqueTableInUseClearsTheTable) {
    ToolRig rig(1);
    // The unit holds a different demo tool from the one the window is about to send, which makes
    // this a change of tool type. Register 503000 marks the torque-adjust table as in use, and the
    // next two writes give it contents that can be seen to vanish.
    SimStoreToolRecord(*rig.sim->unit(1), SimDemoToolRecord(1));
    rig.sim->unit(1)->write('R', 503000, 1);
    rig.sim->unit(1)->write('R', 503002, 7);
    rig.sim->unit(1)->write('R', 503010, 1234);
    rig.tool->Record() = SimDemoToolRecord(0);
    rig.tool->ExchangeValues(rig.tool->Record(), 0);
    rig.chooseSpindle(1);
    rig.messages.boxes.clear();
    rig.tool->BitBtnClick(2);
    // The order of the messages is part of the check, not just which ones appear.
    EXPECT_EQ(MessageNumbers(rig.messages), (std::vector<int>{91, 8, 161}));
    EXPECT_EQ(rig.sim->unit(1)->read('C', 1400), 1);
    EXPECT_EQ(rig.sim->unit(1)->read('R', 503000), 0);
    EXPECT_EQ(rig.sim->unit(1)->read('R', 503002), 0);
    EXPECT_EQ(rig.sim->unit(1)->read('R', 503010), 0);
    EXPECT_EQ(HistoryLines(), 1);
}

TEST(TCTool, DirectionAndSensorBitsGearRateAndTorqueLimitKept) {
    ToolRig rig(1);
    ToolRecord r = SimDemoToolRecord(0);
    r.Offset_gear = 0xFFF0;
    r.TrqInpMax = 12.345f;
    r.Gear_rate = 2.5f;
    // With the fine gear rate at 0 the window falls back to Gear_rate. Further down, a fine rate
    // of 2.537 takes precedence over the 2.5.
    r.Gear_rate_fine = 0;
    SimStoreToolRecord(*rig.sim->unit(1), r);
    rig.tool->Record() = r;
    rig.tool->ExchangeValues(rig.tool->Record(), 0);
    EXPECT_EQ(rig.text("Ger"), "2.500");  // a record from a file shows Gear_rate
    rig.tool->findChild<QComboBox*>("RotatingDirection")->setCurrentIndex(1);
    rig.tool->findChild<QComboBox*>("TorqueSensor")->setCurrentIndex(1);
    rig.chooseSpindle(1);
    rig.tool->BitBtnClick(2);
    // Both choices share one register. Each second entry sets its own bit, and 1 + 2 gives 3.
    EXPECT_EQ(rig.sim->unit(1)->read('R', 212), 3);
    // The limit takes two 16-bit registers, high word first, and counts hundredths: 12.345 arrives
    // as 1234. A value first cut to one decimal would arrive as 1230.
    const uint32_t limit =
        (uint32_t(rig.sim->unit(1)->read('R', 250)) << 16) | rig.sim->unit(1)->read('R', 251);
    EXPECT_EQ(limit, 1234u);  // not cut to the display format

    ToolRecord fine = r;
    fine.Gear_rate_fine = 2.537f;
    SimStoreToolRecord(*rig.sim->unit(1), fine);
    rig.tool->BitBtnClick(3);
    EXPECT_EQ(rig.text("Ger"), "2.537");
}

TEST(TCTool, CheckWithOneDifferenceListsThatLine) {
    ToolRig rig(1);
    ToolRecord r = SimDemoToolRecord(0);
    SimStoreToolRecord(*rig.sim->unit(1), r);
    rig.chooseSpindle(1);
    // Receiving first makes the window equal to the unit, so the edit below is the single
    // difference.
    rig.tool->BitBtnClick(3);
    // Stops the test if the receive failed, since the comparison would then say nothing about the
    // edited field.
    ASSERT_EQ(std::memcmp(rig.tool->Record().Tool_type_name, r.Tool_type_name, 8), 0);
    rig.tool->findChild<QLineEdit*>("Acc")->setText("300");
    rig.messages.boxes.clear();
    rig.tool->BitBtnClick(5);
    ASSERT_EQ(rig.tool->Differences().size(), 1u);
    ASSERT_NE(CCollationList, nullptr);
    settle();
    QTreeWidget* list = CCollationList->List();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    // Column 1 shows the window's value and column 2 the one read from the unit.
    EXPECT_EQ(list->topLevelItem(0)->text(1), "300");
    EXPECT_EQ(list->topLevelItem(0)->text(2), "200");
    CCollationList->grab().save(ScreenshotPath("tool_check_list.png"));

    rig.tool->findChild<QLineEdit*>("Acc")->setText("200");
    rig.messages.boxes.clear();
    rig.tool->BitBtnClick(5);
    // With the old value back in the field, the check reports agreement through message 92.
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{92});
}

TEST(TCTool, MotorViewGainDialogAndPrintout) {
    ToolRig rig(1);
    ToolRecord r = SimDemoToolRecord(2);
    // These values test how numbers are shown: -25 is in tenths and reads "-2.5", the offset keeps
    // its sign as "-1", and 0xFFFF is unsigned and reads "65535".
    r.Override_rate = -25;
    r.enc_offset = -1;
    r.CAL_alowance = 0xFFFF;
    r.kp_id_Q16 = 0.12345f;
    rig.tool->Record() = r;
    rig.tool->ExchangeValues(rig.tool->Record(), 0);
    rig.tool->BitBtnClick(8);
    ASSERT_NE(CToolM, nullptr);
    settle();
    EXPECT_EQ(CToolM->Grid(1)->item(7, 1)->text(), "-2.5");
    EXPECT_EQ(CToolM->Grid(1)->item(3, 1)->text(), "65535");
    EXPECT_EQ(CToolM->Grid(4)->item(2, 1)->text(), "-1");
    EXPECT_EQ(CToolM->Grid(4)->item(6, 0)->text(), "Self inductance");
    CToolM->grab().save(ScreenshotPath("tool_motor_view.png"));

    rig.tool->BitBtnClick(6);
    ASSERT_NE(CToolG, nullptr);
    settle();
    CToolG->grab().save(ScreenshotPath("tool_gain_dialog.png"));
    CToolG->BitBtnClick(0);  // OK rewrites the gains from their texts
    settle();
    // The gain went through its text with four decimals, so 0.12345 comes back as 0.1235. Pressing
    // OK without editing anything can therefore still change the record.
    EXPECT_FLOAT_EQ(rig.tool->Record().kp_id_Q16, 0.1235f);
    EXPECT_FLOAT_EQ(rig.tool->Record().kp_iq_Q16, 0.1235f);
    rig.tool->grab().save(ScreenshotPath("tool_window.png"));

    const QString pdf = QString::fromStdString(home::file("tool.pdf").string());
    // The path is captured by value, and the hook is removed right after printing so that it
    // cannot answer for a later print.
    TPrint::Hook = [pdf](const QString&) { return pdf; };
    rig.tool->BitBtnClick(4);
    TPrint::Hook = nullptr;
    const QString text = pdfsupport::Text(pdf);
    EXPECT_TRUE(text.contains("The printing date : "));
    EXPECT_TRUE(text.contains("-Acceleration time"));
    EXPECT_TRUE(text.contains("25.370"));  // gear rate with three decimals
    // The first motor row stands on the line of the first tool row.
    bool beside = false;
    // Finding a tool label, a motor label and the value 30.00 in one line of the extracted text
    // shows that the two blocks stand side by side.
    for (const QString& line : text.split('\n'))
        if (line.contains("Tool MAX torque") && line.contains("Motor type") &&
            line.contains("30.00"))
            beside = true;
    EXPECT_TRUE(beside) << text.toStdString();
    pdfsupport::Pictures(pdf, ScreenshotPath("tool_printout"));

    // The motor view and the gain dialog close with the tool window.
    TFormPosition::Frame(rig.tool)->close();
    settle();
    EXPECT_EQ(CToolM, nullptr);
}

TEST(TCTool, RefusalsKeepTheWindowsRecord) {
    ToolRig rig(1);
    ToolRecord r = SimDemoToolRecord(0);
    SimStoreToolRecord(*rig.sim->unit(1), r);
    rig.tool->Record() = r;
    rig.tool->ExchangeValues(rig.tool->Record(), 0);

    // Receive, Check and Proofread with "Select" name no unit.
    rig.chooseSpindle(0);
    rig.sim->unit(1)->resetCounters();
    // Receive, Check and Proofread each act on a single unit, so unlike the transmit they refuse
    // entry 0 with message 25 whatever the flags say.
    for (int tag : {3, 5, 9}) {
        rig.messages.boxes.clear();
        rig.tool->BitBtnClick(tag);
        EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{25}) << tag;
    }
    EXPECT_EQ(rig.sim->unit(1)->counters().frames, 0u);

    // A tool table that cannot be read: warning 9, the record stays.
    const auto bad = home::file("ToolTable/bad.tlst");
    std::filesystem::create_directories(bad.parent_path());
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the window opens it.
    std::ofstream(bad) << "not a table";  // no tool table keys
    // Stands in for the chooser dialog: it hands back the bad file and returns true, as if the
    // user had picked it.
    TDBase::ToolTableChooser = [bad](const std::filesystem::path&, std::filesystem::path& out) {
        out = bad;
        return true;
    };
    rig.messages.boxes.clear();
    rig.tool->BitBtnClick(10);
    TDBase::ToolTableChooser = nullptr;
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{9});
    EXPECT_EQ(rig.text("Tty"), "ZT-MCU50");

    // A missing check list compares nothing: warning 9, not "agree".
    std::filesystem::remove(home::file("ToolCheck.zls"));
    // A real unit is chosen here. With "Select" the check would stop at message 25 and not get as
    // far as the missing list.
    rig.chooseSpindle(1);
    rig.messages.boxes.clear();
    rig.tool->BitBtnClick(5);
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{9});
}

TEST(TCTool, PrintoutRightBlockFollowsTheLeftBlockOntoTheNewPage) {
    ToolRig rig(1);
    // The large font makes the rows too tall for one page. It has to be in the settings file
    // before the print button is pressed.
    IniFile(home::file("Ostelin.zin")).writeInteger("Printer", "FontSize", 22);
    rig.tool->Record() = SimDemoToolRecord(1);
    rig.tool->ExchangeValues(rig.tool->Record(), 0);
    const QString pdf = QString::fromStdString(home::file("tool_big.pdf").string());
    TPrint::Hook = [pdf](const QString&) { return pdf; };
    rig.tool->BitBtnClick(4);
    TPrint::Hook = nullptr;
    const QStringList pages = pdfsupport::Pages(pdf);
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains("Tool MAX torque"));
    // The right block is not begun on the first page, although the left block started there. Its
    // rows are found on the second page.
    EXPECT_FALSE(pages[0].contains("Encoder multiple"));
    EXPECT_TRUE(pages[1].contains("Encoder multiple")) << pages[1].toStdString();
    EXPECT_TRUE(pages[1].contains("Foundation thermistor"));
}

// Fixed-decimal fields of the printout and the motor view write as "%1.<n>f" does: an exact
// tie rounds to even (12.625 -> "12.62"), and the point is "." in every locale.
TEST(ToolTexts, FixedWritesAsPrintfDoes) {
    // 12.625 and 0.125 are exact in binary and therefore true ties, which go to the even digit.
    // 12.635 has no exact binary form and is stored slightly too small, so it gives "12.63" where
    // rounding the written decimal would give 12.64.
    struct Case {
        double v;
        int decimals;
        const char* text;
    } cases[] = {{12.625, 2, "12.62"}, {12.635, 2, "12.63"}, {0.125, 2, "0.12"},
                 {-2.5, 0, "-2"},      {1.0, 3, "1.000"},    {1234.5678, 1, "1234.6"}};
    for (const Case& c : cases)
        EXPECT_EQ(tooltext::Fixed(c.v, c.decimals).toStdString(), c.text) << c.v;
}
