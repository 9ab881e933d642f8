// The tool calibration windows against simulated units with a tool microcontroller behind
// the tunnel: the tool-link mode around the MCU window's life and its move between spindles,
// receive and transmit, files, the monitor formula, the debug-only parts, the backup views;
// the older-family window's checks, button pairs and transmit; the torque-adjust editor's
// row count, pad range, files and send; the current tool dialog; pictures of the four.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <cstring>
#include <fstream>
#include <mutex>

#include "SimMainRig.h"
#include "UnitWindowRig.h"
#include "link/BackupImage.h"
#include "shell/app/TDemo.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TFormPosition.h"
#include "sim/SimTool.h"
#include "sim/SimToolMcu.h"
#include "tools/ToolCalibrationFiles.h"
#include "tools/ui/CalibrationRegistration.h"
#include "tools/ui/TCTool.h"
#include "tools/ui/TCToolC.h"
#include "tools/ui/TCToolI.h"
#include "tools/ui/TCToolIEdit.h"
#include "tools/ui/TCToolN.h"

namespace {

// The temporary stream is flushed and closed at the end of the statement, so a window that opens
// the file right afterwards finds all of it. Binary mode keeps the byte count exact, which the
// tests on 83, 84 and 27 bytes depend on.
void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string readBytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Writes of the tool-link words, in the order the simulator took them over several units.
struct LinkLog {
    std::mutex m;
    std::vector<std::string> lines;
    // The hook reads each word back from the unit, so a line holds the value after the write
    // together with the unit's number. For C410 only the high byte is kept, as a character: 0x47xx
    // written to unit 4 gives "4:G". Writes to other words leave no line.
    void attach(SimUnit& u) {
        u.addWriteHook([this](SimUnit& unit, char area, uint32_t word, int) {
            char b[48];
            if (area == 'C' && word == 425)
                std::snprintf(b, sizeof b, "%d:mode%d", unit.number(), unit.read('C', 425));
            else if (area == 'D' && word == 8616)
                std::snprintf(b, sizeof b, "%d:flag%d", unit.number(), unit.read('D', 8616));
            else if (area == 'C' && word == 410)
                std::snprintf(b, sizeof b, "%d:%c", unit.number(), char(unit.read('C', 410) >> 8));
            else
                return;
            // The list is shared between the hook and the test body, so both appending here and
            // copying in take() hold the same lock.
            std::lock_guard<std::mutex> l(m);
            lines.push_back(b);
        });
    }
    // Returns a copy and leaves the list as it is. A test that wants only the writes of its next
    // step has to clear lines first.
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> l(m);
        return lines;
    }
};

// Both tools and commands are indexed from 0 while units are numbered from 1: spindle 5 is unit(5)
// but tools[4] and commands[4].
struct CalRig : SimMainRig {
    explicit CalRig(int units) : SimMainRig(units) {
        start(0);
        DBase->UserLevel = 1;
        for (int u = 1; u <= units; ++u) {
            tools.push_back(std::make_unique<SimToolMcu>(*sim->unit(u), *commands[size_t(u - 1)]));
            SimStoreToolRecord(*sim->unit(u), SimDemoToolRecord(0));
        }
        // show() returns at once, so the test can go on working with a window while it is open.
        RunCalibrationDialog = [](QDialog* d) { d->show(); };
    }
    // The file dialog hook goes first because the tests' lambdas capture paths declared after the
    // rig, which are already destroyed by now. The windows are then closed and deleted here, while
    // the simulated units, which are members of the rig or its base, still exist to take what
    // closing sends.
    ~CalRig() {
        TFileDialog::Hook = nullptr;
        for (QDialog* d : open)
            if (d) d->close();
        settle();
        // The list holds QPointers, so a window that has deleted itself reads as null here and the
        // delete does nothing.
        for (QDialog* d : open) delete d;
    }
    template <class W>
    W* show(W* w) {
        // The window is noted before it is shown, so the destructor closes and deletes it even
        // when an ASSERT ends the test early.
        open.push_back(w);
        w->show();
        settle();
        return w;
    }
    SimUnit& unit(int n) { return *sim->unit(n); }
    std::vector<std::unique_ptr<SimToolMcu>> tools;
    std::vector<QPointer<QDialog>> open;
};

// A backup image whose tool words (from word 200) hold the record.
std::unique_ptr<BackupImage> ImageWithTool(ToolRecord t) {
    auto image = std::make_unique<BackupImage>();
    short words[160];
    TWinComms::ConvertToolRecord(t, words, 1);
    // Copies 140 words, which fill image words 200 to 339, the same numbers the R area tests use
    // for a live unit: the override rate lands in word 210, for example.
    std::memcpy(image->words + 200, words, 140 * sizeof(short));
    return image;
}

template <class T>
T* child(QWidget* w, const char* name) {
    // An ASSERT cannot be used in a function that returns a value, so a missing child is only
    // reported here, by name, and the test carries on with null.
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

QString text(QWidget* w, const char* name) {
    // Tries an edit field first and falls back to a label, so one helper reads both the inputs and
    // the monitor readouts.
    if (auto* e = w->findChild<QLineEdit*>(name)) return e->text();
    return child<QLabel>(w, name)->text();
}

void setText(QWidget* w, const char* name, const QString& t) {
    child<QLineEdit>(w, name)->setText(t);
}

// click() toggles a checkable button, so two presses bring it back to where it was. On a disabled
// button it does nothing.
void press(QWidget* w, const char* name) {
    child<QPushButton>(w, name)->click();
}

// Asks for the latched state of a checkable button, not whether the mouse is holding it.
bool down(QWidget* w, const char* name) {
    return child<QPushButton>(w, name)->isChecked();
}

}  // namespace

TEST(TCToolC, LinkModeFollowsTheSpindleFromOpenToClose) {
    CalRig rig(5);
    LinkLog log;
    // The neighbours 3 and 5 are logged as well as 4, and all of them before the window exists, so
    // the very first write of the opening is caught and one to the wrong unit would show up.
    for (int u : {3, 4, 5}) log.attach(rig.unit(u));
    auto* w = rig.show(new TCToolC(4, rig.main.get(), 0));
    // The opening receive goes on after show() returns. Message 8 is the sign that it has ended
    // and the fields can be read.
    ASSERT_TRUE(waitFor([&] { return rig.messages.shown(8); }, 3000));
    auto lines = log.take();
    // Only the first three lines are fixed: link mode, then flag, then the first item request,
    // which must not come before the other two. Further requests may follow.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "4:mode2");
    EXPECT_EQ(lines[1], "4:flag1");
    EXPECT_EQ(lines[2], "4:G");
    EXPECT_EQ(text(w, "Tid"), "T00001");
    EXPECT_EQ(text(w, "Tty"), "ZT-MCU50");
    EXPECT_EQ(text(w, "Fsc"), "50.00");
    EXPECT_EQ(text(w, "Adf"), "2.250");
    EXPECT_EQ(text(w, "Ton"), "12345");
    EXPECT_EQ(child<QDateEdit>(w, "Dat")->date(), QDate(2024, 12, 1));

    // The list index is the spindle number less one, so index 2 is spindle 3 and index 4 is
    // spindle 5. The log is cleared in between to keep only the second move.
    child<QComboBox>(w, "SNo")->setCurrentIndex(2);
    log.lines.clear();
    child<QComboBox>(w, "SNo")->setCurrentIndex(4);
    // The old spindle must be out of link mode before the new one enters it. The comparison is
    // exact, so a stray extra write fails too.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"3:mode0", "3:flag0", "5:mode2", "5:flag1"}));
    // Spindle 4 was left by the first move, whose lines were cleared, so its mode word is checked
    // directly.
    EXPECT_EQ(rig.unit(4).read('C', 425), 0);

    // Auto zero and CAL on, then closed: both off, the link mode left.
    rig.tools[4]->setSignal(300);
    // The timer's handler is called by hand, so the readout is refreshed now and the test need not
    // wait for a tick.
    w->TimerTimer();
    EXPECT_EQ(text(w, "Mo1"), "300");
    press(w, "SpeedButton5");
    // The word is cast to a signed 16-bit value before comparing, since an offset can lie below
    // zero as well.
    EXPECT_EQ(int16_t(rig.unit(5).read('C', 466)), 300);
    press(w, "SpeedButton7");
    EXPECT_TRUE(rig.tools[4]->calOn());
    // Neither button is released before closing, so the zeros checked below can only come from the
    // window's own closing steps.
    w->close();
    settle();
    EXPECT_EQ(rig.unit(5).read('C', 466), 0);
    EXPECT_FALSE(rig.tools[4]->calOn());
    EXPECT_EQ(rig.unit(5).read('C', 425), 0);
    EXPECT_EQ(rig.unit(5).read('D', 8616), 0);
}

TEST(TCToolC, ReceivePartialFilesMonitorAndTransmit) {
    CalRig rig(1);
    auto* w = rig.show(new TCToolC(1, rig.main.get(), 0));
    ASSERT_TRUE(waitFor([&] { return rig.messages.shown(8); }, 3000));
    // Only some items answer: warning 78, the others shown as zero.
    for (char c : std::string("ABDEFGHIJK")) rig.tools[0]->setSilentItem(c, true);
    // The recorder keeps every box since the start. Clearing it before each step lets the exact
    // list below stand for that step alone.
    rig.messages.boxes.clear();
    w->BitBtnClick(4);
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{78});
    EXPECT_EQ(text(w, "Tid"), "");
    EXPECT_EQ(text(w, "Fsc"), "50.00");
    for (char c : std::string("ABDEFGHIJK")) rig.tools[0]->setSilentItem(c, false);

    // Files: 83 bytes fail, 100 bytes load their first 84.
    ToolMcuFileRecord f;
    std::strcpy(f.record.toolId, "FILE01");
    f.overrideRate = 1025;
    const auto ztm = rig.home.file("t.ztm");
    ASSERT_TRUE(toolfiles::WriteToolMcuFile(ztm, f));
    std::string bytes = readBytes(ztm);
    // One answer serves both loading and saving, so the save below overwrites the file that was
    // just loaded.
    TFileDialog::Hook = [&](const TFileDialog::Request&) {
        return QString::fromStdString(ztm.string());
    };
    writeBytes(ztm, bytes.substr(0, 83));
    rig.messages.boxes.clear();
    w->BitBtnClick(1);
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{9});
    // 84 valid bytes and 16 of filler make 100. The filler must neither cause a refusal nor reach
    // a field.
    writeBytes(ztm, bytes + std::string(16, 'q'));
    w->BitBtnClick(1);
    EXPECT_EQ(text(w, "Tid"), "FILE01");
    // The rate is stored in tenths of a percent: 1025 is shown as 102.5.
    EXPECT_EQ(text(w, "Ove"), "102.5");
    // Save writes exactly 84 bytes of what the controls show.
    w->BitBtnClick(2);
    // The file held 100 bytes before saving, so 84 also proves that the old tail was cut off and
    // not left behind.
    EXPECT_EQ(readBytes(ztm).size(), 84u);

    // Monitor: torque = a / 2047 x (FS x 1.25 / (V - 1.25)), corrected by the coefficient; a
    // full-scale output of 1.25 V shows 0.00.
    rig.tools[0]->setSignal(1000);
    // With these values the scale is 50 x 1.25 / (2.25 - 1.25) = 62.5. A signal of 1000 gives 1000
    // / 2047 x 62.5 = 30.53, and the coefficient of 50 doubles it to 61.06.
    setText(w, "Fsc", "50.00");
    setText(w, "Adf", "2.250");
    setText(w, "Tco", "50.00");
    w->TimerTimer();
    EXPECT_EQ(text(w, "Mo3"), QString::asprintf("%1.2f", 1000 / 2047.0 * 62.5 * 2));
    // The voltage readout starts from 1.25 V at zero signal, so 1000 gives 0.611 + 1.25 = 1.861.
    EXPECT_EQ(text(w, "Mo2"), QString::asprintf("%1.3f", 1000 / 2047.0 * 1.25 + 1.25));
    // Now V - 1.25 is zero, and the readout has to show 0.00 instead of dividing by it.
    setText(w, "Adf", "1.250");
    w->TimerTimer();
    EXPECT_EQ(text(w, "Mo3"), "0.00");

    // Transmit without "Permission writing": only the four calibration words, then command 3.
    rig.tools[0]->clearRequests();
    rig.commands[0]->clearCommands();
    press(w, "SpeedButton1");
    setText(w, "Ove", "95.0");
    setText(w, "Zea", "4");
    setText(w, "Caa", "6");
    rig.messages.boxes.clear();
    w->BitBtnClick(3);
    EXPECT_EQ(MessageNumbers(rig.messages), (std::vector<int>{2, 8, 138}));
    EXPECT_EQ(rig.unit(1).read('R', 248), 1);
    // The override travels in tenths, 95.0 as 950, while the two allowances go as plain whole
    // numbers.
    EXPECT_EQ(rig.unit(1).read('R', 210), 950);
    EXPECT_EQ(rig.unit(1).read('R', 206), 4);
    EXPECT_EQ(rig.unit(1).read('R', 205), 6);
    EXPECT_EQ(rig.commands[0]->commands(), std::vector<uint16_t>{3});
    EXPECT_TRUE(rig.tools[0]->requests().empty());
    // Answered No: nothing.
    rig.messages.setAnswer(TMsge::IDNO);
    rig.commands[0]->clearCommands();
    w->BitBtnClick(3);
    EXPECT_TRUE(rig.commands[0]->commands().empty());
}

TEST(TCToolC, DebugPartsAndBackupView) {
    CalRig rig(1);
    auto* w = rig.show(new TCToolC(1, rig.main.get(), 0));
    EXPECT_FALSE(child<QPushButton>(w, "BitBtn1")->isVisible());
    EXPECT_FALSE(child<QGroupBox>(w, "GroupBox1")->isEnabled());
    EXPECT_FALSE(child<QGroupBox>(w, "ErrGroup")->isVisible());
    ASSERT_TRUE(waitFor([&] { return rig.messages.shown(8); }, 3000));
    // Regist unticked does nothing.
    rig.tools[0]->clearRequests();
    w->BitBtnClick(0);
    EXPECT_TRUE(rig.tools[0]->requests().empty());
    // The first window was made without the debug settings. The second one is made after they are
    // written, so each shows the state of the file at its own opening.
    w->close();

    IniFile ini(home::file("Forms.zin"));
    ini.writeBool("Main", "MainMenu_Debug", true);
    ini.writeBool("CToolC", "Debug", true);
    auto* d = rig.show(new TCToolC(1, rig.main.get(), 0));
    EXPECT_TRUE(child<QPushButton>(d, "BitBtn1")->isVisible());
    EXPECT_TRUE(child<QGroupBox>(d, "GroupBox1")->isEnabled());
    EXPECT_TRUE(child<QGroupBox>(d, "ErrGroup")->isVisible());
    // Message 8 from the first window is still in the recorder, so waiting for it would succeed at
    // once. The tool ID is awaited instead.
    ASSERT_TRUE(waitFor([&] { return text(d, "Tid") == "T00001"; }, 3000));
    child<QLineEdit>(d, "Tid")->setText("NEW9");
    child<QCheckBox>(d, "CheckBox1")->setChecked(true);
    rig.messages.boxes.clear();
    d->BitBtnClick(0);
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{8});
    // The ID goes to the tool padded with blanks to six characters.
    EXPECT_EQ(rig.tools[0]->item('A'), "NEW9  ");
    EXPECT_EQ(rig.tools[0]->stores(), 1);
    // The tool table pick fills the tool type and the scale values of the chosen entry.
    TDemo::WriteExampleToolTable();
    // The entry is looked up here independently of the window, so the fields below are compared
    // with the table itself and not with fixed numbers.
    ToolRecord entry{};
    const std::string demoType = TDemo::ToolTypeOfKind(0);
    ASSERT_TRUE(TDBase::FindToolTableEntry(demoType, entry));
    // The chooser is global to the program. It stands in for the dialog during one pick and is
    // reset straight after.
    TDBase::ToolTableChooser = [demoType](const std::filesystem::path& folder,
                                          std::filesystem::path& chosen) {
        chosen = folder / (demoType + ".tlst");
        return true;
    };
    d->BitBtnClick(6);
    TDBase::ToolTableChooser = nullptr;
    EXPECT_EQ(text(d, "Tty"), QString::fromStdString(demoType));
    EXPECT_EQ(text(d, "Fsc"),
              QString::asprintf(DBase->TorqueFormat.c_str(), double(entry.Full_scale)));
    // The output voltage and the coefficient are whole hundredths in the record, so 225 would
    // appear as 2.25.
    EXPECT_EQ(text(d, "Adf"), QString::asprintf("%1.2f", entry.Full_scale_out * 0.01));
    EXPECT_EQ(text(d, "Tco"), QString::asprintf("%1.2f", entry.TrqCoef * 0.01));
    // Makes sure the entry holds real data: an empty record could otherwise agree with empty
    // fields.
    EXPECT_NE(entry.Full_scale, 0.0f);
    press(d, "SpeedButton9");
    // Called directly so the counter line is filled without waiting for its timer.
    d->ErrTimerTimer();
    EXPECT_TRUE(text(d, "StatusPanel0").startsWith("WriteCnt:"));
    press(d, "SpeedButton10");
    // Counters are kept per spindle from index 0, so this is spindle 1.
    EXPECT_EQ(WinComms->ToolMcuCounter[0], 0);
    d->close();

    // Backup view: the tool words of the image; the tool's own fields empty.
    ToolRecord t = SimDemoToolRecord(0);
    // Values chosen to be recognisable in the window: 1040 has to appear as 104.0, the flag as a
    // pressed button and the 7 unchanged.
    t.Override_rate = 1040;
    t.OverrideUuseFlag = 1;
    t.ZERO_alowance = 7;
    auto image = ImageWithTool(t);
    auto* b = rig.show(new TCToolC(1, rig.main.get(), 1000, image.get()));
    ASSERT_TRUE(waitFor([&] { return text(b, "Ove") == "104.0"; }, 3000));
    EXPECT_TRUE(b->windowTitle().endsWith(" (Backup view)"));
    EXPECT_EQ(text(b, "Fsc"), "0.00");
    EXPECT_EQ(text(b, "Tid"), "");
    EXPECT_EQ(text(b, "Zea"), "7");
    EXPECT_EQ(child<QDateEdit>(b, "Dat")->date(), QDate(2000, 1, 1));
    EXPECT_TRUE(down(b, "SpeedButton1"));
    EXPECT_FALSE(child<QPushButton>(b, "BitBtn4")->isEnabled());
    // The picture is for a person to look at. Nothing is compared with it, and a failed save does
    // not fail the test.
    b->grab().save(ScreenshotPath("tool-mcu-proofreading.png"));
}

TEST(TCToolC, NoSpindleSendsNothing) {
    CalRig rig(1);
    auto* w = rig.show(new TCToolC(0, rig.main.get(), 0));
    settle();
    // Reset only after the window has settled, so the frame count covers just the two presses
    // below.
    rig.unit(1).resetCounters();
    rig.messages.boxes.clear();
    w->BitBtnClick(4);
    w->SpeedButtonClick(7);
    // Spindle 0 stands for no spindle. Each press is refused with its own warning 25, and not one
    // frame may go out.
    EXPECT_EQ(MessageNumbers(rig.messages), (std::vector<int>{25, 25}));
    EXPECT_EQ(rig.unit(1).counters().frames, 0u);
}

TEST(TCToolI, ChecksPairsTransmitAndFiles) {
    CalRig rig(2);
    SimUnit& u = rig.unit(1);
    // The unit is filled before the window opens, since the opening receive reads these words.
    // Torque and voltages are in hundredths: 3000 becomes 30.00 and 250 becomes 2.50.
    u.write32('R', 200, 3000);
    u.write('R', 204, 210);
    u.write('R', 211, 250);
    u.write('R', 205, 5);
    u.write('R', 206, 3);
    u.write('R', 210, 1000);
    auto* w = rig.show(new TCToolI(1, rig.main.get(), 0));
    ASSERT_TRUE(waitFor([&] { return rig.messages.shown(8); }, 3000));
    EXPECT_EQ(u.read('C', 467), 2);  // auto zero off at open
    EXPECT_EQ(text(w, "Fsc"), "30.00");
    EXPECT_EQ(text(w, "Fso"), "2.50");

    // Unticked with ZERO allowance 0: warning 12, no question.
    setText(w, "Zer", "0");
    rig.messages.boxes.clear();
    w->BitBtnClick(2);
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{12});
    // Ticked with an empty CAL voltage: 12 again.
    child<QCheckBox>(w, "Pw")->setChecked(true);
    setText(w, "Cvo", "");
    rig.messages.boxes.clear();
    w->BitBtnClick(2);
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{12});
    child<QCheckBox>(w, "Pw")->setChecked(false);

    // The Override and User Torque ON buttons release each other.
    press(w, "SpeedButton7");
    press(w, "SpeedButton9");
    EXPECT_FALSE(down(w, "SpeedButton7"));
    EXPECT_TRUE(down(w, "SpeedButton9"));
    press(w, "SpeedButton7");
    EXPECT_FALSE(down(w, "SpeedButton9"));
    // Leaves the user torque button pressed and the override button released, which the transmit
    // below has to store as R503000 = 1 and R248 = 0.
    press(w, "SpeedButton9");

    // An override outside its range: warning 241, nothing sent.
    setText(w, "Zer", "4");
    setText(w, "Cal", "6");
    // These three differ from what the unit holds on purpose: if the unticked transmit wrote any
    // of them, the checks on R200, R204 and R211 would fail.
    setText(w, "Fsc", "99.00");
    setText(w, "Fso", "1.00");
    setText(w, "Cvo", "1.00");
    setText(w, "Ove", "120");
    rig.commands[0]->clearCommands();
    rig.messages.boxes.clear();
    w->BitBtnClick(2);
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{241});
    // Still the 1000 written at the start, so the refused value did not get through.
    EXPECT_EQ(u.read('R', 210), 1000);

    // Unticked transmit: allowances, override, its use and the user torque use, then command
    // 3; the full scale, CAL voltage and full-scale output stay as read.
    setText(w, "Ove", "95.5");
    rig.messages.boxes.clear();
    w->BitBtnClick(2);
    EXPECT_EQ(MessageNumbers(rig.messages), (std::vector<int>{2, 138}));
    EXPECT_EQ(u.read('R', 205), 6);
    EXPECT_EQ(u.read('R', 206), 4);
    EXPECT_EQ(u.read('R', 210), 955);
    EXPECT_EQ(u.read('R', 248), 0);
    EXPECT_EQ(u.read('R', 503000), 1);
    EXPECT_EQ(u.read32('R', 200), 3000u);
    EXPECT_EQ(u.read('R', 204), 210);
    EXPECT_EQ(u.read('R', 211), 250);
    EXPECT_EQ(rig.commands[0]->commands(), std::vector<uint16_t>{3});

    // Files: a saved one has zero live values; 27 bytes fail.
    const auto zti = rig.home.file("a.zti");
    TFileDialog::Hook = [&](const TFileDialog::Request&) {
        return QString::fromStdString(zti.string());
    };
    w->BitBtnClick(1);
    const std::string bytes = readBytes(zti);
    // An ASSERT, because the next steps cut pieces out of these bytes and mean nothing at another
    // length.
    ASSERT_EQ(bytes.size(), 28u);
    EXPECT_EQ(bytes.substr(0, 8), std::string(8, '\0'));
    writeBytes(zti, bytes.substr(0, 27));
    rig.messages.boxes.clear();
    w->BitBtnClick(0);
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{9});

    // Leaving a spindle with auto zero and CAL on switches them off there first.
    press(w, "SpeedButton3");
    // In C467 the value 1 is on and 2 is off, so "off" must not be tested as zero.
    EXPECT_EQ(u.read('C', 467), 1);
    press(w, "SpeedButton5");
    // Cleared after CAL was switched on, so the single command 11 below belongs to leaving the
    // spindle. It is looked for at unit 1, although the window now shows spindle 2.
    rig.commands[0]->clearCommands();
    child<QComboBox>(w, "SNo")->setCurrentIndex(1);
    EXPECT_EQ(u.read('C', 467), 2);
    EXPECT_EQ(rig.commands[0]->commands(), std::vector<uint16_t>{11});
    EXPECT_FALSE(down(w, "SpeedButton3"));
    w->grab().save(ScreenshotPath("tool-older-family.png"));
}

TEST(TCToolI, BackupViewShowsTheImage) {
    CalRig rig(1);
    ToolRecord t = SimDemoToolRecord(1);
    t.Override_rate = 990;
    t.CAL_alowance = 9;
    auto image = ImageWithTool(t);
    // Words of the second area sit in the same array, shifted down by SecondAreaOffset, so a unit
    // address has to be reduced by it first.
    image->words[503000 - BackupImage::SecondAreaOffset] = 1;
    rig.unit(1).resetCounters();
    auto* w = rig.show(new TCToolI(1, rig.main.get(), 1000, image.get()));
    ASSERT_TRUE(waitFor([&] { return text(w, "Ove") == "99.0"; }, 3000));
    EXPECT_EQ(text(w, "Cal"), "9");
    EXPECT_TRUE(down(w, "SpeedButton9"));
    // Opened on a live unit this window writes C467 at once. With an image it must not write to
    // the unit at all.
    EXPECT_EQ(rig.unit(1).counters().writes, 0u);
}

TEST(TCToolIEdit, RowsRangeFilesAndSend) {
    CalRig rig(1);
    SimUnit& u = rig.unit(1);
    u.write32('R', 200, 5000);
    // The limit on the panel comes from R250, not from the full scale in R200: 5200 is shown as
    // 52.00.
    u.write32('R', 250, 5200);
    auto* w = rig.show(new TCToolIEdit(1, rig.main.get(), 0));
    auto* grid = child<QTableWidget>(w, "StringGrid");
    EXPECT_EQ(text(w, "Panel_MaxTorque"), "52.00");

    // Def pad range: ZEV 50, 10 %, limit 52 -> 45 to 52; no number -> 0 to 0.
    grid->item(0, 2)->setText("50.00");
    // Ten percent around 50.00 is 45 to 55, and the upper end is then cut to the limit of 52.
    double lo = 0, hi = 0;
    w->DefRange(0, lo, hi);
    EXPECT_DOUBLE_EQ(lo, 45.0);
    EXPECT_DOUBLE_EQ(hi, 52.0);
    grid->item(0, 2)->setText("abc");
    w->DefRange(0, lo, hi);
    // The variables still held 45 and 52, so the zeros show that both are set even when the cell
    // has no number.
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 0.0);

    // The rows are out of order so that sending has something to sort. Columns 2 and 3 get equal
    // values, so the curve has no correction to make.
    const char* zev[4] = {"30.00", "10.00", "40.00", "20.00"};
    for (int r = 0; r < 4; ++r) {
        grid->item(r, 2)->setText(zev[r]);
        grid->item(r, 3)->setText(zev[r]);
    }
    // Three of the four rows are entered in column 1, and sending stops at warning 160. The same
    // send goes through once the fourth has been entered as well.
    for (int r = 0; r < 3; ++r) w->CellEnter(r, 1);
    rig.messages.boxes.clear();
    w->BitBtnClick(4);
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{160});

    // Save: the rows, a zero curve.
    w->CellEnter(3, 1);
    const auto zte = rig.home.file("a.zte");
    TFileDialog::Hook = [&](const TFileDialog::Request&) {
        return QString::fromStdString(zte.string());
    };
    w->BitBtnClick(3);
    const std::string bytes = readBytes(zte);
    ASSERT_EQ(bytes.size(), 8408u);
    // The curve starts at byte 200 and takes 4096 words of 2 bytes, the same 4096 words that a
    // send puts at R503110.
    EXPECT_EQ(bytes.substr(200, 8192), std::string(8192, '\0'));

    // Send: sorted rows, the curve and its sum.
    rig.messages.boxes.clear();
    w->BitBtnClick(4);
    EXPECT_EQ(MessageNumbers(rig.messages), (std::vector<int>{2, 138}));
    EXPECT_EQ(grid->item(0, 2)->text(), "10.00");
    EXPECT_EQ(grid->item(3, 2)->text(), "40.00");
    EXPECT_EQ(u.read('R', 503002), 4);
    // The check sum is 16 bits wide and wraps: 65535 + 2 gives 1. The cast after each addition
    // keeps the test's sum wrapping in the same way.
    uint16_t sum = 0;
    for (uint16_t v : u.readBlock('R', 503110, 4096)) sum = uint16_t(sum + v);
    EXPECT_EQ(u.read('R', 503001), sum);
    // The curve is 2048 values of two words each, so index 2047 is the last one. Without a
    // correction it ends at the full scale, 5000 for 50.00.
    EXPECT_EQ(int32_t(u.read32('R', 503110 + 2 * 2047)), 5000);

    // No maximum torque: refused with warning 240.
    child<QLabel>(w, "Panel_MaxTorque")->setToolTip("0.00");
    rig.messages.boxes.clear();
    w->BitBtnClick(4);
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{240});
    w->grab().save(ScreenshotPath("torque-adjust-editor.png"));
}

TEST(TCToolN, OverrideAndLiveTorque) {
    CalRig rig(1);
    SimUnit& u = rig.unit(1);
    u.write('R', 210, 1055);
    u.write('R', 248, 1);
    auto* w = rig.show(new TCToolN(1, rig.main.get()));
    // Reads the unit explicitly, so the fields checked next are those of the words written above.
    w->BitBtnClick(1);
    EXPECT_EQ(text(w, "Ove"), "105.5");
    EXPECT_TRUE(down(w, "SpeedButton3"));

    setText(w, "Ove", "100.0");
    rig.commands[0]->clearCommands();
    rig.messages.boxes.clear();
    w->BitBtnClick(0);
    EXPECT_EQ(MessageNumbers(rig.messages), (std::vector<int>{2, 8}));
    EXPECT_EQ(u.read('R', 210), 1000);
    EXPECT_EQ(u.read('R', 248), 1);
    EXPECT_EQ(rig.commands[0]->commands(), std::vector<uint16_t>{3});
    // Text that is not a number gets the same warning 241 as a value out of range.
    setText(w, "Ove", "ten");
    rig.messages.boxes.clear();
    w->BitBtnClick(0);
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{241});

    // Live torque (the demo tool's signal on a 50 N·m full scale), scaled by 95 %.
    rig.tools[0]->setSignal(1024);
    setText(w, "Ove", "95");
    w->TimerTimer();
    // The torque is a signed 32-bit value in hundredths, so the expected text is worked out from
    // the unit's own word and not from the signal.
    const double torque = int32_t(u.read32('C', 336)) / 100.0;
    // The cast to float is part of the expectation: it can decide how the second decimal is
    // rounded.
    EXPECT_EQ(text(w, "Trq"), QString::asprintf("%1.2f", float(torque) * 0.95));
    // With this button pressed the live torque is shown unscaled, although the field still says
    // 95.
    press(w, "SpeedButton4");
    w->TimerTimer();
    EXPECT_EQ(text(w, "Trq"), QString::asprintf("%1.2f", float(torque)));
    w->grab().save(ScreenshotPath("current-tool.png"));
}

TEST(ToolCalibrationHook, ToolWindowOpensTheWindowOfItsKind) {
    CalRig rig(1);
    RegisterCalibrationWindows();
    // Set again after the registration so that this choice is the one in force. The three windows
    // then stand open side by side.
    RunCalibrationDialog = [](QDialog* d) { d->show(); };
    auto* tool = new TCTool(rig.main.get());
    CTool = tool;
    rig.main->AddChild(tool)->show();
    settle();
    for (int kind = 0; kind < 3; ++kind) TCTool::OpenCalibration(tool, kind, 1, 0);
    settle();
    ASSERT_NE(CToolC, nullptr);
    ASSERT_NE(CToolI, nullptr);
    ASSERT_NE(CToolN, nullptr);
    EXPECT_EQ(CToolC->Spindle(), 1);
    // The windows have different classes, so the list names their common base to let one loop
    // close them all.
    for (QDialog* d : std::initializer_list<QDialog*>{CToolC, CToolI, CToolN}) d->close();
    settle();
    // The hook outlives this test, so it is taken back for the tests that run after it.
    TCTool::OpenCalibration = nullptr;
    // The tool window sits in a frame of the main window, and it is the frame that has to be
    // closed.
    TFormPosition::Frame(tool)->close();
    settle();
}
