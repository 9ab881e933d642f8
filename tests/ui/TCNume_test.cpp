// The numerical monitor: rows by work position, spindle and arrival, filters, NG marking.
#include "results/ui/TCNume.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/Home.h"
#include "platform/IniFile.h"
#include "results/ui/TCNumeJ.h"
#ifdef QT_TESTLIB_LIB
#include <QTest>
#endif
#include "results/ui/TCNumeL.h"
#include "results/ui/TCNumeRs.h"
#include "results/ui/TCNumeS.h"
#include "shell/TDBase.h"
#include "shell/ui/TAKeyN.h"
#include "support/TempHome.h"

namespace {

// Makes a result with just the fields the monitor sorts and filters by. Tests recognise a result
// by its index, which the grid shows in column 6. TJud is 1 for OK and 2 for NG; a work position
// name that is too long is cut.
ZEVNUME result(int unit, int program, int index, bool ok, const char* pos = "") {
    ZEVNUME r;
    r.SpNo = int16_t(unit);
    r.PrNo = int16_t(program);
    r.Indx = index;
    r.EStep = 1;
    r.TJud = ok ? 1 : 2;
    std::strncpy(r.WorkPosName, pos, sizeof r.WorkPosName - 1);
    return r;
}

// A store and a visible monitor in a home directory of their own. The order matters: DBase is set
// before the monitor is made, and the monitor is destroyed before DBase is cleared and the store
// goes.
struct MonitorRig {
    TempHome home;
    std::unique_ptr<TDBase> db;
    std::unique_ptr<TCNume> monitor;
    MonitorRig() {
        db = std::make_unique<TDBase>();
        DBase = db.get();
        monitor = std::make_unique<TCNume>(nullptr);
        CNume = monitor.get();
        monitor->show();
        QApplication::processEvents();
    }
    ~MonitorRig() {
        monitor.reset();
        DBase = nullptr;
    }
    // Stores results oldest first, so the last one given is the newest.
    void store(std::initializer_list<ZEVNUME> list) {
        for (const ZEVNUME& r : list) db->StoreNumerical(r);
    }
};

}  // namespace

TEST(TCNume, SpindleModeShowsNewestResultPerUnit) {
    MonitorRig rig;
    // Unit 3 has two results with one of unit 1 between them, so the newest has to be found per
    // unit and not just taken from the end.
    rig.store({result(3, 1, 10, true), result(1, 1, 11, true), result(3, 1, 12, true)});
    rig.monitor->SetDisplayType(1);
    // One row for each of the 32 units, with or without a result; unit n is in row n - 1.
    ASSERT_EQ(rig.monitor->DataRowCount(), 32);
    EXPECT_EQ(rig.monitor->CellText(2, 6), "12");  // row of unit 3: the newer result
    EXPECT_EQ(rig.monitor->CellText(0, 6), "11");
    EXPECT_EQ(rig.monitor->CellText(1, 4), "02");  // spindle column always numbered
    EXPECT_EQ(rig.monitor->CellText(1, 6), "");
}

TEST(TCNume, NewlyArrivedListsNewestFirstAndOneEmptyRow) {
    MonitorRig rig;
    rig.monitor->SetDisplayType(2);
    rig.monitor->RefreshRows();
    // With nothing to list the grid keeps a single blank row, so a row count of 1 does not prove
    // that there is a result.
    EXPECT_EQ(rig.monitor->DataRowCount(), 1);
    EXPECT_EQ(rig.monitor->CellText(0, 6), "");
    rig.store({result(1, 1, 1, true), result(2, 1, 2, true), result(3, 0, 3, true),
               result(4, 1, 4, false)});
    rig.monitor->RefreshRows();
    ASSERT_EQ(rig.monitor->DataRowCount(), 3);  // program 0 is skipped
    EXPECT_EQ(rig.monitor->CellText(0, 6), "4");
    EXPECT_EQ(rig.monitor->CellText(1, 6), "2");
    EXPECT_EQ(rig.monitor->CellText(2, 6), "1");
}

TEST(TCNume, WorkPositionModeMatchesNamesFirstOfEquals) {
    MonitorRig rig;
    // In this mode the row is the index of the name, not the unit: the result of unit 7 goes to
    // row 0 because its position is FRONT.
    std::strcpy(rig.db->WorkPositionNames[0], "FRONT");
    std::strcpy(rig.db->WorkPositionNames[1], "REAR");
    std::strcpy(rig.db->WorkPositionNames[2], "REAR");
    rig.store({result(5, 1, 50, true, "REAR"), result(6, 1, 60, true, "NOWHERE"),
               result(7, 1, 70, true, "FRONT")});
    rig.monitor->SetDisplayType(0);
    EXPECT_EQ(rig.monitor->CellText(0, 3), "FRONT");
    EXPECT_EQ(rig.monitor->CellText(0, 6), "70");
    EXPECT_EQ(rig.monitor->CellText(1, 6), "50");
    EXPECT_EQ(rig.monitor->CellText(2, 3), "REAR");
    EXPECT_EQ(rig.monitor->CellText(2, 6), "");  // second equal name stays empty
    // A result whose position is not among the names appears in no row.
    for (int r = 0; r < 32; ++r) EXPECT_NE(rig.monitor->CellText(r, 6), "60");
}

TEST(TCNume, JudgeFilterAndUnitSwitches) {
    MonitorRig rig;
    rig.store({result(1, 1, 1, true), result(2, 1, 2, false), result(3, 2, 3, true)});
    rig.monitor->SetDisplayType(2);
    // The filter has 64 entries: 0 to 31 switch units 1 to 32, 32 to 62 switch programs 1 to 31,
    // and 63 selects the judge. Program 2 is therefore entry 33.
    rig.monitor->DisplayFilter[63] = 2;  // NG only
    rig.monitor->RefreshRows();
    ASSERT_EQ(rig.monitor->DataRowCount(), 1);
    EXPECT_EQ(rig.monitor->CellText(0, 6), "2");
    rig.monitor->DisplayFilter[63] = 1;  // OK only
    rig.monitor->DisplayFilter[0] = 0;   // unit 1 off
    rig.monitor->DisplayFilter[33] = 0;  // program 2 off
    rig.monitor->RefreshRows();
    // Each result now fails for a different reason: 1 by its unit, 2 by its judge, 3 by its
    // program. What remains is the blank row.
    EXPECT_EQ(rig.monitor->DataRowCount(), 1);
    EXPECT_EQ(rig.monitor->CellText(0, 6), "");
}

TEST(TCNume, NgValuesAndJudgeAreMarked) {
    MonitorRig rig;
    ZEVNUME ng = result(1, 1, 1, false);
    ng.JudgeBits[0] = 0x0200;  // final word, bit 1 in the high byte: F.Time
    ZEVNUME ok = result(2, 1, 2, true);
    // The NG result is stored last and so takes row 0, with the OK one below it in row 1.
    rig.store({ok, ng});
    rig.monitor->SetDisplayType(2);
    rig.monitor->RefreshRows();
    EXPECT_TRUE(rig.monitor->CellMarked(0, 14));   // F.Time
    EXPECT_TRUE(rig.monitor->CellMarked(0, 8));    // Judge
    EXPECT_FALSE(rig.monitor->CellMarked(0, 12));  // F.Torque
    EXPECT_FALSE(rig.monitor->CellMarked(1, 8));
    EXPECT_FALSE(rig.monitor->CellMarked(1, 14));
    EXPECT_EQ(rig.monitor->CellText(0, 8), "NG");
}

// A larger font than the design font widens the columns whose values would be cut off.
TEST(TCNume, ColumnsFitTheirValuesInTheWindowFont) {
    // The font belongs to the whole application, so it is put back at the end. It is set before
    // the monitor is made, and the block destroys the monitor before the old font returns.
    const QFont before = QApplication::font();
    QFont large = before;
    large.setPointSize(14);
    QApplication::setFont(large);
    {
        MonitorRig rig;
        // Values close to the widest a column has to hold: two-digit unit and program, a
        // five-digit index, a negative angle with a decimal.
        ZEVNUME r = result(12, 31, 65535, false);
        r.Dttm = 46373.8361;  // a December evening
        r.JudgeBits[0] = 0xFFFF;
        r.JudgeBits[3] = 0x7777;
        r.Values[ZEVNUME::FAngle] = -12345.6f;
        rig.store({r});
        rig.monitor->SetDisplayType(2);
        rig.monitor->RefreshRows();
        QFont bold = rig.monitor->font();
        // NG values are drawn bold, which is usually wider, so the bold font is the one to measure
        // with.
        bold.setBold(true);
        const QFontMetrics fm(bold);
        for (int c = 2; c < TCNume::Columns; ++c) {
            const QString text = rig.monitor->CellText(0, c);
            EXPECT_GT(rig.monitor->ColumnWidths[c], fm.horizontalAdvance(text))
                << c << " " << text.toStdString();
        }
        // Two hex digits for each of four judge words. Both bytes are equal in the words set
        // above, so 0xFFFF gives FF and 0x7777 gives 77; the two words between them give 00.
        EXPECT_EQ(rig.monitor->CellText(0, 9), "FF:00:00:77");
    }
    QApplication::setFont(before);
}

// The grid is written again only where a row's result changed; new results move the others
// down. Whatever happened since, each cell shows its text and NG look: results arriving one by
// one and in bursts (more than the list holds), a changed number format, a filter, another
// display type.
TEST(TCNume, GridShowsEveryCellAfterEachRefresh) {
    MonitorRig rig;
    auto* grid = rig.monitor->findChild<QTableWidget*>("StringGrid");
    ASSERT_NE(grid, nullptr);
    // Compares the table items with what the monitor says each cell should be. An NG cell has to
    // be both bold and pure red and any other cell neither, so a look left over from the row's
    // previous result counts as wrong. Wrong cells are counted to get one failure per step, not
    // thousands.
    auto expectGridShowsRows = [&](const char* step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(grid->rowCount(), rig.monitor->DataRowCount());
        int wrong = 0;
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < TCNume::Columns; ++c) {
                const QTableWidgetItem* it = grid->item(r, c);
                const bool ng = rig.monitor->CellMarked(r, c);
                if (!it || it->text() != rig.monitor->CellText(r, c) || it->font().bold() != ng ||
                    (it->foreground().color() == QColor(255, 0, 0)) != ng)
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0);
    };
    int index = 0;
    // Each call gives the next index and its own torque in steps of 0.25, so a row left in the
    // wrong place differs in its text. Calls inside a braced list run from left to right, so the
    // indexes rise in the order stored.
    auto next = [&](int unit, bool ok) {
        ZEVNUME r = result(unit, 1, ++index, ok);
        r.Values[ZEVNUME::FTorque] = 10.0f + float(index) / 4.0f;
        r.JudgeBits[0] = ok ? 0 : 0x0002;
        return r;
    };
    rig.monitor->SetDisplayType(2);
    rig.monitor->RefreshRows();
    expectGridShowsRows("empty");
    rig.store({next(1, true), next(2, false), next(3, true)});
    rig.monitor->RefreshRows();
    expectGridShowsRows("three");
    for (int i = 0; i < 5; ++i) {
        rig.store({next(4 + i, i % 2 == 0)});
        rig.monitor->RefreshRows();
        expectGridShowsRows("one at a time");
    }
    // A refresh without new results must leave the grid as it is.
    rig.monitor->RefreshRows();
    expectGridShowsRows("nothing new");
    // All 130 arrive before a single refresh, so no row of the old list can be reused by moving it
    // down.
    for (int i = 0; i < 130; ++i) rig.store({next(1 + i % 32, i % 3 != 0)});
    rig.monitor->RefreshRows();
    ASSERT_EQ(rig.monitor->DataRowCount(), TCNume::Rows);
    expectGridShowsRows("more than the list holds");
    // The list is full, so two new rows at the top push the two oldest out at the bottom.
    rig.store({next(5, false), next(6, true)});
    rig.monitor->RefreshRows();
    expectGridShowsRows("two into a full list");

    // Row 5 moves to row 6 with the next result; its F.Torque then has four decimals.
    const QString before = grid->item(5, 12)->text();
    rig.db->TorqueFormat = "%1.4f";
    rig.store({next(7, true)});
    rig.monitor->RefreshRows();
    expectGridShowsRows("another torque format");
    // The moved row still has the same result, but its text has to be written anew: 43.75 becomes
    // 43.7500.
    EXPECT_EQ(grid->item(6, 12)->text(), before + "00");

    rig.monitor->DisplayFilter[1] = 0;  // unit 2 off
    rig.monitor->RefreshRows();
    expectGridShowsRows("a filter");
    // Changing the display type fills the grid by itself, so no refresh is needed before the
    // check. The row count drops to 32 as well.
    rig.monitor->SetDisplayType(1);
    expectGridShowsRows("by spindle");
    rig.store({next(3, false), next(9, true)});
    rig.monitor->RefreshRows();
    expectGridShowsRows("by spindle, two new");
    rig.monitor->SetDisplayType(2);
    expectGridShowsRows("newest first again");
}

TEST(TCNume, ColumnSwitchesAndSettingsSurviveReopen) {
    MonitorRig rig;
    rig.monitor->ColumnShown[5] = 0;
    rig.monitor->ApplyColumns();
    rig.monitor->SetDisplayType(1);
    rig.monitor->DisplayFilter[63] = 2;
    // The settings are written on closing. The assignment below makes the new monitor before it
    // destroys the old one, so they must be in the file by then.
    rig.monitor->close();
    rig.monitor = std::make_unique<TCNume>(nullptr);
    rig.monitor->show();
    QApplication::processEvents();
    EXPECT_EQ(rig.monitor->ColumnShown[5], 0);
    EXPECT_EQ(rig.monitor->ColumnShown[4], 1);
    EXPECT_EQ(rig.monitor->ColumnWidths[0], 150);
    EXPECT_EQ(rig.monitor->DisplayTypeIndex(), 1);
    EXPECT_EQ(rig.monitor->DisplayFilter[63], 2);
}

TEST(TCNumeS, ChecksFollowSwitchesAndOkWritesThem) {
    TempHome home;
    // The first 31 entries are the column widths, the other 31 their switches. CheckBox n belongs
    // to entry 30 + n, so CheckBox1 starts clear and CheckBox2 checked.
    int32_t block[62];
    for (int c = 0; c < 31; ++c) {
        block[c] = 74;
        block[31 + c] = c % 2;
    }
    TCNumeS d(nullptr, block);
    EXPECT_FALSE(d.findChild<QCheckBox*>("CheckBox1")->isChecked());
    EXPECT_TRUE(d.findChild<QCheckBox*>("CheckBox2")->isChecked());
    d.findChild<QCheckBox*>("CheckBox1")->setChecked(true);
    d.findChild<QCheckBox*>("CheckBox31")->setChecked(false);
    // The dialog works on the caller's array and writes the switches into it here.
    d.BitBtnClick();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(block[31], 1);
    EXPECT_EQ(block[61], 0);
    EXPECT_EQ(block[0], 74);  // widths untouched
}

TEST(TCNumeL, GroupsAndJudge) {
    TempHome home;
    int32_t filter[64];
    for (auto& f : filter) f = 1;
    // Starts at 2, so that the 1 expected at the end must come from the radio button.
    filter[63] = 2;
    TCNumeL d(nullptr, filter);
    d.SetGroup(2, false);  // programs all off
    d.findChild<QCheckBox*>("Scb3")->setChecked(false);
    d.findChild<QRadioButton*>("Jud_item1")->setChecked(true);
    d.BitBtnClick();
    EXPECT_EQ(filter[0], 1);
    EXPECT_EQ(filter[2], 0);
    // The group switch reaches all 31 program entries and stops short of 63, which is the judge.
    for (int p = 32; p < 63; ++p) EXPECT_EQ(filter[p], 0);
    EXPECT_EQ(filter[63], 1);
    EXPECT_TRUE(d.findChild<QCheckBox*>("Pcb32")->isHidden());
}

TEST(TCNumeJ, ItemCodesAndTexts) {
    TempHome home;
    ZEVNUME r;
    // Each word has a bit per item: 0 is torque, 1 is time, 2 is angle. The high byte means
    // plus-NG and the low byte minus-NG, so 0x0201 is time plus and torque minus, and 0x0404 is
    // angle both ways.
    r.JudgeBits[0] = 0x0201;  // final: torque minus-NG, time plus-NG
    r.JudgeBits[2] = 0x0404;  // judge 2: angle plus- and minus-NG
    r.NoJudgeMask = 1u << 0;  // judge 3 torque not judged
    TCNumeJ d(nullptr, r);
    EXPECT_EQ(d.Cell(0, 1), "Judge");
    EXPECT_EQ(d.Cell(1, 0), "Torque");
    EXPECT_EQ(d.Cell(1, 1), "-NG");
    EXPECT_EQ(d.Cell(2, 1), "+NG");
    EXPECT_EQ(d.Cell(3, 1), "OK");
    EXPECT_EQ(d.Cell(7, 0), "I.Torque");
    EXPECT_EQ(d.Cell(13, 1), "+-NG");  // judge 2 angle
    // Blank and not "OK": an item that was not judged must not look as if it had passed.
    EXPECT_EQ(d.Cell(14, 1), "");      // judge 3 torque, not judged
    EXPECT_EQ(TCNumeJ::ItemCode(r, 3, 1), 0);
}

// Receive: the spindle and count chosen in "Number of selections" (the count through the number
// pad, 10 to the ring size) go to the viewer; the choice is kept for the next time.
TEST(TCNumeRs, ReceiveHandsSpindleAndCountToTheViewer) {
    MonitorRig rig;
    int viewerUnit = -1, viewerCount = -1;
    TCNume::ReceiveViewer = [&](TCNume* owner, int unit, int count) {
        EXPECT_EQ(owner, rig.monitor.get());
        viewerUnit = unit;
        viewerCount = count;
    };
    bool rejectedAboveRing = false;
    // The click further down doesn't return until the selection dialog is closed. The steps that
    // operate the dialog are therefore queued first and run from its own event loop.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(CNumeRs, nullptr);
        EXPECT_EQ(CNumeRs->findChild<QLineEdit*>("Num")->text(), "100");
        CNumeRs->findChild<QComboBox*>("Sp")->setCurrentIndex(4);
        // The number pad blocks in the same way, so its keys are queued before EditClick opens it.
        QTimer::singleShot(0, [&] {
            ASSERT_NE(AKeyN, nullptr);
            // Types 3000 and Enter (13). The pad refuses the number and stays open, so its state
            // can still be read.
            for (int k : {int('3'), int('0'), int('0'), int('0'), 13}) AKeyN->PressKey(k);
            rejectedAboveRing = AKeyN->State() == TAKeyN::EntryState::Rejected;
            // Four backspaces (8) remove the refused digits; 250 and Enter then close the pad and
            // let EditClick return.
            for (int k : {8, 8, 8, 8, int('2'), int('5'), int('0'), 13}) AKeyN->PressKey(k);
        });
        CNumeRs->EditClick();
        CNumeRs->findChild<QPushButton*>("BitBtn1")->click();
    });
    rig.monitor->BitBtnClick(1);
    EXPECT_TRUE(rejectedAboveRing);
    // The combo box counts from 0 and the viewer gets the unit number: index 4 is unit 5. The
    // settings file keeps the index.
    EXPECT_EQ(viewerUnit, 5);
    EXPECT_EQ(viewerCount, 250);
    EXPECT_EQ(CNumeRs, nullptr);
    IniFile ini(home::file("Forms.zin"));
    EXPECT_EQ(ini.readInteger("CNumeRs", "SpindleIndex", 0), 4);
    EXPECT_EQ(ini.readString("CNumeRs", "ReceiveCount", ""), "250");

    // Cancel hands nothing over.
    viewerUnit = -1;
    QTimer::singleShot(0, [&] { CNumeRs->findChild<QPushButton*>("BitBtn2")->click(); });
    rig.monitor->BitBtnClick(1);
    EXPECT_EQ(viewerUnit, -1);
    // The callback refers to locals of this test and must not outlive it.
    TCNume::ReceiveViewer = nullptr;
}

// The live update may replace a row between the press and the release of the mouse button:
// the judge details are those of the result the row showed when it was pressed.
TEST(TCNume, JudgeDetailsShowTheResultOfTheRowPressed) {
    MonitorRig rig;
    rig.monitor->SetDisplayType(1);
    rig.store({result(3, 1, 10, false)});
    rig.monitor->RefreshRows();
    std::vector<int> shown;
    // Collects the index of each result whose details are asked for, in order.
    TCNume::JudgeDetailsHook = [&](const ZEVNUME& r) { shown.push_back(r.Indx); };
    auto* grid = rig.monitor->findChild<QTableWidget*>("StringGrid");
    ASSERT_NE(grid, nullptr);
    // Row 2 is unit 3, which shows result 10 at the moment of the press. Result 12 then takes over
    // the row before the click arrives.
    emit grid->cellPressed(2, 9);
    rig.store({result(3, 1, 12, true)});
    rig.monitor->RefreshRows();  // the result pump
    emit grid->cellClicked(2, 9);
    // Without a press (keyboard), the row as it stands.
    emit grid->cellClicked(2, 9);
    TCNume::JudgeDetailsHook = nullptr;
    // The first click uses up the result remembered at the press, so the second one falls back to
    // the row's current result, 12.
    EXPECT_EQ(shown, std::vector<int>({10, 12}));
}

#ifdef QT_TESTLIB_LIB
TEST(TCNume, EscClosesTheMonitorWhicheverChildHasFocus) {
    for (const char* child : {"DisplayType", "BitBtn3", "StringGrid"}) {
        SCOPED_TRACE(child);
        MonitorRig rig;
        // Focus only takes effect in the active window, so this comes before setFocus().
        rig.monitor->activateWindow();
        QWidget* w = rig.monitor->findChild<QWidget*>(child);
        ASSERT_NE(w, nullptr);
        // Lets the child take the focus even if its own policy would refuse it. The key goes to
        // that child and has to reach the monitor from there.
        w->setFocusPolicy(Qt::StrongFocus);
        w->setFocus();
        QApplication::processEvents();
        QTest::keyClick(w, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(rig.monitor->isVisible());
    }
}

// Inside the main window's MDI area, also when the frame itself or the status bar has focus.
TEST(TCNume, EscClosesTheMonitorInItsFrame) {
    for (int focus = 0; focus < 3; ++focus) {
        SCOPED_TRACE(focus);
        TempHome home;
        auto db = std::make_unique<TDBase>();
        DBase = db.get();
        QMdiArea area;
        area.resize(1000, 700);
        auto* monitor = new TCNume(nullptr);
        // The frame takes over the monitor, so the test never deletes it.
        QMdiSubWindow* sub = area.addSubWindow(monitor);
        // Closing then destroys the frame along with the monitor, so the raw pointers may no
        // longer be used after the key press.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        area.show();
        sub->show();
        area.activateWindow();
        area.setActiveSubWindow(sub);
        QApplication::processEvents();
        QWidget* target = focus == 0   ? static_cast<QWidget*>(sub)
                          : focus == 1 ? static_cast<QWidget*>(monitor)
                                       : monitor->findChild<QWidget*>("StatusBar");
        ASSERT_NE(target, nullptr);
        target->setFocusPolicy(Qt::StrongFocus);
        target->setFocus();
        QApplication::processEvents();
        QPointer<QMdiSubWindow> alive(sub);
        QTest::keyClick(target, Qt::Key_Escape);
        QApplication::processEvents();
        // The deletion is deferred and may still be pending, so a hidden frame counts as closed
        // too.
        EXPECT_TRUE(alive.isNull() || !alive->isVisible());
        DBase = nullptr;
    }
}
#endif
