// Programs on simulated units from the program window: Transmit to one spindle or the chosen
// ones, Receive, Check and Delete through the program list dialog, and the backup list.
#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <fstream>
#include <functional>
#include <sstream>

#include "PdfSupport.h"
#include "SimMainRig.h"
#include "link/BackupImage.h"
#include "link/LinkUi.h"
#include "link/ToolRecord.h"
#include "platform/DateTime.h"
#include "programs/TProgramTransfer.h"
#include "programs/ui/TCCollationList.h"
#include "programs/ui/TCProg.h"
#include "programs/ui/TCProgL.h"
#include "programs/ui/TCProgR.h"
#include "shell/ui/TPrint.h"
#include "sim/SimProgram.h"
#include "sim/SimTool.h"

namespace {

const char* const kTool = "NR-100";

// Registers a tool of type name in the simulated unit.
void storeTool(SimUnit& unit, const char* name) {
    ToolRecord record = SimDemoToolRecord(2);
    std::memset(record.Tool_type_name, 0, sizeof record.Tool_type_name);
    std::memcpy(record.Tool_type_name, name, std::strlen(name));
    SimStoreToolRecord(unit, record);
}

// Counts the wait dialog's steps and lets a test press Cancel; everything else goes to the
// window side installed by the main window.
struct WaitCounter : TLinkUi {
    TLinkUi& inner = LinkUi();
    int opened = 0, steps = 0, maxSeen = 0;
    std::function<bool()> cancel;
    WaitCounter() { SetLinkUi(this); }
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
        DBase->OperationHistoryOn = true;
        for (int u = 1; u <= units; ++u) {
            storeTool(*sim->unit(u), kTool);
            sim->unit(u)->write('R', 10, 10233);
        }
    }
    SimUnit& unit(int u) { return *sim->unit(u); }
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
        for (const auto& l : lines)
            n += l.find("\"Transmit") != std::string::npos ||
                 l.find("WOH_TRANSMIT") != std::string::npos;
        return n;
    }
    int framesTo(int u, char command, uint32_t word) {
        int n = 0;
        for (const auto& f : unit(u).frameLog()) n += f.command == command && f.word == word;
        return n;
    }
    int writes(int u) {
        int n = 0;
        for (const auto& f : unit(u).frameLog()) n += f.command == 'W';
        return n;
    }
};

// Runs body on the program list dialog once it is shown modally.
void onList(std::function<void(TCProgR*)> body) {
    QTimer::singleShot(0, [body] {
        waitFor([] { return CProgR && CProgR->isVisible(); }, 2000);
        ASSERT_NE(CProgR, nullptr);
        body(CProgR);
    });
}
void pick(TCProgR* d, const QString& number) {
    for (int i = 0; i < d->List()->topLevelItemCount(); ++i)
        if (d->List()->topLevelItem(i)->text(0) == number) {
            d->List()->setCurrentItem(d->List()->topLevelItem(i));
            d->List()->topLevelItem(i)->setSelected(true);
        }
}
QString rows(TCProgR* d) {
    QStringList out;
    for (int i = 0; i < d->List()->topLevelItemCount(); ++i)
        out << d->List()->topLevelItem(i)->text(0);
    return out.join(',');
}
std::string fileText(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(ProgramTransmit, OneSpindleChecksTheToolAsksAndReports) {
    ProgRig rig(2);
    TCProg* w = rig.window();
    w->Editor.Spindle = 1;
    w->Refresh();

    // The tool read goes unanswered: 105, no question, nothing written.
    rig.unit(1).setFaults([] {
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
    storeTool(rig.unit(1), "NR-10");
    w->BitBtnClick(2);
    EXPECT_TRUE(rig.messages.shown(38));
    EXPECT_FALSE(rig.messages.shown(91));
    storeTool(rig.unit(1), kTool);

    // The transfer's writes are refused: 6, and the history line is still written.
    rig.messages.boxes.clear();
    rig.unit(1).setFaults([] {
        SimFaults f;
        f.nak.percent = 100;
        return f;
    }());
    w->BitBtnClick(2);
    EXPECT_TRUE(rig.messages.shown(91));
    EXPECT_TRUE(rig.messages.shown(6));
    EXPECT_FALSE(rig.messages.shown(8));
    EXPECT_EQ(rig.historyLines(), 1);
    rig.unit(1).clearFaults();

    // Done: 8, the program is in the unit.
    rig.messages.boxes.clear();
    w->BitBtnClick(2);
    EXPECT_TRUE(rig.messages.shown(8));
    EXPECT_EQ(rig.unit(1).read('R', 47068 + 11), 1);
    EXPECT_EQ(rig.historyLines(), 2);

    // "No": nothing written, no line.
    rig.messages.boxes.clear();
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
    w->TransmitFlags[2] = 1;
    w->TransmitFlags[6] = 1;
    {
        WaitCounter wait;
        w->BitBtnClick(2);
        EXPECT_EQ(wait.opened, 1);
        EXPECT_EQ(wait.maxSeen, 32);
        EXPECT_EQ(wait.steps, 32);
    }
    EXPECT_TRUE(rig.messages.shown(2));
    for (int u : {3, 7}) {
        EXPECT_EQ(rig.framesTo(u, 'R', 680), 1) << u;
        EXPECT_EQ(rig.unit(u).read('R', 47068 + 11), 1) << u;
    }
    for (int u : {1, 2, 4, 5, 6, 8}) EXPECT_TRUE(rig.unit(u).frameLog().empty()) << u;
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
    for (const auto& b : rig.messages.boxes)
        if (b.number == 220) {
            EXPECT_TRUE(b.text.endsWith("07")) << b.text.toStdString();
            EXPECT_FALSE(b.text.contains("03"));
        }
    rig.unit(7).clearFaults();

    // Cancel before the first spindle: nothing sent, warning 14.
    rig.messages.boxes.clear();
    rig.unit(3).clearFrameLog();
    {
        WaitCounter wait;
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
    ASSERT_EQ(WinComms->TransferProgram(4, 12, sent, 0), 0);
    a->ExchangeValues(sent, 0);
    const QString first = QString::fromStdString((rig.home.path() / "a.zpg").string());
    ASSERT_TRUE(a->WriteProgramFile(first));

    TCProg* b = rig.window();
    b->Editor.Clear();
    b->Editor.Spindle = 4;
    b->Editor.Program = -1;
    b->Refresh();
    rig.messages.boxes.clear();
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
    EXPECT_EQ(fileText(first), fileText(second));

    // Check: the same program agrees.
    rig.messages.boxes.clear();
    onList([](TCProgR* d) {
        pick(d, "12");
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
    EXPECT_EQ(CCollationList->List()->topLevelItemCount(), 1);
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
        int n = -7;
        TCProgR d(1, rig.main.get(), &n);
        d.show();
        settle();
        EXPECT_EQ(d.List()->topLevelItemCount(), 0);
        d.BitBtnClick(0);
        d.BitBtnClick(2);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(n, -7);
    }
    // Programs 3 and 12: Delete 3 clears its word, 8, and the list is read again.
    ProgramImage image{};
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
    EXPECT_EQ(d.List()->topLevelItemCount(), 0);
}

TEST(ProgramList, BackupListShowsExistingProgramsAndOkGivesOne) {
    TempHome home;
    auto image = std::make_unique<BackupImage>();
    image->words[programtransfer::FlagWord + 1] = 1;
    image->words[programtransfer::FlagWord + 30] = 1;
    image->words[programtransfer::NameWord + 8] = int16_t(('N' << 8) | 'R');
    int n = 0;
    TCProgR d(image->words, BackupImage::Words, nullptr, &n);
    d.show();
    QApplication::processEvents();
    EXPECT_EQ(d.property("Tag").toInt(), 1000);
    EXPECT_TRUE(d.Button(0)->isHidden());
    EXPECT_TRUE(d.Button(1)->isHidden());
    EXPECT_EQ(d.Button(2)->text(), "OK");
    EXPECT_EQ(rows(&d), "02,31");
    EXPECT_EQ(d.List()->topLevelItem(0)->text(1), "NR");
    EXPECT_EQ(d.List()->topLevelItem(0)->text(2), "");  // no valid date
    pick(&d, "31");
    d.BitBtnClick(2);
    EXPECT_EQ(d.result(), TCProgR::ResultReceive);
    EXPECT_EQ(n, 31);
}

TEST(ProgramPrint, PrintsHeaderLimitsAnd32StepLinesAndNothingWhenCancelled) {
    ProgRig rig(1);
    TCProg* w = rig.window();
    w->Editor.Flg2 = 1;
    w->Editor.Thr = "12.50";
    w->Refresh();
    const QString pdf = QString::fromStdString((rig.home.path() / "program.pdf").string());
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
    int stepLines = 0;
    for (const QString& line : text.split('\n')) {
        const QString t = line.trimmed();
        bool ok = false;
        const int n = t.left(2).toInt(&ok);
        if (ok && n >= 1 && n <= 32 && (t.size() == 2 || t[2] == ' ')) ++stepLines;
        if (t.startsWith("01 ")) {
            EXPECT_TRUE(t.contains("300")) << t.toStdString();
            EXPECT_TRUE(t.contains("HEN00")) << t.toStdString();
        }
    }
    EXPECT_EQ(stepLines, 32);

    // A cancelled dialog prints nothing.
    std::filesystem::remove(pdf.toStdString());
    TPrint::Hook = [](const QString&) { return QString(); };
    w->BitBtnClick(4);
    TPrint::Hook = nullptr;
    EXPECT_FALSE(std::filesystem::exists(pdf.toStdString()));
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
    a->Editor.Sg5.SetCell(9, 32, "HEN00");
    a->Refresh();
    const TProgramEditor before = a->Editor;
    QPointer<TCProg> old(a);

    TCProg* b = a->ChangeLayout();
    settle();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(old.isNull() || !old->isVisible());
    EXPECT_EQ(QString(b->metaObject()->className()), "TCProgL");
    EXPECT_EQ(CProgL, b);
    EXPECT_TRUE(b->IsWide());
    EXPECT_EQ(b->width(), 1021);
    EXPECT_EQ(rig.main->ProgramWindows().size(), 1);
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
    SimStoreProgram(rig.unit(1), 5, SimDemoProgram(20, 300), kTool, date);
    ProgramList list;
    ASSERT_TRUE(WinComms->ReadProgramList(1, list));
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.entries[0].number, 5);
    EXPECT_EQ(std::string(list.entries[0].name), std::string(kTool) + "          ");  // padded
    EXPECT_DOUBLE_EQ(list.entries[0].date, date);
    ProgramImage image{};
    ASSERT_EQ(WinComms->TransferProgram(1, 5, image, 0), 0);
    EXPECT_FLOAT_EQ(image.steps[1].torque, 20);
}
