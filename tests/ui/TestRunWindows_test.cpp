// The test execution, multi-spindle execution, manual motor and step trace windows over
// simulated units: runs, alarms and NG, the 6 x 17 grid, the motor's bars, positioning and
// JOG, the trace rows; each window leaves a picture of itself during a run in the build folder.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "SimMainRig.h"
#include "UiTestSupport.h"
#include "link/ToolRecord.h"
#include "programs/ui/TCMope.h"
#include "programs/ui/TCMopeA.h"
#include "programs/ui/TCMopeM.h"
#include "programs/ui/TCMoto.h"
#include "programs/ui/TCMotoS.h"
#include "programs/ui/TCTrac.h"
#include "programs/ui/TModal.h"
#include "programs/ui/TRunWindowKit.h"
#include "programs/ui/TTrackBar.h"
#include "programs/ui/TestRunRegistration.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TShippedFiles.h"
#include "sim/SimMotor.h"
#include "sim/SimTool.h"
#include "ui_TCMope.h"
#include "ui_TCMopeM.h"
#include "ui_TCMoto.h"
#include "ui_TCMotoS.h"
#include "ui_TCTrac.h"

namespace {

// What the alarm sound would have played.
struct SoundLog {
    QStringList played;
    int stopped = 0;
};
SoundLog* sounds = nullptr;
class RecordedSound : public TAlarmSound {
public:
    void Play(const QString& file) override { sounds->played << file; }
    void Stop() override { ++sounds->stopped; }
};

// The command blocks a unit was written ("C000310", 16 words), oldest first.
struct BlockLog {
    std::mutex mutex;
    std::vector<std::vector<uint16_t>> blocks;
    std::vector<uint16_t> last() {
        std::lock_guard l(mutex);
        return blocks.empty() ? std::vector<uint16_t>{} : blocks.back();
    }
    size_t size() {
        std::lock_guard l(mutex);
        return blocks.size();
    }
};

struct WindowsRig : SimMainRig {
    SoundLog log;
    std::vector<std::unique_ptr<SimMotor>> motors;
    BlockLog blocks;
    QStringList dialogs;
    std::function<int(QDialog*)> answer;

    WindowsRig() : SimMainRig(2, {0, 0}) {
        sounds = &log;
        TAlarmSound::Factory = [] { return std::make_unique<RecordedSound>(); };
        TModal::Hook = [this](QDialog* d) {
            dialogs << d->objectName();
            return answer ? answer(d) : int(QDialog::Accepted);
        };
        for (int u = 1; u <= 2; ++u) motors.push_back(std::make_unique<SimMotor>(*sim->unit(u)));
        sim->unit(1)->addWriteHookFirst([this](SimUnit& s, char area, uint32_t word, int count) {
            if (area == 'C' && word == 310 && count == 16) {
                std::lock_guard l(blocks.mutex);
                blocks.blocks.push_back(s.readBlock('C', 310, 16));
            }
        });
        RegisterTestRunWindows();
        start(0);
    }
    ~WindowsRig() {
        // The windows and the units go before this rig's members: the hooks use them.
        main.reset();
        sim->stop();
        TModal::Hook = nullptr;
        TAlarmSound::Factory = nullptr;
        sounds = nullptr;
    }
    void open(int tag) {
        main->ActionByTag(tag)->trigger();
        settle();
    }
    void picture(QWidget* w, const char* name) {
        settle();
        const QString file = QString("%1/ostelin-%2.png").arg(OSTELIN_BUILD_DIR, name);
        EXPECT_TRUE(w->grab().save(file)) << file.toStdString();
    }
};

}  // namespace

TEST(TestRunWindows, ExecuteRefusesWithoutSpindleOrProgramThenAlarmAndNgStop) {
    WindowsRig r;
    r.open(TCMope::MenuTag);
    ASSERT_NE(CMope, nullptr);
    TCMope* w = CMope;
    EXPECT_EQ(w->Form()->SNo->currentIndex(), -1);
    w->BitBtnClick(0);
    EXPECT_TRUE(r.messages.shown(25));
    w->Form()->SNo->setCurrentIndex(0);
    const uint64_t writes = r.sim->unit(1)->counters().writes;
    w->BitBtnClick(0);  // empty sequence
    EXPECT_TRUE(r.messages.shown(90));
    EXPECT_EQ(r.sim->unit(1)->counters().writes, writes);
    EXPECT_FALSE(w->Timer()->isActive());

    // Another motor-operation window is refused while this one is open.
    r.open(TCMopeM::MenuTag);
    EXPECT_TRUE(r.messages.shown(147));
    EXPECT_EQ(CMopeM, nullptr);

    // An alarm during the run: the sound dialog plays the file, then the alarm text.
    const std::string wav = (r.home.path() / "alarm.wav").string();
    std::ofstream(wav) << "RIFF";
    w->Run().Setting.SoundFile = wav;
    SimRunScript alarm;
    alarm.alarmCode = 0x12AB;
    r.results->scriptRun(1, alarm);
    w->Grid()->item(1, 1)->setText("2");
    w->Form()->Acn->setText("3");
    w->BitBtnClick(0);
    ASSERT_TRUE(waitFor([&] { return w->StatusText() == "Alarm (12AB)"; }, 5000))
        << w->StatusText().toStdString();
    EXPECT_EQ(r.dialogs, QStringList{"CMopeA"});
    EXPECT_EQ(r.log.played, QStringList{QString::fromStdString(wav)});
    EXPECT_EQ(r.log.stopped, 1);
    EXPECT_FALSE(w->Timer()->isActive());
    EXPECT_EQ(r.results->runsStarted(1), 1);
    r.results->setAlarm(1, 0);

    // NG processing "Stop": an NG run ends the sequence with "NG stop"; the running window
    // leaves its picture first.
    w->Run().Setting.NGProcessing = 1;
    w->Run().Setting.SoundFile.clear();
    SimRunScript ng;
    ng.judgement = 2;
    ng.runMs = 1200;
    r.results->scriptRun(1, ng);
    w->BitBtnClick(0);
    ASSERT_TRUE(waitFor([&] { return w->StatusText() == "Execution"; }, 3000));
    r.picture(w, "execute");
    ASSERT_TRUE(waitFor([&] { return w->StatusText() == "NG stop"; }, 5000));
    EXPECT_EQ(w->Form()->Cnt->text(), "1");
    EXPECT_EQ(r.dialogs.size(), 1);  // no sound without a file

    // The settings come back with range checks: a program of 40 is no program.
    w->Grid()->item(1, 2)->setText("5");
    w->BitBtnClick(4);
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(CMope, nullptr);
    IniFile forms(home::file("Forms.zin"));
    EXPECT_EQ(forms.readString("CMope", "StringGridProg2", ""), "5");
    EXPECT_EQ(forms.readInteger("CMope", "NGProcessing", -1), 1);
    EXPECT_EQ(forms.readInteger("CMope", "SpindleNo", -1), 0);
    forms.writeString("CMope", "StringGridProg1", "40");
    forms.writeInteger("CMope", "WaitAfterStart", 999999);
    r.open(TCMope::MenuTag);
    ASSERT_NE(CMope, nullptr);
    EXPECT_EQ(CMope->Grid()->item(1, 1)->text(), "");
    EXPECT_EQ(CMope->Grid()->item(1, 2)->text(), "5");
    EXPECT_EQ(CMope->Run().Setting.WaitAfterStart, 0);
    EXPECT_EQ(CMope->AlarmText(0x1F), "Alarm (001F)");
}

TEST(TestRunWindows, MultiGridMarksUnitsOneTo31AndRunsOneCycle) {
    WindowsRig r;
    r.open(TCMopeM::MenuTag);
    ASSERT_NE(CMopeM, nullptr);
    TCMopeM* w = CMopeM;
    w->BitBtnClick(0);  // ALL ON
    for (int u = 1; u <= 31; ++u) EXPECT_TRUE(w->Marked(u)) << u;
    EXPECT_EQ(w->CellText(16, 3), "");  // the place of unit 32 is no spindle
    EXPECT_EQ(w->DisplayText(16, 3), "");
    EXPECT_EQ(w->DisplayText(1, 0), "01");
    EXPECT_EQ(w->DisplayText(1, 3), "17");
    w->EditCell(16, 3);
    EXPECT_EQ(w->CellText(16, 3), "");
    w->EditCell(2, 0);
    EXPECT_FALSE(w->Marked(2));
    w->BitBtnClick(1);  // ALL OFF
    EXPECT_FALSE(w->Marked(1));

    const uint64_t writes = r.sim->unit(1)->counters().writes;
    w->Form()->SpeedButton1->click();  // nothing marked
    EXPECT_TRUE(r.messages.shown(136));
    EXPECT_EQ(r.sim->unit(1)->counters().writes, writes);  // nothing sent
    EXPECT_TRUE(w->Form()->SpeedButton2->isChecked());

    // Units 1, 2 and 5 (not there): programs 3 then 4, one cycle, intervals "0".
    for (int u : {1, 2, 5}) {
        w->SetCellText(TCMopeM::RowOf(u), 0, "1");
        w->SetCellText(TCMopeM::RowOf(u), 1, "3");
        w->SetCellText(TCMopeM::RowOf(u), 2, "4");
    }
    w->Form()->EfCnt->setText("1");
    w->Form()->PiVal->setCurrentIndex(0);
    w->Form()->SiVal->setCurrentIndex(0);
    w->Form()->SpeedButton1->click();
    EXPECT_FALSE(w->Form()->StringGrid->isEnabled());
    r.picture(w, "execute-multi");
    ASSERT_TRUE(waitFor([&] { return w->Form()->SpeedButton2->isChecked(); }, 8000));
    EXPECT_EQ(w->Form()->ErCnt->text(), "1");
    EXPECT_EQ(w->Timer(1)->interval(), 100);  // an interval item of "0": 100 ms
    EXPECT_EQ(r.results->runsStarted(1), 2);
    EXPECT_EQ(r.results->runsStarted(2), 2);
    EXPECT_TRUE(w->Form()->StringGrid->isEnabled());
    ASSERT_TRUE(r.messages.shown(230));
    for (const auto& b : r.messages.boxes) {
        if (b.number == 230) {
            EXPECT_TRUE(b.text.endsWith("05")) << b.text.toStdString();
        }
    }
}

TEST(TestRunWindows, MotorBarsPositioningJogAndBusyUnit) {
    WindowsRig r;
    ToolRecord tool = SimDemoToolRecord(2, 1);
    tool.Gear_rate = 10;
    tool.Encoder_Pulse = 1000;
    tool.SpdInpMax = 1200;
    tool.TrqInpMax = 40;
    tool.max_ratd_crnt_Q16 = 12.5f;
    std::memset(tool.Tool_type_name, 0, 16);
    std::memcpy(tool.Tool_type_name, "MT-10", 5);
    SimStoreToolRecord(*r.sim->unit(1), tool);
    r.open(TCMoto::MenuTag);
    ASSERT_NE(CMoto, nullptr);
    TCMoto* w = CMoto;
    EXPECT_FALSE(w->Form()->GroupBox2->isEnabled());  // no spindle yet
    w->Form()->SNo->setCurrentIndex(0);
    w->ComboBoxChange();
    EXPECT_EQ(w->Form()->Tty->text(), "MT-10");
    EXPECT_TRUE(w->Form()->GroupBox2->isEnabled());
    // Motor axis without debug: 50 rpm at the tool, 500 at the motor.
    EXPECT_EQ(w->Bar(0)->maximum(), 500);
    EXPECT_EQ(w->Form()->SSpdL->text(), "500");
    EXPECT_EQ(w->Bar(2)->maximum(), 4000);
    EXPECT_EQ(w->Bar(3)->maximum(), 1250);
    // The tool axis through the setting dialog.
    r.answer = [](QDialog* d) {
        if (auto* s = qobject_cast<TCMotoS*>(d)) {
            s->show();
            s->Form()->Rg1_1->setChecked(true);
            s->Form()->BitBtn1->click();
        }
        return d->result();
    };
    w->BitBtnClick(1);
    EXPECT_EQ(w->Standard(), 1);
    EXPECT_EQ(w->Bar(0)->maximum(), 50);
    EXPECT_EQ(w->Form()->Label7->text(), "deg");

    // Without a speed restriction the speed command has no range: the click says why and no
    // pad opens.
    w->SetBarValue(1, 0);
    r.messages.boxes.clear();
    w->EditClick(1);
    EXPECT_TRUE(r.messages.shown(229));
    EXPECT_FALSE(AKeyN && AKeyN->isVisible());

    // The speed instruction never exceeds the restriction; a current of 0 unticks its box.
    w->SetBarValue(1, 40);
    w->SetBarValue(0, 45);
    EXPECT_EQ(w->BarValue(0), 40);
    EXPECT_EQ(w->Form()->SSpdC->text(), "40");
    w->SetBarValue(3, 500);
    w->Form()->CheckBox2->click();
    EXPECT_TRUE(w->Form()->CheckBox2->isChecked());
    w->Form()->CheckBox1->click();
    EXPECT_FALSE(w->Form()->CheckBox2->isChecked());
    w->Form()->CheckBox2->click();
    w->SetBarValue(3, 0);
    EXPECT_FALSE(w->Form()->CheckBox2->isChecked());

    // Positioning 90 degrees relative at 30 rpm ends when the unit arrives: servo off.
    w->SetBarValue(0, 30);
    w->Form()->Can->setText("90");
    w->Form()->Gsz->setChecked(true);
    w->Form()->SpeedButton1->click();
    EXPECT_TRUE(w->Positioning());
    EXPECT_FALSE(w->Form()->SNo->isEnabled());
    auto block = r.blocks.last();
    ASSERT_EQ(block.size(), 16u);
    EXPECT_EQ(block[0], 0x012C);
    EXPECT_EQ(int32_t((uint32_t(block[2]) << 16) | block[3]), 2500);
    EXPECT_EQ(block[13], 3);
    ASSERT_TRUE(waitFor([&] { return !w->Positioning(); }, 5000));
    EXPECT_FALSE(w->Form()->SpeedButton1->isChecked());
    EXPECT_TRUE(w->Form()->SNo->isEnabled());
    EXPECT_EQ(r.blocks.last()[13], 0);
    EXPECT_NEAR(r.motors[0]->state().position, 2500, 1);
    EXPECT_EQ(w->Form()->Ran->text(), "90.0");

    // JOG counter-clockwise, held while the window is deactivated: servo off.
    w->SpeedButtonMouseDown(4);
    EXPECT_EQ(w->JogHeld(), 4);
    EXPECT_EQ(r.motors[0]->state().mode, 4);
    EXPECT_LT(r.motors[0]->state().speed, 0);
    EXPECT_FALSE(w->Form()->GroupBox1->isEnabled());
    r.picture(w, "motor");
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(w, &deactivate);
    EXPECT_EQ(w->JogHeld(), 0);
    EXPECT_EQ(r.blocks.last()[13], 0);
    EXPECT_EQ(r.blocks.last()[14], 1);
    EXPECT_FALSE(r.motors[0]->state().active);
    EXPECT_TRUE(w->Form()->GroupBox1->isEnabled());

    // A unit running a program closes the window when it is chosen.
    SimRunScript longRun;
    longRun.runMs = 3000;
    r.results->scriptRun(2, longRun);
    ASSERT_EQ(WinComms->StartProgram(2, 1), 0);
    w->Form()->SNo->setCurrentIndex(1);
    w->ComboBoxChange();
    EXPECT_TRUE(r.messages.shown(146));
    settle();
    EXPECT_EQ(CMoto, nullptr);
}

// A positioning whose target the unit's 32-bit pulse count cannot hold is refused, naming the
// field, and nothing is sent; the button stays up and the window unlocked.
TEST(TestRunWindows, MotorPositioningBeyondThePulseCountIsRefused) {
    WindowsRig r;
    ToolRecord tool = SimDemoToolRecord(2, 1);
    tool.Gear_rate = 10;
    tool.Encoder_Pulse = 1000000;
    tool.SpdInpMax = 1200;
    SimStoreToolRecord(*r.sim->unit(1), tool);
    r.open(TCMoto::MenuTag);
    ASSERT_NE(CMoto, nullptr);
    TCMoto* w = CMoto;
    w->Form()->SNo->setCurrentIndex(0);
    w->ComboBoxChange();
    r.answer = [](QDialog* d) {
        if (auto* s = qobject_cast<TCMotoS*>(d)) {
            s->show();
            s->Form()->Rg1_1->setChecked(true);
            s->Form()->BitBtn1->click();
        }
        return d->result();
    };
    w->BitBtnClick(1);
    ASSERT_EQ(w->Standard(), 1);
    w->SetBarValue(1, 40);
    w->SetBarValue(0, 30);
    w->Form()->Can->setText("999999");  // degrees: 2.8e10 pulses
    w->Form()->Gsz->setChecked(true);
    const auto sent = r.blocks.size();
    r.messages.boxes.clear();
    w->Form()->SpeedButton1->click();
    EXPECT_EQ(r.blocks.size(), sent);
    ASSERT_TRUE(r.messages.shown(223));
    EXPECT_TRUE(r.messages.boxes.back().text.contains("Target position: -2147483648 to 2147483647"))
        << r.messages.boxes.back().text.toStdString();
    EXPECT_FALSE(w->Positioning());
    EXPECT_FALSE(w->Form()->SpeedButton1->isChecked());
    EXPECT_TRUE(w->Form()->SNo->isEnabled());
    // Within the count it goes.
    w->Form()->Can->setText("90");
    w->Form()->SpeedButton1->click();
    EXPECT_TRUE(w->Positioning());
    EXPECT_EQ(r.blocks.size(), sent + 1);
    w->BitBtnClick(0);
}

TEST(TestRunWindows, TraceRowsReceivedAndKeptOnNoAnswer) {
    WindowsRig r;
    r.open(TCTrac::MenuTag);
    ASSERT_NE(CTrac, nullptr);
    TCTrac* w = CTrac;
    EXPECT_EQ(w->Form()->Sp->currentText(), "01");
    std::vector<uint16_t> trace(128, 0);
    const uint16_t first[] = {0x0503, 0x0002, 0, 0x04D2, 0x0104, 0x8080, 0, 7};
    std::copy(std::begin(first), std::end(first), trace.begin());
    r.results->setTrace(1, trace);
    w->BitBtnClick(0);
    EXPECT_EQ(w->Cell(3, 1), "05");
    EXPECT_EQ(w->Cell(3, 2), "Torque");
    EXPECT_EQ(w->Cell(3, 3), "12.34");
    EXPECT_EQ(w->Cell(4, 1), "END");
    EXPECT_EQ(w->Cell(4, 2), "IN");
    EXPECT_EQ(w->Cell(4, 3), "7");
    r.picture(w, "trace");

    // A second Receive empties the rows without an entry.
    std::fill(trace.begin(), trace.begin() + 4, 0);
    r.results->setTrace(1, trace);
    w->BitBtnClick(0);
    EXPECT_EQ(w->Cell(3, 1), "");
    EXPECT_EQ(w->Cell(4, 2), "IN");

    // No answer: warning 6, the grid kept.
    SimFaults drop;
    drop.drop.percent = 100;
    r.sim->setFaults(1, drop);
    w->BitBtnClick(0);
    EXPECT_TRUE(r.messages.shown(6));
    EXPECT_EQ(w->Cell(4, 1), "END");
}

TEST(TestRunWindows, MessagesOfTheseWindowsHaveTheirOwnTexts) {
    TempHome home;
    TShippedFiles::InstallMissing();
    TMsge m;
    for (int n : {6, 7, 25, 40, 90, 136, 146, 147, 229, 230, 231}) {
        EXPECT_FALSE(m.Text(n).contains("could not be completed (message")) << n;
        EXPECT_FALSE(m.Caption(n).isEmpty()) << n;
    }
}

TEST(TestRunWindows, GridCellsAndEditsTakeNumbersFromThePad) {
    WindowsRig r;
    r.open(TCMope::MenuTag);
    ASSERT_NE(CMope, nullptr);
    TCMope* w = CMope;
    typeOnPad({'1', '2', 13});
    w->EditCell(1, 3);
    EXPECT_EQ(w->Grid()->item(1, 3)->text(), "12");
    typeOnPad({'4', '5', 13});  // above 31: refused, the pad stays open until Esc
    QTimer::singleShot(300, [] {
        if (AKeyN) AKeyN->PressKey(27), AKeyN->PressKey(27);
    });
    w->EditCell(1, 4);
    EXPECT_EQ(w->Grid()->item(1, 4)->text(), "");
    w->EditCell(0, 3);  // the header row is fixed: no pad
    EXPECT_EQ(w->Grid()->item(0, 3)->text(), "03");
    w->Form()->Acn->setText("0");
    w->EditExit();
    EXPECT_EQ(w->Form()->Acn->text(), "1");
    w->Form()->Acn->setText("123456");
    w->EditExit();
    EXPECT_EQ(w->Form()->Acn->text(), "99999");

    // The alarm dialog of an unreadable file plays nothing.
    TCMopeA silent(w, (r.home.path() / "missing.wav").string().c_str());
    EXPECT_FALSE(silent.Playing());
    EXPECT_TRUE(r.log.played.isEmpty());
}

TEST(TestRunWindows, AlarmTextTakesOnlyAOneNumberTranslation) {
    TempHome home;
    struct Case {
        const char* translated;
        const char* shown;
    } cases[] = {
        {"Alarm %s (%4.4X)", "Alarm (12AB)"},  // a text conversion: the built-in text
        {"Alarm %d %d", "Alarm (12AB)"},       // two numbers: the built-in text
        {"Fehler %04X", "Fehler 12AB"},
        {"Alarm 100%% %u", "Alarm 100% 4779"},
    };
    for (const Case& c : cases) {
        std::ofstream(home.file("Language.zls"))
            << "[CMope]\nStatusMessage4=" << c.translated << "\n";
        TLanguage language(home.file("Language.zls"));
        Language = &language;
        TCMope w(nullptr);
        EXPECT_EQ(w.AlarmText(0x12AB), c.shown) << c.translated;
        Language = nullptr;
    }
}

// The grid cell entry of the execute windows: Enter edits the current cell, a mouse release
// edits the cell under it from row 1 and the first editable column on, and only while the grid
// is enabled.
TEST(TestRunWindows, GridCellEntryByEnterAndByMouseRelease) {
    QTableWidget grid(4, 4);
    grid.resize(400, 200);
    grid.show();
    std::vector<std::pair<int, int>> edits;
    TRunWindowKit::RouteCellEntry(&grid, 1, [&](int row, int col) { edits.push_back({row, col}); });
    auto releaseOn = [&](int row, int col) {
        const QRect cell = grid.visualRect(grid.model()->index(row, col));
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, cell.center());
    };

    grid.setCurrentCell(2, 3);
    QTest::keyClick(&grid, Qt::Key_Return);
    releaseOn(3, 1);
    releaseOn(0, 2);  // the header row: not edited
    releaseOn(2, 0);  // left of the first editable column: not edited
    const std::vector<std::pair<int, int>> expected{{2, 3}, {3, 1}};
    EXPECT_EQ(edits, expected);
    EXPECT_EQ(grid.currentRow(), 3);
    EXPECT_EQ(grid.currentColumn(), 1);

    grid.setEnabled(false);  // a running cycle disables the grid
    releaseOn(1, 2);
    EXPECT_EQ(edits, expected);
}
