// The search window and the statistics filter dialog: defaults, the condition made from the
// controls, the viewer's list, and the exchange with the filter record.
#include "results/ui/TCNumeFs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>
#include <cstring>
#include <memory>

#include "UiTestSupport.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "results/ResultFactory.h"
#include "results/TDBModule.h"
#include "results/ui/TCNumeF.h"
#include "results/ui/TCNumeFilter.h"
#include "results/ui/TCNumeFw.h"
#include "results/ui/TCStatistics.h"
#include "results/ui/TCStatisticsSet.h"
#include "shell/TDBase.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TShippedFiles.h"
#include "support/TempHome.h"

using testresults::at;

namespace {

// Finds a control by its object name and type. A missing one is recorded as a failure under its
// name, but EXPECT_NE doesn't end the test, so names and types here have to match the dialog's
// exactly.
template <typename T>
T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

}  // namespace

// One viewer and its search window go through the whole cycle here: open, search, save, reopen,
// destroy. The steps build on each other, as each condition starts from the checks and flags the
// previous one left.
TEST(TCNumeFs, DefaultsConditionAndSearchIntoTheViewer) {
    TempHome home;
    auto base = std::make_unique<TDBase>();
    DBase = base.get();
    TDBModule db;
    DBModule = &db;
    const std::string file = home.file("d-GX.mdb").string();
    // Units 1 to 4, programs 5 and 6 alternating.
    ASSERT_TRUE(testresults::fillFile(db, file, 16, [](int i) {
        // The unit changes with each record and the program with every fourth, one minute apart.
        // Each pair of unit and program therefore occurs twice in the 16 records: unit 1 with
        // program 5 is i = 0 and i = 8.
        ZEVNUME n = testresults::numerical(1 + i % 4, i, at(2016, 5, 12, 8, 0) + i / 1440.0);
        n.PrNo = int16_t(5 + (i / 4) % 2);
        return n;
    }));
    // Answers the file dialog with the test's own path. The lambda refers to a local string, so
    // the hook has to be cleared before the test returns.
    TFileDialog::Hook = [&](const TFileDialog::Request&) { return QString::fromStdString(file); };
    auto viewer = std::make_unique<TCNumeF>(nullptr, 0, 0);
    CNumeF = viewer.get();
    viewer->show();
    viewer->BitBtnClick(0);
    ASSERT_EQ(viewer->List().Records.size(), 16u);

    viewer->BitBtnClick(2);  // Search
    ASSERT_NE(CNumeFs, nullptr);
    TCNumeFs* s = CNumeFs;
    QApplication::processEvents();
    // First start without Forms.zin.
    for (const char* c :
         {"ChkSno", "ChkPno", "ChkJud", "ChkMod", "ChkSer", "ChkSti", "ChkWor", "ChkSta", "ChkEnd"})
        EXPECT_FALSE(child<QCheckBox>(s, c)->isChecked()) << c;
    EXPECT_EQ(child<QComboBox>(s, "SNo")->currentText(), "Select");
    EXPECT_EQ(child<QComboBox>(s, "PNo")->currentText(), "Select");
    EXPECT_EQ(child<QComboBox>(s, "Jud")->currentText(), "OK");
    EXPECT_EQ(child<QLineEdit>(s, "EndHou")->text(), "23");
    EXPECT_EQ(child<QLineEdit>(s, "EndMin")->text(), "59");
    // With no box checked the condition is empty, whatever the combo boxes and edits hold.
    EXPECT_TRUE(s->BuildCondition().empty());

    // Units 1 and 3 from the selection, program "05".
    child<QCheckBox>(s, "ChkSno")->setChecked(true);
    child<QCheckBox>(s, "ChkPno")->setChecked(true);
    // The flags count from 0, so 0 and 2 stand for units 1 and 3. They take effect because SNo is
    // still on "Select".
    s->UnitFlags[0] = s->UnitFlags[2] = 1;
    child<QComboBox>(s, "PNo")->setCurrentText("05");
    EXPECT_EQ(s->BuildCondition().Text, "where (SpNo=1  or SpNo=3 ) and PrNo=5");
    s->BitBtnClick(0);
    // Units 1 and 3 with program 5 are i = 0, 2, 8 and 10, hence four records.
    ASSERT_EQ(viewer->List().Records.size(), 4u);
    // The viewer keeps the search as its printout lists it.
    EXPECT_EQ(viewer->ConditionText, "SP No. 1,3; Prg No. 5");
    for (const ZEVNUME& r : viewer->List().Records) {
        EXPECT_TRUE(r.SpNo == 1 || r.SpNo == 3);
        EXPECT_EQ(r.PrNo, 5);
    }
    // "Select" with no unit chosen lists nothing.
    s->UnitFlags[0] = s->UnitFlags[2] = 0;
    // ChkSno is still checked, so an empty selection must match no record. Dropping the unit part
    // instead would list all records of program 5.
    s->BitBtnClick(0);
    EXPECT_TRUE(viewer->List().Records.empty());
    EXPECT_EQ(viewer->PanelText(1), "0");
    // An hour edit holding a letter counts as hour 00.
    child<QCheckBox>(s, "ChkSno")->setChecked(false);
    child<QCheckBox>(s, "ChkPno")->setChecked(false);
    child<QCheckBox>(s, "ChkSta")->setChecked(true);
    child<QLineEdit>(s, "StaHou")->setText("x");
    child<QLineEdit>(s, "StaMin")->setText("5");
    // Characters 12 to 16 of the stored date and time are hh:mm, compared as text. Both parts need
    // two digits for that, so "x" becomes 00 and "5" becomes 05.
    EXPECT_EQ(s->BuildCondition().Text, "where substr(Dttm,12,5) >= '00:05'");

    // Its settings are kept in Forms.zin and come back.
    s->UnitFlags[4] = 1;
    s->close();
    // Read straight from the file, after close() has written it. The key carries the unit number,
    // so flag 4 is found under SNoTbl05.
    IniFile forms(home.file("Forms.zin"));
    EXPECT_EQ(forms.readInteger("CNumeFs", "SNoTbl05", 0), 1);
    EXPECT_TRUE(forms.readBool("CNumeFs", "ChkSta", false));
    EXPECT_EQ(forms.readString("CNumeFs", "StaHou", ""), "x");
    delete CNumeFs;  // not in an MDI area here, so closing only hid it
    viewer->BitBtnClick(2);
    QApplication::processEvents();
    // The first window is gone, so the new one can only have got this flag from the file.
    EXPECT_EQ(CNumeFs->UnitFlags[4], 1);
    // The file holds the "x" as typed, but the edit shows "0" once it is loaded.
    EXPECT_EQ(child<QLineEdit>(CNumeFs, "StaHou")->text(), "0");
    // The search window goes with its viewer.
    QPointer<TCNumeFs> alive(CNumeFs);
    viewer.reset();
    QApplication::processEvents();
    // processEvents() leaves deferred deletions pending, so they are sent explicitly before the
    // pointer is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    TFileDialog::Hook = nullptr;
    DBModule = nullptr;
    DBase = nullptr;
}

// The record fills the controls when the dialog is made. Only the button writes record and
// condition back; closing leaves both as they were.
TEST(TCNumeFilter, RecordExchangeSearchAndClose) {
    TempHome home;
    FNUMEFILTER rec = FNUMEFILTER::Defaults();
    rec.SpindleNo = 0;  // no item: "01"
    rec.ProgramNo = 7;
    rec.Judge = 99;  // no item: "OK"
    rec.ChkPno = rec.ChkSti = true;
    FNUMEFILTER::SetText(rec.StationNo, "4*");
    // A recognisable text, so that an untouched condition can be told from one that was rebuilt or
    // emptied.
    SqlStatement cond{"where keep", {}};
    {
        TCNumeFilter d(nullptr, &rec, &cond);
        d.show();
        EXPECT_EQ(child<QComboBox>(&d, "SNo")->currentText(), "01");
        EXPECT_EQ(child<QComboBox>(&d, "PNo")->currentText(), "07");
        EXPECT_EQ(child<QComboBox>(&d, "Jud")->currentText(), "OK");
        EXPECT_EQ(child<QLineEdit>(&d, "Utility1")->text(), "4*");
        EXPECT_TRUE(child<QCheckBox>(&d, "ChkSti")->isChecked());
        // A change that would show up in the record as 64 if Close saved it.
        child<QComboBox>(&d, "Jud")->setCurrentIndex(3);
        d.reject();  // Close
    }
    EXPECT_EQ(cond.Text, "where keep");
    // The fallback to "OK" is only in the combo box; the record keeps its 99.
    EXPECT_EQ(rec.Judge, 99);
    {
        TCNumeFilter d(nullptr, &rec, &cond);
        d.show();
        child<QCheckBox>(&d, "ChkJud")->setChecked(true);
        child<QComboBox>(&d, "Jud")->setCurrentIndex(3);  // STOP
        // Not a number as a whole, so the record gets hour 0 and not 1.
        child<QLineEdit>(&d, "EndHou")->setText("1a");
        d.BitBtnClick();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    // Only checked fields enter the condition: program and station from the record, judge from the
    // click above. STOP is the value 64 under the mask 192. The station text is passed as a
    // parameter, with its * turned into the LIKE wildcard %.
    EXPECT_EQ(cond.Text, "where PrNo=7 and (TJud & 192)=64 and StationNo LIKE ?");
    ASSERT_EQ(cond.Params.size(), 1u);
    EXPECT_EQ(cond.Params[0], SqlValue::of("4%"));
    EXPECT_EQ(rec.Judge, 64);
    // The controls go back into the record even where their box is not checked: the 0 that was
    // shown as "01" is now 1.
    EXPECT_EQ(rec.SpindleNo, 1);
    EXPECT_EQ(rec.EndHou, 0);
    EXPECT_TRUE(rec.ChkJud);

    // FilterSettings on a dialog that is never shown.
    TCNumeFilter hidden(nullptr, nullptr, nullptr);
    // The last argument gives the direction: 1 writes the record under the section name, 0 reads
    // it back.
    hidden.FilterSettings("CStatistics", rec, 1);
    FNUMEFILTER back = FNUMEFILTER::Defaults();
    hidden.FilterSettings("CStatistics", back, 0);
    // Compares whole records byte by byte, so a field that is not saved shows up here if it
    // differs from its default.
    EXPECT_EQ(std::memcmp(&back, &rec, sizeof rec), 0);
}

// The shipped language table translates the windows of the viewer and the statistics without
// losing a control (radio groups are rebuilt from their items).
TEST(StoredResultWindows, TranslatedByTheShippedLanguageTable) {
    TempHome home;
    // Goes before TLanguage is made, so that the table is already in the fresh home directory.
    TShippedFiles::InstallMissing();
    TLanguage language;
    Language = &language;
    {
        // Each window lives in its own block, so that all are destroyed before Language is
        // cleared.
        int option = 0;
        TCNumeFw w(nullptr, &option);
        const auto radios = w.findChildren<QRadioButton*>();
        ASSERT_EQ(radios.size(), 3);
        EXPECT_EQ(radios[0]->text(), "Over Write");
        EXPECT_EQ(w.ItemIndex(), 0);
        w.SetItemIndex(2);
        // Writes the chosen index through the pointer given to the constructor; SetItemIndex alone
        // is not what the test relies on.
        w.AcceptOption();
        EXPECT_EQ(option, 2);
    }
    {
        TCNumeF v(nullptr, 0, 0);
        EXPECT_EQ(v.windowTitle(), "Numerical file");
        EXPECT_EQ(v.OpenCaption(), "Open");
        EXPECT_EQ(v.MenuItem(2)->text(), "JudgeTable");
        TCNumeFs s(&v);
        EXPECT_EQ(child<QCheckBox>(&s, "ChkSti")->text(), "Utility1:");
        EXPECT_EQ(child<QComboBox>(&s, "SNo")->itemText(0), "Select");
    }
    {
        TCNumeFilter f(nullptr, nullptr, nullptr);
        EXPECT_EQ(f.windowTitle(), "Filter");
        EXPECT_EQ(child<QComboBox>(&f, "Jud")->count(), 4);
    }
    {
        TCStatistics st(nullptr);
        EXPECT_EQ(st.windowTitle(), "Statistics");
        EXPECT_EQ(st.K6Header, "6Sigma/Avr");
        EXPECT_EQ(st.findChildren<QRadioButton*>().size(), 2);
        // Index 1 is the second radio button and stands for a factor of 6.
        st.SetSigmaIndex(1);
        EXPECT_EQ(st.SigmaK(), 6);
        FSTATSETTING set;
        TCStatisticsSet d(nullptr, &set);
        EXPECT_EQ(d.windowTitle(), "Setting");
    }
    Language = nullptr;
}
