// The CSV save window: kind cycling, the time unit, Apply/OK/Cancel and cut texts.
#include "results/ui/TCCsvs.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <cstring>

#include "SimMainRig.h"

namespace {
// The window reads DBase->CsvSetting, so a test fills the settings before calling this. The global
// CCsvs is set before the window joins the main window, and settle() lets pending events finish
// before cells are read.
TCCsvs* openCsvs(TMain& main) {
    auto* w = new TCCsvs(&main);
    CCsvs = w;
    main.AddChild(w)->show();
    settle();
    return w;
}
QTableWidget* grid(TCCsvs* w) {
    return w->findChild<QTableWidget*>("StringGrid");
}
}  // namespace

TEST(TCCsvs, TimeUnitMsSetsOnlyTimeRows) {
    SimMainRig rig(0);
    rig.start(0);
    DBase->CsvSetting.Sample[0].Data = 2;  // time
    DBase->CsvSetting.Sample[1].Data = 1;  // angle
    TCCsvs* w = openCsvs(*rig.main);
    const int r1 = TCCsvs::DataRow, r2 = TCCsvs::DataRow + 1;
    const QString before2 = w->CellText(r2, TCCsvs::ColDecimal);
    w->ComboBoxClick(1);  // "s" changes nothing
    EXPECT_EQ(w->CellText(r1, TCCsvs::ColDecimal),
              QString::number(DBase->CsvSetting.Sample[0].Decimals));
    // Index 0 is "ms": the time row goes to 4 decimals and 0 in the seconds column, while the
    // angle row keeps its digits.
    w->ComboBoxClick(0);
    EXPECT_EQ(w->CellText(r1, TCCsvs::ColDecimal), "4");
    EXPECT_EQ(w->CellText(r1, TCCsvs::ColSecond), "0");
    EXPECT_EQ(w->CellText(r2, TCCsvs::ColDecimal), before2);
    // Kind cycling.
    EXPECT_EQ(w->CellText(r2, TCCsvs::ColData), "Angle");
    // One click moves the kind one step: Angle, then Time, then Torque.
    w->StringGridMouseUp(r2, TCCsvs::ColData);
    EXPECT_EQ(w->CellText(r2, TCCsvs::ColData), "Time");
    w->StringGridMouseUp(r2, TCCsvs::ColData);
    EXPECT_EQ(w->CellText(r2, TCCsvs::ColData), "Torque");
    // The header takes two grid rows: "Digit Number" spans two columns in row 0, with "Decimal"
    // below its first column in row 1.
    EXPECT_EQ(grid(w)->columnSpan(0, 3), 2);
    EXPECT_EQ(w->CellText(0, 3), "Digit Number");
    EXPECT_EQ(w->CellText(1, 3), "Decimal");
    // Only Title cells are edited in place.
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(bool(grid(w)->item(r1, c)->flags() & Qt::ItemIsEditable), c == TCCsvs::ColTitle)
            << c;
}

TEST(TCCsvs, ApplyCancelAndCutTexts) {
    SimMainRig rig(0);
    rig.start(0);
    DBase->CsvSetting.Sample[1].Data = 7;  // not a kind this window makes
    const CsvSettings original = DBase->CsvSetting;
    TCCsvs* w = openCsvs(*rig.main);
    EXPECT_EQ(w->CellText(TCCsvs::DataRow + 1, TCCsvs::ColData), "?");
    // Cancel after editing leaves the settings.
    w->findChild<QLineEdit*>("WaveFileName")->setText("changed.csv");
    w->findChild<QPushButton*>("BitBtn4")->click();
    settle();
    // The whole struct is compared bytewise, so a change to a field other than the edited name
    // would show too.
    EXPECT_EQ(std::memcmp(&DBase->CsvSetting, &original, sizeof original), 0);

    // Cancel has closed the first window, so w must point to a new one.
    w = openCsvs(*rig.main);
    w->findChild<QLineEdit*>("WaveFileName")->setText(QString(130, 'w'));
    // The two accented characters take two bytes each in UTF-8, 34 bytes with the 30 letters. The
    // stored title ends before them, with no half character left.
    grid(w)->item(TCCsvs::DataRow, TCCsvs::ColTitle)->setText(QString(30, 'T') + "\u00e9\u00e9");
    w->findChild<QPushButton*>("BitBtn1")->click();  // Apply
    EXPECT_EQ(std::string(DBase->CsvSetting.WaveCSVFileName), std::string(127, 'w'));
    EXPECT_EQ(std::string(DBase->CsvSetting.Sample[0].Title), std::string(30, 'T'));
    EXPECT_EQ(DBase->CsvSetting.Sample[1].Data, 7);  // kept until changed
    w->findChild<QPushButton*>("BitBtn4")->click();  // Cancel keeps what was applied
    settle();
    EXPECT_EQ(std::string(DBase->CsvSetting.WaveCSVFileName), std::string(127, 'w'));
}
