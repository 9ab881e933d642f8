// Programs on simulated units from the program window: Transmit to one spindle or the chosen
// ones, Receive, Check and Delete through the program list dialog, and the backup list.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QTreeWidget>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "PdfSupport.h"
#include "SimMainRig.h"
#include "link/BackupImage.h"
#include "link/LinkUi.h"
#include "link/ToolRecord.h"
#include "platform/DateTime.h"
#include "programs/AutoCondition.h"
#include "programs/TProgramTransfer.h"
#include "programs/ui/ProgramSheetRegistration.h"
#include "programs/ui/TCAuto.h"
#include "programs/ui/TCAutoP.h"
#include "programs/ui/TCCollationList.h"
#include "programs/ui/TCProg.h"
#include "programs/ui/TCProgL.h"
#include "programs/ui/TCProgR.h"
#include "programs/ui/TStringGridView.h"
#include "shell/TFiles.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TPrint.h"
#include "sim/SimProgram.h"
#include "sim/SimTool.h"
#include "support/EasyProgInputs.h"
#include "support/FileBytes.h"

namespace {

// Drives the program window, its second layout, the program list dialog and the program sheet
// against simulated units, and judges each step by the message numbers recorded, the words and
// frames in the units and the lines in the operation history. ProgRig gives each unit this tool
// type and opens a filled window, WaitCounter sits between the transfer code and the window side,
// and onList arms an action for a modal dialog before the click that opens it. Boxes and frames
// pile up until cleared, so a step that counts them clears them first.
const char* const kTool = "NR-100";

// Registers a tool of type name in the simulated unit.
void storeTool(SimUnit& unit, const char* name) {
    ToolRecord record = SimDemoToolRecord(2);
    // Clearing the whole field first removes the rest of a longer demo name and supplies the
    // terminating zero that the copy below leaves out. The name must therefore be shorter than the
    // field.
    std::memset(record.Tool_type_name, 0, sizeof record.Tool_type_name);
    std::memcpy(record.Tool_type_name, name, std::strlen(name));
    SimStoreToolRecord(unit, record);
}

// The texts of every box of message number shown so far.
QStringList textsOf(const MessageRecorder& messages, int number) {
    // Gives the texts in the order shown, so a test can check each warning of one number and not
    // just the last.
    QStringList texts;
    for (const auto& b : messages.boxes)
        if (b.number == number) texts << b.text;
    return texts;
}

// Counts the wait dialog's steps and lets a test press Cancel; everything else goes to the
// window side installed by the main window.
struct WaitCounter : TLinkUi {
    // Member initialisers run before the constructor's body, so this still takes the object
    // installed before. Taken after SetLinkUi(this), it would refer to the counter itself and each
    // call would recurse.
    TLinkUi& inner = LinkUi();
    int opened = 0, steps = 0, maxSeen = 0;
    // Left empty, Cancel is decided by the inner object alone. Set, it is asked at each query, and
    // true stops the transfer as a press would.
    std::function<bool()> cancel;
    WaitCounter() { SetLinkUi(this); }
    // Puts the former object back, so a counter belongs in a block around the click it measures.
    // The transfer code would otherwise hold a pointer to a dead local.
    ~WaitCounter() override { SetLinkUi(&inner); }
    void ShowWarning(int m) override { inner.ShowWarning(m); }
    void WaitOpen(void* o, bool s, int m) override {
        ++opened;
        maxSeen = m;
        inner.WaitOpen(o, s, m);
    }
    void WaitStep(int bar) override {
        ++steps;
        inner.WaitStep(bar);
    }
    bool WaitCancelled() override { return (cancel && cancel()) || inner.WaitCancelled(); }
    void WaitClose() override { inner.WaitClose(); }
    void ProcessMessages() override { inner.ProcessMessages(); }
    bool ProcessesDuringTransfers() override { return inner.ProcessesDuringTransfers(); }
    std::string WindowCaption(void* w) override { return inner.WindowCaption(w); }
};

struct ProgRig : SimMainRig {
    explicit ProgRig(int units) : SimMainRig(units, std::vector<int>(size_t(units), 0)) {
        start(0);
        // Without this switch historyLines() would have nothing to count.
        DBase->OperationHistoryOn = true;
        for (int u = 1; u <= units; ++u) {
            storeTool(*sim->unit(u), kTool);
            // One above the value 10232, which the R torque condition test writes here to get
            // message 158.
            sim->unit(u)->write('R', 10, 10233);
        }
    }
    SimUnit& unit(int u) { return *sim->unit(u); }
    // Opens a window with one valid step in row 1 and program 12. The torque and speed limits are
    // set by hand because no tool table holds this tool type. No spindle is chosen here, so a test
    // that transmits sets Editor.Spindle and calls Refresh again.
    TCProg* window() {
        auto* w = new TCProg(main.get());
        main->AddChild(w)->show();
        settle();
        w->Editor.Tty = kTool;
        w->Editor.MaxTorque = 100;
        w->Editor.MaxSpeed = 1000;
        w->Editor.Sg5.SetCell(1, 1, "4");
        w->Editor.Sg5.SetCell(2, 1, "300");
        w->Editor.Sg5.SetCell(6, 1, "25.00");
        w->Editor.Sg5.SetCell(7, 1, "HEN00");
        w->Editor.Program = 12;
        w->Refresh();
        return w;
    }
    int historyLines() {
        std::vector<std::string> lines;
        TDBase::ReadOperationHistory(lines);
        int n = 0;
        // A line counts in either form, with the text or with the message's name. The || makes it
        // count once even when both are found.
        for (const auto& l : lines)
            n += l.find("\"Transmit") != std::string::npos ||
                 l.find("WOH_TRANSMIT") != std::string::npos;
        return n;
    }
    // Counts the frames of one command to one start word since the unit's log was last cleared,
    // which shows how often a certain read or write was made.
    int framesTo(int u, char command, uint32_t word) {
        int n = 0;
        for (const auto& f : unit(u).frameLog()) n += f.command == command && f.word == word;
        return n;
    }
    // Zero is the proof that a refused transmit sent no write at all, which the unit's words alone
    // could not show if the same values had been written again.
    int writes(int u) {
        int n = 0;
        for (const auto& f : unit(u).frameLog()) n += f.command == 'W';
        return n;
    }
};

// Runs body on the program list dialog once it is shown modally.
void onList(std::function<void(TCProgR*)> body) {
    // Polled from the running event loop, never waited for in a nested one: the dialog comes up
    // only after the unit's program list has been read, and that read may itself run events.
    auto* poll = new QTimer;
    // Shared with the timer's lambda, because this function returns long before the dialog comes
    // up.
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    QObject::connect(poll, &QTimer::timeout, [poll, body, since] {
        const bool shown = CProgR && CProgR->isVisible();
        // Gives up after 30 s, and the failure is then reported from the timer instead of leaving
        // it polling for good.
        if (!shown && since->elapsed() < 30000) return;
        // Stopped before body runs: body may run events of its own, and another tick would call it
        // a second time on the same dialog. deleteLater is used because the timer is still inside
        // its own signal.
        poll->stop();
        poll->deleteLater();
        if (!shown) {
            ADD_FAILURE() << "the program list dialog did not come up";
            return;
        }
        body(CProgR);
    });
    poll->start(5);
}
void pick(TCProgR* d, const QString& number) {
    // Numbers are compared as shown, with two digits, so program 3 is "03". The row is made both
    // current and selected. A number not in the list leaves the choice as it was.
    for (int i = 0; i < d->List()->topLevelItemCount(); ++i)
        if (d->List()->topLevelItem(i)->text(0) == number) {
            d->List()->setCurrentItem(d->List()->topLevelItem(i));
            d->List()->topLevelItem(i)->setSelected(true);
        }
}
QString rows(TCProgR* d) {
    // Joins the first column in list order, so one comparison such as "03,12" checks the number of
    // rows, their order and their padding.
    QStringList out;
    for (int i = 0; i < d->List()->topLevelItemCount(); ++i)
        out << d->List()->topLevelItem(i)->text(0);
    return out.join(',');
}
std::string fileText(const QString& path) {
    return ReadBytes(path.toStdString());
}

// The lines of a printed program sheet that hold a step: "01" to "32" at the start of a line.
int StepLines(const QString& text) {
    int lines = 0;
    for (const QString& line : text.split('\n')) {
        const QString t = line.trimmed();
        bool ok = false;
        const int n = t.left(2).toInt(&ok);
        // The third character must be a blank, so "01 300" counts and a value such as "12.50",
        // which also starts with two digits from 1 to 32, does not.
        if (ok && n >= 1 && n <= 32 && (t.size() == 2 || t[2] == ' ')) ++lines;
    }
    return lines;
}

}  // namespace

TEST(ProgramTransmit, OneSpindleChecksTheToolAsksAndReports) {
    ProgRig rig(2);
    TCProg* w = rig.window();
    w->Editor.Spindle = 1;
    w->Refresh();

    // The tool read goes unanswered: 105, no question, nothing written.
    rig.unit(1).setFaults([] {
        // Every frame is dropped, so the unit looks switched off to the program.
        SimFaults f;
        f.drop.percent = 100;
        return f;
    }());
    rig.unit(1).clearFrameLog();
    w->BitBtnClick(2);
    EXPECT_TRUE(rig.messages.shown(105));
    EXPECT_FALSE(rig.messages.shown(91));
    EXPECT_EQ(rig.writes(1), 0);
    EXPECT_EQ(rig.historyLines(), 0);
    rig.unit(1).clearFaults();

    // Another tool type in the unit: 38, still no question.
    rig.messages.boxes.clear();
    // This name is the beginning of the type in the window, so a comparison over the shorter
    // length would wrongly accept it.
    storeTool(rig.unit(1), "NR-10");
    w->BitBtnClick(2);
    EXPECT_TRUE(rig.messages.shown(38));
    EXPECT_FALSE(rig.messages.shown(91));
    storeTool(rig.unit(1), kTool);

    // The transfer's writes are refused: 6, and the history line is still written.
    rig.messages.boxes.clear();
    rig.unit(1).setFaults([] {
        SimFaults f;
        // Question 91 still appears under this fault, so the tool check before it gets its answer
        // and the refusal strikes in the transfer.
        f.nak.percent = 100;
        return f;
    }());
    w->BitBtnClick(2);
    EXPECT_TRUE(rig.messages.shown(91));
    EXPECT_TRUE(rig.messages.shown(6));
    EXPECT_FALSE(rig.messages.shown(8));
    // A transmit that was confirmed and then failed is logged too. The two steps before it ended
    // ahead of the question and left no line.
    EXPECT_EQ(rig.historyLines(), 1);
    rig.unit(1).clearFaults();

    // Done: 8, the program is in the unit.
    rig.messages.boxes.clear();
    w->BitBtnClick(2);
    EXPECT_TRUE(rig.messages.shown(8));
    // The words from 47068 mark the programs that exist, one word each counted from program 1, so
    // program 12 is at offset 11.
    EXPECT_EQ(rig.unit(1).read('R', 47068 + 11), 1);
    EXPECT_EQ(rig.historyLines(), 2);

    // "No": nothing written, no line.
    rig.messages.boxes.clear();
    // The recorder answers No from here on, so this step comes last in the test.
    rig.messages.setAnswer(TMsge::IDNO);
    rig.unit(1).clearFrameLog();
    w->BitBtnClick(2);
    EXPECT_EQ(rig.writes(1), 0);
    EXPECT_EQ(rig.historyLines(), 2);
}

TEST(ProgramTransmit, RTorqueConditionToAnOldUnitGives158AndWritesNothing) {
    ProgRig rig(1);
    TCProg* w = rig.window();
    w->Editor.Spindle = 1;
    w->Editor.Sg5.SetCell(7, 1, "HER00");  // third letter R
    w->Refresh();
    // Lowered after the rig has set 10233. The same program would otherwise pass this check.
    rig.unit(1).write('R', 10, 10232);
    rig.unit(1).clearFrameLog();
    w->BitBtnClick(2);
    EXPECT_TRUE(rig.messages.shown(158));
    EXPECT_EQ(rig.writes(1), 0);
}

TEST(ProgramTransmit, SelectVisitsAll32AndNamesTheFailedSpindles) {
    ProgRig rig(8);
    TCProg* w = rig.window();
    w->Editor.Spindle = 0;
    w->Refresh();
    // The flags count from 0, so entries 2 and 6 choose spindles 3 and 7.
    w->TransmitFlags[2] = 1;
    w->TransmitFlags[6] = 1;
    {
        WaitCounter wait;
        w->BitBtnClick(2);
        EXPECT_EQ(wait.opened, 1);
        EXPECT_EQ(wait.maxSeen, 32);
        // The wait dialog steps once for each of the 32 possible spindles, though the rig has 8
        // units and two are chosen. Its bar therefore runs to the end whatever the choice.
        EXPECT_EQ(wait.steps, 32);
    }
    EXPECT_TRUE(rig.messages.shown(2));
    for (int u : {3, 7}) {
        // One read at word 680 for each chosen unit shows that its tool was checked exactly once
        // before the program was written.
        EXPECT_EQ(rig.framesTo(u, 'R', 680), 1) << u;
        EXPECT_EQ(rig.unit(u).read('R', 47068 + 11), 1) << u;
    }
    // An empty log means that the units not chosen were not even asked for their tool.
    for (int u : {1, 2, 4, 5, 6, 8}) EXPECT_TRUE(rig.unit(u).frameLog().empty()) << u;
    // One line for each spindle that was sent to, not one for the whole run.
    EXPECT_EQ(rig.historyLines(), 2);
    EXPECT_FALSE(rig.messages.shown(220));

    // Unit 7 silent: its 105, then one warning naming 07 alone.
    rig.messages.boxes.clear();
    rig.unit(7).setFaults([] {
        SimFaults f;
        f.drop.percent = 100;
        return f;
    }());
    w->BitBtnClick(2);
    EXPECT_TRUE(rig.messages.shown(105));
    ASSERT_TRUE(rig.messages.shown(220));
    for (const QString& t : textsOf(rig.messages, 220)) {
        // Spindle 3 is sent to again in this run and succeeds, so its number must be missing from
        // the warning.
        EXPECT_TRUE(t.endsWith("07")) << t.toStdString();
        EXPECT_FALSE(t.contains("03"));
    }
    rig.unit(7).clearFaults();

    // Cancel before the first spindle: nothing sent, warning 14.
    rig.messages.boxes.clear();
    rig.unit(3).clearFrameLog();
    {
        WaitCounter wait;
        // Answers true at the first query, so the loop ends before it reaches spindle 3, the first
        // one chosen.
        wait.cancel = [] { return true; };
        w->BitBtnClick(2);
    }
    EXPECT_TRUE(rig.messages.shown(14));
    EXPECT_TRUE(rig.unit(3).frameLog().empty());
}

TEST(ProgramReceive, RoundTripGivesTheSameFileAndCheckAgrees) {
    ProgRig rig(4);
    TCProg* a = rig.window();
    a->Editor.Spindle = 4;
    a->Editor.Thr = "12.50";
    a->Refresh();
    a->BitBtnClick(2);
    ASSERT_TRUE(rig.messages.shown(8));
    // The file of a window filled from the unit's image, so both sides hold the unit's limits.
    ProgramImage sent{};
    // With 0 as the last argument TransferProgram reads the unit into the image; with 1, as in the
    // list test, it writes the image to the unit.
    ASSERT_EQ(WinComms->TransferProgram(4, 12, sent, 0), 0);
    // The direction here is from the image into the window; with 1 it is from the window into the
    // image.
    a->ExchangeValues(sent, 0);
    const QString first = QString::fromStdString((rig.home.path() / "a.zpg").string());
    ASSERT_TRUE(a->WriteProgramFile(first));

    TCProg* b = rig.window();
    // window() has already filled in program 12 and its step. Everything is wiped, so what the
    // file holds later can only have come from the unit.
    b->Editor.Clear();
    b->Editor.Spindle = 4;
    b->Editor.Program = -1;
    b->Refresh();
    rig.messages.boxes.clear();
    // Armed before the click, because BitBtnClick(3) does not return until the modal dialog is
    // closed.
    onList([](TCProgR* d) {
        EXPECT_EQ(rows(d), "12");
        pick(d, "12");
        d->BitBtnClick(0);
    });
    b->BitBtnClick(3);
    EXPECT_TRUE(rig.messages.shown(8));
    EXPECT_EQ(b->Editor.Program, 12);
    const QString second = QString::fromStdString((rig.home.path() / "b.zpg").string());
    ASSERT_TRUE(b->WriteProgramFile(second));
    // The files are compared byte by byte, so any value changed on the way to the unit and back
    // shows, including ones this test does not name.
    EXPECT_EQ(fileText(first), fileText(second));

    // Check: the same program agrees.
    rig.messages.boxes.clear();
    onList([](TCProgR* d) {
        pick(d, "12");
        // Button 2 of the dialog is Check and button 0 Receive: Check compares and leaves the
        // window's own values in place.
        d->BitBtnClick(2);
    });
    b->BitBtnClick(3);
    EXPECT_TRUE(rig.messages.shown(92));
    EXPECT_TRUE(b->Differences.empty());

    // One step torque changed: exactly that item, with the window's and the unit's value.
    rig.messages.boxes.clear();
    b->Editor.Sg5.SetCell(6, 1, "30.00");
    onList([](TCProgR* d) {
        pick(d, "12");
        d->BitBtnClick(2);
    });
    b->BitBtnClick(3);
    EXPECT_FALSE(rig.messages.shown(92));
    ASSERT_EQ(b->Differences.size(), 1u);
    EXPECT_NE(b->Differences[0].find("30"), std::string::npos) << b->Differences[0];
    EXPECT_NE(b->Differences[0].find("25"), std::string::npos) << b->Differences[0];
    EXPECT_EQ(b->Editor.Sg5.Cell(6, 1), "30.00");  // the window's grids stay
    ASSERT_NE(CCollationList, nullptr);
    // The list window shows one row for each entry of Differences.
    EXPECT_EQ(CCollationList->List()->topLevelItemCount(), 1);
    // Turns null when the object is destroyed, which is how the next step tells a replaced list
    // from one that was filled again.
    const QPointer<TCCollationList> oldList(CCollationList);

    // A second check replaces the list.
    b->Editor.Sg5.SetCell(2, 1, "310");
    onList([](TCProgR* d) {
        pick(d, "12");
        d->BitBtnClick(2);
    });
    b->BitBtnClick(3);
    EXPECT_TRUE(oldList.isNull());
    ASSERT_NE(CCollationList, nullptr);
    // The torque is still 30.00 from the step before, and the 310 in column 2 now differs as well,
    // which makes two.
    EXPECT_EQ(CCollationList->List()->topLevelItemCount(), 2);
}

TEST(ProgramList, EmptyUnitDeleteAndReceiveWithoutSpindle) {
    ProgRig rig(1);
    TCProg* w = rig.window();
    // No spindle: 25, no dialog.
    w->Editor.Spindle = 0;
    w->Refresh();
    w->BitBtnClick(3);
    EXPECT_TRUE(rig.messages.shown(25));

    // An empty unit: an empty list; Receive and Check do nothing.
    {
        // A number the dialog could not give as a choice, so finding it unchanged shows that
        // nothing was written through the pointer.
        int n = -7;
        TCProgR d(1, rig.main.get(), &n);
        d.show();
        settle();
        EXPECT_EQ(d.List()->topLevelItemCount(), 0);
        d.BitBtnClick(0);
        d.BitBtnClick(2);
        // With no row chosen both buttons leave the dialog open instead of closing it with an
        // empty result.
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(n, -7);
    }
    // Programs 3 and 12: Delete 3 clears its word, 8, and the list is read again.
    ProgramImage image{};
    // The image is all zero. Its content does not matter here, the write is what makes the program
    // exist in the unit.
    ASSERT_EQ(WinComms->TransferProgram(1, 3, image, 1), 0);
    ASSERT_EQ(WinComms->TransferProgram(1, 12, image, 1), 0);
    int n = 0;
    TCProgR d(1, rig.main.get(), &n);
    d.show();
    settle();
    EXPECT_EQ(rows(&d), "03,12");
    rig.messages.boxes.clear();
    pick(&d, "03");
    d.BitBtnClick(1);
    EXPECT_TRUE(rig.messages.shown(5));
    EXPECT_TRUE(rig.messages.shown(8));
    // Offset 2 is program 3. Program 12 keeps its word and is the one row left after the list is
    // read again.
    EXPECT_EQ(rig.unit(1).read('R', 47068 + 2), 0);
    EXPECT_EQ(rows(&d), "12");
    // The unit stops answering: 6 on the list read.
    rig.messages.boxes.clear();
    rig.unit(1).setFaults([] {
        SimFaults f;
        f.drop.percent = 100;
        return f;
    }());
    d.Reload();
    EXPECT_TRUE(rig.messages.shown(6));
    // A failed read empties the list, so rows from an earlier read cannot be chosen for a unit
    // that no longer answers.
    EXPECT_EQ(d.List()->topLevelItemCount(), 0);
}

TEST(ProgramList, BackupListShowsExistingProgramsAndOkGivesOne) {
    TempHome home;
    auto image = std::make_unique<BackupImage>();
    // Flag words count from program 1, so offsets 1 and 30 are programs 2 and 31.
    image->words[programtransfer::FlagWord + 1] = 1;
    image->words[programtransfer::FlagWord + 30] = 1;
    // Each program has eight name words, so offset 8 is the first one of program 2. The first
    // letter sits in the high byte, which makes this "NR".
    image->words[programtransfer::NameWord + 8] = int16_t(('N' << 8) | 'R');
    int n = 0;
    TCProgR d(image->words, BackupImage::Words, nullptr, &n);
    d.show();
    QApplication::processEvents();
    // The tag 1000 marks a view of a backup, and the program window opened from a backup carries
    // the same one.
    EXPECT_EQ(d.property("Tag").toInt(), 1000);
    EXPECT_TRUE(d.Button(0)->isHidden());
    EXPECT_TRUE(d.Button(1)->isHidden());
    EXPECT_EQ(d.Button(2)->text(), "OK");
    EXPECT_EQ(rows(&d), "02,31");
    EXPECT_EQ(d.List()->topLevelItem(0)->text(1), "NR");
    EXPECT_EQ(d.List()->topLevelItem(0)->text(2), "");  // no valid date
    pick(&d, "31");
    d.BitBtnClick(2);
    // Button 2 reads OK in this mode and gives the Receive result, while on a unit's list the same
    // button is Check.
    EXPECT_EQ(d.result(), TCProgR::ResultReceive);
    EXPECT_EQ(n, 31);
}

TEST(ProgramPrint, PrintsHeaderLimitsAnd32StepLinesAndNothingWhenCancelled) {
    ProgRig rig(1);
    TCProg* w = rig.window();
    w->Editor.Flg2 = 1;
    // Set so that its absence from the printout can be checked below: without a value in the
    // window that check would prove nothing.
    w->Editor.Thr = "12.50";
    w->Refresh();
    const QString pdf = QString::fromStdString((rig.home.path() / "program.pdf").string());
    // The hook stands in for the print dialog: the path it returns is printed to, and an empty
    // string counts as Cancel.
    TPrint::Hook = [&pdf](const QString&) { return pdf; };
    w->BitBtnClick(4);
    TPrint::Hook = nullptr;
    const QString text = pdfsupport::Text(pdf);
    EXPECT_TRUE(text.contains("Program"));
    EXPECT_TRUE(text.contains("The printing date : " + QString::fromStdString(DBase->FormatDateTime(
                                                           DBase->DateFormat, datetime::now()))));
    for (const char* label : {"SP No.", "Prg No.", "Tool type", "Pickup data", "Judge1", "I.Torque",
                              "TR(STD)", "I-limit", "Upper", "Lower", "Limit"})
        EXPECT_TRUE(text.contains(label)) << label;
    EXPECT_TRUE(text.contains(kTool));
    EXPECT_FALSE(text.contains("NG stop"));
    EXPECT_FALSE(text.contains("12.50"));
    // One line per step: "01" to "32" at the start of a line; step 1 carries its values.
    EXPECT_EQ(StepLines(text), 32);
    for (const QString& line : text.split('\n')) {
        const QString t = line.trimmed();
        // The blank after "01" keeps out lines that merely begin with these digits, such as a
        // longer number.
        if (t.startsWith("01 ")) {
            EXPECT_TRUE(t.contains("300")) << t.toStdString();
            EXPECT_TRUE(t.contains("HEN00")) << t.toStdString();
        }
    }

    // A cancelled dialog prints nothing.
    std::filesystem::remove(pdf.toStdString());
    TPrint::Hook = [](const QString&) { return QString(); };
    w->BitBtnClick(4);
    TPrint::Hook = nullptr;
    EXPECT_FALSE(std::filesystem::exists(pdf.toStdString()));
}

// The printout's tables (limits, judge windows, the twenty step columns) lie between equal
// page margins, their words apart on every line, also with wide values in the step grid.
TEST(ProgramPrint, ColumnsLieInsideThePageMarginsAndApart) {
    ProgRig rig(1);
    TCProg* w = rig.window();
    // Odd columns get a judge code and even ones a long negative number, so all steps are filled
    // with wide text and columns that are too narrow would collide.
    for (int r = 1; r <= TProgramEditor::StepCount; ++r)
        for (int c = 1; c < 20; ++c) w->Editor.Sg5.SetCell(c, r, c % 2 ? "HEN00" : "-9999.99");
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c < w->Editor.Sg1.ColCount(); ++c) w->Editor.Sg1.SetCell(c, r, "-9999.99");
    for (int r = 1; r <= 2; ++r)
        for (int c = 0; c < 9; ++c) w->Editor.Sg2.SetCell(c, r, "-9999.99");
    const QString pdf = QString::fromStdString((rig.home.path() / "margins.pdf").string());
    TPrint::Hook = [&pdf](const QString&) { return pdf; };
    w->BitBtnClick(4);
    TPrint::Hook = nullptr;
    const std::vector<pdfsupport::Word> words = pdfsupport::Words(pdf);
    // Both checks below run over this list and would pass on an empty one, for example when the
    // PDF tool gave nothing.
    ASSERT_GT(words.size(), 100u);
    // Starts at the full page width and shrinks to the leftmost word of the printout. That
    // distance then serves as the right margin too: on a page 595 points wide with a left edge of
    // 30, no word may end beyond 565, with half a point for rounding.
    double left = words.front().pageWidth;
    for (const pdfsupport::Word& word : words) left = std::min(left, word.xMin);
    ASSERT_GT(left, 10.0) << "a left margin";
    bool header = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const pdfsupport::Word& word = words[i];
        SCOPED_TRACE(word.text.toStdString() + " at " + std::to_string(word.xMin));
        EXPECT_LE(word.xMax, word.pageWidth - left + 0.5) << "into the right margin";
        header = header || word.text == "TR(STD)";
        // Words of one line (read left to right) never run into each other.
        const pdfsupport::Word* before = i > 0 ? &words[i - 1] : nullptr;
        // Two words are compared when they share the page, their tops differ by less than a point
        // and the second lies further right. A step back to the left means a new line or block and
        // is skipped.
        if (before && before->page == word.page && std::abs(before->yMin - word.yMin) < 1 &&
            before->xMin < word.xMin) {
            EXPECT_GE(word.xMin, before->xMax - 0.01) << "after " << before->text.toStdString();
        }
    }
    // The column heading must have been seen, so the margins were measured on a page that really
    // holds the step table.
    EXPECT_TRUE(header);
    // The page for a person to look at.
    const std::filesystem::path shots =
        std::filesystem::path(OSTELIN_BUILD_DIR) / "program-screenshots";
    std::filesystem::create_directories(shots);
    EXPECT_TRUE(
        pdfsupport::Pictures(pdf, QString::fromStdString((shots / "program-print").string())));
}

TEST(ProgramChange, TwiceGivesTheWindowBackAndKeepsTheThreshold) {
    ProgRig rig(2);
    TCProg* a = rig.window();
    a->setWindowTitle("Program 1");
    a->Editor.Spindle = 2;
    a->Editor.Flg = 1;
    a->Editor.Flg2 = 1;
    a->Editor.Thr = "12.50";
    a->Editor.Sg1.SetCell(1, 1, "40.00");
    a->Editor.Sg2.SetCell(4, 2, "7.5");
    // The last step row, to show that the layout change carries the whole grid and not just the
    // rows in view.
    a->Editor.Sg5.SetCell(9, 32, "HEN00");
    a->Refresh();
    // Copied by value, because ChangeLayout replaces the window and the old one's editor may be
    // gone when the grids are compared.
    const TProgramEditor before = a->Editor;
    QPointer<TCProg> old(a);

    TCProg* b = a->ChangeLayout();
    settle();
    ASSERT_NE(b, nullptr);
    // The old window may already be destroyed or just be hidden by now, and both are accepted.
    // Reading it directly would be a risk, hence the QPointer.
    EXPECT_TRUE(old.isNull() || !old->isVisible());
    EXPECT_EQ(QString(b->metaObject()->className()), "TCProgL");
    EXPECT_EQ(CProgL, b);
    EXPECT_TRUE(b->IsWide());
    EXPECT_EQ(b->width(), 1021);
    EXPECT_EQ(rig.main->ProgramWindows().size(), 1);
    // The chosen spindles are not carried over, so a transmit to several units has to be ticked
    // again in the new layout.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(b->TransmitFlags[i], 0);

    TCProg* c = b->ChangeLayout();
    settle();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(QString(c->metaObject()->className()), "TCProg");
    EXPECT_EQ(CProg, c);
    EXPECT_EQ(CProgL, nullptr);
    EXPECT_EQ(c->windowTitle(), "Program 1");
    EXPECT_EQ(c->Editor.Spindle, 2);
    EXPECT_EQ(c->Editor.Program, 12);
    EXPECT_EQ(c->Editor.Tty, kTool);
    EXPECT_EQ(c->Editor.Flg, 1);
    EXPECT_EQ(c->Editor.Flg2, 1);
    for (int r = 0; r < TProgramEditor::StepRows; ++r)
        EXPECT_EQ(c->Editor.Sg5.Row(r), before.Sg5.Row(r)) << r;
    for (int r = 0; r < TProgramEditor::LimitRows; ++r)
        EXPECT_EQ(c->Editor.Sg1.Row(r), before.Sg1.Row(r)) << r;
    for (int r = 0; r < TProgramEditor::JudgeRows; ++r)
        EXPECT_EQ(c->Editor.Sg2.Row(r), before.Sg2.Row(r)) << r;
    ProgramImage image{};
    c->ExchangeValues(image, 1);
    // The threshold is held in hundredths: "12.50" becomes 1250, so it has survived two changes of
    // layout.
    EXPECT_EQ(image.accThreshold, 1250);

    // The second layout reports and logs as the first: a transmit to spindle 2 gives 8 and a
    // history line.
    TCProg* d = c->ChangeLayout();
    settle();
    // No tool table holds the tool type: the limits are 0 until set.
    EXPECT_EQ(d->Editor.MaxTorque, 0);
    d->Editor.MaxTorque = 100;
    d->Editor.MaxSpeed = 1000;
    rig.messages.boxes.clear();
    d->BitBtnClick(2);
    EXPECT_TRUE(rig.messages.shown(8));
    EXPECT_EQ(rig.historyLines(), 1);
}

TEST(ProgramChange, SelectKeepsTheFlagsClearSoNothingIsSent) {
    ProgRig rig(2);
    TCProg* a = rig.window();
    a->Editor.Spindle = 0;
    a->Refresh();
    // Both units are ticked in the first layout. If the change kept the flags, the transmit below
    // would reach them and their logs would not be empty.
    a->TransmitFlags[0] = a->TransmitFlags[1] = 1;
    TCProg* b = a->ChangeLayout();
    settle();
    EXPECT_EQ(b->Editor.Spindle, 0);
    for (int u : {1, 2}) rig.unit(u).clearFrameLog();
    b->BitBtnClick(2);
    for (int u : {1, 2}) EXPECT_TRUE(rig.unit(u).frameLog().empty()) << u;
}

TEST(ProgramList, SimulatedProgramsReadBackWithNameAndDate) {
    ProgRig rig(1);
    double date = 0;
    ASSERT_TRUE(datetime::encode({2026, 12, 18, 9, 30, 0, 0}, date));
    // The program is put straight into the unit's words, so the list and the transfer are tested
    // here without any window.
    SimStoreProgram(rig.unit(1), 5, SimDemoProgram(20, 300), kTool, date);
    ProgramList list;
    ASSERT_TRUE(WinComms->ReadProgramList(1, list));
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.entries[0].number, 5);
    // The six letters and ten blanks make 16 characters, which is the eight name words at two
    // characters each. Code that compares tool types must allow for the blanks.
    EXPECT_EQ(std::string(list.entries[0].name), std::string(kTool) + "          ");  // padded
    EXPECT_DOUBLE_EQ(list.entries[0].date, date);
    ProgramImage image{};
    ASSERT_EQ(WinComms->TransferProgram(1, 5, image, 0), 0);
    // The steps count from 0, so index 1 is the second one, shown as row 2 in the window's grid.
    EXPECT_FLOAT_EQ(image.steps[1].torque, 20);
}

TEST(ProgramChange, ToolTablePickAndPasteInTheSecondLayout) {
    ProgRig rig(1);
    TCProg* a = rig.window();
    // A table filed under another name than the tool type it holds.
    const std::filesystem::path folder = TDBase::ToolTableFolder();
    std::filesystem::create_directories(folder);
    // The table below names this motor file, so both have to exist for a look-up to succeed.
    std::ofstream(folder / "M.txt") << "enc_base_reso       , 2048\r\n";
    std::ofstream(folder / "Spare.tlst")
        << "Tool_type_name      , DT50\r\nTrqInpMax           , 50.0\r\n"
           "SpdInpMax           , 1200\r\nMotor_type_file     , M.txt\r\n";
    // Takes the place of the file choice. It is a static hook, so it is cleared again after the
    // last use to keep it out of other tests.
    TDBase::ToolTableChooser = [](const std::filesystem::path& f, std::filesystem::path& chosen) {
        chosen = f / "Spare.tlst";
        return true;
    };
    // The first layout looks the type up again by its name: no "DT50.tlst", nothing changes.
    a->BitBtnClick(7);
    EXPECT_EQ(a->Editor.Tty, kTool);
    EXPECT_FLOAT_EQ(a->Editor.MaxTorque, 100);

    TCProg* b = a->ChangeLayout();
    settle();
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->IsWide());
    b->BitBtnClick(7);
    TDBase::ToolTableChooser = nullptr;
    // The second layout takes type and limits from the chosen file itself, so the file's name does
    // not matter to it.
    EXPECT_EQ(b->Editor.Tty, "DT50");
    EXPECT_FLOAT_EQ(b->Editor.MaxTorque, 50);
    EXPECT_EQ(b->Editor.MaxSpeed, 1200);

    // Paste is hidden and does nothing, also after a Copy.
    EXPECT_TRUE(b->ButtonByTag(13)->isHidden());
    b->Grid(5)->SetCurrent(2, 1);
    b->BitBtnClick(12);
    const TProgramEditor before = b->Editor;
    // Row 5 is empty and row 1, copied just before, is not, so a paste that worked would change
    // row 5 and fail the comparison.
    b->Grid(5)->SetCurrent(2, 5);
    rig.messages.boxes.clear();
    b->BitBtnClick(13);
    for (int r = 0; r < TProgramEditor::StepRows; ++r)
        EXPECT_EQ(b->Editor.Sg5.Row(r), before.Sg5.Row(r)) << r;
    EXPECT_TRUE(rig.messages.boxes.empty());
}

TEST(ProgramList, BackupWindowRoadOpensOneBackupView) {
    ProgRig rig(1);
    auto image = std::make_unique<BackupImage>();
    ProgramImage program = SimDemoProgram(20, 300);
    short body[ProgramImage::BodyWords];
    TWinComms::ConvertProgramImage(program, body, 1);
    // Each program takes BodyWords words, so the fourth begins after three of them. Its body, flag
    // and name must all use the same index of 3.
    std::memcpy(&image->words[programtransfer::BodyWord + ProgramImage::BodyWords * 3], body,
                sizeof body);  // program 4
    image->words[programtransfer::FlagWord + 3] = 1;
    const char name[] = "RN-001  ";  // stored byte-swapped, blank padded
    // Takes the eight letters in pairs, with the first of each pair in the high byte: "RN" becomes
    // R high and N low. The window must show the name without its blanks.
    for (int k = 0; k < 4; ++k)
        image->words[programtransfer::NameWord + 24 + size_t(k)] =
            int16_t((uint8_t(name[2 * k]) << 8) | uint8_t(name[2 * k + 1]));

    // Cancel: nothing opens.
    onList([](TCProgR* d) { d->BitBtnClick(3); });
    // A cancelled choice gives a null pointer, which callers have to expect.
    EXPECT_EQ(TCProg::OpenBackupProgram(rig.main.get(), image->words, BackupImage::Words), nullptr);
    EXPECT_TRUE(rig.main->ProgramWindows().isEmpty());

    // Arms the dialog's action first and then opens the view, since OpenBackupProgram does not
    // return before the choice is made.
    auto open = [&] {
        onList([](TCProgR* d) {
            EXPECT_EQ(rows(d), "04");
            pick(d, "04");
            d->BitBtnClick(2);
        });
        TCProg* v = TCProg::OpenBackupProgram(rig.main.get(), image->words, BackupImage::Words);
        settle();
        return v;
    };
    TCProg* first = open();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsBackupView());
    EXPECT_EQ(first->property("Tag").toInt(), 1000);
    EXPECT_EQ(first->Editor.Program, 4);
    EXPECT_EQ(first->Editor.Tty, "RN-001");
    // The same torque of 20 that SimDemoProgram was given, read here through the backup's words,
    // which checks the conversion in both directions.
    EXPECT_EQ(first->Editor.Sg5.Cell(6, 2), "20.00");
    const QPointer<TCProg> old(first);
    TCProg* second = open();
    ASSERT_NE(second, nullptr);
    settle();
    EXPECT_TRUE(old.isNull() || !old->isVisible());
    // Opening a second view replaces the first, so backup views do not pile up.
    EXPECT_EQ(rig.main->ProgramWindows().size(), 1);
}

TEST(ProgramWindows, Screenshots) {
    ProgRig rig(1);
    const std::filesystem::path shots =
        std::filesystem::path(OSTELIN_BUILD_DIR) / "program-screenshots";
    std::filesystem::create_directories(shots);
    auto save = [&shots](QWidget* w, const char* file) {
        // A window inside the main window is grabbed with its frame, so the title bar is in the
        // picture. The dialog has no such parent and is grabbed as it is.
        QWidget* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget()) ? w->parentWidget() : w;
        QApplication::processEvents();
        EXPECT_TRUE(frame->grab().save(QString::fromStdString((shots / file).string()))) << file;
    };
    TCProg* a = rig.window();
    a->Editor.Spindle = 1;
    a->Editor.Sg1.SetRow(1, {"", "30.00", "720.0", "2.00"});
    a->Editor.Sg1.SetRow(2, {"", "27.00", "360.0", "1.50"});
    a->Editor.Sg1.SetRow(3, {"", "23.00", "90.0", "0.20"});
    a->Editor.Sg5.SetRow(2, {"", "0", "100", "0", "", "00", "5.00", "HEN00", "360.0", "HEA00"});
    a->Refresh();
    save(a, "program-first-layout.png");
    a->BitBtnClick(2);  // into unit 1, program 12
    ASSERT_TRUE(rig.messages.shown(8));
    TCProg* b = a->ChangeLayout();
    settle();
    ASSERT_NE(b, nullptr);
    save(b, "program-second-layout.png");

    onList([&save](TCProgR* d) {
        save(d, "program-list-dialog.png");
        pick(d, "12");
        d->BitBtnClick(2);
    });
    b->Editor.Sg5.SetCell(6, 2, "7.50");
    b->Editor.Sg1.SetCell(1, 2, "28.00");
    b->BitBtnClick(3);
    ASSERT_NE(CCollationList, nullptr);
    // One row for the step torque and one for the limit, the two cells changed since the program
    // was sent.
    EXPECT_EQ(CCollationList->List()->topLevelItemCount(), 2);
    save(CCollationList, "program-disagreement-list.png");
}

// ---------------------------------------------------------------- the program sheet

namespace {

using testsupport::sheetStages;

TCAutoP* openSheet(const AutoCondition& c, const char* tool = kTool) {
    // The first argument is the wizard that owns the sheet, none here. The result is null when the
    // user refuses to replace an open sheet, so callers that expect a sheet check it.
    TCAutoP* s = OpenProgramSheet(nullptr, c, tool);
    settle();
    return s;
}

// The colour painted inside a step cell (away from its text).
QColor cellColour(TCAutoP* s, int col, int row) {
    TStringGridView* g = s->Grid(5);
    // Scrolls the row into view before the grab, with up to three rows above it: row 10 gives top
    // row 7, and row 3 gives 1, the first row that holds a step.
    g->SetTopRow(std::max(1, row - 3));
    QApplication::processEvents();
    const QImage shot = g->viewport()->grab().toImage();
    // Three pixels in from the corner misses both the grid line and the text.
    return shot.pixelColor(g->CellRect(col, row).topLeft() + QPoint(3, 3));
}

void writeToolTable(const char* type, float maxTorque, int maxSpeed) {
    const std::filesystem::path folder = TDBase::ToolTableFolder();
    // The table goes into a subfolder, so the limits are found only if the look-up searches below
    // the table folder. The motor file stays in the folder itself.
    std::filesystem::create_directories(folder / "sub");
    std::ofstream(folder / "M.txt") << "enc_base_reso       , 2048\r\n";
    std::ofstream(folder / "sub" / (std::string(type) + ".tlst"))
        << "Tool_type_name      , " << type << "\r\nTrqInpMax           , " << maxTorque
        << "\r\nSpdInpMax           , " << maxSpeed << "\r\nMotor_type_file     , M.txt\r\n";
}

std::vector<int16_t> programWords(SimUnit& unit, int program) {
    std::vector<int16_t> w;
    for (int i = 0; i < ProgramImage::BodyWords; ++i)
        w.push_back(unit.read('R', uint32_t(700 + ProgramImage::BodyWords * (program - 1) + i)));
    return w;
}

}  // namespace

TEST(ProgramSheet, StageColoursRowCommandsAndPad) {
    ProgRig rig(1);
    writeToolTable("DT50", 50, 1200);
    TCAutoP* s = openSheet(sheetStages(3, 3, 0, 0), "DT50");  // 9 rows
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(CAutoP, s);
    EXPECT_EQ(s->windowTitle(), "Program seat");
    EXPECT_TRUE(s->ButtonByTag(0)->isHidden());
    EXPECT_TRUE(s->ButtonByTag(3)->isHidden());
    EXPECT_TRUE(s->ButtonByTag(13)->isHidden());
    EXPECT_FALSE(s->ButtonByTag(2)->isEnabled());
    const QColor base = s->palette().color(QPalette::Base);
    EXPECT_EQ(cellColour(s, 12, 1), TCAutoP::StageColour(1));
    // Row 9 is the last of the sheet's nine rows and belongs to the second stage. Row 10 has no
    // stage and keeps the plain background.
    EXPECT_EQ(cellColour(s, 12, 9), TCAutoP::StageColour(2));
    EXPECT_EQ(cellColour(s, 12, 10), base);

    // Insert at row 3: row 3 empty in the grid's colour, row 10 in the former row 9's colour.
    const std::vector<std::string> row3 = s->Sheet.Editor.Sg5.Row(3);
    s->Grid(5)->SetCurrent(2, 3);
    s->BitBtnClick(10);
    EXPECT_EQ(cellColour(s, 12, 3), base);
    EXPECT_EQ(cellColour(s, 12, 10), TCAutoP::StageColour(2));
    EXPECT_EQ(s->Sheet.Editor.Sg5.Row(4), row3);
    // Delete on row 32 empties it only; Copy on row 32 does nothing; Paste nothing.
    s->Sheet.Editor.Sg5.SetCell(2, 32, "7");
    // The state to compare with after Copy and Paste, which must not change any of the 32 rows,
    // and after Delete, which may touch the last one alone.
    const TProgramSheet before = s->Sheet;
    s->Grid(5)->SetCurrent(2, 32);
    s->BitBtnClick(12);
    s->BitBtnClick(13);
    for (int r = 1; r <= 32; ++r)
        EXPECT_EQ(s->Sheet.Editor.Sg5.Row(r), before.Editor.Sg5.Row(r)) << r;
    s->BitBtnClick(11);
    EXPECT_EQ(s->Sheet.Editor.Sg5.Cell(2, 32), "");
    for (int r = 1; r < 32; ++r)
        EXPECT_EQ(s->Sheet.Editor.Sg5.Row(r), before.Editor.Sg5.Row(r)) << r;

    // The step torque pad: the tool table's limit without margin; Enter only in the limit grid.
    QString range;
    // Armed before EnterCell opens the pad. The keys are pressed one at a time and 13 is Enter,
    // and the pad's "12.5" arrives in the cell as "12.50".
    onModal<TAKeyN>([&range](TAKeyN* pad) {
        range = pad->RangeText();
        for (const char* k = "12.5"; *k; ++k) pad->PressKey(*k);
        pad->PressKey(13);
    });
    s->Grid(5)->SetCurrent(6, 2);
    s->EnterCell(5);
    // The table's maximum of 50 appears as it is, in both directions and with nothing added.
    EXPECT_TRUE(range.startsWith("-50.00 to 50.00")) << range.toStdString();
    EXPECT_EQ(s->Sheet.Editor.Sg5.Cell(6, 2), "12.50");
    s->Grid(1)->SetCurrent(1, 1);
    QKeyEvent five(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, "5");
    QApplication::sendEvent(s->Grid(1), &five);  // no pad: nothing happens
    // A digit typed on the limit grid opens no pad, so the cell stays empty. A modal pad here
    // would hold the test.
    EXPECT_EQ(s->Sheet.Editor.Sg1.Cell(1, 1), "");
}

TEST(ProgramSheet, SaveGivesTheFortyTwoLineFileTheEditorReads) {
    ProgRig rig(1);
    TCAutoP* s = openSheet(sheetStages(1, 1, 0, 1));
    s->Combo("Sp")->setCurrentIndex(0);  // "Select", no program
    QString folder, name;
    const QString file = QString::fromStdString((rig.home.path() / "sheet.zpg").string());
    // Keeps the folder and file name the sheet proposes and returns the path to write to. It
    // captures locals by reference, so it is cleared right after the click.
    TCAutoP::SaveFileHook = [&](QWidget*, const QString& f, const QString& n) {
        folder = f;
        name = n;
        return file;
    };
    s->BitBtnClick(1);
    TCAutoP::SaveFileHook = nullptr;
    // With neither spindle nor program chosen both numbers in the proposed name are 00.
    EXPECT_EQ(name, "Program-00_00");
    EXPECT_TRUE(folder.endsWith(QString("Program/") + kTool)) << folder.toStdString();
    std::vector<std::string> lines;
    ASSERT_TRUE(TFiles::ReadTextLines(file.toStdString(), lines));
    ASSERT_EQ(lines.size(), 42u);
    EXPECT_EQ(lines[2], "0,0");
    EXPECT_EQ(lines[41], "0.00");

    TCProg* e = rig.window();
    // Set to the opposite of what the file holds, so the 0 read back shows that the file's value
    // replaced it.
    e->Editor.Flg2 = 1;
    ASSERT_TRUE(e->ReadProgramFile(file));
    EXPECT_EQ(e->Editor.Flg2, 0);
    EXPECT_EQ(e->Editor.Thr, "0.00");
    EXPECT_EQ(e->Editor.Sg1.Cell(0, 1), "Limit");
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(e->Editor.Sg1.Cell(7, r), "") << r;
    EXPECT_EQ(e->Editor.Sg5.Row(5), s->Sheet.Editor.Sg5.Row(5));

    // A file that cannot be written: warning 9.
    rig.messages.boxes.clear();
    const auto folderPath = rig.home.path() / "taken.zpg";
    // A folder that already has the file's name makes the write fail on any account, where removed
    // rights would not stop a run as root.
    std::filesystem::create_directories(folderPath);
    TCAutoP::SaveFileHook = [&](QWidget*, const QString&, const QString&) {
        return QString::fromStdString(folderPath.string());
    };
    s->BitBtnClick(1);
    TCAutoP::SaveFileHook = nullptr;
    EXPECT_TRUE(rig.messages.shown(9));
}

TEST(ProgramSheet, SettingsRestoreLeavesTransmitDisabledAndOneSheetAtATime) {
    ProgRig rig(1);
    DBase->UserLevel = 1;
    // Written before the sheet opens, since it takes its choices from these settings as it is
    // made.
    IniFile ini(home::file("Forms.zin"));
    ini.writeBool("CAutoP", "NumberSaveFlg", true);
    ini.writeInteger("CAutoP", "SpindleIndex", 3);
    ini.writeInteger("CAutoP", "ProgramIndex", 4);
    TCAutoP* s = openSheet(sheetStages(1, 0, 0, 0));
    EXPECT_EQ(s->Combo("Sp")->currentIndex(), 3);
    EXPECT_EQ(s->Combo("Pr")->currentIndex(), 4);
    EXPECT_TRUE(s->ButtonByTag(2)->isVisible());
    // Restored choices do not enable Transmit: the user has to touch a box first, so a sheet
    // cannot be sent to a remembered spindle by one careless click.
    EXPECT_FALSE(s->ButtonByTag(2)->isEnabled());
    s->ComboBoxChange(s->Combo("Pr"));
    EXPECT_TRUE(s->ButtonByTag(2)->isEnabled());

    // A second sheet: question 115; No keeps the first, Yes replaces it.
    const QPointer<TCAutoP> first(s);
    rig.messages.setAnswer(TMsge::IDNO);
    EXPECT_EQ(openSheet(sheetStages(2, 0, 0, 0)), nullptr);
    EXPECT_TRUE(rig.messages.shown(115));
    // The refused sheet must leave the global pointer on the first one, which stays open.
    EXPECT_EQ(CAutoP, first.data());
    rig.messages.setAnswer(TMsge::IDYES);
    TCAutoP* second = openSheet(sheetStages(2, 0, 0, 0));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(CAutoP, second);
    // Closed by the user it keeps its choices (Select is not saved).
    second->Combo("Sp")->setCurrentIndex(0);
    second->Combo("Pr")->setCurrentIndex(6);
    second->BitBtnClick(6);
    settle();
    EXPECT_EQ(CAutoP, nullptr);
    IniFile after(home::file("Forms.zin"));
    // Still 3 from the start of the test, because index 0 is "Select" and is not stored. The
    // program index, by contrast, takes its new value.
    EXPECT_EQ(after.readInteger("CAutoP", "SpindleIndex", -9), 3);
    EXPECT_EQ(after.readInteger("CAutoP", "ProgramIndex", -9), 6);
}

TEST(ProgramSheet, TransmitThroughTheSimulator) {
    ProgRig rig(3);
    TCAutoP* s = openSheet(sheetStages(1, 1, 0, 1));
    s->Combo("Sp")->setCurrentIndex(1);
    s->Combo("Pr")->setCurrentIndex(4);  // program 5

    // "Pickup data" No gives flags 3, Yes gives 0; two Transmits send identical words.
    s->Combo("Flg")->setCurrentIndex(1);
    s->BitBtnClick(2);
    EXPECT_TRUE(rig.messages.shown(91));
    EXPECT_TRUE(rig.messages.shown(8));
    // Program 5 starts at 700 + 1452 * 4 = 6508. The flags are in the low byte of that first word,
    // so the high byte is masked off.
    EXPECT_EQ(uint16_t(rig.unit(1).read('R', 700 + 1452 * 4)) & 0xFF, 3);
    s->Combo("Flg")->setCurrentIndex(0);
    s->BitBtnClick(2);
    const std::vector<int16_t> once = programWords(rig.unit(1), 5);
    EXPECT_EQ(uint16_t(once[0]) & 0xFF, 0);
    s->BitBtnClick(2);
    // The second transmit must not depend on the first: words left over in the sheet's image would
    // show up as a difference here.
    EXPECT_EQ(programWords(rig.unit(1), 5), once);
    EXPECT_EQ(rig.historyLines(), 3);

    // A unit with another tool type: 38, nothing written.
    rig.messages.boxes.clear();
    storeTool(rig.unit(2), "NR-10");
    s->Combo("Sp")->setCurrentIndex(2);
    rig.unit(2).clearFrameLog();
    s->BitBtnClick(2);
    EXPECT_TRUE(rig.messages.shown(38));
    EXPECT_FALSE(rig.messages.shown(91));
    EXPECT_EQ(rig.writes(2), 0);

    // "Select" with no unit ticked: question 2, 32 steps, no frame, no message after it.
    rig.messages.boxes.clear();
    s->Combo("Sp")->setCurrentIndex(0);
    for (int u = 1; u <= 3; ++u) rig.unit(u).clearFrameLog();
    {
        WaitCounter wait;
        s->BitBtnClick(2);
        EXPECT_EQ(wait.steps, 32);
    }
    // An exact count, so a "completed" message after a run that sent nothing would fail the test.
    ASSERT_EQ(rig.messages.boxes.size(), 1u);
    EXPECT_EQ(rig.messages.boxes[0].number, 2);
    for (int u = 1; u <= 3; ++u) EXPECT_TRUE(rig.unit(u).frameLog().empty()) << u;

    // Units 1 and 2 ticked: 1 gets the program, 2 (another tool) is named in one warning.
    rig.messages.boxes.clear();
    // The flags count from 0, so these are units 1 and 2. Unit 2 still holds the other tool type
    // from the step above.
    s->TransmitFlags[0] = s->TransmitFlags[1] = 1;
    s->BitBtnClick(2);
    EXPECT_TRUE(rig.messages.shown(38));
    ASSERT_TRUE(rig.messages.shown(220));
    for (const QString& t : textsOf(rig.messages, 220))
        EXPECT_TRUE(t.endsWith("02")) << t.toStdString();
}

TEST(ProgramSheet, WizardToSheetToUnitAndBack) {
    ProgRig rig(1);
    writeToolTable("T8", 8, 300);
    storeTool(rig.unit(1), "T8");
    // Installs the static hook through which the wizard opens a sheet. It has to come before the
    // wizard is built, whose button 74 is then enabled, and the end of the test clears it.
    RegisterProgramSheet();
    auto* wizard = new TCAuto(rig.main.get());
    rig.main->AddChild(wizard)->show();
    settle();
    ASSERT_TRUE(wizard->ButtonByTag(74)->isEnabled());
    wizard->BitBtnClick(11);  // leave course
    auto* size = wizard->findChild<QComboBox*>("Scre_Siz");
    size->setCurrentIndex(size->findText("M8"));
    wizard->findChild<QComboBox*>("Scre_Mat")->setCurrentIndex(0);
    ASSERT_TRUE(wizard->PickTool("T8"));
    EXPECT_FALSE(wizard->ButtonByTag(23)->isEnabled());  // the pick alone enables nothing
    wizard->findChild<QComboBox*>("Scre_Mat")->setCurrentIndex(1);
    EXPECT_TRUE(wizard->ButtonByTag(23)->isEnabled());
    wizard->BitBtnClick(23);
    ASSERT_EQ(wizard->PageIndex(), 2);
    wizard->BitBtnClick(32);
    wizard->findChild<QLineEdit*>("Leav_TarTrq")->setText("5.00");
    // The limits lie 5 percent either side of the target of 5.00: 5.25 and 4.75. All three stay
    // below the tool table's maximum of 8.
    wizard->findChild<QLineEdit*>("Leav_UppTrq")->setText("5.25");
    wizard->findChild<QLineEdit*>("Leav_LowTrq")->setText("4.75");
    wizard->BitBtnClick(42);
    ASSERT_EQ(wizard->PageIndex(), 6);
    wizard->BitBtnClick(74);
    settle();
    TCAutoP* s = CAutoP;
    ASSERT_NE(s, nullptr);
    // The sheet must hold the same condition the wizard builds from its fields, so nothing is lost
    // between the two.
    EXPECT_EQ(s->Condition(), wizard->BuildCondition());
    EXPECT_GT(s->Sheet.RowStage[1], 0);

    s->Combo("Sp")->setCurrentIndex(1);
    s->Combo("Pr")->setCurrentIndex(4);
    s->BitBtnClick(2);
    ASSERT_TRUE(rig.messages.shown(8));
    ProgramImage built{}, received{};
    s->ExchangeValues(built, 1);
    EXPECT_FLOAT_EQ(built.maxTorque, 8);
    EXPECT_EQ(built.maxSpeed, 300);
    ASSERT_EQ(WinComms->TransferProgram(1, 5, received, 0), 0);
    short a[ProgramImage::BodyWords], b[ProgramImage::BodyWords];
    // Both images go through the same conversion and are compared as the words a unit holds.
    // Comparing the structures directly could fail on padding bytes that carry no value.
    TWinComms::ConvertProgramImage(built, a, 1);
    TWinComms::ConvertProgramImage(received, b, 1);
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
    EXPECT_STREQ(received.toolType, "T8");

    // The wizard goes: the sheet goes with it, without saving its settings.
    const QPointer<TCAutoP> sheet(s);
    // With the file gone, a stored value could come from nothing but the closing sheet, so the
    // default of -9 shows that it saved none.
    std::filesystem::remove(home::file("Forms.zin"));
    // The window sits in a frame inside the main window, and deleting the frame takes the wizard
    // with it.
    delete TFormPosition::Frame(wizard);
    settle();
    EXPECT_TRUE(sheet.isNull());
    EXPECT_EQ(CAutoP, nullptr);
    EXPECT_EQ(IniFile(home::file("Forms.zin")).readInteger("CAutoP", "ProgramIndex", -9), -9);
    TCAuto::ProgramSheetHook = nullptr;
}

TEST(ProgramSheet, PrintAndScreenshotOfTheLargestSheet) {
    ProgRig rig(1);
    AutoCondition big = sheetStages(3, 3, 2, 3);
    TCAutoP* s = openSheet(big);
    // Row 17 is the last row this condition fills, and it belongs to the fourth stage.
    EXPECT_EQ(s->Sheet.RowStage[17], 4);
    s->Combo("Sp")->setCurrentIndex(1);
    s->Combo("Pr")->setCurrentIndex(4);
    const std::filesystem::path shots =
        std::filesystem::path(OSTELIN_BUILD_DIR) / "program-screenshots";
    std::filesystem::create_directories(shots);
    s->Grid(5)->SetTopRow(1);
    QApplication::processEvents();
    EXPECT_TRUE(TFormPosition::Frame(s)->grab().save(
        QString::fromStdString((shots / "program-sheet-17-rows.png").string())));

    const QString pdf = QString::fromStdString((rig.home.path() / "sheet.pdf").string());
    TPrint::Hook = [&pdf](const QString&) { return pdf; };
    s->BitBtnClick(4);
    TPrint::Hook = nullptr;
    const QString text = pdfsupport::Text(pdf);
    EXPECT_TRUE(text.contains("Program"));
    for (const char* label : {"SP No.", "Prg No.", "Tool type", "Pickup data", "Judge1", "Judge3",
                              "TR(STD)", "I-limit", "Upper", "Lower", "Limit"})
        EXPECT_TRUE(text.contains(label)) << label;
    EXPECT_FALSE(text.contains("I.Torque"));
    // All 32 step lines are printed although 17 rows are filled, so the sheet keeps its fixed
    // layout.
    EXPECT_EQ(StepLines(text), 32);
}

TEST(ProgramSheet, ClosingTheWizardDuringSelectEndsTheLoopAfterTheUnit) {
    ProgRig rig(3);
    RegisterProgramSheet();
    auto* wizard = new TCAuto(rig.main.get());
    rig.main->AddChild(wizard)->show();
    settle();
    TCAutoP* s = OpenProgramSheet(wizard, sheetStages(1, 1, 0, 1), kTool);
    settle();
    s->Combo("Sp")->setCurrentIndex(0);
    s->Combo("Pr")->setCurrentIndex(4);
    // All three units are ticked, so units 2 and 3 stay untouched only if the loop really ends
    // after the first.
    for (int i = 0; i < 3; ++i) s->TransmitFlags[i] = 1;
    for (int u = 1; u <= 3; ++u) rig.unit(u).clearFrameLog();
    const QPointer<TCAutoP> sheet(s);
    // The wizard goes while the GUI runs after the first unit.
    struct CloseOnFirst : WaitCounter {
        QPointer<QWidget> wizard;
        void ProcessMessages() override {
            // The sheet is destroyed here while its own BitBtnClick is still running, so the loop
            // must notice this before it touches a member again. The QPointer turns null, which
            // keeps a later call from deleting twice.
            if (wizard) delete TFormPosition::Frame(wizard);
            WaitCounter::ProcessMessages();
        }
    } wait;
    wait.wizard = wizard;
    s->BitBtnClick(2);
    EXPECT_TRUE(sheet.isNull());
    // Offset 4 is program 5, so the first unit's transfer was finished and not cut off halfway.
    EXPECT_EQ(rig.unit(1).read('R', 47068 + 4), 1);
    EXPECT_TRUE(rig.unit(2).frameLog().empty());
    EXPECT_TRUE(rig.unit(3).frameLog().empty());
    TCAuto::ProgramSheetHook = nullptr;
}

// A program value its words cannot hold (here from a file) is refused before the tool check's
// question: nothing written, message 222 names the value and its range, no success.
TEST(ProgramTransmit, AValueItsWordsCannotHoldIsRefusedNamingIt) {
    ProgRig rig(1);
    TCProg* w = rig.window();
    w->Editor.Spindle = 1;
    // Set directly in the grid, past the key pad that would limit it. The two words hold
    // hundredths in 32 bits, so 2147483647 / 100 gives the upper limit of 21474836.47.
    w->Editor.Sg1.SetCell(4, 1, "3e10");
    w->Refresh();
    rig.unit(1).clearFrameLog();
    rig.messages.boxes.clear();
    w->BitBtnClick(2);
    EXPECT_EQ(rig.writes(1), 0);
    EXPECT_FALSE(rig.messages.shown(91));
    EXPECT_FALSE(rig.messages.shown(8));
    ASSERT_TRUE(rig.messages.shown(222));
    EXPECT_TRUE(rig.messages.boxes.back().text.contains("Final 19: -21474836.48 to 21474836.47"))
        << rig.messages.boxes.back().text.toStdString();
    // Refused before the question, so unlike a confirmed transfer that fails it leaves no history
    // line.
    EXPECT_EQ(rig.historyLines(), 0);
}
