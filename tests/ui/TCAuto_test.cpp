/*
 * Drives the automatic generation dialog through its button tags, fields and grids, and reads the
 * outcome from widgets, messages, the built record and the saved file. The tens digit of a tag is
 * the page counted from 1, while PageIndex() counts from 0: tag 52 belongs to index 4 and leads to
 * index 5 when its checks pass. Modal dialogs block the call that opens them, so onModal or
 * TFileDialog::Hook has to be set beforehand. Messages are recorded in rig.messages and cleared
 * where an earlier one could satisfy a later check.
 */
#include "programs/ui/TCAuto.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <memory>

#include "platform/Home.h"
#include "programs/AutoConditionFiles.h"
#include "programs/ui/TCAutoO.h"
#include "programs/ui/TStringGridView.h"
#include "shell/TDBase.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TShippedFiles.h"
#include "support/TempHome.h"
#include "ui/UiTestSupport.h"

namespace {

namespace fs = std::filesystem;
using C = AutoCondition;

// The hook is static and a test's lambda may refer to that test's locals, so the destructor clears
// it even when a failed ASSERT leaves the test early.
struct Rig : ShippedHome {
    Rig() { fs::create_directories(home.file("AutoPrg")); }
    ~Rig() { TFileDialog::Hook = nullptr; }
};

// The search covers nested children too, so widgets are found on whichever page they lie. A
// missing one is reported by name and null is returned.
template <class W>
W* child(QWidget* w, const char* name) {
    W* c = w->findChild<W*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

void setText(TCAuto& w, const char* edit, const QString& text) {
    child<QLineEdit>(&w, edit)->setText(text);
}

// Qt reports an index change only when the index really differs, so choosing the current index
// again does not set off the dialog's reaction. An index of -1 clears the choice.
void choose(TCAuto& w, const char* combo, int index) {
    child<QComboBox>(&w, combo)->setCurrentIndex(index);
}

// Screw M10 normal, tool "T8" 8 / 1 Nm, 300 rpm.
void fillScrewAndTool(TCAuto& w) {
    // The item is looked up by its text, so the helper does not depend on the order of the sizes
    // in the list.
    choose(w, "Scre_Siz", child<QComboBox>(&w, "Scre_Siz")->findText("M10"));
    choose(w, "Scre_Mat", 0);
    child<QLabel>(&w, "Tool_Tty")->setText("T8");
    setText(w, "Tool_MaxTrq", "8.00");
    setText(w, "Tool_MinTrq", "1.00");
    setText(w, "Tool_MaxSpd", "300");
}

TEST(TCAuto, PagesCaptionsAndScreenshots) {
    Rig rig;
    TCAuto w(nullptr);
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.windowTitle(), "Automatic generation - Course selection");
    EXPECT_EQ(w.height(), 212 - 24);
    EXPECT_FALSE(w.ButtonByTag(23)->isEnabled());
    EXPECT_FALSE(w.ButtonByTag(74)->isEnabled());  // no program sheet yet
    const fs::path shots = fs::path(OSTELIN_BUILD_DIR) / "easyprog";
    fs::create_directories(shots);
    w.BitBtnClick(12);  // free course
    fillScrewAndTool(w);
    EXPECT_EQ(child<QLineEdit>(&w, "Scre_MaxTrq")->text().toDouble(), 46.0);
    // The tool type came after the choices: Next waits for the next choice change.
    EXPECT_FALSE(w.ButtonByTag(23)->isEnabled());
    // This one change does two things: the screw's maximum torque goes from 46.0 to 34.5, and Next
    // is judged again, now with the tool type present.
    choose(w, "Scre_Mat", 1);
    EXPECT_EQ(child<QLineEdit>(&w, "Scre_MaxTrq")->text(), "34.5");
    EXPECT_TRUE(w.ButtonByTag(23)->isEnabled());
    choose(w, "Free_True", 1);
    choose(w, "Free_Sock", 3);
    setText(w, "Free_True_TarTrq", "5.00");
    for (int page = 0; page < 7; ++page) {
        if (page == 6)
            w.BitBtnClick(62);  // the check passes: the grids are filled
        else
            w.ShowPage(page);
        EXPECT_EQ(w.PageIndex(), page);
        QApplication::processEvents();
        // The images are kept in the build folder and numbered from 1, so page index 0 becomes
        // easyprog-page1.png.
        EXPECT_TRUE(w.grab().save(QString::fromStdString(
            (shots / ("easyprog-page" + std::to_string(page + 1) + ".png")).string())));
    }
    w.ShowPage(5);
    EXPECT_EQ(w.windowTitle(), "Automatic generation - Free course(Indispensable item)");
    EXPECT_EQ(w.width(), 999);
    EXPECT_FALSE(child<QLabel>(&w, "Label21")->isEnabled());
    // Page 2's Next stays enabled once enabled.
    choose(w, "Scre_Mat", -1);
    EXPECT_TRUE(w.ButtonByTag(23)->isEnabled());
    // Page 5's Next only with a choice.
    for (const char* c : {"Free_Sock", "Free_Temp", "Free_Sync", "Free_True"}) choose(w, c, 0);
    EXPECT_FALSE(w.ButtonByTag(52)->isEnabled());
    choose(w, "Free_Sync", 2);
    EXPECT_TRUE(w.ButtonByTag(52)->isEnabled());
    EXPECT_TRUE(child<QWidget>(&w, "Stage3Panel1")->isVisibleTo(&w));
}

TEST(TCAuto, FreeCourseChecksAndYieldBounds) {
    Rig rig;
    TCAuto w(nullptr);
    w.show();
    w.BitBtnClick(12);
    fillScrewAndTool(w);
    setText(w, "Scre_MaxTrq", "10.00");
    choose(w, "Free_True", 3);
    w.ShowPage(4);
    // With a screw maximum of 10.00 and Free_True at 3 the step is refused and the page stays. The
    // same button moves on below, once the torques are raised and Free_True is back at 0.
    w.BitBtnClick(52);
    EXPECT_TRUE(rig.messages.shown(159));
    EXPECT_EQ(w.PageIndex(), 4);

    setText(w, "Scre_MaxTrq", "46.00");
    setText(w, "Tool_MaxTrq", "50.00");
    choose(w, "Free_True", 0);
    choose(w, "Free_Temp", 2);
    setText(w, "Free_Temp_TarTrq", "2.00");
    // 2.99 lies just under the lower bound and is refused with 118, while 3.00 is accepted. The
    // field counts turns: 3 x 360 gives the seating angle of 1080 degrees checked below.
    setText(w, "Free_Temp_InsAng", "2.99");
    w.BitBtnClick(52);
    EXPECT_EQ(w.PageIndex(), 5);
    EXPECT_EQ(child<QLabel>(&w, "Free_TempCaption")->text(), "angle is specified");
    rig.messages.boxes.clear();
    w.BitBtnClick(62);
    EXPECT_TRUE(rig.messages.shown(118));
    setText(w, "Free_Temp_InsAng", "3.00");
    w.BitBtnClick(62);
    EXPECT_EQ(w.PageIndex(), 6);
    // Stage 2 "angle is specified": judged final (nothing follows), seating angle 1080.
    const AutoCondition rec = w.BuildCondition();
    EXPECT_EQ(rec.I32(C::S2Kind), 2);
    EXPECT_FLOAT_EQ(rec.F32(C::S2SeatAngle), 1080);
    EXPECT_EQ(rec.I32(C::S2Judge), 4);
    EXPECT_EQ(child<QLabel>(&w, "Stage2Caption")->text(), "angle is specified");

    // Sync codes: output 1 missing comes first, then equal outputs.
    w.ShowPage(5);
    choose(w, "Free_Sync", 1);
    setText(w, "Free_Sync_SncTrq", "2.00");
    setText(w, "Free_Sync_SncOut1", "0");
    // Output 1 is 0 and output 2 is 3, so only the missing output can be reported. Setting output
    // 1 to 3 as well makes the two equal and brings 125 instead.
    setText(w, "Free_Sync_SncInp", "2");
    setText(w, "Free_Sync_SncOut2", "3");
    rig.messages.boxes.clear();
    w.BitBtnClick(62);
    EXPECT_TRUE(rig.messages.shown(122));
    setText(w, "Free_Sync_SncOut1", "3");
    w.BitBtnClick(62);
    EXPECT_TRUE(rig.messages.shown(125));
}

TEST(TCAuto, LeaveCourseTargetPadGridsSaveAndOpen) {
    Rig rig;
    TCAuto w(nullptr);
    w.show();
    w.BitBtnClick(11);
    fillScrewAndTool(w);
    w.BitBtnClick(23);
    EXPECT_EQ(w.PageIndex(), 2);
    choose(w, "Leav_Temp", 2);
    w.BitBtnClick(32);
    setText(w, "Leav_TarTrq", "10.00");
    // Cancel on the pad still sets the bounds from the target.
    onModal<TAKeyN>([](TAKeyN* pad) {
        // One Esc cancels an untouched pad, while a changed entry would need a second one to get
        // past the restoring step.
        pad->PressKey(27);
        pad->PressKey(27);
    });
    w.EditClick(child<QLineEdit>(&w, "Leav_TarTrq"));
    // The upper bound is the target plus five percent, 10.00 x 1.05 = 10.50, and the lower bound
    // is the target itself.
    EXPECT_EQ(child<QLineEdit>(&w, "Leav_UppTrq")->text(), "10.50");
    EXPECT_EQ(child<QLineEdit>(&w, "Leav_LowTrq")->text(), "10.00");
    // Over the tool (8 x 1.05): 107; at the tool minimum: passes.
    w.BitBtnClick(42);
    EXPECT_TRUE(rig.messages.shown(107));
    setText(w, "Leav_TarTrq", "1.00");
    setText(w, "Leav_UppTrq", "1.05");
    setText(w, "Leav_LowTrq", "1.00");
    w.BitBtnClick(42);
    ASSERT_EQ(w.PageIndex(), 6);
    EXPECT_EQ(w.StageGrids().Stages[1].Tag, 3);

    // A list row toggles; the edit reaches the saved file.
    TStringGridView* o4 = w.Grid(4, true);
    o4->SetCurrent(1, 0);
    // The cell shows a word, but the grid stores the code behind it: "Final" stands for 4, and the
    // toggle is checked on the stored code.
    EXPECT_EQ(AutoStageCellText(*o4->Grid(), 1, 0), "Final");
    w.GridEnter(o4);  // list kind 15: 4 -> 0
    EXPECT_EQ(o4->Grid()->Cell(1, 0), "0");
    fs::path saved;
    // Request.Folder already carries the proposed file name, so returning it unchanged accepts the
    // proposal. The name is made of screw size and tool type, here M10 and T8.
    TFileDialog::Hook = [&](const TFileDialog::Request& r) {
        saved = fs::path(r.Folder.toStdString());
        return r.Folder;
    };
    w.BitBtnClick(72);
    EXPECT_EQ(saved.filename().string(), "M10_T8.zal");
    C file;
    ASSERT_TRUE(ReadAutoConditionFile(saved, 0, file));
    // The 0 set by the toggle must be in the file, which shows that saving takes the edited grid
    // and not the generated values.
    EXPECT_EQ(file.F32(C::S4TrqJudge), 0.0f);
    EXPECT_EQ(file.Text(C::ToolType), "T8");
    EXPECT_FLOAT_EQ(file.F32(C::LeavTarTrq), 1.0f);

    // Default brings the generated values back.
    w.BitBtnClick(75);
    EXPECT_EQ(o4->Grid()->Cell(1, 0), "4");

    // Open: the file's inputs are shown and the parameter set generated anew.
    setText(w, "Leav_TarTrq", "");
    onModal<TCAutoO>([](TCAutoO* d) {
        ASSERT_EQ(d->List()->topLevelItemCount(), 1);
        d->List()->topLevelItem(0)->setSelected(true);
        d->OkButton()->click();
    });
    w.BitBtnClick(71);
    EXPECT_EQ(child<QLineEdit>(&w, "Leav_TarTrq")->text(), "1.00");
    EXPECT_EQ(w.PageIndex(), 6);
    // The file holds 0 for this cell, so a 4 proves that opening generates the parameters again
    // from the inputs instead of showing the stored ones.
    EXPECT_EQ(o4->Grid()->Cell(1, 0), "4");

    // Close: Yes to 116, the save dialog cancelled: closed without a file.
    fs::remove(saved);
    TFileDialog::Hook = [](const TFileDialog::Request&) { return QString(); };
    rig.messages.boxes.clear();
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(rig.messages.shown(116));
    EXPECT_FALSE(fs::exists(saved));
}

}  // namespace
