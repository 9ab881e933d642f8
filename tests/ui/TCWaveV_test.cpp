// The voltage wave window and its two dialogs against simulated units: receive and drawing,
// refusals that keep the wave on show, start with its two boxes, files, window settings, the
// settings dialog's transfers and manual scale, and the capacitance dialog.
#include "waves/ui/TCWaveV.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "PdfSupport.h"
#include "SimMainRig.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TAWait.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TPrint.h"
#include "waves/VoltageWaveFile.h"
#include "waves/ui/TCWaveVc.h"
#include "waves/ui/TCWaveVs.h"
#include "waves/ui/WaveRegistration.h"

namespace {
// Opens the window as a child of main and sets the global CWaveV to it. The Debug key is written
// first, since it decides whether the Start button, BitBtn3, is visible.
TCWaveV* openWindow(TMain& main, bool debug = false) {
    IniFile(home::file("Forms.zin")).writeBool("CWaveV", "Debug", debug);
    auto* w = new TCWaveV(&main);
    CWaveV = w;
    main.AddChild(w)->show();
    settle();
    return w;
}
// The name must exist, as the result of findChild is used unchecked. Qt ignores click() on a
// disabled button, so a test that expects an effect also relies on the button being enabled.
void click(QWidget* w, const char* name) {
    w->findChild<QPushButton*>(name)->click();
    settle();
}
bool button(QWidget* w, const char* name) {
    return w->findChild<QPushButton*>(name)->isEnabled();
}
// Alpha is masked out and the colour must match exactly, so blended edge pixels are not counted.
int pixels(const QImage& img, QRgb colour) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}
// Lit means anything but pure black, whatever the colour, so grid, wave and crosshair all count.
int litInRow(const QImage& img, int y) {
    int n = 0;
    for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) != 0;
    return n;
}
int litInColumn(const QImage& img, int x) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y) n += (img.pixel(x, y) & 0xFFFFFF) != 0;
    return n;
}
// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string.
std::string fileBytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}
}  // namespace

TEST(TCWaveV, ReceiveDrawsTheWaveAndEnablesCapacitor) {
    SimMainRig rig(1);
    rig.start(0);
    TCWaveV* w = openWindow(*rig.main);
    // Shown empty: the grid only, no ticks, Capacitor disabled.
    EXPECT_EQ(w->VoltTick(0), "");
    EXPECT_FALSE(button(w, "BitBtn9"));
    const QImage& img = w->Image();
    ASSERT_EQ(img.size(), QSize(602, 320));
    // The grid has four lines each way, a quarter of the picture apart. The bottom row and the
    // left column carry no line of their own, so at most the four crossing lines light a pixel
    // there.
    for (int y : {0, 80, 160, 240}) EXPECT_GT(litInRow(img, y), 100) << y;
    for (int x : {149, 300, 450, 601}) EXPECT_GT(litInColumn(img, x), 50) << x;
    EXPECT_LE(litInRow(img, 319), 4);  // only where the vertical lines cross it
    EXPECT_LE(litInColumn(img, 0), 4);

    click(w, "BitBtn4");
    EXPECT_TRUE(rig.messages.boxes.isEmpty());
    EXPECT_EQ(VoltageWaveFile::Count(w->Record()), 1000);
    EXPECT_TRUE(w->ScaleUsable());
    EXPECT_TRUE(button(w, "BitBtn9"));
    EXPECT_EQ(w->Points().StartIndex, 199);
    EXPECT_GT(pixels(w->Image(), qRgb(255, 0, 0)), 500);    // the wave in the default red
    EXPECT_GT(pixels(w->Image(), qRgb(0, 255, 255)), 300);  // the crosshair
    // Auto: 0..48 V fits the table value 60, 1000 ms the value 1000.
    EXPECT_EQ(w->VoltTick(0), "0.00");
    EXPECT_EQ(w->VoltTick(4), "60.00");
    EXPECT_EQ(w->TimeTick(2), "500.00");
    EXPECT_EQ(w->findChild<QLabel*>("Dt")->text(), "2024/05/12 10:30");
    w->grab().save("TCWaveV_receive.png");  // for a person to look at

    // Clear empties the record and the drawing; the Capacitor button stays as drawn.
    click(w, "BitBtn7");
    // Clear blanks the tick texts as well and works out no new scale for the empty record.
    EXPECT_EQ(VoltageWaveFile::Count(w->Record()), 0);
    EXPECT_EQ(w->VoltTick(0), "");
    EXPECT_EQ(pixels(w->Image(), qRgb(255, 0, 0)), 0);
    EXPECT_TRUE(button(w, "BitBtn9"));
    // Data scale over an empty record: nothing drawn.
    w->findChild<QComboBox*>("Sca")->setCurrentIndex(1);
    EXPECT_FALSE(w->ScaleUsable());
    EXPECT_EQ(w->VoltTick(4), "");
    w->findChild<QComboBox*>("Sca")->setCurrentIndex(0);
    // Choosing Auto again does work out a scale, even without samples, so the ticks return with
    // 0.40 at the top.
    EXPECT_EQ(w->VoltTick(4), "0.40");
}

TEST(TCWaveV, RefusedReceivesKeepTheWaveOnShow) {
    SimMainRig rig(1);
    rig.start(0);
    TCWaveV* w = openWindow(*rig.main);
    click(w, "BitBtn4");
    ASSERT_EQ(VoltageWaveFile::Count(w->Record()), 1000);
    // A copy, not a reference: later drawing into the window's picture must not change what it is
    // compared with.
    const QImage before = w->Image();
    // Both counts are refused with message 7, none at all and one above 4000. The check has to
    // come before the record is overwritten, or the old wave would be lost.
    for (int count : {0, 4001}) {
        rig.messages.boxes.clear();
        rig.sim->unit(1)->write('R', 536001, uint16_t(count));
        click(w, "BitBtn4");
        EXPECT_TRUE(rig.messages.shown(7)) << count;
        EXPECT_EQ(VoltageWaveFile::Count(w->Record()), 1000) << count;
        EXPECT_EQ(w->Image(), before) << count;
    }
    // With the simulator stopped the transfer itself fails, which is reported as message 6 instead
    // of 7.
    rig.sim->stop();
    rig.messages.boxes.clear();
    click(w, "BitBtn4");
    EXPECT_TRUE(rig.messages.shown(6));
    EXPECT_EQ(VoltageWaveFile::Count(w->Record()), 1000);
    EXPECT_EQ(w->Image(), before);
}

TEST(TCWaveV, ReceivedIntervalZeroShowsAndSavesAsOne) {
    SimMainRig rig(1);
    rig.start(0);
    TCWaveV* w = openWindow(*rig.main);
    // An interval of 0 would put all samples at the same time and leave the time axis without
    // length. It is taken as 1, so 1000 samples span 1000 ms.
    rig.sim->unit(1)->write('R', 536000, 0);
    click(w, "BitBtn4");
    EXPECT_EQ(VoltageWaveFile::Interval(w->Record()), 1);
    w->findChild<QComboBox*>("Sca")->setCurrentIndex(1);  // Data: 0..1000 ms
    EXPECT_EQ(w->TimeTick(4), "1000.00");
    const auto path = rig.home.file("one.zvd");
    ASSERT_TRUE(w->SaveFile(QString::fromStdString(path.string())));
    const std::string bytes = fileBytes(path);
    // Asserted, because the lines below index into the bytes. The interval leads the file as a
    // 16-bit value, low byte first: 1, 0.
    ASSERT_EQ(bytes.size(), 16016u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 0);
}

TEST(TCWaveV, SaveOpenRoundTripAndRefusedFiles) {
    SimMainRig rig(1);
    rig.start(0);
    TCWaveV* w = openWindow(*rig.main);
    // The folder is there once the window is open, before anything has been saved.
    EXPECT_TRUE(std::filesystem::is_directory(rig.home.file("VoltageWave")));
    click(w, "BitBtn4");
    const auto a = rig.home.file("VoltageWave/a.zvd");
    const auto b = rig.home.file("VoltageWave/b.zvd");
    ASSERT_TRUE(w->SaveFile(QString::fromStdString(a.string())));
    // Clearing first makes sure that what goes into b comes from reading a and not from the record
    // still in memory.
    click(w, "BitBtn7");  // clear, then open the file again
    ASSERT_TRUE(w->OpenFile(QString::fromStdString(a.string())));
    EXPECT_TRUE(button(w, "BitBtn9"));
    ASSERT_TRUE(w->SaveFile(QString::fromStdString(b.string())));
    EXPECT_EQ(fileBytes(a), fileBytes(b));

    const QImage shown = w->Image();
    // Returns true when OpenFile turns the data down. The stream is a temporary that closes at the
    // end of its statement, so the file is complete before it is opened.
    auto refused = [&](const std::string& data) {
        const auto p = rig.home.file("bad.zvd");
        std::ofstream(p, std::ios::binary | std::ios::trunc)
            .write(data.data(), std::streamsize(data.size()));
        return !w->OpenFile(QString::fromStdString(p.string()));
    };
    std::string bytes = fileBytes(a);
    // One byte short of the full 16016.
    EXPECT_TRUE(refused(bytes.substr(0, 16015)));
    // The count follows the interval, low byte first: A1 0F is 0x0FA1 = 4001. The size is right
    // here, so only the count can cause the refusal.
    bytes[2] = char(0xA1);  // 4001
    bytes[3] = char(0x0F);
    EXPECT_TRUE(refused(bytes));
    EXPECT_EQ(VoltageWaveFile::Count(w->Record()), 1000);
    EXPECT_EQ(w->Image(), shown);
}

TEST(TCWaveV, StartShowsFinishedOrTimeOut) {
    SimMainRig rig(1);
    rig.start(0);
    TCWaveV* w = openWindow(*rig.main, true);
    auto* start = w->findChild<QPushButton*>("BitBtn3");
    ASSERT_FALSE(start->isHidden());
    // A short poll time keeps the test quick; the unit reports the end after a few ticks.
    WinComms->Timing.VoltageWavePoll = 20;
    rig.commands[0]->setVoltageWaveTicks(3);
    click(w, "BitBtn3");
    ASSERT_EQ(rig.messages.boxes.size(), 1);
    EXPECT_EQ(rig.messages.boxes[0].caption, "Debug");
    EXPECT_EQ(rig.messages.boxes[0].text, QString::fromUtf8("終了しました。"));
    // The mask 0xF0 leaves only the icon bits of the message box flags, so the kind of button does
    // not matter here.
    EXPECT_EQ(rig.messages.boxes[0].flags & 0xF0, unsigned(TMsge::MB_ICONINFORMATION));
    // The wait window must be gone once the result box has been shown.
    EXPECT_EQ(AWait, nullptr);
    EXPECT_TRUE(button(w, "BitBtn4"));
    EXPECT_FALSE(button(w, "BitBtn9"));  // as it was before the start

    rig.messages.boxes.clear();
    rig.commands[0]->setVoltageWaveTicks(-1);  // the unit never finishes
    // Since the unit never reports the end, this limit alone stops the poll.
    WinComms->Timing.VoltageWaveLimit = 300;
    click(w, "BitBtn3");
    ASSERT_EQ(rig.messages.boxes.size(), 1);
    EXPECT_EQ(rig.messages.boxes[0].caption, "Debug");
    EXPECT_EQ(rig.messages.boxes[0].text, QString::fromUtf8("タイムアウトエラー"));
    EXPECT_EQ(rig.messages.boxes[0].flags & 0xF0, unsigned(TMsge::MB_ICONWARNING));
    EXPECT_FALSE(w->Polling());

    rig.messages.boxes.clear();
    // A unit that does not answer gives the communication message 6, not the time-out box.
    rig.sim->stop();
    click(w, "BitBtn3");
    EXPECT_TRUE(rig.messages.shown(6));
}

// While the poll runs the window keeps its buttons disabled and refuses to close; afterwards
// it closes as usual.
TEST(TCWaveV, NoCloseWhileStartPolls) {
    SimMainRig rig(1);
    rig.start(0);
    TCWaveV* w = openWindow(*rig.main, true);
    WinComms->Timing.VoltageWavePoll = 20;
    rig.commands[0]->setVoltageWaveTicks(5);
    // Takes the place of the link's UI, so ProcessMessages runs during the poll. Each call tries
    // to close the frame and looks at a button. The flags latch: one successful close or one
    // enabled button is remembered, and polling stays true only if every call found the poll
    // running.
    struct Probe : TLinkUi {
        TCWaveV* window = nullptr;
        int calls = 0;
        bool closed = false, enabled = false, polling = true;
        void ProcessMessages() override {
            ++calls;
            polling = polling && window->Polling();
            closed = closed || TFormPosition::Frame(window)->close();
            enabled = enabled || window->findChild<QPushButton*>("BitBtn4")->isEnabled();
        }
    } probe;
    probe.window = w;
    // The probe is a local, so the previous UI has to be put back before it goes out of scope.
    TLinkUi* previous = &LinkUi();
    SetLinkUi(&probe);
    // BitBtnClick takes the button number less one, so 2 is BitBtn3, Start. It returns only when
    // the poll is over.
    w->BitBtnClick(2);
    SetLinkUi(previous);
    // Without a single call the three flags would keep their initial values and the checks below
    // would pass untested.
    EXPECT_GT(probe.calls, 0);
    EXPECT_TRUE(probe.polling);
    EXPECT_FALSE(probe.closed);
    EXPECT_FALSE(probe.enabled);
    ASSERT_EQ(CWaveV, w);
    EXPECT_TRUE(button(w, "BitBtn4"));
    click(w, "BitBtn8");
    EXPECT_EQ(CWaveV, nullptr);
}

TEST(TCWaveV, NoUnitChosenDoesNothing) {
    SimMainRig rig(1);
    rig.start(0);
    // An index of 40 selects no unit, and Unit() then gives 0. A valid index gives the unit one
    // higher, as 6 gives 7.
    IniFile(home::file("Forms.zin")).writeInteger("CWaveV", "SpindleIndex", 40);
    auto* w = new TCWaveV(rig.main.get());
    CWaveV = w;
    IniFile(home::file("Forms.zin")).writeBool("CWaveV", "Debug", true);
    rig.main->AddChild(w)->show();
    settle();
    EXPECT_EQ(w->Unit(), 0);
    // An unchanged frame count proves that nothing went over the line; the missing message box
    // alone would not.
    const uint64_t frames = rig.sim->unit(1)->counters().frames;
    click(w, "BitBtn3");
    click(w, "BitBtn4");
    EXPECT_TRUE(rig.messages.boxes.isEmpty());
    EXPECT_EQ(rig.sim->unit(1)->counters().frames, frames);
}

TEST(TCWaveV, DebugKeyAndSettingFileAtClose) {
    SimMainRig rig(1);
    rig.start(0);
    // A short setting file gives the default red.
    std::ofstream(home::file("VWaveSetting.zdt"), std::ios::binary).write("0123456789", 10);
    TCWaveV* w = openWindow(*rig.main, false);
    EXPECT_TRUE(w->findChild<QPushButton*>("BitBtn3")->isHidden());
    // Colours hold red in the low byte, so 255 is red and 0xFF0000 is blue.
    EXPECT_EQ(w->Setting().Colour, 255);
    w->Setting().Colour = 0x00FF00;
    w->Setting().VoltMax = 5;
    w->findChild<QComboBox*>("SNo")->setCurrentIndex(6);
    w->findChild<QComboBox*>("Sca")->setCurrentIndex(2);
    click(w, "BitBtn8");
    EXPECT_EQ(CWaveV, nullptr);
    // Read only after the window has closed, because closing is what writes the keys.
    IniFile forms(home::file("Forms.zin"));
    // The default is the opposite of the expected value, so a missing key fails the check too.
    EXPECT_FALSE(forms.readBool("CWaveV", "Debug", true));
    EXPECT_EQ(forms.readInteger("CWaveV", "SpindleIndex", 0), 6);
    EXPECT_EQ(forms.readInteger("CWaveV", "ScaleIndex", 0), 2);
    ASSERT_EQ(std::filesystem::file_size(home::file("VWaveSetting.zdt")), 20u);
    VoltageWaveSetting saved = VoltageWaveSetting::Load(home::file("VWaveSetting.zdt"));
    EXPECT_EQ(saved.Colour, 0x00FF00);
    EXPECT_EQ(saved.VoltMax, 5);

    w = openWindow(*rig.main, true);
    EXPECT_FALSE(w->findChild<QPushButton*>("BitBtn3")->isHidden());
    EXPECT_EQ(w->Unit(), 7);
    EXPECT_EQ(w->Setting().Colour, 0x00FF00);
    click(w, "BitBtn8");
    // forms still holds what it read before the second window, so it must read the file again.
    forms.reload();
    EXPECT_TRUE(forms.readBool("CWaveV", "Debug", false));
}

TEST(TCWaveVs, IntervalTransmitAndReceive) {
    SimMainRig rig(3);
    rig.start(0);
    VoltageWaveSetting setting;
    // Made directly and not run as a modal dialog, so the test can call its buttons in turn and
    // has to delete it itself.
    auto* d = new TCWaveVs(3, setting, rig.main.get());
    auto* smp = d->findChild<QComboBox*>("Smp");
    EXPECT_EQ(d->Unit(), 3);
    ASSERT_EQ(smp->count(), 37);
    d->BitBtnClick(0);  // nothing chosen: nothing sent
    EXPECT_TRUE(rig.messages.boxes.isEmpty());
    smp->setCurrentIndex(smp->findText("10"));
    d->BitBtnClick(0);
    EXPECT_EQ(rig.sim->unit(3)->read('R', 536005), 10);
    EXPECT_TRUE(rig.messages.shown(8));

    // What the unit holds against what the box shows: 31 is not in the list and leaves the box
    // empty, 0 shows as 1, and the others show as they are.
    struct Case {
        uint16_t unitValue;
        QString shown;
    } cases[] = {{31, ""}, {32, "32"}, {0, "1"}, {7, "7"}};
    for (const Case& c : cases) {
        rig.sim->unit(3)->write('R', 536005, c.unitValue);
        d->BitBtnClick(1);
        EXPECT_EQ(smp->currentText(), c.shown) << c.unitValue;
    }
    rig.sim->stop();
    rig.messages.boxes.clear();
    d->BitBtnClick(1);
    // A failed receive clears the choice without a message, while a failed transmit reports
    // message 6.
    EXPECT_EQ(smp->currentIndex(), -1);
    EXPECT_TRUE(rig.messages.boxes.isEmpty());
    smp->setCurrentIndex(0);
    d->BitBtnClick(0);
    EXPECT_TRUE(rig.messages.shown(6));
    delete d;
}

TEST(TCWaveVs, OkTakesTheGridAndCancelLeavesTheSetting) {
    SimMainRig rig(1);
    rig.start(0);
    TCWaveV* w = openWindow(*rig.main);
    click(w, "BitBtn4");
    const VoltageWaveSetting before = w->Setting();

    // Cancel after editing a cell through the pad and the colour.
    bool padSeen = false;
    // Two nested timers for two nested dialogs: the outer one fires in the settings dialog's loop,
    // the inner one in that of the key pad opened by StringGridClick. That call returns only after
    // key 13 has closed the pad, so the cell can be checked straight after it.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(CWaveVs, nullptr);
        EXPECT_EQ(CWaveVs->Cell(1, 1), "0.00");
        CWaveVs->grab().save("TCWaveVs.png");  // for a person to look at
        QTimer::singleShot(0, [&] {
            ASSERT_NE(AKeyN, nullptr);
            padSeen = true;
            for (int k : {int('7'), 13}) AKeyN->PressKey(k);
        });
        CWaveVs->StringGridClick(2, 1);
        EXPECT_EQ(CWaveVs->Cell(2, 1), "7.00");
        CWaveVs->SetPanelColour(0xFF0000);
        CWaveVs->findChild<QPushButton*>("BitBtn2")->click();
    });
    w->BitBtnClick(4);
    // Shows that the pad really opened and the inner lambda ran.
    EXPECT_TRUE(padSeen);
    EXPECT_EQ(w->Setting(), before);
    EXPECT_EQ(CWaveVs, nullptr);

    // OK: a manual scale of -10..50 V over 0..2000 ms in blue; a cell that is no number is 0.
    QTimer::singleShot(0, [&] {
        // Cells are given as column, row: column 1 is the minimum and 2 the maximum, row 1 the
        // voltage and row 2 the time.
        CWaveVs->SetCell(1, 1, "-10.00");
        CWaveVs->SetCell(2, 1, "50.00");
        CWaveVs->SetCell(1, 2, "x");
        CWaveVs->SetCell(2, 2, "2000.00");
        CWaveVs->SetPanelColour(0xFF0000);
        CWaveVs->findChild<QPushButton*>("BitBtn1")->click();
    });
    // Index 2 is the manual scale. Without it the new limits would be stored but not show in the
    // ticks.
    w->findChild<QComboBox*>("Sca")->setCurrentIndex(2);
    w->BitBtnClick(4);
    EXPECT_EQ(w->Setting().VoltMin, -10);
    EXPECT_EQ(w->Setting().VoltMax, 50);
    EXPECT_EQ(w->Setting().TimeMin, 0);
    EXPECT_EQ(w->Setting().TimeMax, 2000);
    EXPECT_EQ(w->Setting().Colour, 0xFF0000);
    EXPECT_EQ(w->VoltTick(0), "-10.00");
    EXPECT_EQ(w->TimeTick(4), "2000.00");
    EXPECT_GT(pixels(w->Image(), qRgb(0, 0, 255)), 300);  // redrawn in the new colour
}

TEST(TCWaveVc, CalculationAndTheKeptResistance) {
    TempHome home;
    // There is no rig here to set the home folder, and the dialog keeps its last entry in
    // Forms.zin there.
    home::set(home.path());
    CapacitorPoints p;
    p.StartIndex = 100;
    p.Index37 = 150;
    p.Interval = 2;
    auto* d = new TCWaveVc(p, nullptr);
    d->show();
    settle();
    auto* ans = d->findChild<QLineEdit*>("Ans");
    EXPECT_EQ(ans->text(), "");
    ans->setText("1000");
    d->BitBtnClick(1);
    // From StartIndex to Index37 are 50 samples of 2 ms, 100 ms in all. With 1000 ohms, C = t / R
    // gives 100 microfarads.
    EXPECT_EQ(d->Result(), "100.00");
    // Text that is no number empties the result, so the 100.00 from before does not stay on show.
    ans->setText("abc");
    d->BitBtnClick(1);
    EXPECT_EQ(d->Result(), "");
    ans->setText("470");
    d->findChild<QPushButton*>("BitBtn2")->click();
    settle();
    EXPECT_EQ(IniFile(home::file("Forms.zin")).readString("CWaveVc", "Ans", ""), "470");
    // A new dialog must read the kept entry back from the file.
    d = new TCWaveVc(p, nullptr);
    d->show();
    settle();
    EXPECT_EQ(d->findChild<QLineEdit*>("Ans")->text(), "470");
    delete d;
}

// The printout: title, printing date, the tick texts beside the framed chart, the unit and the
// recording date; nothing at all while the scale is not usable. The page goes to a picture
// for a person to look at.
TEST(TCWaveV, PrintsTheWaveToPdf) {
    SimMainRig rig(1);
    rig.start(0);
    TCWaveV* w = openWindow(*rig.main);
    const QString pdf = QString::fromStdString(rig.home.file("wave.pdf").string());
    int dialogs = 0;
    // The hook captures locals by reference, so it is cleared as soon as printing is done.
    TPrint::Hook = [&](const QString& title) {
        ++dialogs;
        EXPECT_EQ(title, "Voltage wave");
        return pdf;
    };
    w->findChild<QComboBox*>("Sca")->setCurrentIndex(1);  // Data over no wave: unusable
    click(w, "BitBtn6");
    // The scale is checked before the user is asked for anything, so no dialog comes up and no
    // file is made.
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(std::filesystem::exists(pdf.toStdString()));

    w->findChild<QComboBox*>("Sca")->setCurrentIndex(0);
    click(w, "BitBtn4");
    click(w, "BitBtn6");
    TPrint::Hook = nullptr;
    ASSERT_EQ(dialogs, 1);
    const QStringList pages = pdfsupport::Pages(pdf);
    ASSERT_EQ(pages.size(), 1);
    const QString& text = pages[0];
    // 45.00 and 250.00 are ticks between the ends, three quarters of 60 V and one quarter of 1000
    // ms, so the inner tick texts are printed as well.
    for (const char* s :
         {"Voltage wave", "The printing date : ", "SP No.:", "01",
          "Data creation date:", "2024/05/12 10:30", "60.00", "45.00", "0.00", "250.00", "1000.00"})
        EXPECT_TRUE(text.contains(s)) << s;
    EXPECT_TRUE(pdfsupport::Pictures(pdf, "TCWaveV_print"));
}

// Open and Save ask the file dialog for a zvd file in the folder VoltageWave.
TEST(TCWaveV, FileDialogsStartInTheWaveFolder) {
    SimMainRig rig(1);
    rig.start(0);
    TCWaveV* w = openWindow(*rig.main);
    click(w, "BitBtn4");
    const QString folder = QString::fromStdString(rig.home.file("VoltageWave").string());
    const QString path = folder + "/saved.zvd";
    QList<TFileDialog::Request> asked;
    // Records each request and answers with the same path, so Open reads back the file that Save
    // has just written.
    TFileDialog::Hook = [&](const TFileDialog::Request& r) {
        asked << r;
        return path;
    };
    click(w, "BitBtn2");
    // The record is emptied between the two, so the 1000 samples at the end can only come from the
    // file.
    click(w, "BitBtn7");
    click(w, "BitBtn1");
    TFileDialog::Hook = nullptr;
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].Save);
    EXPECT_FALSE(asked[1].Save);
    for (const auto& r : asked) {
        EXPECT_EQ(r.Folder, folder);
        EXPECT_EQ(r.Filter, "Voltage wave file (*.zvd)|*.zvd");
    }
    EXPECT_EQ(VoltageWaveFile::Count(w->Record()), 1000);
}

// Debug > Voltage wave (Tag 8070) makes the window once and shows it again on later commands.
TEST(TCWaveV, DebugMenuCommandOpensOneWindow) {
    SimMainRig rig(1);
    RegisterWaveWindows();
    rig.start(0);
    // A plain object with a Tag property serves as the menu item.
    QObject command;
    command.setProperty("Tag", 8070);
    rig.main->MenuItemClick(&command);
    settle();
    ASSERT_NE(CWaveV, nullptr);
    TCWaveV* first = CWaveV;
    EXPECT_TRUE(first->isVisible());
    rig.main->MenuItemClick(&command);
    settle();
    // The same pointer shows that the second command reused the window.
    EXPECT_EQ(CWaveV, first);
    click(first, "BitBtn8");
    EXPECT_EQ(CWaveV, nullptr);
}
