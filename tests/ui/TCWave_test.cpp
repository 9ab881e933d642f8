// The wave window and its dialogs offscreen: loading slots, the unit choice, scales, zoom
// coupling, the torque/angle window, the cursor read-out, the manual scale, parameters and
// channel dialogs against a simulated unit, and the monitor fed by the result pump.
#include "waves/ui/TCWave.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <fstream>
#include <memory>

#include "UiTestSupport.h"
#include "WaveTestData.h"
#include "link/LinkTestRig.h"
#include "link/TWinComms.h"
#include "results/ui/TCNumeF.h"
#include "shell/ui/TASele.h"
#include "shell/ui/TChartView.h"
#include "shell/ui/TFastLineSeriesEx.h"
#include "shell/ui/TMain.h"
#include "sim/SimResults.h"
#include "sim/UnitSimulator.h"
#include "waves/TWaveUtil.h"
#include "waves/ui/TCWaveDb.h"
#include "waves/ui/TCWaveM.h"
#include "waves/ui/TCWaveP.h"
#include "waves/ui/WaveRegistration.h"

namespace {

// A wave of n samples: torque rising to maxTorque, angle to maxAngle.
ZEVWAVE makeWave(int unit, int n, int interval = 10, float maxTorque = 50, float maxAngle = 720) {
    ZEVWAVE w;
    w.Nume.SpNo = int16_t(unit);
    w.HeaderWords[ZEVWAVE::SampleCountWord] = int16_t(n);
    w.HeaderWords[ZEVWAVE::IntervalWord] = int16_t(interval);
    w.HeaderWords[ZEVWAVE::ChannelCodesWord] = int16_t((1 << 8) | 2);
    for (int i = 0; i < n; ++i) {
        const float x = n > 1 ? float(i) / float(n - 1) : 1.0f;
        w.Ch[ZEVWAVE::Torque][i] = maxTorque * x;
        w.Ch[ZEVWAVE::Angle][i] = maxAngle * x;
        w.Ch[ZEVWAVE::Channel3][i] = 100.0f + float(i);
        w.Ch[ZEVWAVE::Channel4][i] = 0.5f * float(i);
    }
    return w;
}

// Home folder, data store, message recorder, a wave channel list and the link; a simulated
// unit 2 answers on channel 0.
struct WaveRig {
    LinkRig link;
    ScopedDBase db;
    MessageRecorder messages{TMsge::IDOK};
    std::unique_ptr<TMsge> msge;
    UnitSimulator sim{link.simBase(), link.ports};
    std::unique_ptr<TWinComms> wc;
    std::unique_ptr<TCWave> window;

    explicit WaveRig(int mode = 0, bool makeWindow = true) {
        std::ofstream(home::file("WaveSelect_s.zls"))
            << "; items\n1,3,Speed(rpm)\n2,3,Current(A)\n7,3,Voltage(V)\n10,3,Position(deg)\n";
        IniFile(home::file("Ostelin.zin")).writeInteger("TWinComms", "Timeout", 30);
        msge = std::make_unique<TMsge>();
        Msge = msge.get();
        wc = std::make_unique<TWinComms>();
        WinComms = wc.get();
        sim.addUnit(2, 0);
        sim.start();
        wc->OpenSockets();
        if (!makeWindow) return;
        window = std::make_unique<TCWave>(nullptr, mode);
        CWave[mode] = window.get();
        window->resize(1000, 700);
        window->show();
        QApplication::processEvents();
    }
    ~WaveRig() {
        window.reset();
        WinComms = nullptr;
        wc.reset();
        sim.stop();
        Msge = nullptr;
    }
    void showAll() {
        for (auto& s : window->Settings.Slot) s.Display = 1;
    }
    std::vector<std::string> history() const {
        std::vector<std::string> lines;
        TDBase::ReadOperationHistory(lines);
        return lines;
    }
};

// Presses a button of the modal dialog that opens next.
void answerNextModal(const std::function<void(QWidget*)>& act) {
    QTimer::singleShot(0, [act] {
        QWidget* d = QApplication::activeModalWidget();
        if (d) act(d);
    });
}

}  // namespace

TEST(TCWave, LoadWavesAdditionalDropsTheSurplusAndReferenceClearsAnEmptyRef2) {
    WaveRig rig(1);
    TCWave& w = *rig.window;
    std::vector<ZEVWAVE> first(28);
    for (int i = 0; i < 28; ++i) first[size_t(i)] = makeWave(1, 10);
    w.LoadWaves(first.data(), 28, 0, nullptr);
    w.Settings.Slot[29].Display = 0;
    std::vector<ZEVWAVE> more = {makeWave(3, 10), makeWave(4, 10), makeWave(5, 10)};
    w.LoadWaves(more.data(), 3, 1, nullptr);
    EXPECT_EQ(w.Slot(28).Nume.SpNo, 3);
    EXPECT_EQ(w.Slot(29).Nume.SpNo, 4);  // unit 5 found no free slot
    for (int k = 0; k < 30; ++k) EXPECT_EQ(w.Settings.Slot[k].Display, 1) << k;
    EXPECT_EQ(w.Pages()->currentIndex(), 0);
    EXPECT_EQ(w.Series(1, 29)->count(), 10);  // drawn on the visible page
    EXPECT_EQ(w.Series(4, 29)->count(), 0);

    std::vector<ZEVWAVE> refs = {makeWave(7, 5), makeWave(8, 5)};
    w.LoadWaves(refs.data(), 2, 2, nullptr);
    EXPECT_EQ(w.Slot(31).Nume.SpNo, 8);
    EXPECT_EQ(w.Settings.Slot[31].Display, 1);
    refs[1] = ZEVWAVE();
    w.LoadWaves(refs.data(), 2, 2, nullptr);
    EXPECT_EQ(w.Slot(30).Nume.SpNo, 7);
    EXPECT_EQ(w.Slot(31).Nume.SpNo, 0);
    EXPECT_EQ(w.Settings.Slot[31].Display, 0);
    EXPECT_EQ(w.Settings.Slot[30].Display, 1);
}

TEST(TCWave, SelectWithTwoFlagsLeavesTheOtherSlots) {
    WaveRig rig(0);
    TCWave& w = *rig.window;
    std::vector<ZEVWAVE> old(30);
    for (int i = 0; i < 30; ++i) old[size_t(i)] = makeWave(20, 3 + i);
    w.LoadWaves(old.data(), 30, 0, nullptr);
    DBase->StoreWave(makeWave(5, 40));
    DBase->StoreWave(makeWave(10, 41));
    DBase->StoreWave(makeWave(10, 42));            // the newest of unit 10
    ASSERT_EQ(w.Combo("SNo")->currentIndex(), 0);  // "Select"
    w.SelectFlags[4] = w.SelectFlags[9] = 1;
    w.RefreshLive(10);
    EXPECT_EQ(w.Slot(0).Nume.SpNo, 5);
    EXPECT_EQ(w.Slot(1).Nume.SpNo, 10);
    EXPECT_EQ(TWaveUtil::SampleCount(w.Slot(1)), 42);
    for (int k = 2; k < 30; ++k) EXPECT_EQ(TWaveUtil::SampleCount(w.Slot(k)), 3 + k) << k;
    EXPECT_EQ(w.CurrentUnit, 10);
    // One unit chosen: its 30 latest waves, newest first, zero records where there is none.
    {
        const QSignalBlocker block(w.Combo("SNo"));
        w.Combo("SNo")->setCurrentIndex(10);
    }
    w.RefreshLive(0);
    EXPECT_EQ(TWaveUtil::SampleCount(w.Slot(0)), 42);
    EXPECT_EQ(TWaveUtil::SampleCount(w.Slot(1)), 41);
    EXPECT_EQ(w.Slot(2).Nume.SpNo, 0);
    // Receive reads the rings of one unit: enabled once a single unit is chosen.
    EXPECT_FALSE(w.findChild<QPushButton*>("BitBtn5")->isEnabled());
    w.Combo("SNo")->setCurrentIndex(11);
    EXPECT_TRUE(w.findChild<QPushButton*>("BitBtn5")->isEnabled());
    w.Combo("SNo")->setCurrentIndex(10);
    // "Select" chosen by the user opens the number chooser on the select flags.
    answerNextModal([](QWidget* d) {
        auto* a = qobject_cast<TASele*>(d);
        ASSERT_NE(a, nullptr);
        a->Button(10)->click();  // off
        a->Button(5)->click();   // off
        a->Button(3)->click();   // on
        a->AcceptSelection();
    });
    DBase->StoreWave(makeWave(3, 33));
    w.Combo("SNo")->setCurrentIndex(0);
    EXPECT_EQ(w.SelectFlags[2], 1);
    EXPECT_EQ(w.SelectFlags[4], 0);
    EXPECT_EQ(w.Slot(0).Nume.SpNo, 3);
}

TEST(TCWave, DataScaleTakesOneRangeOverTheRedrawnCharts) {
    WaveRig rig(1);
    TCWave& w = *rig.window;
    w.Pages()->setCurrentIndex(1);
    w.GraphBox(2)->setCurrentIndex(0);  // torque 0..50
    w.GraphBox(3)->setCurrentIndex(2);  // angle 0..720
    w.ScaleBox(2)->setCurrentIndex(1);
    w.ScaleBox(3)->setCurrentIndex(1);
    rig.showAll();
    ZEVWAVE one = makeWave(1, 100);
    w.LoadWaves(&one, 1, 0, nullptr);
    for (int n : {2, 3}) {
        EXPECT_DOUBLE_EQ(w.Chart(n)->axisMin(Qt::Vertical), 0) << n;
        EXPECT_DOUBLE_EQ(w.Chart(n)->axisMax(Qt::Vertical), 720) << n;
        EXPECT_FALSE(w.Chart(n)->isAxisAutomatic(Qt::Vertical));
        EXPECT_TRUE(w.Chart(n)->isAxisAutomatic(Qt::Horizontal));
    }
    // Without a shown wave the left axis stays as it was.
    w.Settings.Slot[0].Display = 0;
    w.PlotCharts(0);
    EXPECT_DOUBLE_EQ(w.Chart(2)->axisMax(Qt::Vertical), 720);
    // "Manual" draws the entry as entered, also zeros and a reversed span.
    w.Settings.Slot[0].Display = 1;
    w.Settings.Scale[1] = {5, 1, 0, 0, 0, 0};
    {
        const QSignalBlocker block(w.ScaleBox(2));
        w.ScaleBox(2)->setCurrentIndex(2);
    }
    w.PlotCharts(2);
    EXPECT_DOUBLE_EQ(w.Chart(2)->axisMin(Qt::Vertical), 5);
    EXPECT_DOUBLE_EQ(w.Chart(2)->axisMax(Qt::Vertical), 1);
    EXPECT_DOUBLE_EQ(w.Chart(2)->axisMax(Qt::Horizontal), 0);
    EXPECT_EQ(w.Series(2, 0)->opacity(), 0.0);  // an empty chart
}

TEST(TCWave, ZoomOnChart2IsPassedOnToChart3WhenSynchronized) {
    WaveRig rig(1);
    TCWave& w = *rig.window;
    w.Pages()->setCurrentIndex(1);
    w.findChild<QCheckBox*>("CH2_Synchronize")->setChecked(true);
    w.GraphBox(3)->setCurrentIndex(2);
    rig.showAll();
    ZEVWAVE one = makeWave(1, 100, 10);  // time 0..990 ms
    w.LoadWaves(&one, 1, 0, nullptr);
    const double y3min = w.Chart(3)->axisMin(Qt::Vertical),
                 y3max = w.Chart(3)->axisMax(Qt::Vertical);
    w.Chart(2)->zoomTo(QRectF(QPointF(100, 10), QPointF(400, 30)));
    EXPECT_EQ(w.ScaleBox(2)->currentText(), "Manual");
    EXPECT_EQ(w.ScaleBox(3)->currentText(), "Manual");
    const ChartScale& e3 = w.Settings.Scale[2];
    EXPECT_FLOAT_EQ(e3.XMin, 100);
    EXPECT_FLOAT_EQ(e3.XMax, 400);
    EXPECT_FLOAT_EQ(e3.YMin, float(y3min));
    EXPECT_FLOAT_EQ(e3.YMax, float(y3max));
    EXPECT_DOUBLE_EQ(w.Chart(3)->axisMin(Qt::Horizontal), 100);
    EXPECT_DOUBLE_EQ(w.Chart(3)->axisMax(Qt::Horizontal), 400);
    EXPECT_NEAR(w.Chart(3)->axisMax(Qt::Vertical), y3max, 1e-3);
    // Undo on Chart2 brings both back to "Auto".
    w.Chart(2)->undoZoom();
    EXPECT_EQ(w.ScaleBox(2)->currentText(), "Auto");
    EXPECT_EQ(w.ScaleBox(3)->currentText(), "Auto");
    EXPECT_TRUE(w.Chart(3)->isAxisAutomatic(Qt::Horizontal));

    // A zoom on Chart1 is never passed on, not even with "X All CH".
    w.Pages()->setCurrentIndex(0);
    w.Settings.Scale[0].XAll = 1;
    const ChartScale before = w.Settings.Scale[3];
    w.Chart(1)->zoomTo(QRectF(QPointF(0, 0), QPointF(50, 10)));
    EXPECT_EQ(w.ScaleBox(1)->currentText(), "Manual");
    for (int n = 2; n <= 7; ++n) EXPECT_EQ(w.ScaleBox(n)->currentText(), "Auto") << n;
    EXPECT_EQ(w.Settings.Scale[3], before);
    EXPECT_FLOAT_EQ(w.Settings.Scale[0].XMax, 50);
}

TEST(TCWave, TorqueAngleWindowOnlyOnTheFirstPageWithAllFourEdges) {
    WaveRig rig(0);
    TCWave& w = *rig.window;
    rig.showAll();
    {
        const QSignalBlocker block(w.Combo("SNo"));
        w.Combo("SNo")->setCurrentIndex(3);  // unit 3
    }
    ZEVWAVE wave = makeWave(3, 50);
    const float hv[8] = {0, 0, 40, 55, 600, 800, 0, 0};
    std::memcpy(wave.HeaderValues, hv, sizeof hv);
    DBase->StoreWave(wave);
    struct Case {
        int page, kind, zeroHeader;
        bool shown;
    };
    const Case cases[] = {
        {0, 1, -1, true},  {0, 0, -1, false}, {1, 1, -1, false},
        {2, 1, -1, false}, {0, 1, 2, false},  {0, 1, 5, false},
    };
    for (const Case& c : cases) {
        {
            const QSignalBlocker b1(w.Pages()), b2(w.GraphBox(1));
            w.Pages()->setCurrentIndex(c.page);
            w.GraphBox(1)->setCurrentIndex(c.kind);
        }
        ZEVWAVE v = wave;
        if (c.zeroHeader >= 0) v.HeaderValues[c.zeroHeader] = 0;
        DBase->LatestWaves[2][0] = v;
        w.RefreshLive(3);
        EXPECT_EQ(w.Rectangle()->isVisible(), c.shown) << c.page << "/" << c.kind;
        if (c.shown) {
            const auto pts = w.Rectangle()->points();
            EXPECT_DOUBLE_EQ(pts[0].x(), 600);
            EXPECT_DOUBLE_EQ(pts[0].y(), 40);
            EXPECT_DOUBLE_EQ(pts[2].x(), 800);
            EXPECT_DOUBLE_EQ(pts[2].y(), 55);
        }
    }
}

TEST(TCWave, CursorReadOut) {
    WaveRig rig(1);
    TCWave& w = *rig.window;
    w.Pages()->setCurrentIndex(0);
    rig.showAll();
    ZEVWAVE one = makeWave(1, 11, 10, 50, 100);
    w.LoadWaves(&one, 1, 0, nullptr);
    w.Combo("WNo")->setCurrentIndex(1);
    ASSERT_TRUE(w.Track()->isEnabled());
    EXPECT_EQ(w.Track()->maximum(), 10);
    w.Track()->setValue(2);
    EXPECT_EQ(w.Panel("Tim")->text(), "20");
    EXPECT_EQ(w.Panel("Loa")->text(), "10.00");
    EXPECT_EQ(w.Panel("Sto")->text(), "20.00");
    EXPECT_EQ(w.Panel("Ex1")->text(), "102.000");
    EXPECT_EQ(w.Panel("Ex2")->text(), "1.000");
    EXPECT_TRUE(w.CursorLine()->isVisible());
    EXPECT_DOUBLE_EQ(w.CursorLine()->points()[0].x(), 20);  // Torque/Time: at 20 ms
    // A left click on Chart1 moves the cursor to the first sample at or after its X value.
    w.ChartMouseUp(1, Qt::LeftButton, 55);
    EXPECT_EQ(w.Track()->value(), 6);
    EXPECT_EQ(w.Panel("Tim")->text(), "60");
    w.ChartMouseUp(1, Qt::LeftButton, 5000);
    EXPECT_EQ(w.Track()->value(), 10);
    // A wave whose slot is not shown clears the read-out.
    w.Combo("WNo")->setCurrentIndex(2);
    EXPECT_FALSE(w.Track()->isEnabled());
    EXPECT_EQ(w.Panel("Tim")->text(), "");
    EXPECT_FALSE(w.CursorLine()->isVisible());
}

TEST(TCWaveM, ShowsTwoDecimalsAndStoresOnOk) {
    ChartScale e{3.14159f, 10, -1, 2, 7, 1};  // a mode outside the list shows "Manual"
    TCWaveM d(nullptr, &e);
    answerNextModal([](QWidget* dlg) {
        auto* m = static_cast<TCWaveM*>(dlg);
        EXPECT_EQ(m->Edit(1)->text(), "3.14");
        EXPECT_EQ(m->Edit(0)->text(), "10.00");
        EXPECT_EQ(m->findChild<QComboBox*>("XAuto")->currentIndex(), 0);
        m->Edit(3)->setText("5.5");
        m->BitBtnClick();
    });
    EXPECT_EQ(d.exec(), QDialog::Accepted);
    EXPECT_FLOAT_EQ(e.YMin, 3.14f);
    EXPECT_FLOAT_EQ(e.XMax, 5.5f);
    EXPECT_EQ(e.XMode, 0);
    EXPECT_EQ(e.XAll, 1);
    // A text that does not convert stops the storing there; the dialog still ends with OK.
    ChartScale f{1, 2, 3, 4, 1, 0};
    TCWaveM g(nullptr, &f);
    answerNextModal([](QWidget* dlg) {
        auto* m = static_cast<TCWaveM*>(dlg);
        m->Edit(0)->setText("9");
        m->Edit(2)->setText("x");
        m->BitBtnClick();
    });
    EXPECT_EQ(g.exec(), QDialog::Accepted);
    EXPECT_FLOAT_EQ(f.YMax, 9);
    EXPECT_FLOAT_EQ(f.XMin, 3);
    EXPECT_EQ(f.XMode, 1);
    // A number beyond the float range is refused like junk, never stored as infinity.
    ChartScale h{1, 2, 3, 4, 1, 0};
    TCWaveM k(nullptr, &h);
    answerNextModal([](QWidget* dlg) {
        auto* m = static_cast<TCWaveM*>(dlg);
        m->Edit(0)->setText("1e300");
        m->Edit(1)->setText("7");
        m->BitBtnClick();
    });
    EXPECT_EQ(k.exec(), QDialog::Accepted);
    EXPECT_FLOAT_EQ(h.YMax, 2);
    EXPECT_FLOAT_EQ(h.YMin, 1);
}

TEST(TCWaveP, TransmitDetailToAUnit) {
    WaveRig rig(0);
    TCWaveP d(2, rig.window.get(), 0, &rig.window->Settings);
    d.show();
    QApplication::processEvents();
    d.Pages()->setCurrentIndex(1);
    auto choose = [&](const char* name, const QString& text) {
        QComboBox* c = d.Combo(name);
        c->setCurrentIndex(c->findText(text));
    };
    choose("Sta", "1");
    choose("End", "3");
    choose("Val", "10");
    choose("Cnt", "500");
    ASSERT_EQ(d.Combo("SNo")->currentText(), "02");
    d.BitBtnClick(0);
    const uint16_t want[4] = {1, 3, 10, 500};
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(rig.sim.unit(2)->read('R', 47200 + i), want[i]);
    ASSERT_EQ(rig.messages.boxes.size(), 1);
    EXPECT_EQ(rig.messages.boxes[0].number, 8);
    auto lines = rig.history();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Wave - Detail"), std::string::npos);
    EXPECT_NE(lines[0].find("02"), std::string::npos);

    // Receive reads them back into the combos.
    choose("Cnt", "50");
    d.BitBtnClick(1);
    EXPECT_EQ(d.Combo("Cnt")->currentText(), "500");
    // A count the list does not offer is shown as it is; Transmit then asks for a listed one.
    rig.sim.unit(2)->write('R', 47203, 120);
    d.BitBtnClick(1);
    EXPECT_EQ(d.Combo("Cnt")->currentText(), "120");
    EXPECT_EQ(d.Combo("Cnt")->count(), 14);
    rig.messages.boxes.clear();
    d.BitBtnClick(0);
    ASSERT_EQ(rig.messages.boxes.size(), 1);
    EXPECT_EQ(rig.messages.boxes[0].number, 207);
    EXPECT_EQ(rig.sim.unit(2)->read('R', 47203), 120);
    EXPECT_EQ(rig.history().size(), 1u);
    rig.sim.unit(2)->write('R', 47203, 500);
    d.BitBtnClick(1);
    EXPECT_EQ(d.Combo("Cnt")->count(), 13);  // the shown value went with the next receive
    rig.messages.boxes.clear();

    // No answer (unit 3 is not simulated): message 6 and the line all the same.
    choose("SNo", "03");
    d.BitBtnClick(0);
    ASSERT_EQ(rig.messages.boxes.size(), 1);
    EXPECT_EQ(rig.messages.boxes[0].number, 6);
    EXPECT_EQ(rig.history().size(), 2u);

    // A combo without a choice: nothing is sent, no line; the warning says why.
    choose("SNo", "02");
    const auto writes = rig.sim.unit(2)->counters().writes;
    d.Combo("Val")->setCurrentIndex(-1);
    d.BitBtnClick(0);
    EXPECT_EQ(rig.sim.unit(2)->counters().writes, writes);
    ASSERT_EQ(rig.messages.boxes.size(), 2);
    EXPECT_EQ(rig.messages.boxes[1].number, 207);
    EXPECT_EQ(rig.history().size(), 2u);
    d.reject();
}

TEST(TCWaveP, DisplayPageEditsTheSettingsOnlyOnOk) {
    WaveRig rig(1);
    WaveSettings s = WaveSettings::Defaults(1);
    s.JudgeDisplay = 1;
    s.PostJudgeDisplay = 1;
    TCWaveP d(0, nullptr, 1, &s);
    d.show();
    QApplication::processEvents();
    EXPECT_EQ(d.Grid()->rowCount(), 32);  // viewer: Ref1 and Ref2 too
    EXPECT_FALSE(d.Pages()->isTabVisible(1));
    d.Grid()->item(31, 2)->setText("1");
    d.Grid()->item(0, 3)->setText("x");
    const WaveSettings before = s;
    d.BitBtnClick(4);
    EXPECT_EQ(s, before);  // Cancel
    d.BitBtnClick(3);
    EXPECT_EQ(s.Slot[31].Display, 1);
    EXPECT_EQ(s.Slot[0].LineWidth, 0);  // no number: 0
    EXPECT_EQ(s.JudgeDisplay, 0);       // judge and post judge exclude each other
    EXPECT_EQ(s.PostJudgeDisplay, 1);
    EXPECT_EQ(s.Slot[5].Colour, before.Slot[5].Colour);
}

TEST(TCWaveDb, ReceivedChannelWordSelectsItsItems) {
    WaveRig rig(0);
    rig.sim.unit(2)->write('R', 47145, 0x0A07);
    IniFile(home::file("Forms.zin")).writeInteger("CWaveDb", "SpindleNo", 1);  // "02"
    TCWaveDb d(nullptr);
    d.show();
    QApplication::processEvents();
    ASSERT_GE(d.Exp1()->currentIndex(), 0);
    ASSERT_GE(d.Exp2()->currentIndex(), 0);
    EXPECT_EQ(d.Exp1()->currentData().toInt() & 0xFFFF, 10);
    EXPECT_EQ(d.Exp2()->currentData().toInt() & 0xFFFF, 7);
    EXPECT_EQ(d.Exp1()->currentText(), "Position(deg)");
    // Transmitting them unchanged writes the same word back, then 1 and 2.
    d.Exp1()->setCurrentIndex(0);
    d.Exp2()->setCurrentIndex(1);
    d.BitBtnClick();
    EXPECT_EQ(rig.sim.unit(2)->read('R', 47145), 0x0102);
    EXPECT_TRUE(rig.messages.shown(8));
    // A unit without an answer leaves both without a choice; Transmit then sends nothing.
    d.Unit()->setCurrentIndex(2);
    EXPECT_EQ(d.Exp1()->currentIndex(), -1);
    const size_t boxes = rig.messages.boxes.size();
    d.BitBtnClick();
    EXPECT_EQ(rig.messages.boxes.size(), boxes);
    d.reject();
}

TEST(TCWave, SimulatedUnitsThroughThePumpFillTheMonitor) {
    WaveCollectRig rig;
    IniFile(home::file("Forms.zin")).writeInteger("Wave_Monitor", "SpindleIndex", 2);  // unit 02
    WaveSettings shown = WaveSettings::Defaults(0);
    for (auto& s : shown.Slot) s.Display = 1;
    ASSERT_TRUE(shown.Save(home::file("WaveSetting.zdt")));
    rig.start();
    {
        EXPECT_EQ(TMain::ServiceLog.mid(4, 3),
                  QStringList({"+Language", "+WaveUtil", "+DBModule"}));
        EXPECT_NE(WaveUtil, nullptr);
        QObject monitorCommand;
        monitorCommand.setProperty("Tag", 2020);
        rig.main->MenuItemClick(&monitorCommand);
        ASSERT_NE(CWave[0], nullptr);
        TCWave* w = CWave[0];
        RunUntil([&] { return TWaveUtil::SampleCount(w->Slot(1)) != 0; });
        ASSERT_GT(TWaveUtil::SampleCount(w->Slot(1)), 0);
        for (int k : {0, 1}) {
            EXPECT_EQ(w->Slot(k).Nume.SpNo, 2) << k;
            EXPECT_GE(TWaveUtil::SampleCount(w->Slot(k)), 50);
        }
        // Slot 0 holds the newest wave of the unit and the visible page draws it.
        QApplication::processEvents();
        const int page = w->Pages()->currentIndex();
        const int chart = page == 0 ? 1 : page == 1 ? 2 : 4;
        EXPECT_EQ(w->Series(chart, 0)->count(), TWaveUtil::SampleCount(DBase->LatestWaves[1][0]));
        EXPECT_EQ(w->CurrentUnit == 1 || w->CurrentUnit == 2, true);
        // In the main window: "Show wave" twice leaves one viewer, the newer one.
        QWidget owner;
        QPointer<TCWave> first = ShowWaveInNewViewer(&owner, w->Slot(0), "/data/a.mdb", 1);
        QPointer<TCWave> second = ShowWaveInNewViewer(&owner, w->Slot(1), "/data/a.mdb", 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(first);
        ASSERT_TRUE(second);
        EXPECT_EQ(CWave[1], second.data());
        int viewers = 0;
        for (QMdiSubWindow* sub : rig.main->ClientArea()->subWindowList())
            if (qobject_cast<TCWave*>(sub->widget()) &&
                static_cast<TCWave*>(sub->widget())->Mode() == 1)
                ++viewers;
        EXPECT_EQ(viewers, 1);
        rig.closeMain();
    }
    EXPECT_EQ(WaveUtil, nullptr);
    EXPECT_TRUE(TMain::ServiceLog.contains("-WaveUtil"));
}

TEST(TCWave, NumericalViewerHooksShowAndLoadTheViewer) {
    WaveRig rig(1, false);
    InstallFileViewerHooks();
    ASSERT_TRUE(TCNumeF::ShowWaveHook && TCNumeF::LoadWavesHook);
    auto owner = std::make_unique<TCNumeF>(nullptr, 0, 0);
    TCNumeF::ShowWaveHook(owner.get(), makeWave(4, 20), "/data/a.mdb", 7);
    QPointer<TCWave> first = CWave[1];
    ASSERT_TRUE(first);
    EXPECT_EQ(CWave[1], first.data());
    EXPECT_EQ(first->Slot(0).Nume.SpNo, 4);
    EXPECT_EQ(first->OpenFileName, "/data/a.mdb");
    EXPECT_EQ(first->RecordNumber, 7);
    // "Show wave" again: the open viewer closes and a new one takes the row's wave.
    TCNumeF::ShowWaveHook(owner.get(), makeWave(5, 30), "/data/b.mdb", 9);
    QPointer<TCWave> second = CWave[1];
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(CWave[1], second.data());
    EXPECT_EQ(second->Slot(0).Nume.SpNo, 5);
    EXPECT_EQ(second->RecordNumber, 9);
    // "Wave" with 3 marked rows and "Additional": three free slots are filled.
    std::vector<ZEVWAVE> places(30);  // the places after the last marked row are empty
    for (int i = 0; i < 3; ++i) places[size_t(i)] = makeWave(6 + i, 10);
    TCNumeF::LoadWavesHook(owner.get(), places.data(), 1);
    EXPECT_EQ(CWave[1], second.data());
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(second->Slot(k).Nume.SpNo, 5 + k);
        EXPECT_EQ(second->Settings.Slot[k].Display, 1);
    }
    EXPECT_EQ(second->Slot(4).Nume.SpNo, 0);
    // The viewer belongs to the file viewer: it closes with it.
    owner.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(second);
    EXPECT_EQ(CWave[1], nullptr);
    TCNumeF::ShowWaveHook = nullptr;
    TCNumeF::LoadWavesHook = nullptr;
}

TEST(TCWave, ManualScaleDialogWithXAllAndParametersOkSaveTheSettings) {
    WaveRig rig(1);
    TCWave& w = *rig.window;
    w.Pages()->setCurrentIndex(1);
    // "Manual" on Chart3 opens the dialog; OK with "X All CH" gives every chart its X range.
    answerNextModal([](QWidget* d) {
        auto* m = qobject_cast<TCWaveM*>(d);
        ASSERT_NE(m, nullptr);
        m->Edit(2)->setText("10");
        m->Edit(3)->setText("90");
        m->findChild<QComboBox*>("XAuto")->setCurrentIndex(1);
        m->findChild<QCheckBox*>("All")->setChecked(true);
        m->BitBtnClick();
    });
    w.ScaleBox(3)->setCurrentIndex(2);
    for (int n = 0; n < 7; ++n) {
        EXPECT_FLOAT_EQ(w.Settings.Scale[n].XMin, 10) << n;
        EXPECT_FLOAT_EQ(w.Settings.Scale[n].XMax, 90) << n;
        EXPECT_EQ(w.Settings.Scale[n].XMode, 1) << n;
    }
    EXPECT_DOUBLE_EQ(w.Chart(3)->axisMin(Qt::Horizontal), 10);
    EXPECT_EQ(w.ScaleBox(2)->currentText(), "Auto");  // only Chart3 was redrawn as manual

    // Parameters: OK takes the edited styles and writes the settings file at once.
    const auto file = home::file("WaveSettingView.zdt");
    answerNextModal([](QWidget* d) {
        auto* p = qobject_cast<TCWaveP*>(d);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Combo("SNo")->currentIndex(), 0);  // the viewer hands no unit
        p->Grid()->item(4, 2)->setText("1");
        p->Grid()->item(4, 1)->setText(QString::number(0x00FF00));
        p->BitBtnClick(3);
    });
    w.BitBtnClick(1);
    EXPECT_EQ(w.Settings.Slot[4].Display, 1);
    EXPECT_EQ(WaveSettings::Load(file, 1), w.Settings);
    EXPECT_EQ(w.Series(2, 4)->color(), QColor(0, 255, 0));
}

TEST(TCWave, ShowWaveDataAndSavedChoices) {
    {
        WaveRig rig(1);
        TCWave& w = *rig.window;
        w.Settings.PostJudgeDisplay = 1;
        ZoneJudgeBlock zone{};
        zone.Words[3] = 77;
        w.ShowWaveData(makeWave(9, 20), zone);
        EXPECT_EQ(w.CurrentUnit, 9);
        EXPECT_EQ(w.Settings.Slot[0].Display, 1);
        EXPECT_EQ(w.Settings.ZoneLineDisplay[0], 1);
        EXPECT_EQ(w.Settings.ZoneLineDisplay[1], 1);
        EXPECT_EQ(w.Settings.PostJudgeDisplay, 0);
        EXPECT_EQ(w.ZoneCopy.Words[3], 77);
        EXPECT_EQ(w.Series(1, 0)->count(), 20);
        EXPECT_TRUE(w.Combo("SNo")->isHidden());
        w.Pages()->setCurrentIndex(1);
        w.GraphBox(5)->setCurrentIndex(6);
        w.findChild<QCheckBox*>("CH3_Synchronize")->setChecked(true);
        w.SetSource("/data/x.mdb", 12);
        w.close();
    }
    const std::string s = "Wave_Viewer";
    WaveRig again(1, false);
    IniFile(home::file("Forms.zin")).writeInteger(s, "PageControlPageIndex", 3);
    IniFile(home::file("Forms.zin")).writeInteger(s, "CH5_Gra", 9);
    IniFile(home::file("Forms.zin")).writeBool(s, "CH3_Synchronize", true);
    IniFile(home::file("Forms.zin")).writeString(s, "OpenFileName", "/data/y.mdb");
    TCWave w(nullptr, 1);
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.Pages()->currentIndex(), 2);      // 3 leaves "4 CH"
    EXPECT_EQ(w.GraphBox(5)->currentIndex(), 0);  // out of range: the first item
    EXPECT_TRUE(w.Synchronized(3));
    EXPECT_EQ(w.OpenFileName, "/data/y.mdb");
    EXPECT_EQ(w.PrintItems[0], 1);
    EXPECT_EQ(w.PrintItems[1], 0);
    EXPECT_EQ(w.PrintItems[31], 1);
    w.Pages()->setCurrentIndex(1);
    w.close();
    EXPECT_EQ(IniFile(home::file("Forms.zin")).readInteger(s, "PageControlPageIndex", -1), 1);
    EXPECT_EQ(IniFile(home::file("Forms.zin")).readInteger(s, "PrintItemsArray32", -1), 1);
}
