// The multi-spindle wave monitor offscreen: layout on resize, views and filters, the viewer and
// numerical data window it opens, its settings dialog, the work position names dialog, and the
// monitor fed by simulated units through the result pump.
#include "waves/ui/TCWaveO.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QValueAxis>
#include <QXYSeries>
#include <cstring>
#include <fstream>
#include <memory>

#include "UiTestSupport.h"
#include "WaveTestData.h"
#include "link/LinkTestRig.h"
#include "results/ui/TCNume.h"
#include "shell/ui/TCWPSetting.h"
#include "shell/ui/TChartView.h"
#include "shell/ui/TFastLineSeriesEx.h"
#include "shell/ui/TMain.h"
#include "sim/SimResults.h"
#include "sim/UnitSimulator.h"
#include "waves/TWaveUtil.h"
#include "waves/ui/TCWave.h"
#include "waves/ui/TCWaveOn.h"
#include "waves/ui/TCWaveOs.h"
#include "waves/ui/WaveRegistration.h"

namespace {

// Torque rises by 1 per sample from 2 and angle by 10 from 0, so tests can work out the axis
// ranges: n = 20 gives torque 2 to 21 and angle 0 to 190. The loop doesn't check n against the
// channel length, so callers keep it small.
ZEVWAVE makeWave(int unit, int program, int n, int index = 1) {
    ZEVWAVE w;
    w.Nume.SpNo = int16_t(unit);
    w.Nume.PrNo = int16_t(program);
    w.Nume.Indx = index;
    w.Nume.TJud = 1;
    w.HeaderWords[ZEVWAVE::SampleCountWord] = int16_t(n);
    w.HeaderWords[ZEVWAVE::IntervalWord] = 10;
    for (int i = 0; i < n; ++i) {
        w.Ch[ZEVWAVE::Torque][i] = 2.0f + float(i);
        w.Ch[ZEVWAVE::Angle][i] = 10.0f * float(i);
    }
    return w;
}

// Returns -1 when the chart has no fast line at all and 0 when the line is there but empty, so a
// test for 0 also proves that the series still exists. Only the first line found is counted.
int pointsOf(TChartView* c) {
    auto fast = c->findChildren<TFastLineSeriesEx*>();
    return fast.isEmpty() ? -1 : int(fast.first()->count());
}

// Presses a button of the modal dialog that opens next.
void answerNextModal(const std::function<void(QWidget*)>& act) {
    // The zero timer fires once an event loop runs, which is the loop of the modal dialog itself.
    // So the answer has to be queued before the call that opens the dialog. If no modal widget is
    // active by then, act is skipped silently, which is why callers check a flag or a result
    // afterwards.
    QTimer::singleShot(0, [act] {
        if (QWidget* d = QApplication::activeModalWidget()) act(d);
    });
}

// Members are destroyed in reverse order, so the store and the temporary home outlive the monitor.
// That lets a test drop the monitor, edit its files and call open() again on the same data.
struct MonitorRig {
    TempHome home;
    ScopedDBase db;
    std::unique_ptr<TCWaveO> monitor;
    // Pass false to write a settings file first and call open() afterwards, so that the monitor
    // starts from that file.
    explicit MonitorRig(bool make = true) {
        if (!WaveUtil) WaveUtil = new TWaveUtil;
        if (make) open();
    }
    void open() {
        monitor = std::make_unique<TCWaveO>(nullptr);
        CWaveO = monitor.get();
        monitor->resize(1020, 608);
        monitor->show();
        QApplication::processEvents();
    }
    ~MonitorRig() {
        // The monitor goes first, while WaveUtil and the store still exist for its teardown.
        // Clearing the pointer makes the next rig create a new WaveUtil.
        monitor.reset();
        delete WaveUtil;
        WaveUtil = nullptr;
    }
    // This only puts the wave into the store. The monitor takes it up when the test then calls
    // AddWave with the same unit.
    void store(const ZEVWAVE& w) { DBase->StoreWave(w); }
};

}  // namespace

TEST(TCWaveO, FormResizeFollowsTheFirstTabStrip) {
    MonitorRig rig;
    TCWaveO& m = *rig.monitor;
    // Only the first page's strip gets a fixed size, yet the boxes of both pages are checked
    // against it. The numbers below hold for 976 x 527 alone.
    m.TabControl(0)->resize(976, 527);
    m.FormResize();
    // Two columns with a gap of 6 and two rows with a gap of 10: 8 + 477 + 6 = 491 and 28 + 241 +
    // 10 = 279.
    const QRect p0[4] = {
        {8, 28, 477, 241}, {491, 28, 477, 241}, {8, 279, 477, 241}, {491, 279, 477, 241}};
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(m.Box(0, k)->geometry(), p0[k - 1]) << k;
    // Four columns of width 237 with a gap of 6, so each left edge is 243 further: 8, 251, 494,
    // 737. The second row starts at 28 + 240 + 10 = 278.
    const int lefts[4] = {8, 251, 494, 737};
    for (int k = 1; k <= 8; ++k) {
        const QRect g = m.Box(1, k)->geometry();
        EXPECT_EQ(g.size(), QSize(237, 240)) << k;
        EXPECT_EQ(g.left(), lefts[(k - 1) % 4]) << k;
        EXPECT_EQ(g.top(), k <= 4 ? 28 : 278) << k;
    }
    // The combos sit on the box's top edge, the panel over them.
    EXPECT_EQ(m.SlotCombo(0, 2, TCWaveO::UnitCombo)->y(), 24);
    // Box 6 is the second in the lower row, left edge 251, and its panel is set 68 to the right of
    // that.
    EXPECT_EQ(m.Panel(1, 6)->x(), 251 + 68);
}

TEST(TCWaveO, ViewsFiltersAndLiveFeed) {
    MonitorRig rig;
    TCWaveO& m = *rig.monitor;
    ASSERT_EQ(m.ActivePage(), 0);
    // Filters 05/ALL at slot 0 and 05/03 at slot 5 (view 2, position 2) of page 0.
    m.SlotCombo(0, 1, TCWaveO::UnitCombo)->setCurrentIndex(5);
    EXPECT_EQ(m.Settings().Filters[0][0].Unit, 5);
    // Views count from 0 and positions from 1, with four boxes per view on this page. View 1,
    // position 2 is therefore slot 1 * 4 + 2 - 1 = 5, titled No.06.
    m.SetTabIndex(0, 1);
    EXPECT_EQ(m.Box(0, 2)->title(), "No.06");
    m.SlotCombo(0, 2, TCWaveO::UnitCombo)->setCurrentIndex(5);
    m.SlotCombo(0, 2, TCWaveO::ProgramCombo)->setCurrentIndex(3);
    // The unit matches the wave stored next but the program is 4 instead of 3, so this slot has to
    // stay empty.
    m.Settings().Filters[1][0] = {5, 4, 0, 0};  // 05/04 on page 1
    // One wave of unit 5, program 3 fits two slots of page 0: slot 0, which takes any program, and
    // slot 5, which asks for program 3.
    rig.store(makeWave(5, 3, 40, 77));
    m.AddWave(5);
    EXPECT_EQ(pointsOf(m.Chart(0, 2)), 40);
    EXPECT_EQ(m.Grid(0, 2)->item(1, 1)->text(), "77");
    EXPECT_EQ(m.Slots().Slot(0, 0).Wave.Nume.Indx, 77) << "stored though out of view";
    EXPECT_TRUE(m.Slots().Slot(1, 0).empty());
    // Away and back: slots and filters stay.
    m.SetTabIndex(0, 0);
    EXPECT_EQ(m.SlotCombo(0, 1, TCWaveO::UnitCombo)->currentIndex(), 5);
    EXPECT_EQ(pointsOf(m.Chart(0, 1)), 40);
    m.SetTabIndex(0, 1);
    EXPECT_EQ(m.SlotCombo(0, 2, TCWaveO::ProgramCombo)->currentIndex(), 3);
    EXPECT_EQ(pointsOf(m.Chart(0, 2)), 40);
    // A filter change empties the chart at once, the grid at the next redraw.
    m.SlotCombo(0, 2, TCWaveO::ProgramCombo)->setCurrentIndex(4);
    EXPECT_EQ(pointsOf(m.Chart(0, 2)), 0);
    EXPECT_EQ(m.Grid(0, 2)->item(1, 1)->text(), "77");
    // Called directly to force the redraw that brings the grid in line with the emptied slot.
    m.TabControlChange();
    EXPECT_EQ(m.Grid(0, 2)->item(1, 1)->text(), "");
    EXPECT_EQ(m.Grid(0, 2)->item(1, 0)->text(), "Index") << "titles stay";
    // Zoom and undo zoom set the label formats.
    TChartView* c = m.Chart(0, 1);
    c->zoomTo(QRectF(0, 0, 100, 10));
    EXPECT_EQ(c->property("ValueFormat").toString(), "0.00");
    EXPECT_EQ(c->axisY()->labelFormat(), "%.2f");
    c->undoZoom();
    EXPECT_EQ(c->property("ValueFormat").toString(), "0");
    // Stored page and combo indices out of range fall back; the page keeps its rule.
    m.close();
    // The close has saved the filters, and the old monitor is gone before the stored indices are
    // changed, so the values below are what the next one reads.
    rig.monitor.reset();
    IniFile ini(home::file("Forms.zin"));
    ini.writeInteger("CWaveO", "PageControlIndex", 5);
    ini.writeInteger("CWaveO", "TabControl2TabIndex", 9);
    ini.writeInteger("CWaveO", "GraphSelect", 40);
    rig.open();
    // Page index 5 ends on page 1, not page 0, while view index 9 falls back to view 0.
    EXPECT_EQ(rig.monitor->ActivePage(), 1);
    EXPECT_EQ(rig.monitor->TabIndex(1), 0);
    EXPECT_EQ(rig.monitor->Settings().Filters[0][5].Program, 4) << "saved on close";
    // No AddWave was called on this new monitor. The wave comes from the store, which belongs to
    // the rig and survived the old window.
    EXPECT_EQ(rig.monitor->Slots().Slot(0, 0).Wave.Nume.Indx, 77) << "refilled from the store";
}

TEST(TCWaveO, OutOfRangeFilterShowsNoChoiceAndIsKept) {
    MonitorRig rig(false);
    WaveMultiSettings s = WaveMultiSettings::Defaults();
    // Unit 40, program -3 and the 99 lie outside what the combos offer. The file must be written
    // before open(), or the monitor would start without this filter.
    s.Filters[0][0] = {40, -3, 99, 0};
    ASSERT_TRUE(s.Save(home::file(WaveMultiSettings::FileName)));
    rig.open();
    TCWaveO& m = *rig.monitor;
    EXPECT_EQ(m.SlotCombo(0, 1, TCWaveO::UnitCombo)->currentIndex(), -1);
    EXPECT_EQ(m.SlotCombo(0, 1, TCWaveO::ProgramCombo)->currentIndex(), -1);
    rig.store(makeWave(8, 1, 5));
    m.AddWave(8);
    EXPECT_TRUE(m.Slots().Slot(0, 0).empty());
    // Leaving the view and coming back sets the combos again. Their index -1 must not be written
    // into the filter, which has to stay equal to the one in the file.
    m.SetTabIndex(0, 1);
    m.SetTabIndex(0, 0);
    EXPECT_EQ(m.Settings().Filters[0][0], s.Filters[0][0]);
}

TEST(TCWaveO, DataScaleDoubleClickHandsTheRangesToANewViewer) {
    MonitorRig rig;
    TCWaveO& m = *rig.monitor;
    m.SlotCombo(0, 1, TCWaveO::UnitCombo)->setCurrentIndex(3);
    // 20 samples give torque 2 to 2 + 19 = 21, the limits expected of the Data scale below.
    rig.store(makeWave(3, 1, 20));
    m.AddWave(3);
    m.findChild<QComboBox*>("Scale")->setCurrentIndex(1);
    TChartView* c = m.Chart(0, 1);
    EXPECT_FALSE(c->isAxisAutomatic(Qt::Vertical));
    EXPECT_FLOAT_EQ(c->axisMin(Qt::Vertical), 2.0f);
    EXPECT_FLOAT_EQ(c->axisMax(Qt::Vertical), 21.0f);
    // An empty slot with the Data scale spans 0 to 0.
    EXPECT_EQ(m.Chart(0, 2)->axisMin(Qt::Vertical), 0.0);
    EXPECT_EQ(m.Chart(0, 2)->axisMax(Qt::Vertical), 0.0);

    m.ChartDblClick(0, 1);
    // A QPointer turns null when its object is deleted, so it can be tested after the second
    // double click has replaced the viewer. A raw pointer would dangle.
    QPointer<TCWave> first = m.OwnedViewer();
    ASSERT_TRUE(first);
    m.ChartDblClick(0, 1);
    // Objects released with deleteLater are not deleted by a plain processEvents outside a running
    // event loop, so their deferred deletes are sent explicitly before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first) << "the old viewer is gone";
    TCWave* v = m.OwnedViewer();
    ASSERT_TRUE(v);
    EXPECT_EQ(CWave[1], v);
    EXPECT_EQ(v->findChild<QComboBox*>("CH1_Sca")->currentText(), "Manual");
    TChartView* c1 = v->findChild<TChartView*>("Chart1");
    // The viewer's first chart must agree with the monitor's chart on both axes, in the automatic
    // flag as well as in both ends of the range.
    for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
        EXPECT_EQ(c1->isAxisAutomatic(o), c->isAxisAutomatic(o));
        EXPECT_DOUBLE_EQ(c1->axisMin(o), c->axisMin(o));
        EXPECT_DOUBLE_EQ(c1->axisMax(o), c->axisMax(o));
    }
    // The viewer closes with the monitor.
    QPointer<TCWave> viewer = v;
    m.close();
    rig.monitor.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(viewer);
    EXPECT_EQ(CWave[1], nullptr);
}

TEST(TCWaveOn, ValuesJudgeCodeRowAndOwnership) {
    MonitorRig rig;
    TCWaveO& m = *rig.monitor;
    m.SlotCombo(0, 1, TCWaveO::UnitCombo)->setCurrentIndex(5);
    rig.store(makeWave(5, 2, 10, 31));
    m.AddWave(5);
    m.StringGridDblClick(0, 1);
    QPointer<TCWaveOn> on = CWaveOn;
    ASSERT_TRUE(on);
    EXPECT_EQ(on->parent(), &m);
    EXPECT_TRUE(on->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(on->Grid()->item(4, 0)->text(), "Spindle");
    EXPECT_EQ(on->Grid()->item(4, 1)->text(), "05");
    EXPECT_EQ(on->Grid()->item(6, 1)->text(), "31");
    // A new result of an active-page slot replaces the values, also out of view.
    m.SetTabIndex(0, 3);
    rig.store(makeWave(5, 2, 10, 32));
    m.AddWave(5);
    EXPECT_EQ(on->Grid()->item(6, 1)->text(), "32");
    // An empty result empties the values and keeps the titles.
    on->ShowResult(ZEVNUME{});
    for (int r = 0; r < TCWaveOn::Rows; ++r) EXPECT_EQ(on->Grid()->item(r, 1)->text(), "") << r;
    EXPECT_EQ(on->Grid()->item(9, 0)->text(), "JudgeCode");
    // JudgeTable on no result opens the judge details of an all-zero result.
    bool opened = false;
    // Queued before the trigger, which doesn't return until the dialog is rejected. For that
    // reason the callback may capture the local flag by reference.
    answerNextModal([&](QWidget* d) {
        opened = d->objectName() == "CNumeJ";
        static_cast<QDialog*>(d)->reject();
    });
    on->MenuItem1()->trigger();
    EXPECT_TRUE(opened);
    m.close();
    rig.monitor.reset();
    // No deferred deletes need sending here: the window is a child of the monitor and is destroyed
    // along with it.
    EXPECT_FALSE(on);
    EXPECT_EQ(CWaveOn, nullptr);
}

TEST(TCWaveOs, OkKeepsTheBlockCancelChangesNothingBoxesUncheckEachOther) {
    WaveMultiSettings b = WaveMultiSettings::Defaults();
    // The reserved fields get odd values to show that OK leaves alone what the dialog doesn't
    // edit.
    b.Reserved1024[1] = 123;
    b.Filters[1][7].Reserved = -9;
    b.ZoneTable[9].TableNumber = 12;
    b.ZoneTable[3].Reserved[5] = 0x55;
    b.JudgeRangeDisp = 1;
    b.DisplayRefreshing = 7;  // any non-zero value is set; OK writes it as 1
    const WaveMultiSettings before = b;
    {
        TCWaveOs d(nullptr, &b);
        // The grid counts zones from 1, so ZoneTable[9] appears as zone 10. A zone without a table
        // number reads "--".
        EXPECT_EQ(d.ZoneGrid()->item(TCWaveOs::ZoneRow(10), TCWaveOs::ZoneColumn(10))->text(),
                  "12");
        EXPECT_EQ(d.ZoneGrid()->item(TCWaveOs::ZoneRow(1), TCWaveOs::ZoneColumn(1))->text(), "--");
        d.BitBtnClick(3);
    }
    // The whole block is compared, so the 7 that became 1 is the one difference OK may make.
    WaveMultiSettings expected = before;
    expected.DisplayRefreshing = 1;
    EXPECT_EQ(b, expected);
    // OK has changed the block, so it is restored before the Cancel case. The byte comparison
    // there also proves that the 7 isn't turned into 1.
    b = before;
    {
        TCWaveOs d(nullptr, &b);
        TCWaveOs::SetPanelColour(d.findChild<QFrame*>("DataLineColor"), 0x123456);
        d.findChild<QCheckBox*>("DisplayRefreshing")->setChecked(false);
        d.BitBtnClick(4);
    }
    EXPECT_EQ(b.toBytes(), before.toBytes());
    TCWaveOs d(nullptr, &b);
    auto* pj = d.findChild<QCheckBox*>("PJ_ZoneLineDisp");
    auto* jr = d.findChild<QCheckBox*>("JudgeRangeDisp");
    EXPECT_TRUE(jr->isChecked());
    // click() emits clicked as a user's press does, which setChecked would not. Checking either
    // box has to clear the other, in both directions.
    pj->click();
    EXPECT_TRUE(pj->isChecked());
    EXPECT_FALSE(jr->isChecked());
    jr->click();
    EXPECT_FALSE(pj->isChecked());
    EXPECT_TRUE(jr->isChecked());
}

TEST(TCWPSetting, NamesAreCutToEightBytesAndCancelChangesNothing) {
    TempHome home;
    ScopedDBase db;
    EXPECT_EQ(TCWPSetting::CutName("ABCDEFGHIJ"), "ABCDEFGH");
    // Three-byte characters: two fit in 8 bytes, the third would split.
    EXPECT_EQ(TCWPSetting::CutName("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"),
              "\xE6\x97\xA5\xE6\x9C\xAC");
    // Two letters and three two-byte characters make 2 + 6 = 8 bytes and fit exactly. The fourth
    // character would need 10.
    EXPECT_EQ(TCWPSetting::CutName("AB\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"),
              "AB\xC3\xA9\xC3\xA9\xC3\xA9");
    // Grid row k holds name k - 1, because row 0 is the title: row 1 edits name 0, row 3 name 2
    // and row 5 name 4.
    std::strcpy(DBase->WorkPositionNames[0], "KEEP");
    std::strcpy(DBase->WorkPositionNames[4], "OLD");
    {
        TCWPSetting d(nullptr);
        d.show();
        EXPECT_EQ(d.Grid()->item(1, 1)->text(), "KEEP");
        EXPECT_EQ(d.Grid()->item(32, 0)->text(), "32");
        EXPECT_FALSE(d.Grid()->item(0, 1)->flags() & Qt::ItemIsEditable);
        d.Grid()->item(3, 1)->setText("ABCDEFGHIJ");
        d.Grid()->item(5, 1)->setText("");
        d.findChild<QPushButton*>("BitBtn2")->click();
    }
    EXPECT_STREQ(DBase->WorkPositionNames[4], "OLD");
    EXPECT_STREQ(DBase->WorkPositionNames[2], "");
    {
        TCWPSetting d(nullptr);
        d.show();
        d.Grid()->item(3, 1)->setText("ABCDEFGHIJ");
        d.Grid()->item(5, 1)->setText("");
        d.findChild<QPushButton*>("BitBtn1")->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        // The cut shows in the cell too, not only in the stored name.
        EXPECT_EQ(d.Grid()->item(3, 1)->text(), "ABCDEFGH");
    }
    EXPECT_STREQ(DBase->WorkPositionNames[2], "ABCDEFGH");
    EXPECT_STREQ(DBase->WorkPositionNames[4], "");
    EXPECT_STREQ(DBase->WorkPositionNames[0], "KEEP");
    // A zero in byte 15 of every name means that reading one as a string ends there at the latest.
    for (int k = 0; k < 32; ++k) EXPECT_EQ(DBase->WorkPositionNames[k][15], 0);
}

TEST(TCWPSetting, NumericalMonitorRefreshesItsRowsOnOk) {
    TempHome home;
    ScopedDBase db;
    std::strcpy(DBase->WorkPositionNames[0], "FRONT");
    auto monitor = std::make_unique<TCNume>(nullptr);
    monitor->show();
    monitor->SetDisplayType(0);
    auto* button = monitor->findChild<QPushButton*>("BitBtn1");
    // A click on a disabled button does nothing, and the queued answer would then be left for some
    // later dialog.
    ASSERT_TRUE(button->isEnabled());
    // The cast relies on the names dialog being the next modal to open. The answer is queued
    // before the click because the click blocks until OK.
    answerNextModal([](QWidget* d) {
        auto* s = static_cast<TCWPSetting*>(d);
        s->Grid()->item(1, 1)->setText("BACK");
        s->findChild<QPushButton*>("BitBtn1")->click();
    });
    button->click();
    EXPECT_STREQ(DBase->WorkPositionNames[0], "BACK");
    EXPECT_EQ(monitor->CellText(0, 3), "BACK");
}

TEST(TCWaveO, SimulatedUnitsThroughThePumpFillSlots) {
    WaveCollectRig rig;
    WaveMultiSettings s = WaveMultiSettings::Defaults();
    // Unit 2 is asked for on both pages, so a single result of it has to fill slot 1 of page 0 and
    // slot 0 of page 1. The file is saved before the start so that the monitor opens with these
    // filters.
    s.Filters[0][0].Unit = 1;
    s.Filters[0][1].Unit = 2;
    s.Filters[1][0].Unit = 2;
    ASSERT_TRUE(s.Save(home::file(WaveMultiSettings::FileName)));
    rig.start();
    {
        // The main window finds the command by the Tag property of the object passed in, so a bare
        // QObject is enough to open the monitor.
        QObject command;
        command.setProperty("Tag", 2090);
        rig.main->MenuItemClick(&command);
        ASSERT_NE(CWaveO, nullptr);
        TCWaveO* w = CWaveO;
        // The units deliver in no fixed order, so the wait ends only when all three slots are
        // filled. Checking after the first result would be a race.
        ASSERT_TRUE(RunUntil([&] {
            return !w->Slots().Slot(0, 0).empty() && !w->Slots().Slot(0, 1).empty() &&
                   !w->Slots().Slot(1, 0).empty();
        }));
        EXPECT_EQ(w->Slots().Slot(0, 0).Wave.Nume.SpNo, 1);
        EXPECT_EQ(w->Slots().Slot(0, 1).Wave.Nume.SpNo, 2);
        EXPECT_TRUE(w->Slots().Slot(0, 2).empty());
        QApplication::processEvents();
        EXPECT_GE(pointsOf(w->Chart(0, 1)), 50);
        // Closing the main window takes the monitor with it, so w must not be used after this.
        rig.closeMain();
    }
    EXPECT_EQ(CWaveO, nullptr);
}

namespace {
// The event goes to the viewport because a table view receives its mouse events there, and at is
// in viewport coordinates. The held buttons are empty, as they are once the button is up.
void mouseUp(QWidget* viewport, QPoint at, Qt::MouseButton b) {
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(at), viewport->mapToGlobal(QPointF(at)), b,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &e);
}
// The rectangle is already in viewport coordinates, as mouseUp expects. The cell must hold an
// item.
QPoint cellCentre(QTableWidget* g, int row, int col) {
    return g->visualItemRect(g->item(row, col)).center();
}
}  // namespace

TEST(TCWaveO, JudgePopupOnlyOnTheJudgeCodeRowOfFirstPageGrids) {
    MonitorRig rig;
    TCWaveO& m = *rig.monitor;
    m.TabControl(0)->resize(976, 527);
    m.FormResize();
    QTableWidget* g = m.Grid(0, 2);
    // Three cells separate the conditions: another row, the title column of the right row, and
    // finally the value cell. Only the last may open the menu. JudgeCode is row 11 here but row 9
    // in the numerical window.
    mouseUp(g->viewport(), cellCentre(g, 10, 1), Qt::RightButton);
    EXPECT_FALSE(m.PopupMenu()->isVisible());
    mouseUp(g->viewport(), cellCentre(g, 11, 0), Qt::RightButton);
    EXPECT_FALSE(m.PopupMenu()->isVisible());
    mouseUp(g->viewport(), cellCentre(g, 11, 1), Qt::RightButton);
    EXPECT_TRUE(m.PopupMenu()->isVisible());
    EXPECT_EQ(m.PopupMenu()->actions().first()->property("HelpContext").toInt(), 1);
    m.PopupMenu()->hide();
    // An empty slot's grid opens a numerical data window with blank values.
    m.StringGridDblClick(0, 3);
    ASSERT_TRUE(CWaveOn);
    EXPECT_EQ(CWaveOn->Grid()->item(4, 1)->text(), "");
}

TEST(TCWaveOn, LeftClickOnJudgeCodeOpensJudgeDetailsAndEscCloses) {
    TempHome home;
    ScopedDBase db;
    // Created with new because Esc makes the window delete itself. The QPointer then shows that it
    // is gone.
    QPointer<TCWaveOn> on = new TCWaveOn(nullptr);
    CWaveOn = on;
    on->show();
    ZEVNUME r;
    r.SpNo = 5;
    on->ShowResult(r);
    QTableWidget* g = on->Grid();
    int opened = 0;
    auto expectDialog = [&] {
        answerNextModal([&](QWidget* d) {
            opened += d->objectName() == "CNumeJ";
            static_cast<QDialog*>(d)->reject();
        });
    };
    // No answer is queued for this click, so a dialog opened by mistake would block the test here.
    mouseUp(g->viewport(), cellCentre(g, 8, 1), Qt::LeftButton);  // another row: nothing
    EXPECT_EQ(opened, 0);
    expectDialog();
    mouseUp(g->viewport(), cellCentre(g, TCWaveOn::JudgeCodeRow, 1), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    QApplication::sendEvent(on, &esc);
    // Esc only schedules the deletion, so it is carried out here before the pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(on);
    EXPECT_EQ(CWaveOn, nullptr);
}
